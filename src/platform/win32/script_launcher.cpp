#include "platform/script_launcher.hpp"

#include <string>
#include <windows.h>

namespace vuz::platform {

ScriptDialect script_dialect() {
    return ScriptDialect::Batch;
}

namespace {

// The system's own command interpreter, never one found in the current directory.
std::wstring command_interpreter() {
    wchar_t dir[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return L"cmd.exe";
    return std::wstring(dir, n) + L"\\cmd.exe";
}

// The script's process gets its own copy of the lock's handle, not inheritable, so that it
// holds the folder until it ends and the programs it starts never do.
bool hand_on(const FolderLock& lock, HANDLE process) {
    HANDLE copy = nullptr;
    return ::DuplicateHandle(::GetCurrentProcess(), reinterpret_cast<HANDLE>(lock.native()),
                             process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) != 0;
}

} // namespace

bool start_script_hidden(const std::string& file_name, const FolderLock* keep) {
    if (!keep || !keep->held()) {
        // The system runs a command script through the command interpreter; the name is the
        // relative, plain-ASCII script name. Values above 31 mean the start succeeded.
        return ::WinExec(file_name.c_str(), SW_HIDE) > 31;
    }
    // Started suspended, so that the script holds the lock before its first line runs.
    const std::wstring interpreter = command_interpreter();
    std::wstring command = L"\"" + interpreter + L"\" /c \"" +
                           std::wstring(file_name.begin(), file_name.end()) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(interpreter.c_str(), command.data(), nullptr, nullptr, FALSE,
                          CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        return false;
    const bool kept = hand_on(*keep, pi.hProcess);
    if (kept)
        ::ResumeThread(pi.hThread);
    else
        ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return kept;
}

} // namespace vuz::platform
