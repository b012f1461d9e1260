/*
 * Reads the clock once and splits it into local calendar fields with the thread-safe localtime_r.
 */
#include "platform/local_time.hpp"

#include <ctime>

namespace vuz::platform {

LocalDateTime local_now() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    // struct tm counts months from 0, so month 0 becomes 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

} // namespace vuz::platform
