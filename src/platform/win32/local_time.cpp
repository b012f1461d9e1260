/*
 * Returns the local wall-clock time to the minute; seconds and milliseconds are dropped.
 */
#include "platform/local_time.hpp"

#include <windows.h>

namespace vuz::platform {

LocalDateTime local_now() {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute};
}

} // namespace vuz::platform
