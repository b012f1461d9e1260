// Program entry: the settings, the choice of front-end and the start-up order.
#include "core/error.hpp"
#include "core/settings.hpp"
#include "form/updater_form.hpp"
#include "frontends/frontend_factory.hpp"
#include "frontends/text/text_frontend.hpp"
#include "log/update_log.hpp"
#include "platform/console_input.hpp"
#include "platform/environment.hpp"
#include "platform/library_search.hpp"
#include "platform/module_path.hpp"
#include "platform/script_launcher.hpp"
#include "release/release_keys.hpp"
#include "startup/command_line.hpp"
#include "startup/log_file_choice.hpp"
#include "startup/swap_failure_notice.hpp"
#include "startup/swap_wait.hpp"
#include "update/swap_recovery.hpp"
#include "window/window_application.hpp"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// VUZURE_UI picks the front-end: "win32", "fltk" or "text". Unset: the Windows build uses
// its own windows, the Linux build FLTK when a display is there, else text.
std::string front_end_name() {
    if (auto ui = vuz::platform::environment_variable("VUZURE_UI"); ui && !ui->empty())
        return *ui;
#ifdef _WIN32
    return "win32";
#else
    auto display = vuz::platform::environment_variable("DISPLAY");
    return display && !display->empty() ? "fltk" : "text";
#endif
}

std::unique_ptr<vuz::Frontend> make_frontend(const std::string& name) {
    if (name == "text") {
        vuz::platform::attach_parent_console();
        // Boxes wait for an answer only from a person at a terminal.
        const bool terminal = vuz::platform::ConsoleInput().is_terminal();
        return std::make_unique<vuz::TextFrontend>(stdout, !terminal);
    }
    // Each build links the window front-end of its own window system.
#ifdef _WIN32
    if (name == "win32")
        return vuz::make_win32_frontend();
#else
    if (name == "fltk")
        return vuz::make_fltk_frontend();
#endif
    throw vuz::Error("The front-end \"" + name + "\" is not available in this build");
}

std::string folder_of(const std::string& path) {
    const size_t last = path.find_last_of(vuz::platform::path_separator());
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

} // namespace

int main(int argc, char** argv) {
    vuz::platform::keep_current_folder_out_of_library_search();
    // The swap script's pause between two attempts, where no ping can run: no window, no log.
    if (vuz::swap_wait_requested(vuz::program_arguments(argc, argv))) {
        std::this_thread::sleep_for(vuz::kSwapWait);
        return 0;
    }
    std::unique_ptr<vuz::Frontend> frontend;
    try {
        frontend = make_frontend(front_end_name());
    } catch (const std::exception& e) {
        vuz::platform::attach_parent_console();
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    vuz::WindowApplication app(*frontend);
    app.Initialize();
    app.SetTitle(vuz::kApplicationTitle);

    // Started again by a swap script that gave up: one box, then the end.
    const auto notice = vuz::swap_failure_notice(vuz::program_arguments(argc, argv));

    std::string exe_path;
    vuz::Settings settings;
    std::string startup_error;
    try {
        // Both can fail before any window exists (a path too long to read, a bad setting):
        // the user gets the reason, never an abort.
        exe_path = vuz::platform::module_file_name();
        settings = vuz::load_settings(folder_of(exe_path), vuz::platform::environment_variable);
        // Read once, the passwords leave the environment: the swap script, the commands it
        // runs and the program it starts inherit everything else.
        vuz::platform::remove_environment_variables(vuz::is_secret_variable);
    } catch (const std::exception& e) {
        startup_error = e.what();
    }

    // Before anything else: a swap that a power cut or a killed process left unfinished is
    // completed or undone, so that a whole program stands under its name. A script that gave
    // up (/F) is still ending as it starts the updater: its lock is waited for a moment.
    std::vector<std::string> recovered;
    if (!exe_path.empty())
        recovered = vuz::update::finish_interrupted_swap(folder_of(exe_path),
                                                         notice ? std::chrono::milliseconds(10000)
                                                                : std::chrono::milliseconds(0));

    if (startup_error.empty()) {
        vuz::log::SecretScrubber secrets;
        for (const std::string& secret : vuz::secret_settings(settings))
            secrets.add(secret);
        const vuz::LogFileChoice log_file = vuz::choose_log_file(
            settings.LogFile, folder_of(exe_path),
            vuz::platform::script_dialect() == vuz::platform::ScriptDialect::Batch);
        settings.LogFile = log_file.path;
        vuz::log::open(log_file.path, std::move(secrets));
        if (!log_file.warning.empty())
            vuz::log::record(log_file.warning);
        for (const std::string& line : recovered)
            vuz::log::record(line);
    } else {
        for (const std::string& line : recovered)
            std::fprintf(stderr, "%s\n", line.c_str());
    }

    if (notice) {
        app.ShowException(*notice);
        return 1;
    }
    if (!startup_error.empty()) {
        // Without its settings or folder the updater knows no site to ask: say why, stop.
        app.ShowException(startup_error);
        std::fprintf(stderr, "%s\n", startup_error.c_str());
        return 1;
    }

    // Keys that cannot be read refuse every update: nothing is fetched unverified instead.
    try {
        vuz::release::release_keys(settings);
    } catch (const std::exception& e) {
        vuz::log::record(e.what());
        vuz::log::set_outcome("ReleaseKeys inválida, nenhuma atualização feita");
        app.ShowException(e.what());
        std::fprintf(stderr, "%s\n", e.what());
        vuz::log::finish("ReleaseKeys inválida");
        return 1;
    }

    vuz::Tfrmproutupdate form(app, std::move(settings), vuz::program_arguments(argc, argv),
                              exe_path);
    app.CreateForm(form, [&] { form.FormCreate(); });
    // The dialog's start-up instance: built from the dialog state as it stands, never shown.
    app.CreateHiddenForm([&] {
        auto& f = app.frontend();
        const auto screen = f.screen_metrics();
        vuz::MessageDialog hidden(
            app.dialog_state(),
            [&](const vuz::MemoLines& l, int w) { return f.wrapped_rows(l, w); },
            screen.screen_width, screen.screen_height, screen.frame_width, screen.frame_height);
    });
    app.Run();
    vuz::log::finish("janela fechada");
    return 0;
}
