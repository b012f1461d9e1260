#pragma once
// The Windows front-end: the updater window, the message dialog and the standard boxes on
// the plain Win32 API with common controls 6.
#include "frontends/frontend.hpp"

#include <memory>

namespace vuz::win32 {

class MainWindow;

class Win32Frontend : public Frontend {
  public:
    Win32Frontend();
    ~Win32Frontend() override;

    void show_main_window(UpdaterWindow& window, WindowInput& input) override;
    void close_main_window() override;
    void process_pending() override;
    void wait_message() override;
    void show_box(const StandardBox& box) override;
    void run_dialog(MessageDialog& dialog, const std::function<bool()>& quit_pending) override;
    int wrapped_rows(const MemoLines& lines, int width) override;
    ScreenMetrics screen_metrics() override;

  private:
    std::unique_ptr<MainWindow> main_;
};

} // namespace vuz::win32
