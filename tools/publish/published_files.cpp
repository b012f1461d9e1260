#include "publish/published_files.hpp"

#include "core/error.hpp"
#include "core/text.hpp"
#include "core/utf8_path.hpp"
#include "release/signed_file.hpp"
#include "version/version_number.hpp"

#include <fstream>
#include <sstream>

namespace vuz::publish {

VersionFileFacts read_version_file(const std::string& text) {
    const auto lines = split_crlf(text);
    VersionFileFacts facts;
    facts.number = StrToInt(lines[0]);
    facts.tag = trim_ctl(upper_az(lines.size() > 1 ? lines[1] : std::string()));
    return facts;
}

void require_plain_name(const std::string& name, const std::string& option) {
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name == "." ||
        name == "..")
        throw Error("--" + option + " deve ser um nome de arquivo, sem pasta: \"" + name + "\"");
}

void write_signature(const SigningKey& key, const std::string& name, const std::string& path) {
    write_whole_file(release::signature_file_name(path),
                     key.sign(release::signed_file_digest(name, path)));
}

std::string read_whole_file(const std::string& path) {
    std::ifstream in(utf8_path(path), std::ios::binary);
    if (!in)
        throw Error("Não foi possível ler " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_whole_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(utf8_path(path), std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out)
        throw Error("Não foi possível escrever " + path);
}

} // namespace vuz::publish
