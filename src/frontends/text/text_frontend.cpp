/*
 * Implements Frontend over plain text. show_main_window prints every control once and installs
 * listeners; after that, each model change prints only the fields that differ from what was
 * printed last, kept per control name in shown_. read_input queues input lines in pending_, and
 * three readers consume that queue: dispatch_pending for the main window, show_box and run_dialog.
 * Commands are trimmed, upper-cased words matched against button captions or fixed names. The end
 * of input is remembered in input_ended_; it then closes the window, answers boxes and gives
 * dialogs their default.
 */
#include "frontends/text/text_frontend.hpp"

#include "core/text.hpp"

namespace vuz {

namespace {

// Names the model colours for the "Label2 colour:" line; a value outside the switch prints "?".
const char* color_name(Color c) {
    switch (c) {
    case Color::WindowText:
        return "window text";
    case Color::Blue:
        return "blue";
    case Color::Red:
        return "red";
    case Color::Gray:
        return "gray";
    case Color::HotLight:
        return "hot light";
    case Color::Navy:
        return "navy";
    case Color::Black:
        return "black";
    case Color::White:
        return "white";
    case Color::Lime:
        return "lime";
    case Color::Highlight:
        return "highlight";
    }
    return "?";
}

const char* box_kind_name(BoxKind k) {
    switch (k) {
    case BoxKind::Message:
        return "Message box";
    case BoxKind::Error:
        return "Error box";
    case BoxKind::Attention:
        return "Attention box";
    }
    return "Box";
}

// Removes every "&", so "&Sim" prints as "Sim" and matches the word "SIM".
std::string without_ampersand(const std::string& caption) {
    std::string s;
    for (char ch : caption)
        if (ch != '&')
            s += ch;
    return s;
}

// Words are compared with a to z upper-cased, so "fechar" and "FECHAR" are the same word.
std::string word(const std::string& line) {
    return upper_az(trim_ctl(line));
}

// The text of a label as one output line: its line breaks shown as " / ".
std::string one_line(const std::string& text) {
    std::string s;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only CR LF pairs are joined; a lone CR or a lone LF is copied unchanged.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            s += " / ";
            ++i;
        } else {
            s += text[i];
        }
    }
    return s;
}

} // namespace

TextFrontend::TextFrontend(std::FILE* out, bool answer_boxes)
    : out_(out), answer_boxes_(answer_boxes) {}

// Texts from the update site reach the operator's terminal and logs: an ESC sequence or a
// BEL among them must not act there. Control characters other than line breaks are shown as
// cat -v shows them: ^[ for ESC, ^? for DEL, M-^[ for the 8-bit ones (U+0080 to U+009F).
std::string visible_controls(const std::string& line) {
    std::string s;
    s.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        // Line breaks pass through, but a CR is kept only as part of CR LF, so a lone CR shows as
        // ^M.
        if (c == '\n' || (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n')) {
            s += line[i];
        } else if (c < 0x20 || c == 0x7F) {
            s += '^';
            // Flipping bit 6 maps 0x00–0x1F to "@" through "_" and 0x7F to "?", so BEL (0x07)
            // prints as "^G".
            s += static_cast<char>(c ^ 0x40);
        } else if (c == 0xC2 && i + 1 < line.size() &&
                   static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(line[i + 1]) < 0xA0) {
            // U+0080 to U+009F are encoded as C2 80 to C2 9F; the second byte is mapped like a C0
            // control and both bytes are consumed, so C2 85 prints as "M-^E".
            s += "M-^";
            s += static_cast<char>((static_cast<unsigned char>(line[i + 1]) - 0x80) ^ 0x40);
            ++i;
        } else {
            s += line[i];
        }
    }
    return s;
}

void TextFrontend::print(const std::string& line) {
    // Each line is flushed at once, so a script or pipe reading the output sees every change as it
    // happens.
    std::fputs(visible_controls(line).c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

// A text of several lines: the first after `head`, each further one after "| ". A box breaks
// its text at CR LF, a lone CR or a lone LF alike (the database box separates its lines with
// CR alone), so each of them starts a new output line.
void TextFrontend::print_text(const std::string& head, const std::string& text) {
    bool first = true;
    size_t start = 0;
    for (;;) {
        // For example, "a\rb\r\nc" prints head+"a", then "| b" and "| c"; a trailing break adds
        // one more empty "| " line.
        size_t end = text.find_first_of("\r\n", start);
        std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        print(first ? head + line : "| " + line);
        first = false;
        if (end == std::string::npos)
            return;
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

void TextFrontend::show_main_window(UpdaterWindow& window, WindowInput& input) {
    window_ = &window;
    input_ = &input;
    print("Window: VOG erp [Atualizador do Sistema]");
    // Printing every control with all = true also seeds shown_, so later changes print only their
    // differences.
    for (Control* c : window.all())
        print_control(*c, true);
    print_enabled();
    print_focus(window.focused());
    // The listeners capture `this`, and close_main_window clears them before it drops the window.
    window.listener = [this](const Control& c) { changed(c); };
    window.focus_listener = [this](const Control* c) { print_focus(c); };
}

void TextFrontend::close_main_window() {
    if (!window_)
        return;
    // Clearing both listeners stops the model from calling into this front-end once the window is
    // gone.
    window_->listener = nullptr;
    window_->focus_listener = nullptr;
    window_ = nullptr;
    input_ = nullptr;
    print("Window closed");
}

void TextFrontend::changed(const Control& c) {
    print_control(c, false);
    print_enabled();
}

void TextFrontend::print_control(const Control& c, bool all) {
    // operator[] creates a default Shown for a control not seen before, so its first change is
    // compared against empty values.
    Shown& was = shown_[c.name()];
    Shown now{c.text(), c.enabled(), c.visible(), c.font_color(), c.progress(), c.lines().Lines()};
    const std::string& n = c.name();
    // Only these named controls print here; buttons are reported through the Enabled and Focus
    // lines.
    if (n == "Label2") {
        if (all || now.text != was.text)
            print("Label2: " + one_line(now.text));
        if (all || now.color != was.color)
            print(std::string("Label2 colour: ") + color_name(now.color));
    } else if (n == "StatusBar1") {
        if (all || now.text != was.text)
            print("Status: " + now.text);
    } else if (n == "lblstatus" || n == "lblcontador") {
        if (all || now.text != was.text)
            print(n + ": " + now.text);
    } else if (n == "Gauge1") {
        if (all || now.progress != was.progress)
            print("Gauge: " + std::to_string(now.progress) + "%");
    } else if (n == "Memo1") {
        if (all || now.visible != was.visible)
            print(now.visible ? "Memo1: shown" : "Memo1: hidden");
        // The lines are printed again when the memo reappears, even if they are unchanged, because
        // hiding it printed none.
        if (now.visible && (all || now.lines != was.lines || now.visible != was.visible)) {
            print("Memo1 lines: " + std::to_string(now.lines.size()));
            for (const auto& l : now.lines)
                print("| " + l);
        }
    }
    // The state is stored for every control, reported or not, so the next call compares against
    // it.
    was = std::move(now);
}

void TextFrontend::print_enabled() {
    if (!window_)
        return;
    std::string line = "Enabled:";
    bool any = false;
    // Enabled, visible buttons are listed by caption in tab order. The line prints only when it
    // differs from the last one, so a change to a label alone prints no Enabled line.
    for (Control* b : window_->tab_order())
        if (b->enabled() && b->visible()) {
            line += any ? ", " : " ";
            line += b->text();
            any = true;
        }
    if (!any)
        line += " none";
    if (line != enabled_line_)
        print(line);
    enabled_line_ = line;
}

void TextFrontend::print_focus(const Control* c) {
    print(std::string("Focus: ") + (c ? c->text() : std::string("none")));
}

void TextFrontend::read_input(int timeout_ms) {
    if (input_ended_)
        return;
    std::string line;
    for (;;) {
        switch (console_.poll_line(line, timeout_ms)) {
        case platform::InputPoll::Line:
            pending_.push_back(line);
            // Only the first poll waits the caller's timeout (callers pass -1 to block); after
            // that, 0 drains whatever is already buffered, so pasted lines are queued together.
            timeout_ms = 0; // take what else is there, without waiting again
            continue;
        case platform::InputPoll::Nothing:
            return;
        case platform::InputPoll::End:
            input_ended_ = true;
            return;
        }
    }
}

bool TextFrontend::dispatch_pending() {
    if (!input_)
        return false;
    bool any = false;
    // input_ is checked before every line because a handler may close the main window, which
    // clears it; the remaining lines stay queued for a box or dialog.
    while (!pending_.empty() && input_) {
        std::string line = std::move(pending_.front());
        pending_.pop_front();
        dispatch_line(line);
        any = true;
    }
    return any;
}

void TextFrontend::dispatch_line(const std::string& line) {
    const std::string w = word(line);
    UpdaterWindow& win = *window_;
    if (w.empty())
        return;
    // A command matches either the button's current caption or its fixed name, so "verificar"
    // works whatever the caption reads.
    if (w == word(win.BitBtn2.text()) || w == "VERIFICAR") {
        input_->press(win.BitBtn2);
    } else if (w == word(win.BitBtn1.text()) || w == "ATUALIZAR") {
        input_->press(win.BitBtn1);
    } else if (w == word(win.bfechar.text()) || w == "FECHAR") {
        input_->press(win.bfechar);
    } else if (w == "ENTER") {
        input_->key_enter();
    } else if (w == "ESC") {
        input_->key_escape();
    } else if (w == "TAB") {
        // The next enabled button in tab order takes the focus.
        auto order = win.tab_order();
        // With no focused button the search starts past the last index, so TAB goes to the first
        // enabled one: with 3 buttons, at is 2 and k = 1 tries index 0.
        size_t at = order.size() - 1;
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == win.focused())
                at = i;
        // k runs up to size(), so the focused button is the last candidate and a lone enabled
        // button keeps the focus.
        for (size_t k = 1; k <= order.size(); ++k) {
            Control* c = order[(at + k) % order.size()];
            if (c->enabled() && c->visible()) {
                input_->focus(*c);
                break;
            }
        }
    } else if (w == "CLOSE") {
        input_->close_window();
    } else {
        print("Unknown input: " + line);
    }
}

// Never blocks: it runs while network waits pump messages, so only lines already typed are
// handled.
void TextFrontend::process_pending() {
    read_input(0);
    dispatch_pending();
}

void TextFrontend::wait_message() {
    // Lines already queued, for example ones left after a box, are handled before blocking on the
    // console.
    if (dispatch_pending())
        return;
    if (!input_ended_) {
        read_input(-1);
        if (dispatch_pending())
            return;
    }
    if (input_ended_ && input_) {
        // Only an idle window takes the end of the input, so that a script's last press can
        // start a long run that is not cut short. It closes as "Fechar" does; should that
        // not end the loop, nothing more can come, so the window is closed.
        if (!end_reported_) {
            end_reported_ = true;
            print("End of input");
            input_->press(window_->bfechar);
        } else {
            input_->close_window();
        }
    }
}

void TextFrontend::show_box(const StandardBox& box) {
    print_text(std::string(box_kind_name(box.kind)) + " \"" + box.caption + "\": ", box.text);
    print("Box buttons: OK");
    // Without answer_boxes the box waits for OK, Enter, Esc or Close; any other line is reported
    // and discarded, not queued for the window. At the end of input the box answers OK.
    if (!answer_boxes_) {
        for (;;) {
            std::string line;
            read_input(-1);
            // read_input returns at once after the input has ended, so this test keeps the loop
            // from spinning.
            if (pending_.empty() && input_ended_)
                break;
            if (pending_.empty())
                continue;
            line = pending_.front();
            pending_.pop_front();
            const std::string w = word(line);
            if (w == "OK" || w == "ENTER" || w == "ESC" || w == "CLOSE")
                break;
            print("Unknown input: " + line);
        }
    }
    print("Box answer: OK");
}

void TextFrontend::run_dialog(MessageDialog& dialog, const std::function<bool()>& quit_pending) {
    print_text("Dialog \"" + dialog.caption + "\": ",
               dialog.memo.Text().substr(0, dialog.memo.Text().size() - 2));
    std::string buttons = "Dialog buttons:";
    for (const auto& b : dialog.buttons())
        buttons += (&b == &dialog.buttons().front() ? " " : ", ") + without_ampersand(b.caption);
    if (dialog.buttons().empty())
        buttons += " none";
    print(buttons);

    while (!dialog.closed()) {
        // A pending quit closes the dialog as cancelled before any queued line is taken.
        if (quit_pending()) {
            dialog.close_cancelled();
            break;
        }
        // With answer_boxes, or once the input is exhausted, Enter takes the default button; if
        // Enter leaves the dialog open it is closed as cancelled, so the loop always ends.
        if (answer_boxes_ || (pending_.empty() && input_ended_)) {
            dialog.key_enter();
            if (!dialog.closed())
                dialog.close_cancelled();
            break;
        }
        if (pending_.empty())
            read_input(-1);
        if (pending_.empty())
            continue;
        const std::string line = pending_.front();
        pending_.pop_front();
        const std::string w = word(line);
        bool known = true;
        if (w == "ENTER")
            dialog.key_enter();
        else if (w == "ESC")
            dialog.key_escape();
        else if (w == "CLOSE")
            dialog.close_cancelled();
        else if (w.size() == 1)
            dialog.accelerator(w[0]);
        else {
            // Any other word is compared with each caption stripped of "&", and the first match
            // presses that button.
            known = false;
            for (size_t i = 0; i < dialog.buttons().size(); ++i)
                if (w == word(without_ampersand(dialog.buttons()[i].caption)) ||
                    (w == "NAO" && dialog.buttons()[i].accelerator == 'N')) {
                    dialog.press(i);
                    known = true;
                    break;
                }
        }
        if (!known)
            print("Unknown input: " + line);
    }
    // pressed() is negative when no button closed the dialog, as after a cancel.
    print(
        dialog.pressed() >= 0
            ? "Dialog answer: " +
                  without_ampersand(dialog.buttons()[static_cast<size_t>(dialog.pressed())].caption)
            : std::string("Dialog closed without a button"));
}

int TextFrontend::wrapped_rows(const MemoLines& lines, int width) {
    // Pixels are converted to characters at 7 per character, at least 1: width 300 gives 42 per
    // row, so a 100-character line takes 3 rows and an empty line takes 1.
    const size_t per_row = width / 7 > 0 ? static_cast<size_t>(width / 7) : 1;
    int rows = 0;
    for (const auto& l : lines.Lines()) {
        // Characters, not bytes: continuation bytes of UTF-8 take no room.
        size_t chars = 0;
        for (unsigned char ch : l)
            if ((ch & 0xC0) != 0x80)
                ++chars;
        rows += chars == 0 ? 1 : static_cast<int>((chars + per_row - 1) / per_row);
    }
    return rows;
}

} // namespace vuz
