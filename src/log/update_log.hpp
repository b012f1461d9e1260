#pragma once
// The update log of this run: what the domain reports goes here, and nowhere else. The
// program opens it once at start; until then, and when it is turned off, record() does
// nothing. It never throws and never stops the step that reports.
#include "log/secret_scrubber.hpp"

#include <string>
#include <string_view>

namespace vuz::log {

// The log's file name in the program's folder when the settings name none.
inline constexpr const char* kDefaultLogName = "VUZure_zidarivozi.log";

// Rotates the file at `path` when it has grown past the bound, then directs record() to it.
// An empty path turns the log off; the secrets are masked in masked() all the same.
void open(const std::string& path, SecretScrubber scrubber);
void close();
// The file record() writes to; empty when the log is off.
const std::string& current_path();

// `text` with the secrets given to open() masked as the log masks them: for every text the
// user is shown, such as a box's.
std::string masked(std::string text);

// One line of the log.
void record(std::string_view text) noexcept;

// How the run ended, written by finish(). The first call stands: what ended the run comes
// before what followed from it (a transfer that fails because the user closed the window).
void set_outcome(std::string_view text) noexcept;
// Writes the end line with the outcome set, or with `fallback` when none was set.
void finish(std::string_view fallback) noexcept;

} // namespace vuz::log
