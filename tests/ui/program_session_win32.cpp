/*
 * Starts a program on Windows with its standard input, output and error tied to anonymous pipes,
 * so a test can feed it lines and collect what it prints. The constructor builds the child's
 * environment block and command line, launches the child and keeps only the parent's pipe ends in
 * in_ and out_. read_some polls out_ and passes each chunk to take. send and close_input work on
 * in_. wait_exit drains the output, then records the exit status in exited_ and status_, which the
 * destructor checks before deciding to kill the child.
 */
#include "ui/program_session.hpp"

#include <stdexcept>
#include <windows.h>

namespace vuz::test {

namespace {

// Converts in two passes: the call with a null buffer returns the number of wide characters
// needed, and the second call fills a string of exactly that size. Passing the byte count instead
// of -1 keeps any terminator out of the result.
std::wstring wide(const std::string& s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// Keeps a path or argument that contains blanks as one argument on the command line.
std::wstring quoted(const std::wstring& arg) {
    return L"\"" + arg + L"\"";
}

} // namespace

ProgramSession::ProgramSession(const std::filesystem::path& program,
                               const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env) {
    // All four pipe ends are created inheritable. The two the parent keeps are then made
    // non-inheritable, so the child does not hold a write end of its own stdin and does see end of
    // input when close_input closes in_.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE in_read, in_write, out_read, out_write;
    if (!CreatePipe(&in_read, &in_write, &sa, 0) || !CreatePipe(&out_read, &out_write, &sa, 0))
        throw std::runtime_error("CreatePipe failed");
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);

    // The environment of the tests with `env` put over it, as a sorted block.
    std::map<std::wstring, std::wstring> vars;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
        std::wstring kv = p;
        // The search starts at index 1 because Windows keeps hidden entries whose name begins with
        // '=', such as "=C:=C:\dir", which then splits into the name "=C:" and the value "C:\dir".
        const size_t eq = kv.find(L'=', 1);
        if (eq != std::wstring::npos)
            vars[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
    for (const auto& [k, v] : env)
        vars[wide(k)] = wide(v);
    // With CREATE_UNICODE_ENVIRONMENT, CreateProcessW takes NAME=value strings that each end in a
    // null, with one more null closing the whole block.
    std::wstring envblock;
    for (const auto& [k, v] : vars)
        envblock += k + L"=" + v + L'\0';
    envblock += L'\0';

    // lpApplicationName is left null, so the program is taken from the quoted first token. cmd
    // must be a writable buffer because CreateProcessW may modify it.
    std::wstring cmd = quoted(program.wstring());
    for (const auto& a : args)
        cmd += L" " + quoted(wide(a));

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in_read;
    si.hStdOutput = out_write;
    // stdout and stderr share one pipe, so the test reads both from out_.
    si.hStdError = out_write;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                        envblock.data(), nullptr, &si, &pi))
        throw std::runtime_error("CreateProcess failed");
    // The child holds its own copies of in_read and out_write. Closing the parent's copies lets
    // the output pipe break once the child exits, which is how read_some learns that the child has
    // ended.
    CloseHandle(pi.hThread);
    CloseHandle(in_read);
    CloseHandle(out_write);
    process_ = pi.hProcess;
    in_ = in_write;
    out_ = out_read;
}

// Input is closed first. If no exit was recorded, the child is killed with code 1 and given up to
// 5 s to end before its handle is released.
ProgramSession::~ProgramSession() {
    close_input();
    if (!exited_ && process_) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 5000);
    }
    if (process_)
        CloseHandle(process_);
    if (out_)
        CloseHandle(out_);
}

// Returns true while the pipe is open, whether or not output came. It polls every 10 ms until
// bytes wait or ms milliseconds pass, then reads up to 4096 bytes once. A failed peek or a
// zero-byte read means the child's end is closed: finish runs, out_ is nulled, and later calls
// return false at once.
bool ProgramSession::read_some(int ms) {
    if (!out_)
        return false;
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD avail = 0;
        if (!PeekNamedPipe(out_, nullptr, 0, nullptr, &avail, nullptr)) {
            finish();
            CloseHandle(out_);
            out_ = nullptr;
            return false;
        }
        if (avail > 0)
            break;
        // Unsigned subtraction stays correct across the tick counter's wraparound: start
        // 0xFFFFFFF0 and now 0x10 give 0x20, that is 32 ms.
        if (GetTickCount() - start >= static_cast<DWORD>(ms))
            return true;
        Sleep(10);
    }
    char buf[4096];
    DWORD n = 0;
    if (!ReadFile(out_, buf, sizeof buf, &n, nullptr) || n == 0) {
        finish();
        CloseHandle(out_);
        out_ = nullptr;
        return false;
    }
    take(buf, n);
    return true;
}

void ProgramSession::send(const std::string& line) {
    const std::string text = line + "\n";
    DWORD n = 0;
    // A failed write, such as one after the child has closed its input, closes in_. Later sends
    // are then skipped.
    if (in_ && !WriteFile(in_, text.data(), static_cast<DWORD>(text.size()), &n, nullptr))
        close_input();
}

void ProgramSession::close_input() {
    if (in_)
        CloseHandle(in_);
    in_ = nullptr;
}

int ProgramSession::wait_exit(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Output is read in 100 ms slices until the pipe breaks or the deadline passes. After that,
    // the process gets whatever time is left: a timely exit gives its real code, otherwise the
    // child is killed and status_ is -1.
    while (read_some(100) && std::chrono::steady_clock::now() < end) {
    }
    if (!exited_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        DWORD code = 0;
        // A deadline that has already passed gives a zero wait, which only tests whether the
        // process has ended. With 2 s of the limit left, the wait is 2000 ms.
        if (WaitForSingleObject(process_, left.count() > 0 ? static_cast<DWORD>(left.count())
                                                           : 0) == WAIT_OBJECT_0 &&
            GetExitCodeProcess(process_, &code)) {
            status_ = static_cast<int>(code);
        } else {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 5000);
            status_ = -1;
        }
        exited_ = true;
    }
    return status_;
}

} // namespace vuz::test
