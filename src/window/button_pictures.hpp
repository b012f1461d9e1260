#pragma once
// The 16 x 16 pictures on the message dialog's buttons, the same for every front-end.
#include <cstdint>

namespace vuz {

// RGBA, rows from the top: the cross for "Não", the disc for "Cancela", the tick for every
// other button ("OK", "Sim").
const unsigned char* button_picture(uint16_t result_code);

} // namespace vuz
