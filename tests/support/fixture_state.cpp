/*
 * Reads the file named by VUZURE_FIXTURE_STATE into a map from each line's first word to the rest
 * of the line. A trailing carriage return is dropped, and lines without a blank are skipped.
 */
#include "support/fixture_state.hpp"

#include <cstdlib>
#include <fstream>

namespace vuz::test {

std::map<std::string, std::string> fixture_state() {
    std::map<std::string, std::string> values;
    const char* file = std::getenv("VUZURE_FIXTURE_STATE");
    if (!file)
        return values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto sp = line.find(' ');
        if (sp != std::string::npos)
            values[line.substr(0, sp)] = line.substr(sp + 1);
    }
    return values;
}

} // namespace vuz::test
