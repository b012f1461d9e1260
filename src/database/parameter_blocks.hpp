#pragma once
// Firebird's parameter blocks for attaching a database and starting a transaction.
#include <string>
#include <vector>

namespace vuz::db {

// Builds the database parameter block from "name=value" lines; the names understood are
// user_name, password and lc_ctype. With `utf8_file_name` the block announces that its
// strings and the file name are UTF-8 (a client older than Firebird 2.5 does not know the
// tag). Throws vuz::Error for an unknown name, a line without "=" or a value over 255 bytes.
std::string database_parameter_block(const std::vector<std::string>& params,
                                     bool utf8_file_name = true);

// read_committed, rec_version, nowait: sees what others committed, never waits for a lock.
std::string transaction_parameter_block();

} // namespace vuz::db
