#include "core/base64.hpp"
#include "core/error.hpp"
#include "core/utf8_path.hpp"
#include "publish/commands.hpp"
#include "publish/signing_key.hpp"

#include <filesystem>

namespace vuz::publish {

int keygen_command(const std::vector<std::string>& arguments, std::FILE* out, std::FILE*) {
    if (arguments.size() != 1)
        throw Error("Uso: vuzure-publish keygen PASTA");
    const std::filesystem::path dir = utf8_path(arguments[0]);
    std::filesystem::create_directories(dir);
    const std::string path = path_utf8(dir / "release-key.pem");
    const SigningKey key = SigningKey::generate(path);
    std::fprintf(out, "Chave privada gravada em %s (só o dono a lê; guarde-a fora do site).\n",
                 path.c_str());
    std::fprintf(out, "Linha para as instalações (VUZure_zidarivozi.settings):\n");
    std::fprintf(out, "ReleaseKeys=%s\n", base64_encode(key.public_key_der()).c_str());
    return 0;
}

} // namespace vuz::publish
