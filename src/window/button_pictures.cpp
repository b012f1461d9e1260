/*
 * Picks, by dialog result code, which of the included table's three RGBA pictures a message-dialog
 * button shows; it uses no other state.
 */
#include "window/button_pictures.hpp"

#include "window/message_dialog.hpp"

namespace vuz {
namespace {
// Drawn by res/buttons/make_pictures.py.
#include "../../res/buttons/button_pictures.inc"
} // namespace

const unsigned char* button_picture(uint16_t result_code) {
    switch (result_code) {
    case kResultNo:
        return kPictureNao;
    case kResultCancel:
        return kPictureCancela;
    default:
        return kPictureOk;
    }
}

} // namespace vuz
