/*
 * Holds this run's log in function-local statics: the writer, a copy of the secrets for masked(),
 * and the first outcome set. open() clears the outcome, stores the secrets, rotates the file and
 * then creates the writer; close() clears all three. Until open() gives a path, record() and
 * finish() write nothing.
 */
#include "log/update_log.hpp"

#include "log/log_rotation.hpp"
#include "log/log_writer.hpp"

#include <memory>
#include <optional>

namespace vuz::log {
namespace {

// One thread runs the program: the current log needs no guard.
std::unique_ptr<LogWriter>& current() {
    static std::unique_ptr<LogWriter> writer;
    return writer;
}

SecretScrubber& secrets() {
    static SecretScrubber scrubber;
    return scrubber;
}

std::optional<std::string>& outcome() {
    static std::optional<std::string> text;
    return text;
}

} // namespace

void open(const std::string& path, SecretScrubber scrubber) {
    outcome().reset();
    // Stored before the empty-path return, so masked() still hides secrets when the log is off.
    secrets() = scrubber;
    if (path.empty()) {
        current().reset();
        return;
    }
    rotate_if_larger(path);
    current() = std::make_unique<LogWriter>(path, std::move(scrubber));
}

void close() {
    current().reset();
    secrets() = SecretScrubber();
    outcome().reset();
}

const std::string& current_path() {
    static const std::string none;
    return current() ? current()->path() : none;
}

std::string masked(std::string text) {
    return secrets().scrub(std::move(text));
}

void record(std::string_view text) noexcept {
    if (current())
        current()->write(text);
}

void set_outcome(std::string_view text) noexcept {
    try {
        // Only the first call is kept.
        if (!outcome())
            outcome() = std::string(text);
    } catch (...) {
    }
}

void finish(std::string_view fallback) noexcept {
    try {
        record("Fim: " + (outcome() ? *outcome() : std::string(fallback)));
    } catch (...) {
    }
}

} // namespace vuz::log
