// libFuzzer target: control-connection lines through the reply assembler, and each reply's
// text through the passive-address and size parsers. Any bytes give replies or vuz::Error,
// never a crash.
#include "core/error.hpp"
#include "net/ftp_address.hpp"
#include "net/ftp_reply.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    vuz::net::FtpReplyAssembler assembler;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        std::string line(input.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        try {
            if (auto reply = assembler.add_line(line)) {
                const std::string text = reply->text();
                try {
                    (void)vuz::net::parse_pasv_port(text);
                } catch (const vuz::Error&) {
                }
                try {
                    (void)vuz::net::parse_size(text);
                } catch (const vuz::Error&) {
                }
            }
        } catch (const vuz::Error&) {
            assembler = vuz::net::FtpReplyAssembler();
        }
    }
    return 0;
}
