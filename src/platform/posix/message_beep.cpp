#include "platform/message_beep.hpp"

namespace vuz::platform {

// A console program has no sound of its own to play; the front-end's window stays quiet.
void message_beep_ok() {}

} // namespace vuz::platform
