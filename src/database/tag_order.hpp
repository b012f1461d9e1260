#pragma once
// How the tag the version file announces stands to the database's tag. Tags "BASE/" followed
// by digits only are numbered: the database moves forward only, so a site still announcing an
// earlier number (a mirror behind, an old version file) must not run a script that would
// undo later changes or write the older tag back. Any other pair of tags compares as exact
// text, letter case and blanks included.
#include <string_view>

namespace vuz::db {

enum class TagStep {
    Same,     // nothing to do
    Forward,  // the script of the announced tag is to run
    Backward, // the database is already past the announced tag: left as it is
};

TagStep tag_step(std::string_view database_tag, std::string_view announced_tag);

} // namespace vuz::db
