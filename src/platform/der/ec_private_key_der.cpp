#include "platform/der/ec_private_key_der.hpp"

#include "core/base64.hpp"

#include <algorithm>
#include <cstddef>

namespace vuz::platform {

namespace {

constexpr unsigned char kInteger = 0x02;
constexpr unsigned char kBitString = 0x03;
constexpr unsigned char kOctetString = 0x04;
constexpr unsigned char kOid = 0x06;
constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kContext0 = 0xA0;
constexpr unsigned char kContext1 = 0xA1;

// OBJECT IDENTIFIER contents: id-ecPublicKey 1.2.840.10045.2.1 and prime256v1 1.2.840.10045.3.1.7.
constexpr std::string_view kEcPublicKey{"\x2A\x86\x48\xCE\x3D\x02\x01", 7};
constexpr std::string_view kP256{"\x2A\x86\x48\xCE\x3D\x03\x01\x07", 8};

struct Element {
    unsigned char tag = 0;
    std::string_view content;
};

// Reads DER elements one after the other from a span of bytes.
class DerReader {
  public:
    explicit DerReader(std::string_view bytes) : rest_(bytes) {}
    bool at_end() const { return rest_.empty(); }
    unsigned char next_tag() const { return rest_.empty() ? 0 : byte(0); }

    // One element of tag `tag`, with a definite length in its minimal form.
    std::optional<std::string_view> read(unsigned char tag) {
        if (rest_.size() < 2 || byte(0) != tag)
            return std::nullopt;
        std::size_t length = byte(1);
        std::size_t header = 2;
        if (length & 0x80) {
            const std::size_t count = length & 0x7F;
            // Two length bytes reach 64 KiB, far past any key; indefinite lengths are not DER.
            if (count == 0 || count > 2 || rest_.size() < 2 + count || byte(2) == 0)
                return std::nullopt;
            length = 0;
            for (std::size_t i = 0; i < count; ++i)
                length = length << 8 | byte(2 + i);
            if (length < 0x80)
                return std::nullopt;
            header += count;
        }
        if (rest_.size() - header < length)
            return std::nullopt;
        const std::string_view content = rest_.substr(header, length);
        rest_.remove_prefix(header + length);
        return content;
    }

  private:
    unsigned char byte(std::size_t i) const { return static_cast<unsigned char>(rest_[i]); }
    std::string_view rest_;
};

bool is_small_integer(std::optional<std::string_view> content, unsigned char value) {
    return content && content->size() == 1 && static_cast<unsigned char>((*content)[0]) == value;
}

// ECPrivateKey (SEC1): version 1, the scalar, the curve (required when `alone`), the point.
PemKeyRead read_ec_private_key(std::string_view der, bool alone) {
    PemKeyRead result;
    DerReader outer(der);
    auto body = outer.read(kSequence);
    if (!body || !outer.at_end()) {
        result.fault = PemKeyFault::NotPrivateKeyPem;
        return result;
    }
    DerReader in(*body);
    auto version = in.read(kInteger);
    auto scalar = in.read(kOctetString);
    if (!is_small_integer(version, 1) || !scalar || scalar->empty() || scalar->size() > 32) {
        result.fault = PemKeyFault::NotPrivateKeyPem;
        return result;
    }
    bool named = false;
    if (in.next_tag() == kContext0) {
        auto parameters = in.read(kContext0);
        DerReader p(parameters ? *parameters : std::string_view());
        auto oid = p.read(kOid);
        if (!parameters || !p.at_end()) {
            result.fault = PemKeyFault::NotPrivateKeyPem;
            return result;
        }
        if (!oid || *oid != kP256) {
            result.fault = PemKeyFault::OtherCurve;
            return result;
        }
        named = true;
    }
    if (alone && !named) {
        result.fault = PemKeyFault::NotPrivateKeyPem;
        return result;
    }
    if (in.next_tag() != kContext1) {
        result.fault = in.at_end() ? PemKeyFault::NoPublicKey : PemKeyFault::NotPrivateKeyPem;
        return result;
    }
    auto wrapped = in.read(kContext1);
    DerReader w(wrapped ? *wrapped : std::string_view());
    auto bits = w.read(kBitString);
    if (!wrapped || !w.at_end() || !in.at_end() || !bits) {
        result.fault = PemKeyFault::NotPrivateKeyPem;
        return result;
    }
    // No unused bits, then the uncompressed point: 04, X, Y.
    if (bits->size() != 66 || (*bits)[0] != 0 || (*bits)[1] != 4) {
        result.fault = PemKeyFault::NoPublicKey;
        return result;
    }
    P256KeyPair key;
    std::copy(scalar->begin(), scalar->end(), key.d.begin() + (32 - scalar->size()));
    std::copy(bits->begin() + 2, bits->end(), key.xy.begin());
    if (std::all_of(key.d.begin(), key.d.end(), [](unsigned char b) { return b == 0; })) {
        result.fault = PemKeyFault::NotPrivateKeyPem;
        return result;
    }
    result.key = key;
    return result;
}

// PrivateKeyInfo (PKCS#8): version, the algorithm and its curve, the ECPrivateKey; the
// optional attributes and public key of version 2 are let through unread.
PemKeyRead read_pkcs8(std::string_view der) {
    PemKeyRead result;
    result.fault = PemKeyFault::NotPrivateKeyPem;
    DerReader outer(der);
    auto body = outer.read(kSequence);
    if (!body || !outer.at_end())
        return result;
    DerReader in(*body);
    auto version = in.read(kInteger);
    auto algorithm = in.read(kSequence);
    auto private_key = in.read(kOctetString);
    if (!(is_small_integer(version, 0) || is_small_integer(version, 1)) || !algorithm ||
        !private_key)
        return result;
    for (unsigned char tag : {kContext0, static_cast<unsigned char>(0x81)})
        if (in.next_tag() == tag && !in.read(tag))
            return result;
    if (!in.at_end())
        return result;
    DerReader a(*algorithm);
    auto oid = a.read(kOid);
    if (!oid)
        return result;
    if (*oid != kEcPublicKey) {
        result.fault = PemKeyFault::NotEcdsa;
        return result;
    }
    auto curve = a.read(kOid);
    if (!curve || *curve != kP256 || !a.at_end()) {
        result.fault = PemKeyFault::OtherCurve;
        return result;
    }
    return read_ec_private_key(*private_key, false);
}

// The next PEM block from `at`: its label and its base64 text with the line breaks taken out.
struct PemBlock {
    std::string label;
    std::string base64;
    bool has_headers = false;
};

std::optional<PemBlock> next_block(std::string_view pem, std::size_t& at) {
    static constexpr std::string_view kBegin = "-----BEGIN ";
    static constexpr std::string_view kDashes = "-----";
    const std::size_t begin = pem.find(kBegin, at);
    if (begin == std::string_view::npos)
        return std::nullopt;
    const std::size_t label_start = begin + kBegin.size();
    const std::size_t label_end = pem.find(kDashes, label_start);
    if (label_end == std::string_view::npos)
        return std::nullopt;
    PemBlock block;
    block.label = std::string(pem.substr(label_start, label_end - label_start));
    if (block.label.find_first_of("\r\n") != std::string::npos)
        return std::nullopt;
    const std::string end_line = "-----END " + block.label + "-----";
    const std::size_t end = pem.find(end_line, label_end);
    if (end == std::string_view::npos)
        return std::nullopt;
    const std::string_view text =
        pem.substr(label_end + kDashes.size(), end - label_end - kDashes.size());
    block.has_headers = text.find(':') != std::string_view::npos;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            block.base64 += c;
    at = end + end_line.size();
    return block;
}

std::string der_length(std::size_t length) {
    if (length < 0x80)
        return std::string(1, static_cast<char>(length));
    return std::string(1, '\x81') + static_cast<char>(length);
}

std::string der(unsigned char tag, const std::string& content) {
    return static_cast<char>(tag) + der_length(content.size()) + content;
}

std::string bytes_of(const unsigned char* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

std::string minimal_integer(const unsigned char* value32) {
    std::size_t first = 0;
    while (first < 31 && value32[first] == 0)
        ++first;
    std::string content = (value32[first] & 0x80) ? std::string(1, '\0') : std::string();
    content += bytes_of(value32 + first, 32 - first);
    return der(kInteger, content);
}

std::string point_bit_string(const std::array<unsigned char, 64>& xy) {
    return der(kBitString, std::string("\x00\x04", 2) + bytes_of(xy.data(), xy.size()));
}

std::string ec_algorithm() {
    return der(kSequence, der(kOid, std::string(kEcPublicKey)) + der(kOid, std::string(kP256)));
}

} // namespace

PemKeyRead read_pem_p256_private_key(std::string_view pem) {
    std::size_t at = 0;
    while (auto block = next_block(pem, at)) {
        const bool pkcs8 = block->label == "PRIVATE KEY";
        const bool sec1 = block->label == "EC PRIVATE KEY";
        if (!pkcs8 && !sec1) {
            // Keys of other algorithms in their own PEM forms; anything else is not a key.
            if (block->label.ends_with("PRIVATE KEY"))
                return {std::nullopt, PemKeyFault::NotEcdsa};
            continue;
        }
        const auto der = base64_decode(block->base64);
        if (block->has_headers || !der)
            return {std::nullopt, PemKeyFault::NotPrivateKeyPem};
        return pkcs8 ? read_pkcs8(*der) : read_ec_private_key(*der, true);
    }
    return {std::nullopt, PemKeyFault::NotPrivateKeyPem};
}

std::string p256_pkcs8_pem(const P256KeyPair& key) {
    const std::string ec_private_key =
        der(kSequence, der(kInteger, std::string(1, '\x01')) +
                           der(kOctetString, bytes_of(key.d.data(), key.d.size())) +
                           der(kContext1, point_bit_string(key.xy)));
    const std::string info = der(kSequence, der(kInteger, std::string(1, '\0')) + ec_algorithm() +
                                                der(kOctetString, ec_private_key));
    const std::string text = base64_encode(info);
    std::string pem = "-----BEGIN PRIVATE KEY-----\n";
    for (std::size_t i = 0; i < text.size(); i += 64)
        pem += text.substr(i, 64) + "\n";
    return pem + "-----END PRIVATE KEY-----\n";
}

std::string p256_spki_der(const std::array<unsigned char, 64>& xy) {
    return der(kSequence, ec_algorithm() + point_bit_string(xy));
}

std::string der_ecdsa_signature(const std::array<unsigned char, 64>& r_s) {
    return der(kSequence, minimal_integer(r_s.data()) + minimal_integer(r_s.data() + 32));
}

} // namespace vuz::platform
