#pragma once
// The database script's blocks: runs of non-empty lines, each closed by an empty line, with
// one more empty line taken after the last line. Blocks come out upper-cased (a to z only).
#include <functional>
#include <string>
#include <vector>

namespace vuz::db {

struct ScriptBlock {
    std::vector<std::string> lines; // upper-cased, the closing empty line included
    std::string text;               // each line followed by CR LF: the statement's text
    bool terminator = false;        // the block reads "FIM" once trimmed
};

// Calls `on_block` for each block in order until it returns false. Linear in the script's
// size: each line is upper-cased once.
void for_each_block(const std::vector<std::string>& lines,
                    const std::function<bool(const ScriptBlock&)>& on_block);

} // namespace vuz::db
