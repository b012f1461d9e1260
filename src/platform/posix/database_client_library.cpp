#include "platform/database_client_library.hpp"

namespace vuz::platform {

const char* database_client_library() {
    return "libfbclient.so.2";
}

} // namespace vuz::platform
