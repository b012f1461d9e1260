#include "platform/console_input.hpp"

#include "platform/win32/wide_text.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <windows.h>

namespace vuz::platform {

namespace {

HANDLE input_handle() {
    return GetStdHandle(STD_INPUT_HANDLE);
}

bool is_console(HANDLE h) {
    DWORD mode;
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// Milliseconds left of a wait that started at `start`; 0 when it is over.
DWORD left_of(DWORD start, int timeout_ms) {
    if (timeout_ms < 0)
        return INFINITE;
    const DWORD spent = GetTickCount() - start;
    return spent >= static_cast<DWORD>(timeout_ms) ? 0 : static_cast<DWORD>(timeout_ms) - spent;
}

// Reads standard input in the background and hands over what came.
class PipeReader : public std::enable_shared_from_this<PipeReader> {
  public:
    explicit PipeReader(HANDLE h) : handle_(h) {}

    // Appends what has come to `out`, waiting at most `timeout_ms` for something; false once
    // the input has ended (what came before is in `out`).
    bool take(std::string& out, int timeout_ms) {
        start();
        std::unique_lock lock(mutex_);
        const auto ready = [this] { return !data_.empty() || ended_; };
        if (timeout_ms < 0)
            cv_.wait(lock, ready);
        else
            cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
        out += data_;
        data_.clear();
        return !ended_;
    }

  private:
    void start() {
        if (started_)
            return;
        started_ = true;
        // The thread holds the reader alive; it is never joined, as a read may block until
        // the program ends.
        std::thread([self = shared_from_this()] { self->run(); }).detach();
    }
    void run() {
        char chunk[4096];
        for (;;) {
            DWORD n = 0;
            const bool ok = ReadFile(handle_, chunk, sizeof chunk, &n, nullptr) && n > 0;
            std::lock_guard lock(mutex_);
            if (!ok) {
                ended_ = true;
                cv_.notify_all();
                return;
            }
            data_.append(chunk, n);
            cv_.notify_all();
        }
    }

    HANDLE handle_;
    bool started_ = false;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::string data_;
    bool ended_ = false;
};

} // namespace

ConsoleInput::ConsoleInput() : terminal_(is_console(input_handle())) {}
ConsoleInput::~ConsoleInput() = default;

bool ConsoleInput::fill(int timeout_ms) {
    HANDLE h = input_handle();
    if (h == nullptr || h == INVALID_HANDLE_VALUE)
        return false;
    const DWORD start = GetTickCount();
    if (terminal_) {
        // Key presses are gathered into a line and echoed, as a console reader would.
        for (;;) {
            if (WaitForSingleObject(h, left_of(start, timeout_ms)) != WAIT_OBJECT_0)
                return true;
            INPUT_RECORD rec;
            DWORD got = 0;
            if (!ReadConsoleInputW(h, &rec, 1, &got))
                return false;
            if (got == 0 || rec.EventType != KEY_EVENT || !rec.Event.KeyEvent.bKeyDown)
                continue;
            const wchar_t ch = rec.Event.KeyEvent.uChar.UnicodeChar;
            if (ch == 0)
                continue;
            if (ch == L'\r') {
                std::fputs("\n", stdout);
                std::fflush(stdout);
                buffer_ += '\n';
                return true;
            }
            if (ch == 26)
                return false; // Ctrl+Z ends console input
            const std::string text = win32::from_wide(std::wstring(1, ch));
            std::fputs(text.c_str(), stdout);
            std::fflush(stdout);
            buffer_ += text;
        }
    }
    // Pipes and files are read by a helper thread: Wine cannot peek into a pipe that comes
    // from the host, and a blocking read must not hold the user-interface thread.
    static std::shared_ptr<PipeReader> reader = std::make_shared<PipeReader>(h);
    return reader->take(buffer_, timeout_ms);
}

void attach_parent_console() {
    // Only a program without usable standard handles needs the parent's console; handles
    // inherited from a pipe or a file stay as they are.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    SetConsoleOutputCP(CP_UTF8); // the program's lines are UTF-8
    FILE* f = nullptr;
    freopen_s(&f, "CONOUT$", "w", stdout);
    freopen_s(&f, "CONOUT$", "w", stderr);
    SetStdHandle(STD_OUTPUT_HANDLE, CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE || GetFileType(in) == FILE_TYPE_UNKNOWN)
        SetStdHandle(STD_INPUT_HANDLE, CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                   OPEN_EXISTING, 0, nullptr));
}

} // namespace vuz::platform
