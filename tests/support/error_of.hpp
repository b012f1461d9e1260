#pragma once
// The message a call fails with, for tests that compare what the user would read.
#include "core/error.hpp"

#include <functional>
#include <string>

namespace vuz::test {

// The vuz::Error's text the call throws, "no error" when it returns.
inline std::string error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const vuz::Error& e) {
        return e.what();
    }
    return "no error";
}

} // namespace vuz::test
