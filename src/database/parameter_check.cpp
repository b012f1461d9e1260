/*
 * Scans a statement once with a four-state machine: plain text, single-quoted, double-quoted and
 * block comment. A colon or question mark found in plain text rejects the statement.
 */
#include "database/parameter_check.hpp"

#include "core/text.hpp"

namespace vuz::db {

bool passes_parameter_check(std::string_view sql) {
    if (trim_ctl(sql).empty())
        return false;
    enum { Plain, SingleQuoted, DoubleQuoted, Comment } state = Plain;
    for (size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        bool comment_mark = i + 1 < sql.size();
        switch (state) {
        case Plain:
            if (c == ':' || c == '?')
                return false;
            if (c == '\'')
                state = SingleQuoted;
            else if (c == '"')
                state = DoubleQuoted;
            else if (c == '/' && comment_mark && sql[i + 1] == '*')
                state = Comment, ++i;
            break;
        case SingleQuoted: // a doubled quote closes and reopens: same result
            if (c == '\'')
                state = Plain;
            break;
        case DoubleQuoted:
            if (c == '"')
                state = Plain;
            break;
        case Comment:
            if (c == '*' && comment_mark && sql[i + 1] == '/')
                state = Plain, ++i;
            break;
        }
    }
    return state == Plain;
}

} // namespace vuz::db
