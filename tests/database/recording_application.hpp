#pragma once
// Our own application interface, recording what the program asked of it: the boxes it
// showed and whether it requested the end of the program.
#include "window/application.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vuz::test {

class RecordingApplication : public Application {
  public:
    const std::string& Title() const override { return title_; }
    void Terminate() override { terminated_ = true; }
    bool Terminated() const override { return terminated_; }
    void ProcessMessages() override { ++pumped; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowException(const std::string& message) override { exceptions.push_back(message); }
    void ShowAttention(const std::string& text) override { attentions.push_back(text); }
    uint16_t Mensagem(const std::string&, const std::string& text, const std::string&,
                      const std::string&) override {
        dialogs.push_back(text);
        return 1;
    }

    std::vector<std::string> messages;
    std::vector<std::string> exceptions;
    std::vector<std::string> attentions;
    std::vector<std::string> dialogs;
    int pumped = 0;

  private:
    std::string title_ = "VUZure_zidarivozi";
    bool terminated_ = false;
};

} // namespace vuz::test
