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

// A C1 control (U+0080 to U+009F) as UTF-8: C2 80 to C2 9F.
bool c1_control_at(std::string_view s, size_t at) {
    return static_cast<unsigned char>(s[at]) == 0xC2 && at + 1 < s.size() &&
           static_cast<unsigned char>(s[at + 1]) >= 0x80 &&
           static_cast<unsigned char>(s[at + 1]) <= 0x9F;
}

// `s` is UTF-8. A terminal reads DEL and the C1 controls as commands too, so they become "?"
// like the C0 controls.
std::string one_line(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            out += " | ";
        } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7F') {
            out += '?';
        } else if (c1_control_at(s, i)) {
            out += '?';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// A server can send megabytes in one reply: the line keeps its start, cut at a character's
// boundary, and says how much was left out.
std::string capped(std::string s) {
    if (s.size() <= kLogLineLimit)
        return s;
    size_t cut = kLogLineLimit;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
        --cut;
    const size_t omitted = s.size() - cut;
    s.resize(cut);
    return s + " [... " + std::to_string(omitted) + " bytes omitted]";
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
    return capped(scrubber_.scrub(one_line(as_utf8(scrubber_.scrub(std::string(text))))));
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
