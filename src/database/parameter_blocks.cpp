/*
 * Builds the byte strings Firebird takes when attaching a database and when starting a
 * transaction. The database block is a version byte followed by tag, length and value items, one
 * item for each "name=value" line.
 */
#include "database/parameter_blocks.hpp"

#include "core/error.hpp"

#include <ibase.h>

namespace vuz::db {

std::string database_parameter_block(const std::vector<std::string>& params, bool utf8_file_name) {
    std::string dpb(1, char(isc_dpb_version1));
    if (utf8_file_name) {
        dpb += char(isc_dpb_utf8_filename);
        // The UTF-8 file-name item has a length of zero and no value bytes.
        dpb += char(0);
    }
    for (const auto& line : params) {
        // Only the first "=" splits the line, so a password that holds "=" keeps everything after
        // it.
        auto eq = line.find('=');
        if (eq == std::string::npos)
            throw Error("Malformed connection parameter");
        std::string name = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        char item = name == "user_name"  ? char(isc_dpb_user_name)
                    : name == "password" ? char(isc_dpb_password)
                    : name == "lc_ctype" ? char(isc_dpb_lc_ctype)
                                         : 0;
        // The message names the parameter, never its value: one of them is the password.
        if (!item)
            throw Error("Unknown connection parameter " + name);
        // The length is stored in one byte, so 255 is the most it can hold. For example,
        // "lc_ctype=ISO8859_1" adds the lc_ctype tag, then 9, then the 9 bytes of ISO8859_1.
        if (value.size() > 255)
            throw Error("The connection parameter " + name + " is too long");
        dpb += item;
        dpb += char(value.size());
        dpb += value;
    }
    return dpb;
}

std::string transaction_parameter_block() {
    return {char(isc_tpb_version3), char(isc_tpb_read_committed), char(isc_tpb_rec_version),
            char(isc_tpb_nowait)};
}

} // namespace vuz::db
