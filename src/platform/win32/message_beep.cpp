/*
 * Plays the system's default message sound.
 */
#include "platform/message_beep.hpp"

#include <windows.h>

namespace vuz::platform {

void message_beep_ok() {
    ::MessageBeep(MB_OK);
}

} // namespace vuz::platform
