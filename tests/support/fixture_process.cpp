/*
 * Starts a helper server with posix_spawn, with its stdout redirected into a pipe. The constructor
 * then blocks, reading "KEY VALUE" lines from that pipe until a PORT line arrives. An ERROR line,
 * the pipe closing or the ready limit passing each stops the child and throws, so a failed
 * constructor leaves no process running. Other keys seen before the port are kept for value().
 * stop() serves both the destructor and these failure paths. A moved-from object holds -1 for its
 * PID and descriptor, so its own stop does nothing.
 */
#include "support/fixture_process.hpp"

#include "core/text.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vuz::test {

namespace {

// Polls waitpid without blocking every 10 ms. ECHILD also counts as ended, since then there is no
// such child left to reap.
bool wait_exit(int pid, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        int r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

FixtureProcess::FixtureProcess(const std::vector<std::string>& argv,
                               std::chrono::seconds ready_limit) {
    int fds[2];
    // O_CLOEXEC keeps both ends out of the child. The dup2 onto stdout makes a copy without the
    // flag, and that copy is the only end the child keeps.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does no PATH search here, so argv[0] must be a full path. It returns its error
    // number rather than setting errno.
    int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    // The parent's write end is closed right after the spawn; otherwise read would never see end
    // of file when the child dies early.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
    pid_ = pid;
    out_fd_ = fds[0];

    std::string pending;
    auto end = std::chrono::steady_clock::now() + ready_limit;
    while (port_ == 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd p{out_fd_, POLLIN, 0};
        // The time left is computed again on each turn, so the total wait stays within ready_limit
        // however many reads it takes.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            stop();
            throw std::runtime_error(argv.back() + " did not announce its port");
        }
        char buf[512];
        ssize_t n = ::read(out_fd_, buf, sizeof buf);
        if (n <= 0) {
            stop();
            throw std::runtime_error(argv.back() + " ended before announcing its port: " + pending);
        }
        pending.append(buf, static_cast<size_t>(n));
        while (auto taken = take_line(pending)) {
            const std::string& line = *taken;
            auto sp = line.find(' ');
            if (sp == std::string::npos)
                continue;
            std::string key = line.substr(0, sp), value = line.substr(sp + 1);
            if (key == "PORT")
                port_ = static_cast<uint16_t>(std::stoi(value));
            else if (key == "ERROR") {
                stop();
                throw std::runtime_error(value);
            } else
                values_[key] = value;
        }
    }
}

FixtureProcess::FixtureProcess(FixtureProcess&& other) noexcept
    : pid_(other.pid_), out_fd_(other.out_fd_), port_(other.port_),
      values_(std::move(other.values_)) {
    other.pid_ = -1;
    other.out_fd_ = -1;
}

FixtureProcess::~FixtureProcess() {
    stop();
}

std::string FixtureProcess::value(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

void FixtureProcess::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        // Each wait is bounded. Clearing the PID afterwards makes a second stop do nothing.
        if (!wait_exit(pid_, std::chrono::seconds(3))) {
            ::kill(pid_, SIGKILL);
            wait_exit(pid_, std::chrono::seconds(3));
        }
        pid_ = -1;
    }
    if (out_fd_ >= 0) {
        ::close(out_fd_);
        out_fd_ = -1;
    }
}

std::string source_dir() {
    if (const char* dir = std::getenv("VUZURE_SOURCE_DIR"))
        return dir;
    return VUZURE_TEST_SOURCE_DIR;
}

std::vector<std::string> python_script(const std::string& relative_path) {
    return {"/usr/bin/python3", source_dir() + "/tests/" + relative_path};
}

} // namespace vuz::test
