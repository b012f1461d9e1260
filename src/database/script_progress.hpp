#pragma once
// How far an interrupted database script got: a small file in TEMP, written after each
// committed block, so that the next run goes on after the last committed block instead of
// running committed statements again. It is valid only for the same database, tag and script
// text; a script that ran to its end leaves none.
//
// Whoever can write TEMP could otherwise plant a record that passes over every statement of
// a signed script and still have its tag written: each record carries an HMAC-SHA-256 of all
// its fields, keyed with a key derived from the database password, which a writer of TEMP
// alone does not know. The password itself is never written.
#include "platform/sha256.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vuz::db {

struct ScriptProgress {
    std::string database;    // host:path (database_identity)
    std::string tag;         // the tag the script leads to
    std::string script_hash; // of the script's text, to tell a republished script
    int64_t blocks_done = 0; // blocks up to and including the last committed one
};

// The key records are authenticated with, derived from the database password.
using ScriptProgressKey = platform::Sha256Digest;
ScriptProgressKey script_progress_key(const std::string& db_password);

// The record's path for the script `script_name` ("vBASE0002.ini") of `app_folder`.
std::string script_progress_path(const std::string& app_folder, const std::string& script_name);

// The database a connection string names, whatever port it is reached through:
// "host/port:path" and "host:path" are the same database.
std::string database_identity(const std::string& database_name);

// The SHA-256 of a script's text, in hexadecimal: tells a republished script apart.
std::string script_fingerprint(const std::string& text);

// The record at `path`, when there is one and it is authentic. A file that is there but is
// no record of this format, or whose MAC does not match, gives nothing and says why in
// `refusal` (empty when there simply is no record).
std::optional<ScriptProgress>
read_script_progress(const std::string& path, const ScriptProgressKey& key, std::string& refusal);
// Failures are ignored: without a record the next run starts the script from its beginning,
// as it always could.
void write_script_progress(const std::string& path, const ScriptProgress& progress,
                           const ScriptProgressKey& key) noexcept;
void remove_script_progress(const std::string& path) noexcept;

// The blocks to pass over: those of `record` when it names the same database, tag and script.
// A record counting more blocks than the script's `script_blocks` statements is no record of
// this script: nothing is passed over, and `refusal` says why.
int64_t blocks_to_skip(const std::optional<ScriptProgress>& record, const ScriptProgress& now,
                       int64_t script_blocks, std::string& refusal);

} // namespace vuz::db
