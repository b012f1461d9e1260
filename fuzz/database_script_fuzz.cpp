// libFuzzer target: a database script as the update reads it (lines, blocks, the parameter
// check on each block's statement). Any bytes give blocks and answers, never a crash.
#include "database/parameter_check.hpp"
#include "database/script_blocks.hpp"
#include "window/memo_lines.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    vuz::MemoLines memo;
    memo.Add(body);
    vuz::db::for_each_block(memo.Lines(), [](const vuz::db::ScriptBlock& block) {
        (void)vuz::db::passes_parameter_check(block.text);
        return !block.terminator;
    });
    (void)vuz::db::passes_parameter_check(body);
    return 0;
}
