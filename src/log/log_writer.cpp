#include "log/log_writer.hpp"

#include "core/text.hpp"
#include "core/utf8_path.hpp"
#include "platform/output_file.hpp"
#include "platform/script_launcher.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace vuz::log {
namespace {

// Length of the UTF-8 sequence starting at `at`, or 0 when the bytes are no valid sequence.
size_t utf8_sequence(std::string_view s, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || at + length > s.size())
        return 0;
    for (size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

std::string as_utf8(std::string_view s) {
    std::string out;
    for (size_t at = 0; at < s.size();) {
        const size_t n = utf8_sequence(s, at);
        if (n == 0) {
            out += latin1_to_utf8(s.substr(at, 1));
            ++at;
        } else {
            out.append(s.substr(at, n));
            at += n;
        }
    }
    return out;
}

std::string one_line(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            out += " | ";
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            out += '?';
        } else {
            out += c;
        }
    }
    return out;
}

std::string time_stamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char text[32] = "0000-00-00 00:00:00";
    // One thread: localtime's shared buffer is ours alone.
    if (const std::tm* local = std::localtime(&now))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    return text;
}

} // namespace

std::string LogWriter::line_text(std::string_view text) const {
    // Scrubbed before and after the repairs: a secret may arrive in ISO-8859-1 or split by a
    // line break that the repair joins.
    return scrubber_.scrub(one_line(as_utf8(scrubber_.scrub(std::string(text)))));
}

void LogWriter::write(std::string_view text) noexcept {
    if (path_.empty())
        return;
    try {
        // The swap script appends to the same file: its lines end as the system's do.
        const bool crlf = platform::script_dialect() == platform::ScriptDialect::Batch;
        const std::string line = time_stamp() + " " + line_text(text) + (crlf ? "\r\n" : "\n");
        auto out = platform::open_output_file(path_, platform::WriteMode::Append);
        if (*out)
            out->write(line.data(), static_cast<std::streamsize>(line.size()));
    } catch (...) {
        // A log that cannot be written never stops an update.
    }
}

} // namespace vuz::log
