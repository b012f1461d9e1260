#pragma once
// Failures travel as exceptions whose message a user can read; no secret goes into one.
#include <stdexcept>
#include <string>

namespace vuz {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The number conversion's failure: "'<text>' is not a valid integer value".
struct ConvertError : Error {
    explicit ConvertError(const std::string& text)
        : Error("'" + text + "' is not a valid integer value") {}
};

} // namespace vuz
