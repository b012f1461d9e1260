/*
 * Builds and reads the numeric texts of FTP commands and replies: the six comma-separated values
 * of an active-mode address and port, the port in a passive reply, and a size reply's number. The
 * functions share no state; parse_pasv_port throws when nothing fits, parse_size returns -1.
 */
#include "net/ftp_address.hpp"

#include "core/error.hpp"
#include "core/text.hpp"

#include <limits>
#include <vector>

namespace vuz::net {

std::string port_argument(const std::array<unsigned char, 4>& address, uint16_t port) {
    std::string out;
    for (unsigned char b : address)
        out += std::to_string(b) + ",";
    // The port splits into high and low byte: 5001 gives "19,137", as 19*256+137 = 5001.
    return out + std::to_string(port >> 8) + "," + std::to_string(port & 0xFF);
}

uint16_t parse_pasv_port(const std::string& reply_text) {
    // Six numbers joined by commas, with or without the brackets around them.
    for (size_t i = 0; i < reply_text.size(); ++i) {
        // A run starts only at a digit with no digit before it, so no number is read from its
        // middle.
        if (reply_text[i] < '0' || reply_text[i] > '9' ||
            (i > 0 && reply_text[i - 1] >= '0' && reply_text[i - 1] <= '9'))
            continue;
        std::vector<unsigned> numbers;
        size_t k = i;
        while (numbers.size() < 6) {
            unsigned value = 0;
            size_t digits = 0;
            // At most four digits per number keeps value small before the 255 check rejects it.
            while (k < reply_text.size() && reply_text[k] >= '0' && reply_text[k] <= '9' &&
                   digits < 4) {
                value = value * 10 + static_cast<unsigned>(reply_text[k++] - '0');
                ++digits;
            }
            if (digits == 0 || value > 255)
                break;
            numbers.push_back(value);
            if (numbers.size() < 6) {
                if (k >= reply_text.size() || reply_text[k] != ',')
                    break;
                ++k;
            }
        }
        // Only the last two numbers form the port; the four address bytes are not used.
        if (numbers.size() == 6)
            return static_cast<uint16_t>(numbers[4] * 256 + numbers[5]);
    }
    throw Error("Invalid passive-mode reply: " + reply_text);
}

int64_t parse_size(const std::string& reply_text) {
    std::string text = trim_ctl(reply_text);
    // More than 19 digits always exceeds the int64_t maximum, which has 19.
    if (text.empty() || text.size() > 19)
        return -1;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        int digit = c - '0';
        // Checked before multiplying, so value * 10 + digit never overflows.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return -1;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace vuz::net
