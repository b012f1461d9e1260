#pragma once
#include <functional>

namespace vuz::net {

// Called by a waiting network client so that the window processes its pending messages.
// It may re-enter the client (a press of "Fechar" disconnects it).
using Pump = std::function<void()>;

} // namespace vuz::net
