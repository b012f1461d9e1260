#include "platform/script_launcher.hpp"

#include "platform/win32/wide_text.hpp"

#include <string>
#include <vector>
#include <windows.h>

namespace vuz::platform {

ScriptDialect script_dialect() {
    return ScriptDialect::Batch;
}

namespace {

std::wstring full_path(const std::wstring& path) {
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::wstring();
    std::vector<wchar_t> buffer(size);
    const DWORD n = ::GetFullPathNameW(path.c_str(), size, buffer.data(), nullptr);
    return n == 0 || n >= size ? std::wstring() : std::wstring(buffer.data(), n);
}

// The system's own command interpreter, never one found in the current directory.
std::wstring command_interpreter() {
    wchar_t dir[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
    return n == 0 || n >= MAX_PATH ? std::wstring() : std::wstring(dir, n) + L"\\cmd.exe";
}

// The script's process gets its own copy of the lock's handle, not inheritable, so that it
// holds the folder until it ends and the programs it starts never do.
bool hand_on(const FolderLock& lock, HANDLE process) {
    HANDLE copy = nullptr;
    return ::DuplicateHandle(::GetCurrentProcess(), reinterpret_cast<HANDLE>(lock.native()),
                             process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) != 0;
}

} // namespace

bool start_script_hidden(const std::string& script_path, const FolderLock* keep, HeldFile* let_go) {
    const std::wstring script = full_path(win32::to_wide(script_path));
    const std::wstring interpreter = command_interpreter();
    const size_t slash = script.find_last_of(L"\\/");
    if (script.empty() || interpreter.empty() || slash == std::wstring::npos)
        return false;
    const std::wstring folder = script.substr(0, slash + 1);
    // The interpreter expands %NAME% in its own command line: a path holding "%" is given
    // as ".\name", relative to the folder the script starts in, which is no search either.
    const std::wstring target =
        script.find(L'%') == std::wstring::npos ? script : L".\\" + script.substr(slash + 1);
    // "/s": the outer quotes go, the quoted path stays whole; "/d": no AutoRun commands.
    std::wstring command = L"\"" + interpreter + L"\" /d /s /c \"\"" + target + L"\"\"";
    const bool locked = keep && keep->held();
    const bool suspended = locked || (let_go && let_go->held());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    // Started suspended when it takes over the lock or the package, so that both are its own
    // before its first line runs.
    if (!::CreateProcessW(interpreter.c_str(), command.data(), nullptr, nullptr, FALSE,
                          CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP |
                              (suspended ? CREATE_SUSPENDED : 0),
                          nullptr, folder.c_str(), &startup, &process))
        return false;
    bool started = true;
    if (locked)
        started = hand_on(*keep, process.hProcess);
    if (started && let_go)
        let_go->release();
    if (suspended) {
        if (started)
            ::ResumeThread(process.hThread);
        else
            ::TerminateProcess(process.hProcess, 1);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return started;
}

} // namespace vuz::platform
