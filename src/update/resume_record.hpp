#pragma once
// The small file beside a partial package in TEMP that tells the next run whether it may
// resume: what the server announced when the transfer began, and that it was interrupted.
#include <cstdint>
#include <optional>
#include <string>

namespace vuz::update {

struct ResumeRecord {
    int64_t size = 0;     // the package size the server announced
    std::string modified; // its modification time as the server gave it, "" for none
};

// The record's path for a package downloaded to `destination`.
std::string resume_record_path(const std::string& destination);

// nullopt when there is no record or it cannot be read as one.
std::optional<ResumeRecord> read_resume_record(const std::string& path);

// Written before the transfer starts and removed once it has completed, so a record found
// later always means "interrupted". Failures are ignored: without a record the next run
// downloads in full, as it would anyway.
void write_resume_record(const std::string& path, const ResumeRecord& record);
void remove_resume_record(const std::string& path);

// The offset to resume at: the partial file's length when the record matches what the
// server announces now (the same size, and the same modification time, given both times)
// and the file is shorter than the package; 0 otherwise.
int64_t resume_offset(const std::optional<ResumeRecord>& record, int64_t partial_size, int64_t size,
                      const std::string& modified);

} // namespace vuz::update
