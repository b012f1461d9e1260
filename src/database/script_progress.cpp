/*
 * Stores and checks the resume records of a database script. A record is a text file of marker,
 * database, tag, script hash and block count, one per line, followed by a hexadecimal HMAC-SHA-256
 * of those lines, keyed from the database password. Reading parses the lines in order, checks the
 * count and then compares the MAC in constant time. Writing goes to a ".new" file that is renamed
 * over the record. blocks_to_skip accepts a record only for the same database, tag and script and
 * a count within the script's blocks.
 */
#include "database/script_progress.hpp"

#include "core/utf8_path.hpp"
#include "platform/hmac_sha256.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vuz::db {

namespace {

// A record of the first format carries no MAC: it proves nothing, so it is ignored.
const char* const kMarker = "VUZure database script progress v2";
// The first format is recognised only so that its refusal can name it.
const char* const kOldMarker = "VUZure database script progress v1";
// Names the use of the derived key, so that it serves nothing else.
const char* const kKeyLabel = "VUZure_zidarivozi database script progress key v2";

// Replaces CR and LF with spaces so that each field stays on its one line; getline would otherwise
// split it when the record is read.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

std::string hex(const platform::Sha256Digest& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(digest.size() * 2);
    for (unsigned char b : digest) {
        // The high nibble is written first, then the low one: byte 0xA5 gives "a5".
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

// Every field, one a line: no field holds a line end, so no two records share a text.
std::string authenticated_text(const ScriptProgress& p) {
    // For example, blocks_done 3 ends the text with "3\n"; the writer then appends the MAC line.
    return std::string(kMarker) + '\n' + one_line(p.database) + '\n' + one_line(p.tag) + '\n' +
           one_line(p.script_hash) + '\n' + std::to_string(p.blocks_done) + '\n';
}

std::string mac_of(const ScriptProgress& p, const ScriptProgressKey& key) {
    return hex(platform::hmac_sha256(
        std::string_view(reinterpret_cast<const char*>(key.data()), key.size()),
        authenticated_text(p)));
}

// Takes as long whichever byte differs, so that the time taken tells nothing of the MAC.
bool same_mac(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

ScriptProgressKey script_progress_key(const std::string& db_password) {
    // Derived by HMAC-SHA-256 from the password and the fixed label, so the stored MAC never uses
    // the password directly.
    return platform::hmac_sha256(db_password, kKeyLabel);
}

std::string script_progress_path(const std::string& app_folder, const std::string& script_name) {
    // With app_folder "C:\App\" and "vBASE0002.ini" on Windows the result is
    // "C:\App\TEMP\vBASE0002.ini.progress". app_folder must already end with a separator.
    return app_folder + "TEMP" + static_cast<char>(std::filesystem::path::preferred_separator) +
           script_name + ".progress";
}

std::string database_identity(const std::string& database_name) {
    // For example, "srv/3051:C:\DB\ERP.FDB" gives host "srv/3051", which is cut to "srv", and the
    // result is "srv:C:\DB\ERP.FDB". A name without a colon comes back unchanged.
    const auto colon = database_name.find(':');
    if (colon == std::string::npos)
        return database_name;
    std::string host = database_name.substr(0, colon);
    if (const auto slash = host.find('/'); slash != std::string::npos)
        host.resize(slash);
    return host + database_name.substr(colon);
}

std::string script_fingerprint(const std::string& text) {
    platform::Sha256 sha;
    sha.update(text);
    return hex(sha.finish());
}

std::optional<ScriptProgress>
read_script_progress(const std::string& path, const ScriptProgressKey& key, std::string& refusal) {
    refusal.clear();
    // A missing or unopenable file gives nothing, with an empty refusal.
    std::ifstream in(utf8_path(path), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string marker, count, mac;
    ScriptProgress p;
    // An empty file fails getline and leaves the marker empty, which is reported as an unknown
    // format.
    if (!std::getline(in, marker) || marker != kMarker) {
        refusal =
            marker == kOldMarker ? "formato antigo, sem autenticação" : "formato desconhecido";
        return std::nullopt;
    }
    // getline splits on '\n' only, so a record with CR LF line ends keeps a '\r' in each field and
    // fails the MAC.
    if (!std::getline(in, p.database) || !std::getline(in, p.tag) ||
        !std::getline(in, p.script_hash) || !std::getline(in, count) || !std::getline(in, mac)) {
        refusal = "registro incompleto";
        return std::nullopt;
    }
    const char* end = count.data() + count.size();
    auto [ptr, ec] = std::from_chars(count.data(), end, p.blocks_done);
    // The whole field must be the number: "12x" stops at 'x' and fails ptr != end. Zero and
    // negative counts are refused as well.
    if (ec != std::errc() || ptr != end || p.blocks_done <= 0) {
        refusal = "número de blocos inválido";
        return std::nullopt;
    }
    // The MAC is recomputed over the parsed fields, so changing any one of them makes the
    // comparison fail.
    if (!same_mac(mac, mac_of(p, key))) {
        refusal = "a autenticação não confere";
        return std::nullopt;
    }
    return p;
}

void write_script_progress(const std::string& path, const ScriptProgress& progress,
                           const ScriptProgressKey& key) noexcept {
    try {
        // Written aside and renamed, so a record is either the old one or the new one whole.
        const auto target = utf8_path(path);
        auto aside = target;
        aside += ".new";
        {
            std::ofstream out(aside, std::ios::binary | std::ios::trunc);
            out << authenticated_text(progress) << mac_of(progress, key) << '\n';
            // A failed write returns before the rename and leaves the old record in place.
            if (!out)
                return;
        }
        std::error_code ignored;
        // Rename errors are ignored, so the previous record stays.
        std::filesystem::rename(aside, target, ignored);
    } catch (...) {
        // Only the record is lost.
    }
}

void remove_script_progress(const std::string& path) noexcept {
    try {
        std::error_code ignored;
        std::filesystem::remove(utf8_path(path), ignored);
    } catch (...) {
    }
}

int64_t blocks_to_skip(const std::optional<ScriptProgress>& record, const ScriptProgress& now,
                       int64_t script_blocks, std::string& refusal) {
    refusal.clear();
    // The current database and tag go through one_line as the stored ones did. The script hash is
    // hexadecimal and is compared as it is.
    if (!record || record->database != one_line(now.database) || record->tag != one_line(now.tag) ||
        record->script_hash != now.script_hash)
        return 0;
    // For example, a record of 12 blocks against a script of 10 is refused, and nothing is
    // skipped.
    if (record->blocks_done > script_blocks) {
        refusal = "indica " + std::to_string(record->blocks_done) +
                  " blocos gravados, mas o script tem " + std::to_string(script_blocks);
        return 0;
    }
    // For example, 4 means the first four blocks are passed over.
    return record->blocks_done;
}

} // namespace vuz::db
