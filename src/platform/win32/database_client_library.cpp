#include "platform/database_client_library.hpp"

namespace vuz::platform {

// The ERP ships its client under the historical InterBase name.
const char* database_client_library() {
    return "gds32.dll";
}

} // namespace vuz::platform
