#include "platform/locale_grouping.hpp"

#include <langinfo.h>
#include <locale.h>

namespace vuz::platform {

// The locale named by the environment (LC_ALL, LC_NUMERIC, LANG), read without touching
// the process's global locale.
std::string thousands_separator() {
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return {};
    std::string sep = ::nl_langinfo_l(THOUSEP, loc);
    ::freelocale(loc);
    return sep;
}

} // namespace vuz::platform
