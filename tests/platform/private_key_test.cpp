// The publisher's private key through this build's adapter (libcrypto on Linux, BCrypt under
// Wine): the key files openssl writes read and written back byte for byte, and signatures that
// the updater's own verification takes.
#include "core/base64.hpp"
#include "core/error.hpp"
#include "platform/der/ecdsa_signature_der.hpp"
#include "platform/ecdsa_p256_key.hpp"
#include "platform/ecdsa_p256_private_key.hpp"
#include "platform/sha256.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

using vuz::platform::EcdsaP256Key;
using vuz::platform::EcdsaP256PrivateKey;

// The published test key of RFC 6979 (A.2.5), as `openssl ec` and `openssl pkey` write it: a
// test vector, not anyone's key.
const char* const kRfcKeySec1 = "-----BEGIN EC PRIVATE KEY-----\n"
                                "MHcCAQEEIMmvqdhFunUWa1whV2ex1pNOUMPbNuibEnuKYisSD2choAoGCCqGSM49\n"
                                "AwEHoUQDQgAEYP7UuiVanTHJYet0xjVtaMBJuJI7Yfps5mliLmDyn7Z5A/4QCLi8\n"
                                "maQa6elWKLxk8vGyDC1+n1F3o8KU1EYimQ==\n"
                                "-----END EC PRIVATE KEY-----\n";
const char* const kRfcKeyPkcs8 =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgya+p2EW6dRZrXCFX\n"
    "Z7HWk05Qw9s26JsSe4piKxIPZyGhRANCAARg/tS6JVqdMclh63TGNW1owEm4kjth\n"
    "+mzmaWIuYPKftnkD/hAIuLyZpBrp6VYovGTy8bIMLX6fUXejwpTURiKZ\n"
    "-----END PRIVATE KEY-----\n";
const char* const kRfcPublicKey = "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEYP7UuiVanTHJYet0xjVtaMBJuJI7"
                                  "Yfps5mliLmDyn7Z5A/4QCLi8maQa6elWKLxk8vGyDC1+n1F3o8KU1EYimQ==";

vuz::platform::Sha256Digest digest_of(std::string_view bytes) {
    vuz::platform::Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

TEST(EcdsaP256PrivateKey, ReadsBothFormsOpensslWritesAndWritesPkcs8AsOpensslDoes) {
    for (const char* pem : {kRfcKeyPkcs8, kRfcKeySec1}) {
        SCOPED_TRACE(pem);
        const EcdsaP256PrivateKey key = EcdsaP256PrivateKey::from_pem(pem);
        EXPECT_EQ(vuz::base64_encode(key.public_key_der()), kRfcPublicKey);
        EXPECT_EQ(key.pkcs8_pem(), kRfcKeyPkcs8);
    }
}

TEST(EcdsaP256PrivateKey, SignaturesAreMinimalDerThatTheUpdaterVerifies) {
    const EcdsaP256PrivateKey key = EcdsaP256PrivateKey::generate();
    const EcdsaP256PrivateKey again = EcdsaP256PrivateKey::from_pem(key.pkcs8_pem());
    ASSERT_EQ(again.public_key_der(), key.public_key_der());
    const EcdsaP256Key public_key(key.public_key_der());
    const vuz::platform::Sha256Digest digest = digest_of("VOG.tmp\nbytes");
    const vuz::platform::Sha256Digest other = digest_of("VOG.tmp\nother bytes");
    // Half the values of r and s have their high bit set and need a zero byte before them; a
    // few dozen signatures take both forms of both many times over.
    for (int i = 0; i < 48; ++i) {
        const std::string signature = (i % 2 ? key : again).sign(digest);
        ASSERT_TRUE(vuz::platform::read_der_ecdsa_p256_signature(signature).has_value())
            << "not the one DER form";
        EXPECT_TRUE(public_key.verifies(digest, signature));
        EXPECT_FALSE(public_key.verifies(other, signature));
    }
}

TEST(EcdsaP256PrivateKey, RefusesWhatIsNoP256KeyWithItsReason) {
    const std::string pkcs8 = kRfcKeyPkcs8;
    const struct {
        const char* what;
        std::string pem;
        const char* reason;
    } cases[] = {
        {"empty", "", "não é uma chave privada PEM"},
        {"cut before its end line", pkcs8.substr(0, 100), "não é uma chave privada PEM"},
        {"a changed byte in its DER", "-----BEGIN PRIVATE KEY-----\nMIGIAgEA" + pkcs8.substr(36),
         "não é uma chave privada PEM"},
        {"only a public key",
         std::string("-----BEGIN PUBLIC KEY-----\n") + kRfcPublicKey +
             "\n-----END PUBLIC KEY-----\n",
         "não é uma chave privada PEM"},
        // Throwaway keys made for this table with openssl genpkey; they sign nothing.
        // openssl genpkey -algorithm ED25519
        {"an Ed25519 key",
         "-----BEGIN PRIVATE "
         "KEY-----\nMC4CAQAwBQYDK2VwBCIEIE/vGpwpSQyx4SEUzCKr5vOeU3kEaB3gjVhhUM0FUiUC\n"
         "-----END PRIVATE KEY-----\n",
         "não é uma chave ECDSA"},
        // openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:secp256k1
        {"a key of secp256k1",
         "-----BEGIN PRIVATE KEY-----\n"
         "MIGEAgEAMBAGByqGSM49AgEGBSuBBAAKBG0wawIBAQQgQlogAQ6Olge6cBIVMKn8\n"
         "MAgnEgmDSxa86MopSH5vkw6hRANCAARLo8aSM8aXgc3jnf/RwfvTSGD3bX2WWXMV\n"
         "nLfeG68DEINMBvmd6bqCNc8Gm1z8nv10m1Bs7PYyFbdqBu8Fceum\n"
         "-----END PRIVATE KEY-----\n",
         "é de outra curva, não P-256"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            EcdsaP256PrivateKey::from_pem(c.pem);
            ADD_FAILURE() << "accepted";
        } catch (const vuz::Error& e) {
            EXPECT_STREQ(e.what(), c.reason);
        }
    }
}

} // namespace
