// libFuzzer target: a database script as the update reads it (lines, blocks, the parameter
// check on each block's statement). Any bytes give blocks and answers, never a crash.
#include "core/text.hpp"
#include "database/parameter_check.hpp"
#include "database/script_blocks.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    vuz::db::for_each_block(vuz::split_crlf(body), [](const vuz::db::ScriptBlock& block) {
        (void)vuz::db::passes_parameter_check(block.text);
        return !block.terminator;
    });
    (void)vuz::db::passes_parameter_check(body);
    return 0;
}
