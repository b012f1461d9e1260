#pragma once
// Firebird's parameter blocks for attaching a database and starting a transaction.
#include <string>
#include <vector>

namespace vuz::db {

// Builds the database parameter block from "name=value" lines; the names understood are
// user_name, password and lc_ctype. Strings go out in UTF-8, announced to the server.
// Throws vuz::Error for an unknown name, a line without "=" or a value over 255 bytes.
std::string database_parameter_block(const std::vector<std::string>& params);

// read_committed, rec_version, nowait: sees what others committed, never waits for a lock.
std::string transaction_parameter_block();

} // namespace vuz::db
