#pragma once
// What the program's subsystems need of the window library: the standard boxes, the quit
// request and the processing of pending messages while a network call waits. The
// implementation lives with the front-ends' application object.
#include <cstdint>
#include <string>

namespace vuz {

class Application {
  public:
    virtual ~Application() = default;

    virtual const std::string& Title() const = 0;
    // Queues the quit request; the loop takes it at the next processing of messages.
    virtual void Terminate() = 0;
    virtual bool Terminated() const = 0;
    // Processes the pending window messages (the anti-freeze pump of network waits).
    virtual void ProcessMessages() = 0;
    // The standard message box: the text, one OK button, the title as caption, no icon.
    virtual void ShowMessage(const std::string& text) = 0;
    // The standard error box: error icon, the title as caption, the message with "." added
    // unless its last character sorts at or before ".".
    virtual void ShowException(const std::string& message) = 0;
    // The system box captioned "Atenção", exclamation icon, one OK button.
    virtual void ShowAttention(const std::string& text) = 0;
    // The program's own message dialog TFmensagem: kind, text, button set ("OK", "SN",
    // "SNC"), an ignored fourth text; returns the pressed button's code (1, 6, 7 or 2).
    virtual uint16_t Mensagem(const std::string& kind, const std::string& text,
                              const std::string& button_set, const std::string& ignored) = 0;
};

} // namespace vuz
