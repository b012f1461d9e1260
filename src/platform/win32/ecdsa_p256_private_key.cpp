/*
 * Holds an ECDSA P-256 private key twice, as a BCrypt key handle and as the raw P256KeyPair. This
 * lets it sign through BCrypt and also write the key out as PKCS#8 PEM and its public part as
 * SubjectPublicKeyInfo DER. generate makes a new key in BCrypt and exports its private blob to
 * fill the pair. from_pem goes the other way: it parses the PEM into the pair and imports that as
 * a blob. Each Impl opens its own algorithm provider, which must outlive the key handle; blob
 * copies are wiped after use, and d is wiped when the Impl is destroyed.
 */
#include "platform/ecdsa_p256_private_key.hpp"

#include "core/error.hpp"
#include "platform/der/ec_private_key_der.hpp"

#include <algorithm>
#include <vector>
// bcrypt.h takes its basic types from windows.h: it must come first.
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

namespace vuz::platform {

namespace {

// Owns the BCrypt algorithm handle for P-256 ECDSA; when the system lacks it, generate and
// from_pem both fail with this Error.
class Provider {
  public:
    Provider() {
        if (!BCRYPT_SUCCESS(
                ::BCryptOpenAlgorithmProvider(&handle_, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0)))
            throw Error("O sistema não oferece ECDSA P-256 (BCrypt)");
    }
    ~Provider() { ::BCryptCloseAlgorithmProvider(handle_, 0); }
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;
    BCRYPT_ALG_HANDLE get() const { return handle_; }

  private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

// BCRYPT_ECCPRIVATE_BLOB: the header, X, Y, then d, 32 bytes each for P-256.
constexpr ULONG kBlobSize = sizeof(BCRYPT_ECCKEY_BLOB) + 3 * 32;

// The key's bytes leave no copy behind on the heap.
void wipe(std::vector<unsigned char>& bytes) {
    ::SecureZeroMemory(bytes.data(), bytes.size());
}

} // namespace

// provider is declared first, so it is destroyed last, after the destructor body has destroyed the
// key made from it.
struct EcdsaP256PrivateKey::Impl {
    Provider provider;
    BCRYPT_KEY_HANDLE key = nullptr;
    P256KeyPair pair;
    ~Impl() {
        if (key)
            ::BCryptDestroyKey(key);
        ::SecureZeroMemory(pair.d.data(), pair.d.size());
    }
};

EcdsaP256PrivateKey::EcdsaP256PrivateKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EcdsaP256PrivateKey::~EcdsaP256PrivateKey() = default;
EcdsaP256PrivateKey::EcdsaP256PrivateKey(EcdsaP256PrivateKey&&) noexcept = default;
EcdsaP256PrivateKey& EcdsaP256PrivateKey::operator=(EcdsaP256PrivateKey&&) noexcept = default;

// BCryptFinalizeKeyPair must follow generation before the key can be used or exported; the private
// blob export is then the way to read X, Y and d.
EcdsaP256PrivateKey EcdsaP256PrivateKey::generate() {
    auto impl = std::make_unique<Impl>();
    if (!BCRYPT_SUCCESS(::BCryptGenerateKeyPair(impl->provider.get(), &impl->key, 256, 0)) ||
        !BCRYPT_SUCCESS(::BCryptFinalizeKeyPair(impl->key, 0)))
        throw Error("Não foi possível gerar a chave (BCrypt)");
    std::vector<unsigned char> blob(kBlobSize);
    ULONG size = 0;
    const NTSTATUS status = ::BCryptExportKey(impl->key, nullptr, BCRYPT_ECCPRIVATE_BLOB,
                                              blob.data(), kBlobSize, &size, 0);
    const auto* header = reinterpret_cast<const BCRYPT_ECCKEY_BLOB*>(blob.data());
    // Unless the size equals kBlobSize and cbKey is 32, the fixed offsets below would read past
    // what BCrypt wrote.
    if (!BCRYPT_SUCCESS(status) || size != kBlobSize || header->cbKey != 32) {
        wipe(blob);
        throw Error("Não foi possível exportar a chave gerada (BCrypt)");
    }
    // Layout after the header: X and Y take the first 64 bytes and d the next 32, 96 in all.
    const unsigned char* values = blob.data() + sizeof(BCRYPT_ECCKEY_BLOB);
    std::copy(values, values + 64, impl->pair.xy.begin());
    std::copy(values + 64, values + 96, impl->pair.d.begin());
    wipe(blob);
    return EcdsaP256PrivateKey(std::move(impl));
}

// Each PemKeyFault gets its own message; only None falls through to building the key.
EcdsaP256PrivateKey EcdsaP256PrivateKey::from_pem(std::string_view pem) {
    PemKeyRead read = read_pem_p256_private_key(pem);
    switch (read.fault) {
    case PemKeyFault::None:
        break;
    case PemKeyFault::NotEcdsa:
        throw Error("não é uma chave ECDSA");
    case PemKeyFault::OtherCurve:
        throw Error("é de outra curva, não P-256");
    case PemKeyFault::NoPublicKey:
        throw Error("não traz a chave pública na forma que o openssl grava");
    case PemKeyFault::NotPrivateKeyPem:
        throw Error("não é uma chave privada PEM");
    }
    auto impl = std::make_unique<Impl>();
    // The copy inside read is wiped at once, so the pair's lasting copy is only in impl, whose
    // destructor wipes d.
    impl->pair = *read.key;
    ::SecureZeroMemory(read.key->d.data(), read.key->d.size());
    std::vector<unsigned char> blob(kBlobSize);
    auto* header = reinterpret_cast<BCRYPT_ECCKEY_BLOB*>(blob.data());
    // Built by hand in the same layout generate reads back: the P-256 private magic, 32-byte
    // fields, then X, Y and d.
    header->dwMagic = BCRYPT_ECDSA_PRIVATE_P256_MAGIC;
    header->cbKey = 32;
    unsigned char* values = blob.data() + sizeof(BCRYPT_ECCKEY_BLOB);
    std::copy(impl->pair.xy.begin(), impl->pair.xy.end(), values);
    std::copy(impl->pair.d.begin(), impl->pair.d.end(), values + 64);
    // The import is also the check on the values: if BCrypt refuses them, the blob is still wiped
    // first and the error below is thrown.
    const NTSTATUS status =
        ::BCryptImportKeyPair(impl->provider.get(), nullptr, BCRYPT_ECCPRIVATE_BLOB, &impl->key,
                              blob.data(), kBlobSize, 0);
    wipe(blob);
    if (!BCRYPT_SUCCESS(status))
        throw Error("não é uma chave ECDSA P-256 válida");
    return EcdsaP256PrivateKey(std::move(impl));
}

// Both outputs come from the stored pair, not from the BCrypt handle.
std::string EcdsaP256PrivateKey::pkcs8_pem() const {
    return p256_pkcs8_pem(impl_->pair);
}

std::string EcdsaP256PrivateKey::public_key_der() const {
    return p256_spki_der(impl_->pair.xy);
}

// BCryptSignHash gives r and s as two 32-byte halves, 64 bytes in all; any other size counts as
// failure, and der_ecdsa_signature encodes the pair as DER.
std::string EcdsaP256PrivateKey::sign(const Sha256Digest& digest) const {
    std::array<unsigned char, 64> r_s{};
    ULONG size = 0;
    if (!BCRYPT_SUCCESS(::BCryptSignHash(impl_->key, nullptr, const_cast<PUCHAR>(digest.data()),
                                         static_cast<ULONG>(digest.size()), r_s.data(),
                                         static_cast<ULONG>(r_s.size()), &size, 0)) ||
        size != r_s.size())
        throw Error("Não foi possível assinar (BCrypt)");
    return der_ecdsa_signature(r_s);
}

} // namespace vuz::platform
