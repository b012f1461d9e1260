#pragma once
// The window library as the update run sees it, recording the boxes it is asked to show.
// Not a peer of the program but its own user-interface interface.
#include "window/application.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vuz::test {

class RecordingApplication : public Application {
  public:
    std::vector<std::string> messages;   // ShowMessage
    std::vector<std::string> errors;     // ShowException
    std::vector<std::string> attentions; // ShowAttention
    std::function<void()> on_process_messages;

    const std::string& Title() const override { return title_; }
    void Terminate() override { terminated_ = true; }
    bool Terminated() const override { return terminated_; }
    void ProcessMessages() override {
        if (on_process_messages)
            on_process_messages();
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowException(const std::string& message) override { errors.push_back(message); }
    void ShowAttention(const std::string& text) override { attentions.push_back(text); }
    uint16_t Mensagem(const std::string&, const std::string& text, const std::string&,
                      const std::string&) override {
        messages.push_back(text);
        return 1;
    }

  private:
    std::string title_ = "VOG erp - Atualizador do Sistema";
    bool terminated_ = false;
};

} // namespace vuz::test
