#include "publish/signing_key.hpp"

#include "core/error.hpp"
#include "core/utf8_path.hpp"
#include "platform/owner_only_file.hpp"

#include <fstream>
#include <iterator>

namespace vuz::publish {

namespace {

// A key file is a few hundred bytes; anything far larger is not one, and is not read whole.
constexpr std::streamsize kKeyFileLimit = 64 * 1024;

} // namespace

SigningKey SigningKey::generate(const std::string& path) {
    platform::EcdsaP256PrivateKey key = platform::EcdsaP256PrivateKey::generate();
    platform::write_owner_only_file(path, key.pkcs8_pem());
    return SigningKey(std::move(key));
}

SigningKey SigningKey::load(const std::string& path) {
    std::ifstream in(utf8_path(path), std::ios::binary);
    if (!in)
        throw Error("Não foi possível ler a chave " + path);
    std::string pem(static_cast<size_t>(kKeyFileLimit) + 1, '\0');
    in.read(pem.data(), kKeyFileLimit + 1);
    pem.resize(static_cast<size_t>(in.gcount()));
    if (pem.size() > static_cast<size_t>(kKeyFileLimit))
        throw Error("A chave " + path + " não é uma chave privada PEM");
    // Asked for on the terminal, a passphrase would stop a release run by a script; the
    // publisher takes keys without one, and says how to make one.
    if (pem.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos ||
        pem.find("Proc-Type: 4,ENCRYPTED") != std::string::npos)
        throw Error("A chave " + path +
                    " está cifrada com senha; o publicador lê só chaves sem senha "
                    "(openssl pkey -in CHAVE -out NOVA)");
    try {
        return SigningKey(platform::EcdsaP256PrivateKey::from_pem(pem));
    } catch (const Error& e) {
        throw Error("A chave " + path + " " + e.what());
    }
}

} // namespace vuz::publish
