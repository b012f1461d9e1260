// HMAC-SHA-256 of this build's adapter (libcrypto on Linux, BCrypt under Wine) against the
// test vectors of RFC 4231.
#include "platform/hmac_sha256.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

// Writes each digest byte as two lowercase hex digits, high nibble first, so 0xb0 gives "b0", the
// form in which the expected MACs are written.
std::string hex(const vuz::platform::Sha256Digest& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

// Builds the bytes from `from` to `to` inclusive, so counting(1, 25) gives the 25-byte key 0x01 to
// 0x19 of test case 4.
std::string counting(int from, int to) {
    std::string out;
    for (int b = from; b <= to; ++b)
        out += static_cast<char>(b);
    return out;
}

TEST(HmacSha256, GivesTheMacsOfRfc4231) {
    // The keys run from 4 bytes, shorter than the 32-byte output, to 131 bytes, longer than
    // SHA-256's 64-byte block, which HMAC hashes down before use.
    const struct {
        const char* what;
        std::string key;
        std::string data;
        const char* mac;
    } cases[] = {
        {"test case 1", std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"test case 2: a key shorter than the output", "Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"test case 3", std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"test case 4", counting(1, 25), std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"test case 6: a key longer than a block", std::string(131, '\xaa'),
         "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"test case 7: key and data longer than a block", std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. "
         "The key needs to be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    // The whole 64-digit string is compared, so all 32 bytes of each MAC are checked, and a
    // mismatch names its case.
    for (const auto& c : cases)
        EXPECT_EQ(hex(vuz::platform::hmac_sha256(c.key, c.data)), c.mac) << c.what;
}

} // namespace
