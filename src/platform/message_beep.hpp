#pragma once
// The system's default sound (MessageBeep with MB_OK); silent where there is none.

namespace vuz::platform {

void message_beep_ok();

} // namespace vuz::platform
