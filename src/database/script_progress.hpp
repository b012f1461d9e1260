#pragma once
// How far an interrupted database script got: a small file in TEMP, written after each
// committed block, so that the next run goes on after the last committed block instead of
// running committed statements again. It is valid only for the same database, tag and script
// text; a script that ran to its end leaves none.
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

// The record's path for the script `script_name` ("vBASE0002.ini") of `app_folder`.
std::string script_progress_path(const std::string& app_folder, const std::string& script_name);

// The database a connection string names, whatever port it is reached through:
// "host/port:path" and "host:path" are the same database.
std::string database_identity(const std::string& database_name);

// A short fingerprint of a script's text (not a security check: it only tells versions apart).
std::string script_fingerprint(const std::string& text);

// nullopt when there is no record or it cannot be read as one.
std::optional<ScriptProgress> read_script_progress(const std::string& path);
// Failures are ignored: without a record the next run starts the script from its beginning,
// as it always could.
void write_script_progress(const std::string& path, const ScriptProgress& progress) noexcept;
void remove_script_progress(const std::string& path) noexcept;

// The blocks to pass over: those of `record` when it names the same database, tag and script.
int64_t blocks_to_skip(const std::optional<ScriptProgress>& record, const ScriptProgress& now);

} // namespace vuz::db
