#pragma once
// The local date and time, for the dated backup name of the replaced program.
namespace vuz::platform {

struct LocalDateTime {
    int year = 0;
    int month = 0; // 1 to 12
    int day = 0;   // 1 to 31
    int hour = 0;  // 0 to 23
    int minute = 0;
};

LocalDateTime local_now();

} // namespace vuz::platform
