#pragma once
// The keys and signatures tests/release/make-signed-fixtures made with the openssl command.
#include "support/temp_dir.hpp"

#include <filesystem>
#include <string>

namespace vuz::test {

inline std::filesystem::path signing_fixture(const std::string& name) {
    return std::filesystem::path(VUZURE_SIGNING_FIXTURES) / name;
}

inline std::string signing_fixture_text(const std::string& name) {
    return read_file(signing_fixture(name));
}

} // namespace vuz::test
