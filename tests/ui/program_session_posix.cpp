/*
 * Runs the program as a child process on POSIX: its standard input and both output streams go
 * through pipes, output is read with poll in short slices and cut into lines, and wait_exit polls
 * waitpid until a time limit, after which the child is killed.
 */
#include "core/text.hpp"
#include "ui/program_session.hpp"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vuz::test {

ProgramSession::ProgramSession(const std::filesystem::path& program,
                               const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    // The tests' environment is copied except for names given in env, whose values replace them.
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        if (!env.count(kv.substr(0, kv.find('='))))
            envs.push_back(kv);
    }
    for (const auto& [k, v] : env)
        envs.push_back(k + "=" + v);
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());

    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // Standard error joins standard output, so error lines interleave in lines().
        dup2(out[1], STDERR_FILENO);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        std::vector<char*> a, e;
        for (auto& s : argv)
            a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : envs)
            e.push_back(s.data());
        e.push_back(nullptr);
        // The program path is used as given, with no PATH search; if execve fails the child exits
        // with 127, which wait_exit returns.
        execve(a[0], a.data(), e.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    in_fd_ = in[1];
    out_fd_ = out[0];
    // Ignoring SIGPIPE turns a write to a program that closed its input into an error, after which
    // send closes the input.
    signal(SIGPIPE, SIG_IGN);
}

ProgramSession::~ProgramSession() {
    close_input();
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_fd_ >= 0)
        close(out_fd_);
}

bool ProgramSession::read_some(int ms) {
    if (out_fd_ < 0)
        return false;
    pollfd pfd{out_fd_, POLLIN, 0};
    // A timeout, or a poll error, reports the output as still open.
    if (poll(&pfd, 1, ms) <= 0)
        return true;
    char buf[4096];
    const ssize_t n = read(out_fd_, buf, sizeof buf);
    // At end of output or on a read error, the unterminated tail becomes a last line and the pipe
    // is closed, so later calls return false at once.
    if (n <= 0) {
        if (!partial_.empty())
            lines_.push_back(partial_), partial_.clear();
        close(out_fd_);
        out_fd_ = -1;
        return false;
    }
    partial_.append(buf, static_cast<size_t>(n));
    while (auto line = take_line(partial_))
        lines_.push_back(std::move(*line));
    return true;
}

void ProgramSession::send(const std::string& line) {
    const std::string text = line + "\n";
    if (in_fd_ >= 0 && write(in_fd_, text.data(), text.size()) < 0)
        close_input();
}

void ProgramSession::close_input() {
    if (in_fd_ >= 0)
        close(in_fd_);
    in_fd_ = -1;
}

int ProgramSession::wait_exit(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Output is drained until it ends or time runs out; waitpid is then polled every 20 ms, and a
    // child ended by a signal gives -1.
    while (read_some(100) && std::chrono::steady_clock::now() < end) {
    }
    while (!exited_) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exited_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            exited_ = true;
            status_ = -1;
            break;
        }
        usleep(20000);
    }
    return status_;
}

} // namespace vuz::test
