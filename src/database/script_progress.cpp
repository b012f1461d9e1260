#include "database/script_progress.hpp"

#include "core/utf8_path.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vuz::db {

namespace {

const char* const kMarker = "VUZure database script progress v1";

std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

} // namespace

std::string script_progress_path(const std::string& app_folder, const std::string& script_name) {
    return app_folder + "TEMP" + static_cast<char>(std::filesystem::path::preferred_separator) +
           script_name + ".progress";
}

std::string database_identity(const std::string& database_name) {
    const auto colon = database_name.find(':');
    if (colon == std::string::npos)
        return database_name;
    std::string host = database_name.substr(0, colon);
    if (const auto slash = host.find('/'); slash != std::string::npos)
        host.resize(slash);
    return host + database_name.substr(colon);
}

std::string script_fingerprint(const std::string& text) {
    // FNV-1a, 64 bits: stable across builds and platforms, unlike std::hash.
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    static const char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4)
        out[static_cast<size_t>(i)] = digits[h & 0xF];
    return out;
}

std::optional<ScriptProgress> read_script_progress(const std::string& path) {
    std::ifstream in(utf8_path(path), std::ios::binary);
    std::string marker, count;
    ScriptProgress p;
    if (!in || !std::getline(in, marker) || marker != kMarker || !std::getline(in, p.database) ||
        !std::getline(in, p.tag) || !std::getline(in, p.script_hash) || !std::getline(in, count))
        return std::nullopt;
    const char* end = count.data() + count.size();
    auto [ptr, ec] = std::from_chars(count.data(), end, p.blocks_done);
    if (ec != std::errc() || ptr != end || p.blocks_done <= 0)
        return std::nullopt;
    return p;
}

void write_script_progress(const std::string& path, const ScriptProgress& progress) noexcept {
    try {
        // Written aside and renamed, so a record is either the old one or the new one whole.
        const auto target = utf8_path(path);
        auto aside = target;
        aside += ".new";
        {
            std::ofstream out(aside, std::ios::binary | std::ios::trunc);
            out << kMarker << '\n'
                << one_line(progress.database) << '\n'
                << one_line(progress.tag) << '\n'
                << progress.script_hash << '\n'
                << progress.blocks_done << '\n';
            if (!out)
                return;
        }
        std::error_code ignored;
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

int64_t blocks_to_skip(const std::optional<ScriptProgress>& record, const ScriptProgress& now) {
    if (!record || record->database != one_line(now.database) || record->tag != one_line(now.tag) ||
        record->script_hash != now.script_hash)
        return 0;
    return record->blocks_done;
}

} // namespace vuz::db
