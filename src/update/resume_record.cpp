/*
 * Keeps a three-line text file beside a partial package: a marker, the announced size and the
 * server's modification time. The reader rejects a file without the exact marker or with a size
 * that is not a positive integer. resume_offset compares that record with what the server
 * announces now. Line breaks in the time become spaces both when written and when compared, so a
 * stored time still matches.
 */
#include "update/resume_record.hpp"

#include "core/utf8_path.hpp"
#include "platform/output_file.hpp"

#include <charconv>
#include <fstream>
#include <system_error>

namespace vuz::update {

namespace {

const char* const kMarker = "VUZure partial package v1";

} // namespace

std::string resume_record_path(const std::string& destination) {
    return destination + ".resume";
}

std::optional<ResumeRecord> read_resume_record(const std::string& path) {
    std::ifstream in(utf8_path(path), std::ios::binary);
    std::string marker, size_text, modified;
    if (!in || !std::getline(in, marker) || marker != kMarker || !std::getline(in, size_text))
        return std::nullopt;
    // A missing third line leaves the time empty, which resume_offset refuses, so the download
    // starts over.
    std::getline(in, modified);
    ResumeRecord record;
    const char* end = size_text.data() + size_text.size();
    auto [ptr, ec] = std::from_chars(size_text.data(), end, record.size);
    // The whole line must be digits: "38211072" parses, while "38211072 " leaves ptr short of end
    // and is refused.
    if (ec != std::errc() || ptr != end || record.size <= 0)
        return std::nullopt;
    record.modified = modified;
    return record;
}

void write_resume_record(const std::string& path, const ResumeRecord& record) {
    std::string modified = record.modified;
    for (char& c : modified)
        if (c == '\r' || c == '\n')
            c = ' ';
    auto out = platform::open_output_file(path, platform::WriteMode::Truncate);
    *out << kMarker << '\n' << record.size << '\n' << modified << '\n';
}

void remove_resume_record(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(utf8_path(path), ignored);
}

int64_t resume_offset(const std::optional<ResumeRecord>& record, int64_t partial_size, int64_t size,
                      const std::string& modified) {
    if (!record || size <= 0 || record->size != size)
        return 0;
    // Without the file's time from both runs a file replaced by one of the same size cannot
    // be told apart, and resuming would splice two versions.
    if (modified.empty() || record->modified.empty())
        return 0;
    std::string now = modified;
    for (char& c : now)
        if (c == '\r' || c == '\n')
            c = ' ';
    if (record->modified != now)
        return 0;
    // A partial file of 1000 bytes against an announced 1000 returns 0, so a full download
    // follows.
    if (partial_size <= 0 || partial_size >= size)
        return 0;
    return partial_size;
}

} // namespace vuz::update
