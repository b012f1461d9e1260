#pragma once
// Servers started on the Linux side for test programs that cannot start them themselves
// (the Windows build under Wine). See tests/support/README.
#include <map>
#include <string>

namespace vuz::test {

// The "KEY VALUE" lines of the file named by VUZURE_FIXTURE_STATE; empty when it is not set.
std::map<std::string, std::string> fixture_state();

// fixture_state(), read once for the whole test program.
inline std::map<std::string, std::string>& fixture_values() {
    static auto values = fixture_state();
    return values;
}

} // namespace vuz::test
