#pragma once
// Model of the updater window Tfrmproutupdate: its controls by name, in their state at
// creation. The program's logic changes this model; front-ends draw it.
#include "window/control.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vuz {

inline constexpr const char* kWarningCaption =
    "ATENÇÃO:                                                              "
    "É NECESSÁRIO QUE TODOS USUÁRIOS FECHEM O VUZure DURANTE ESTE PROCESSO!";

struct UpdaterWindow {
    // Set before any change is made; front-ends install theirs when they attach.
    ChangeListener listener;
    // Told the control that now has the keyboard focus, or nullptr for none.
    std::function<void(const Control*)> focus_listener;

    Control Label1{"Label1", "VOG erp", true, true, Color::Blue, &listener};
    Control Label2{"Label2", kWarningCaption, true, true, Color::Blue, &listener};
    Control Gauge1{"Gauge1", "", true, true, Color::Highlight, &listener};
    Control ProgressBar1{"ProgressBar1", "", true, false, Color::WindowText, &listener};
    Control lblstatus{"lblstatus", ".", true, true, Color::HotLight, &listener};
    Control lblcontador{"lblcontador", ".", true, true, Color::HotLight, &listener};
    Control BitBtn1{"BitBtn1", "Atualizar", false, true, Color::WindowText, &listener};
    Control BitBtn2{"BitBtn2", "Verificar versão", true, true, Color::WindowText, &listener};
    Control Memo1{"Memo1", "", false, true, Color::Gray, &listener};
    Control bfechar{"bfechar", "Fechar", true, true, Color::WindowText, &listener};
    Control StatusBar1{"StatusBar1", "Aguarde...", true, true, Color::WindowText, &listener};
    Control MemoVersaoSite{"MemoVersaoSite", "", true, false, Color::WindowText, &listener};
    Control Memo2{"Memo2", "", true, false, Color::WindowText, &listener};

    // Unsigned 32-bit package size the FTP server reported; read by the end-of-transfer texts.
    uint32_t BytesToTransfer = 0;

    UpdaterWindow() { Memo2.assign_lines({""}); }
    UpdaterWindow(const UpdaterWindow&) = delete;
    UpdaterWindow& operator=(const UpdaterWindow&) = delete;

    // The buttons in tab order: "Atualizar", "Verificar versão", "Fechar".
    std::vector<Control*> tab_order() { return {&BitBtn1, &BitBtn2, &bfechar}; }
    Control* focused() const { return focused_; }
    void set_focus(Control* c) {
        if (focused_ == c)
            return;
        focused_ = c;
        if (focus_listener)
            focus_listener(c);
    }
    // The focus rule of the window coming up: the first enabled button in tab order.
    void focus_first_enabled() {
        for (Control* c : tab_order())
            if (c->enabled() && c->visible())
                return set_focus(c);
        set_focus(nullptr);
    }

    std::vector<Control*> all() {
        return {&Label1,  &Label2, &Gauge1,  &ProgressBar1, &lblstatus,      &lblcontador, &BitBtn1,
                &BitBtn2, &Memo1,  &bfechar, &StatusBar1,   &MemoVersaoSite, &Memo2};
    }

  private:
    Control* focused_ = nullptr;
};

} // namespace vuz
