#include "platform/console_input.hpp"

#include "platform/win32/wide_text.hpp"

#include <cstdio>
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
    if (GetFileType(h) == FILE_TYPE_PIPE) {
        for (;;) {
            DWORD avail = 0;
            if (!PeekNamedPipe(h, nullptr, 0, nullptr, &avail, nullptr))
                return false;
            if (avail > 0)
                break;
            const DWORD left = left_of(start, timeout_ms);
            if (left == 0)
                return true;
            Sleep(left < 10 ? left : 10);
        }
    }
    char chunk[4096];
    DWORD n = 0;
    if (!ReadFile(h, chunk, sizeof chunk, &n, nullptr) || n == 0)
        return false;
    buffer_.append(chunk, n);
    return true;
}

void attach_parent_console() {
    // Only a program without usable standard handles needs the parent's console; handles
    // inherited from a pipe or a file stay as they are.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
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
