#pragma once
// Mensagem: the program's own modal message box. Fills the dialog state, builds a fresh
// dialog, shows it modally through the front-end and returns the pressed button's code.
#include "frontends/frontend.hpp"
#include "window/message_dialog.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace vuz {

// `quit_pending` closes the dialog at once as cancelled when it is or becomes true.
uint16_t Mensagem(DialogState& state, Frontend& frontend, const std::function<bool()>& quit_pending,
                  const std::string& kind, const std::string& text, const std::string& button_set,
                  const std::string& ignored);

} // namespace vuz
