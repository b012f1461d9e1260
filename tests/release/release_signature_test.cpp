// Keys and signatures made by the openssl command, read and verified by the program's own
// code: OpenSSL's libcrypto in the Linux build, CryptoAPI's decoders and BCrypt under Wine.
#include "core/base64.hpp"
#include "core/error.hpp"
#include "platform/der/ecdsa_signature_der.hpp"
#include "release/release_keys.hpp"
#include "release/signed_file.hpp"
#include "release/signing_fixtures.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string_view>

namespace vuz::release {
namespace {

using test::signing_fixture_text;

Settings with_keys(const std::string& keys) {
    Settings s;
    s.ReleaseKeys = keys;
    return s;
}

TEST(ReleaseKeys, ReadsOneOrMoreKeysAndRefusesWhatIsNoP256Key) {
    const std::string a = signing_fixture_text("key-a.b64");
    const std::string b = signing_fixture_text("key-b.b64");
    const std::string a_with_tail = base64_encode(*base64_decode(a) + std::string(3, '\0'));
    const struct {
        const char* what;
        std::string setting;
        std::size_t keys;    // when read
        const char* refusal; // otherwise
    } cases[] = {
        {"one key", a, 1, nullptr},
        {"two keys, for rotation", a + "," + b, 2, nullptr},
        {"blanks around the keys", " " + a + " ,\t" + b + " ", 2, nullptr},
        {"an empty second key", a + ",", 0, "a chave 2 está vazia"},
        {"base64 garbage", "isto não é base64", 0, "a chave 1 não está em base64"},
        {"garbage after a good key", a + ",AAAA#", 0, "a chave 2 não está em base64"},
        {"a line break inside", a.substr(0, 20) + "\n" + a.substr(20), 0,
         "a chave 1 não está em base64"},
        {"truncated DER", signing_fixture_text("key-a.truncated.b64"), 0,
         "a chave 1 não é uma chave pública em DER (SubjectPublicKeyInfo)"},
        {"bytes after the key", a_with_tail, 0, "a chave 1 tem bytes depois da chave"},
        {"a key on another curve", signing_fixture_text("key-p384.b64"), 0,
         "a chave 1 é de outra curva, não P-256"},
        {"an RSA key", b + "," + signing_fixture_text("key-rsa.b64"), 0,
         "a chave 2 não é uma chave ECDSA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.refusal) {
            EXPECT_EQ(ReleaseKeys(c.setting).size(), c.keys);
            continue;
        }
        try {
            release_keys(with_keys(c.setting));
            ADD_FAILURE() << "read";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("ReleaseKeys: ") + c.refusal +
                          "; nenhuma atualização será feita até que a configuração seja "
                          "corrigida.");
        }
    }
    EXPECT_FALSE(release_keys(with_keys("")));
    EXPECT_FALSE(release_keys(with_keys("  ")));
}

TEST(ReleaseKeys, SayInTheLogWhetherReleasesAreVerified) {
    const std::string a = signing_fixture_text("key-a.b64");
    EXPECT_EQ(release_keys_log_line(Settings{}),
              "Versões publicadas não são verificadas: ReleaseKeys não está definida");
    EXPECT_EQ(release_keys_log_line(with_keys(a)),
              "Versões publicadas são verificadas: ReleaseKeys com 1 chave");
    EXPECT_EQ(release_keys_log_line(with_keys(a + "," + signing_fixture_text("key-b.b64"))),
              "Versões publicadas são verificadas: ReleaseKeys com 2 chaves");
}

TEST(SignedFile, OnlyASignatureByAKeyOverTheNameAndTheBytesVerifies) {
    const std::string a = signing_fixture_text("key-a.b64");
    const std::string b = signing_fixture_text("key-b.b64");
    const std::string body = signing_fixture_text("vVUZure.ini");
    const std::string sig_a = signing_fixture_text("vVUZure.ini.sig-a");
    std::string tampered = body;
    tampered[2] = '1'; // 1016 instead of 1006
    std::string flipped = sig_a;
    flipped[flipped.size() - 5] ^= 0x01;
    const std::string refused = "a assinatura vVUZure.ini.sig não confere com nenhuma chave de "
                                "ReleaseKeys";
    const struct {
        const char* what;
        std::string keys, name, bytes;
        std::optional<std::string> signature;
        std::string problem; // empty: verifies
    } cases[] = {
        {"signed with the openssl command", a, "vVUZure.ini", body, sig_a, ""},
        {"one byte of the file changed", a, "vVUZure.ini", tampered, sig_a, refused},
        {"signed by another key", a, "vVUZure.ini", body, signing_fixture_text("vVUZure.ini.sig-b"),
         refused},
        {"rotation: the old key", b + "," + a, "vVUZure.ini", body, sig_a, ""},
        {"rotation: the new key", b + "," + a, "vVUZure.ini", body,
         signing_fixture_text("vVUZure.ini.sig-b"), ""},
        {"valid, but for another file's name", a, "vVUZure.ini", body,
         signing_fixture_text("vVUZure.ini.sig-a-as-vOutro.ini"), refused},
        {"the same signature under its own name", a, "vOutro.ini", body,
         signing_fixture_text("vVUZure.ini.sig-a-as-vOutro.ini"), ""},
        {"one byte of the signature changed", a, "vVUZure.ini", body, flipped, refused},
        {"truncated signature", a, "vVUZure.ini", body, sig_a.substr(0, sig_a.size() - 1), refused},
        {"a byte after the signature", a, "vVUZure.ini", body, sig_a + '\0', refused},
        {"signed on another curve", a, "vVUZure.ini", body,
         signing_fixture_text("vVUZure.ini.sig-p384"), refused},
        {"empty signature", a, "vVUZure.ini", body, std::string(),
         "a assinatura vVUZure.ini.sig está vazia"},
        {"a signature file too large", a, "vVUZure.ini", body, std::string(2000, '0'),
         "o arquivo vVUZure.ini.sig tem mais de 1024 bytes"},
        {"no signature file", a, "vVUZure.ini", body, std::nullopt,
         "a assinatura vVUZure.ini.sig não foi encontrada (HTTP/1.1 404 Not Found)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReleaseKeys keys(c.keys);
        const auto problem = signature_problem(keys, c.name, signed_digest(c.name, c.bytes),
                                               c.signature, "HTTP/1.1 404 Not Found");
        EXPECT_EQ(problem.value_or(""), c.problem);
        if (problem) {
            try {
                require_signature(keys, c.name, signed_digest(c.name, c.bytes), c.signature,
                                  "HTTP/1.1 404 Not Found");
                ADD_FAILURE() << "accepted";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), "Arquivo " + c.name + " recusado: " + c.problem);
            }
        }
    }
}

TEST(SignedFile, AFileReadInPiecesHasTheDigestOfItsBytes) {
    test::TempDir dir;
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{65537},
                             std::size_t{300000}}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 251);
        const auto path = dir.write("VOG.tmp", bytes);
        EXPECT_EQ(signed_file_digest("VOG.tmp", path.string()), signed_digest("VOG.tmp", bytes))
            << size;
    }
    EXPECT_THROW(signed_file_digest("VOG.tmp", (dir.path() / "missing").string()), Error);
}

} // namespace
} // namespace vuz::release

namespace vuz::platform {
namespace {

std::string hex_bytes(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

const std::string kOrder = "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551";
const std::string kOrderMinusOne =
    "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632550";
const std::string kOrderPlusOne =
    "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632552";

TEST(DerEcdsaSignature, ReadsOnlyTheOneDerFormOfRAndS) {
    const std::string sig = test::signing_fixture_text("vVUZure.ini.sig-a");
    std::string with_long_length = sig;
    with_long_length.insert(1, 1, '\x81');
    const struct {
        const char* what;
        std::string der;
        bool read;
    } cases[] = {
        {"made by the openssl command", sig, true},
        {"r 1, s 2", hex_bytes("3006020101020102"), true},
        {"a 32-byte value with its high bit, after a zero",
         hex_bytes("3026022100" + kOrderMinusOne.substr(0, 62) + "00020102"), true},
        {"empty", "", false},
        {"a byte after it", sig + '\0', false},
        {"truncated", sig.substr(0, sig.size() - 1), false},
        {"only the sequence's header", sig.substr(0, 2), false},
        {"a long-form length", with_long_length, false},
        {"another outer tag", hex_bytes("3106020101020102"), false},
        {"a length longer than the bytes", hex_bytes("3007020101020102"), false},
        {"a negative r", hex_bytes("3006020181020102"), false},
        {"a zero before a low byte", hex_bytes("300702020001020102"), false},
        {"an empty INTEGER", hex_bytes("30050200020102"), false},
        {"one INTEGER only", hex_bytes("3003020101"), false},
        {"three INTEGERs", hex_bytes("3009020101020102020103"), false},
        {"a 33-byte value", hex_bytes("3026022101" + std::string(64, '0') + "020102"), false},
        {"another curve's size (P-384)", test::signing_fixture_text("vVUZure.ini.sig-p384"), false},
        // r and s must lie in 1..n-1, n the order of the P-256 group.
        {"r 0", hex_bytes("3006020100020102"), false},
        {"s 0", hex_bytes("3006020101020100"), false},
        {"r n", hex_bytes("3026022100" + kOrder + "020102"), false},
        {"s n", hex_bytes("3026020101022100" + kOrder), false},
        {"r n+1", hex_bytes("3026022100" + kOrderPlusOne + "020102"), false},
        {"r 2^256-1", hex_bytes("3026022100" + std::string(64, 'f') + "020102"), false},
        {"r n-1", hex_bytes("3026022100" + kOrderMinusOne + "020102"), true},
        {"r and s n-1", hex_bytes("3046022100" + kOrderMinusOne + "022100" + kOrderMinusOne), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_der_ecdsa_p256_signature(c.der).has_value(), c.read) << c.what;
    const auto r_s = read_der_ecdsa_p256_signature(hex_bytes("3006020101020102"));
    ASSERT_TRUE(r_s);
    EXPECT_EQ((*r_s)[31], 1);
    EXPECT_EQ((*r_s)[63], 2);
    EXPECT_EQ(std::count(r_s->begin(), r_s->end(), 0), 62);
}

} // namespace
} // namespace vuz::platform
