#pragma once
// Owners of libcrypto's objects, shared by the key adapters.
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>

namespace vuz::platform::libcrypto {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct ContextFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};

using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_PKEY_CTX, ContextFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

} // namespace vuz::platform::libcrypto
