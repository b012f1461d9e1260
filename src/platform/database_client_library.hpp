#pragma once
// The file name of the Firebird client library, found through the system's library search.

namespace vuz::platform {

const char* database_client_library();

} // namespace vuz::platform
