#include "window/window_application.hpp"

#include "log/update_log.hpp"
#include "window/mensagem.hpp"

#include <exception>

namespace vuz {

std::string error_box_text(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void WindowApplication::CreateForm(MainForm& form, const std::function<void()>& create_handler) {
    Dispatch(create_handler);
    if (!main_form_)
        main_form_ = &form;
}

void WindowApplication::CreateHiddenForm(const std::function<void()>& create_handler) {
    Dispatch(create_handler);
}

void WindowApplication::Run() {
    if (!main_form_)
        return;
    UpdaterWindow& window = main_form_->window();
    // The show handler runs before the window is on the screen.
    Dispatch([&] { main_form_->FormShow(); });
    window.focus_first_enabled();
    frontend_.show_main_window(window, main_form_->input());
    while (!terminated_) {
        if (take_quit())
            break;
        frontend_.wait_message();
    }
    frontend_.close_main_window();
}

bool WindowApplication::take_quit() {
    if (!quit_posted_)
        return false;
    quit_posted_ = false;
    terminated_ = true;
    return true;
}

void WindowApplication::ProcessMessages() {
    // The quit request comes out of the queue after the messages before it, so one posted
    // by a handler run here is taken in the same pass.
    frontend_.process_pending();
    take_quit();
}

void WindowApplication::show_box(BoxKind kind, const std::string& caption,
                                 const std::string& text) {
    // A box opening while a quit request is pending takes the request and closes at once;
    // after the program's end request it does so even once a pump has taken the request.
    if (boxes_cancelled()) {
        take_quit();
        return;
    }
    // A password in a failure's text (a server's reply, an address) is masked as in the log.
    frontend_.show_box(StandardBox{kind, caption, log::masked(text)});
}

void WindowApplication::ShowMessage(const std::string& text) {
    show_box(BoxKind::Message, title_, text);
}

void WindowApplication::ShowException(const std::string& message) {
    show_box(BoxKind::Error, title_, error_box_text(message));
}

void WindowApplication::ShowAttention(const std::string& text) {
    show_box(BoxKind::Attention, "Atenção", text);
}

uint16_t WindowApplication::Mensagem(const std::string& kind, const std::string& text,
                                     const std::string& button_set, const std::string& ignored) {
    const uint16_t result = vuz::Mensagem(
        dialog_state_, frontend_, [this] { return boxes_cancelled(); }, kind, log::masked(text),
        button_set, ignored);
    take_quit();
    return result;
}

void WindowApplication::Dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("Unexpected failure");
    }
}

} // namespace vuz
