/*
 * Turns control-connection lines into FTP replies and renders a reply's text for display. The
 * assembler keeps at most one partial reply between calls. A first line with a dash after its code
 * opens a multi-line reply. Later lines pile up until one starts with the same code and a blank,
 * so lines must be fed in the order received. text strips the codes, and shown_text trims that
 * text to the box limits.
 */
#include "net/ftp_reply.hpp"

#include "core/error.hpp"

namespace vuz::net {

namespace {

// True for a digit 1-5 then two digits, alone or followed by a blank or dash: "230 OK" and "150-"
// pass, "600 x" and "23" fail.
bool starts_with_code(const std::string& line) {
    return line.size() >= 3 && line[0] >= '1' && line[0] <= '5' && line[1] >= '0' &&
           line[1] <= '9' && line[2] >= '0' && line[2] <= '9' &&
           (line.size() == 3 || line[3] == ' ' || line[3] == '-');
}

} // namespace

std::string FtpReply::text() const {
    std::string out;
    std::string code_text = std::to_string(code);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // A line carrying the code loses it with its separator ("230-Hi" gives "Hi"); any other
        // line loses one leading blank.
        if (line.starts_with(code_text) && (line.size() == 3 || line[3] == ' ' || line[3] == '-'))
            line.erase(0, line.size() > 3 ? 4 : 3);
        else if (!line.empty() && line.front() == ' ')
            line.erase(0, 1);
        out += (i ? "\n" : "") + line;
    }
    return out;
}

std::string FtpReply::shown_text() const {
    std::string out = text();
    bool cut = false;
    size_t end = 0;
    for (size_t line = 0;; ++line) {
        const size_t nl = out.find('\n', end);
        if (nl == std::string::npos) {
            end = out.size();
            break;
        }
        // Stops at the tenth newline, so ten lines are kept and the tenth loses its line end.
        if (line + 1 == kShownReplyLines) {
            end = nl;
            cut = true;
            break;
        }
        end = nl + 1;
    }
    // Here the text runs past 600 bytes, so out[end] exists; stepping back over continuation bytes
    // puts the cut before a character's lead byte.
    if (end > kShownReplyChars) {
        end = kShownReplyChars;
        // Never half a UTF-8 character.
        while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80)
            --end;
        cut = true;
    }
    out.resize(end);
    return cut ? out + " [...]" : out;
}

std::optional<FtpReply> FtpReplyAssembler::add_line(const std::string& line) {
    if (!partial_) {
        if (!starts_with_code(line))
            throw Error("Invalid reply from the FTP server: \"" + line.substr(0, 200) + "\"");
        FtpReply reply;
        reply.code = std::stoi(line.substr(0, 3));
        reply.lines.push_back(line);
        if (line.size() > 3 && line[3] == '-') {
            partial_ = std::move(reply);
            return std::nullopt;
        }
        return reply;
    }
    partial_->lines.push_back(line);
    // Only "<same code><blank>" at the start of a line ends a multi-line reply.
    std::string code_text = std::to_string(partial_->code);
    if (line.starts_with(code_text) && (line.size() == 3 || line[3] == ' ')) {
        FtpReply done = std::move(*partial_);
        partial_.reset();
        return done;
    }
    return std::nullopt;
}

} // namespace vuz::net
