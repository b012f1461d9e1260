#pragma once
// The texts the publisher puts on the update site, in the formats the updater reads: lines
// ending with CR LF, one byte per character in ISO-8859-1 (what the updater takes when the
// server names no character set).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vuz::publish {

// `utf8` (any line ends) as ISO-8859-1 lines, each ending with CR LF. Throws vuz::Error
// naming `what` when the text is not UTF-8 or holds a character ISO-8859-1 lacks.
std::string site_text(std::string_view utf8, const std::string& what);

// Line 1 the number, line 2 the database tag (may be empty), then the notes.
std::string version_file_text(int32_t number, const std::string& tag, std::string_view notes_utf8);

// The blocks of a database script that are not safe to run twice (a plain INSERT, an UPDATE
// that adds to a value), and blocks the updater would refuse or never reach: one warning each.
// `lines` as the updater splits the script.
std::vector<std::string> script_warnings(const std::vector<std::string>& lines);

} // namespace vuz::publish
