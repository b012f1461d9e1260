#include "platform/database_client_library.hpp"

#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace vuz::platform {

std::vector<std::string> database_client_libraries() {
    return {"libfbclient.so.2"};
}

void prepare_database_client() {
    // The client remembers the character set of its first conversion, so this must come
    // before the first attachment. Only the character classes change, and only when they
    // cannot hold the program's UTF-8 texts.
    if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

std::string file_name_for_legacy_client(const std::string& utf8) {
    return utf8;
}

} // namespace vuz::platform
