#pragma once
// The bytes of the two stand-in programs the Windows swap tests install: the old program and
// the package that replaces it (VUZURE_STUB_OLD and VUZURE_STUB_NEW, built by the tests' CMake).
#include "support/temp_dir.hpp"

#include <string>

namespace vuz::update::test_stubs {

inline const std::string& old_program() {
    static const std::string bytes = test::read_file(VUZURE_STUB_OLD);
    return bytes;
}
inline const std::string& new_program() {
    static const std::string bytes = test::read_file(VUZURE_STUB_NEW);
    return bytes;
}

} // namespace vuz::update::test_stubs
