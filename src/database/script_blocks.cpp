#include "database/script_blocks.hpp"

#include "core/text.hpp"

namespace vuz::db {

void for_each_block(const std::vector<std::string>& lines,
                    const std::function<bool(const ScriptBlock&)>& on_block) {
    ScriptBlock block;
    for (size_t i = 0; i <= lines.size(); ++i) {
        // The pass past the last line reads the empty text, which closes the last block.
        std::string line = i < lines.size() ? upper_az(lines[i]) : std::string();
        block.text += line;
        block.text += "\r\n";
        bool closes = line.empty();
        block.lines.push_back(std::move(line));
        if (!closes)
            continue;
        block.terminator = trim_ctl(block.text) == "FIM";
        if (!on_block(block))
            return;
        block.lines.clear();
        block.text.clear();
    }
}

} // namespace vuz::db
