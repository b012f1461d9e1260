/*
 * Checks for_each_block, which cuts a script's lines into upper-cased statements at empty lines.
 * Each statement is its lines joined with CR LF and closed by an empty line, so "A" becomes
 * "A\r\n\r\n". The callback sees one ScriptBlock at a time and ends the walk by returning false. A
 * block that is only "FIM", ignoring blanks and case, is the terminator.
 */
#include "core/text.hpp"
#include "database/script_blocks.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The statements a script yields, and "FIM" for the terminator where it stops.
std::vector<std::string> blocks_of(const std::string& script) {
    std::vector<std::string> lines = vuz::split_crlf(script);
    // split_crlf gives a leading empty piece when the script starts with CR LF, and the empty
    // script gives {""}. That piece is dropped, so the empty script reaches for_each_block with no
    // lines and yields one "\r\n" block.
    if (lines.front().empty())
        lines.erase(lines.begin());
    std::vector<std::string> out;
    vuz::db::for_each_block(lines, [&](const vuz::db::ScriptBlock& b) {
        out.push_back(b.terminator ? "FIM" : b.text);
        // Returning false at the terminator ends the walk, so the lines after FIM never become
        // blocks.
        return !b.terminator;
    });
    return out;
}

struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> blocks;
};

TEST(ScriptBlocks, SplitsUpperCasesAndStopsAtTheTerminator) {
    // FIM ends the script only as a block of its own: in "FIM\r\nA" it is just the first line of a
    // statement, and "FIM;" is an ordinary statement.
    const Case cases[] = {
        {"two statements and FIM",
         "alter table x add y int\r\n\r\nupdate x set y = 1\r\n\r\nFIM",
         {"ALTER TABLE X ADD Y INT\r\n\r\n", "UPDATE X SET Y = 1\r\n\r\n", "FIM"}},
        {"statement over three lines",
         "CREATE TABLE T (\r\n  A INTEGER,\r\n  B VARCHAR(5))\r\n\r\nFIM\r\n",
         {"CREATE TABLE T (\r\n  A INTEGER,\r\n  B VARCHAR(5))\r\n\r\n", "FIM"}},
        {"only a to z change", "set 'ação'\r\n", {"SET 'AçãO'\r\n\r\n", "\r\n"}},
        {"two empty lines give an empty statement",
         "A\r\n\r\n\r\nB\r\n\r\nfim",
         {"A\r\n\r\n", "\r\n", "B\r\n\r\n", "FIM"}},
        {"fim with blanks", "A\r\n\r\n  fim  \r\n", {"A\r\n\r\n", "FIM"}},
        {"no FIM, ending with CR LF", "A\r\n\r\nB\r\n", {"A\r\n\r\n", "B\r\n\r\n", "\r\n"}},
        {"FIM; is a statement", "A\r\n\r\nFIM;\r\n", {"A\r\n\r\n", "FIM;\r\n\r\n", "\r\n"}},
        {"FIM first", "FIM\r\n\r\nA\r\n", {"FIM"}},
        {"FIM followed by a line", "FIM\r\nA\r\n\r\nFIM", {"FIM\r\nA\r\n\r\n", "FIM"}},
        {"empty script", "", {"\r\n"}},
        {"first of two empty lines dropped", "\r\n\r\nA\r\n\r\nFIM", {"\r\n", "A\r\n\r\n", "FIM"}},
        {"a line of blanks belongs to its block",
         "A\r\n   \r\n\r\nFIM",
         {"A\r\n   \r\n\r\n", "FIM"}},
        {"a lone LF stays inside its line", "A\nB\r\n\r\nFIM", {"A\nB\r\n\r\n", "FIM"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blocks_of(c.script), c.blocks) << c.name;
}

} // namespace
