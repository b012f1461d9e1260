#pragma once
// The application object: title, form creation, the message loop and its quit request, the
// standard boxes, and the error box for failures that escape an event handler. It drives
// one front-end and implements what the subsystems see of the window library.
#include "window/application.hpp"
#include "frontends/frontend.hpp"
#include "window/message_dialog.hpp"

#include <functional>
#include <string>

namespace vuz {

inline constexpr const char* kApplicationTitle = "VOG erp - Atualizador do Sistema";

// The text of the standard error box: a "." is added unless the message is empty or its last
// character sorts at or before ".".
std::string error_box_text(const std::string& message);

// What the application needs of its main form.
class MainForm {
  public:
    virtual ~MainForm() = default;
    virtual void FormShow() = 0;
    virtual UpdaterWindow& window() = 0;
    virtual WindowInput& input() = 0;
};

class WindowApplication : public Application {
  public:
    explicit WindowApplication(Frontend& frontend) : frontend_(frontend) {}

    void Initialize() {}
    void SetTitle(std::string title) { title_ = std::move(title); }
    const std::string& Title() const override { return title_; }

    // Runs a form's creation handler; a failure escaping it goes to the error box and
    // creation goes on. The first form created becomes the main form.
    void CreateForm(MainForm& form, const std::function<void()>& create_handler);
    // A form that is created and never shown (the dialog's start-up instance).
    void CreateHiddenForm(const std::function<void()>& create_handler);

    // Shows the main form (its show handler runs before it is on the screen), then runs the
    // loop until the quit request is taken; the window is then closed.
    void Run();

    void Terminate() override { quit_posted_ = true; }
    bool Terminated() const override { return terminated_; }
    bool QuitPending() const { return quit_posted_; }
    void ProcessMessages() override;

    void ShowMessage(const std::string& text) override;
    void ShowException(const std::string& message) override;
    void ShowAttention(const std::string& text) override;
    uint16_t Mensagem(const std::string& kind, const std::string& text,
                      const std::string& button_set, const std::string& ignored) override;

    // Runs an event handler; what escapes it is shown in the error box.
    void Dispatch(const std::function<void()>& handler);

    DialogState& dialog_state() { return dialog_state_; }
    Frontend& frontend() { return frontend_; }

  private:
    // Takes a pending quit request: the loop ends at its next check.
    bool take_quit();
    void show_box(BoxKind kind, const std::string& caption, const std::string& text);

    Frontend& frontend_;
    std::string title_;
    MainForm* main_form_ = nullptr;
    DialogState dialog_state_;
    bool quit_posted_ = false;
    bool terminated_ = false;
};

} // namespace vuz
