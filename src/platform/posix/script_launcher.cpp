#include "platform/script_launcher.hpp"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace vuz::platform {

ScriptDialect script_dialect() {
    return ScriptDialect::PosixShell;
}

namespace {

// Runs in the grandchild, after fork: only async-signal-safe calls.
[[noreturn]] void exec_script(const char* file_name, const char* folder, int keep_fd) {
    if (::chdir(folder) != 0)
        ::_exit(127);
    // Out of the way of the standard descriptors about to be replaced.
    if (keep_fd >= 0 && keep_fd < 3)
        keep_fd = ::fcntl(keep_fd, F_DUPFD, 3);
    int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        ::dup2(null_fd, 0);
        ::dup2(null_fd, 1);
        ::dup2(null_fd, 2);
    }
    // The updater's sockets and files must not live on in the script, but for the folder
    // lock, which the script keeps as descriptor 3.
    if (keep_fd == 3)
        ::fcntl(3, F_SETFD, 0);
    else if (keep_fd >= 0)
        ::dup2(keep_fd, 3); // the copy is open across exec
    ::close_range(keep_fd >= 0 ? 4 : 3, ~0U, 0);
    char sh[] = "sh";
    char* argv[] = {sh, const_cast<char*>(file_name), nullptr};
    ::execv("/bin/sh", argv);
    ::_exit(127);
}

} // namespace

bool start_script_hidden(const std::string& script_path, const FolderLock* keep, HeldFile* let_go) {
    // Nothing here shares files the Windows way: holding the package blocks nobody.
    if (let_go)
        let_go->release();
    const int keep_fd = keep && keep->held() ? static_cast<int>(keep->native()) : -1;
    // The shell must be there to read the script; a missing one is the only start failure
    // the grandchild could not report back.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(script_path, ec);
    if (ec || ::access("/bin/sh", X_OK) != 0 || ::access(full.c_str(), R_OK) != 0)
        return false;
    const std::string file_name = full.string();
    const std::string folder = full.parent_path().string();
    // Double fork with a new session: the script is no child of the updater, keeps running
    // when the updater ends and leaves no zombie behind.
    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild == 0)
            exec_script(file_name.c_str(), folder.c_str(), keep_fd);
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The first child ends with 1 when the second fork failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace vuz::platform
