#include "platform/database_client_library.hpp"

#include "platform/ansi_code_page.hpp"

namespace vuz::platform {

// The ERP ships its client under the historical InterBase name; newer Firebird
// installations have only fbclient.dll.
std::vector<std::string> database_client_libraries() {
    return {"gds32.dll", "fbclient.dll"};
}

void prepare_database_client() {}

// A character the code page lacks cannot reach such a client at all; the name is sent as
// it is and the server reports the file missing.
std::string file_name_for_legacy_client(const std::string& utf8) {
    return to_ansi_code_page(utf8).value_or(utf8);
}

} // namespace vuz::platform
