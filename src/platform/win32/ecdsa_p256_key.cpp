#include "platform/ecdsa_p256_key.hpp"

#include "core/error.hpp"
#include "platform/der/ecdsa_signature_der.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
// bcrypt.h and wincrypt.h take their basic types from windows.h: it must come first.
#include <windows.h>
// After windows.h, whose types they use.
#include <bcrypt.h>
#include <wincrypt.h>

namespace vuz::platform {

namespace {

// What CryptDecodeObjectEx allocates, freed with LocalFree.
template <class T> class Decoded {
  public:
    Decoded() = default;
    ~Decoded() {
        if (p_)
            ::LocalFree(p_);
    }
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;
    T** out() { return &p_; }
    T* get() const { return p_; }

  private:
    T* p_ = nullptr;
};

template <class T> bool decode(LPCSTR type, std::string_view der, Decoded<T>& out) {
    DWORD size = 0;
    return !der.empty() &&
           ::CryptDecodeObjectEx(X509_ASN_ENCODING, type, reinterpret_cast<const BYTE*>(der.data()),
                                 static_cast<DWORD>(der.size()), CRYPT_DECODE_ALLOC_FLAG, nullptr,
                                 out.out(), &size);
}

// The decoders stop at the end of the first object; encoding it again and comparing refuses
// trailing bytes and every encoding but the one DER allows.
bool encodes_back_to(LPCSTR type, const void* decoded, std::string_view der) {
    DWORD size = 0;
    if (!::CryptEncodeObjectEx(X509_ASN_ENCODING, type, decoded, 0, nullptr, nullptr, &size))
        return false;
    std::string again(size, '\0');
    if (!::CryptEncodeObjectEx(X509_ASN_ENCODING, type, decoded, 0, nullptr, again.data(), &size))
        return false;
    again.resize(size);
    return again == der;
}

// The DER of the named-curve parameter of a P-256 key: OBJECT IDENTIFIER 1.2.840.10045.3.1.7.
constexpr std::array<unsigned char, 10> kP256Parameter = {0x06, 0x08, 0x2A, 0x86, 0x48,
                                                          0xCE, 0x3D, 0x03, 0x01, 0x07};

} // namespace

struct EcdsaP256Key::Impl {
    BCRYPT_KEY_HANDLE key = nullptr;
    ~Impl() {
        if (key)
            ::BCryptDestroyKey(key);
    }
};

EcdsaP256Key::EcdsaP256Key(std::string_view spki_der) : impl_(std::make_unique<Impl>()) {
    Decoded<CERT_PUBLIC_KEY_INFO> info;
    if (!decode(X509_PUBLIC_KEY_INFO, spki_der, info))
        throw Error("não é uma chave pública em DER (SubjectPublicKeyInfo)");
    if (!encodes_back_to(X509_PUBLIC_KEY_INFO, info.get(), spki_der))
        throw Error("tem bytes depois da chave");
    const CRYPT_ALGORITHM_IDENTIFIER& algorithm = info.get()->Algorithm;
    if (!algorithm.pszObjId || std::strcmp(algorithm.pszObjId, szOID_ECC_PUBLIC_KEY) != 0)
        throw Error("não é uma chave ECDSA");
    if (algorithm.Parameters.cbData != kP256Parameter.size() ||
        !std::equal(kP256Parameter.begin(), kP256Parameter.end(), algorithm.Parameters.pbData))
        throw Error("é de outra curva, não P-256");
    if (!::CryptImportPublicKeyInfoEx2(X509_ASN_ENCODING, info.get(), 0, nullptr, &impl_->key))
        throw Error("não é uma chave pública P-256 válida");
}

EcdsaP256Key::~EcdsaP256Key() = default;
EcdsaP256Key::EcdsaP256Key(EcdsaP256Key&&) noexcept = default;
EcdsaP256Key& EcdsaP256Key::operator=(EcdsaP256Key&&) noexcept = default;

bool EcdsaP256Key::verifies(const Sha256Digest& digest, std::string_view der_signature) const {
    // Wine's decoder takes bytes after the signature and has no encoder to compare with: the
    // strict reader of our own refuses what libcrypto refuses on Linux.
    auto r_s = read_der_ecdsa_p256_signature(der_signature);
    if (!r_s)
        return false;
    return BCRYPT_SUCCESS(::BCryptVerifySignature(
        impl_->key, nullptr, const_cast<PUCHAR>(digest.data()), static_cast<ULONG>(digest.size()),
        r_s->data(), static_cast<ULONG>(r_s->size()), 0));
}

} // namespace vuz::platform
