/*
 * Drives X from the tests through child processes: Xvfb is forked with its display number read
 * from a pipe, Child forks a program into its own process group and collects its stdout in lines,
 * and the window helpers run xdotool, xwininfo, import and convert through Shell. Child reads its
 * pipe only inside WaitLine, WaitExit and ReadAvailable, so its lines grow only while one of these
 * is called.
 */
#include "frontends/x_session.hpp"

#include "core/text.hpp"

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vuz::test {

// Captures stdout only: stderr passes through and the command's exit status is ignored.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        throw std::runtime_error("cannot run " + command);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

Xvfb::Xvfb() {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        // The child's stdout and stderr go to /dev/null; the display number travels only through
        // the pipe.
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::string fd = std::to_string(fds[1]);
        // -displayfd: Xvfb picks a free display number itself and writes it to the pipe.
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
              "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    // Reads up to the newline or end of file; nothing read means Xvfb failed to start or exec
    // failed.
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
}

Xvfb::~Xvfb() {
    if (pid_ > 0) {
        // SIGTERM, then waits so the process is reaped.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
        // A process group of its own, so the destructor's kill(-pid) also reaches the programs the
        // child starts.
        setpgid(0, 0);
        close(fds[0]);
        dup2(fds[1], 1);
        for (const auto& e : env)
            putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv takes a path and does no PATH lookup; on failure the child exits with 127, seen as
        // an early end.
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
    // Non-blocking, so the read loop in ReadAvailable ends when the pipe is empty instead of
    // waiting.
    fcntl(out_, F_SETFL, O_NONBLOCK);
}

Child::~Child() {
    if (!exited_ && pid_ > 0) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        close(out_);
}

void Child::ReadAvailable(int timeout_ms) {
    // Waits up to timeout_ms for data, then reads until the pipe is empty or closed; complete
    // lines from take_line go to lines_ and any rest stays in pending_.
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0)
        return;
    char buf[1024];
    ssize_t n;
    while ((n = read(out_, buf, sizeof buf)) > 0) {
        pending_.append(buf, static_cast<size_t>(n));
        while (auto line = take_line(pending_))
            lines_.push_back(std::move(*line));
    }
}

bool Child::WaitLine(const std::string& line, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    // Each line is compared once; once the child has ended, one more read picks up output written
    // just before its exit, and only when that adds nothing does it give up.
    size_t seen = 0;
    for (;;) {
        for (; seen < lines_.size(); ++seen)
            if (lines_[seen] == line)
                return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        ReadAvailable(50);
        if (!Running() && seen == lines_.size()) {
            ReadAvailable(0);
            if (seen == lines_.size())
                return false;
        }
    }
}

bool Child::Running() {
    if (exited_)
        return false;
    int status;
    // Once reaped, exited_ stays true, so the pid is not waited for again and the destructor skips
    // the kill.
    if (waitpid(pid_, &status, WNOHANG) == pid_)
        exited_ = true;
    return !exited_;
}

bool Child::WaitExit(std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (Running()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Reading while waiting keeps the pipe drained, so a child with much output is not blocked
        // on a full pipe.
        ReadAvailable(50);
    }
    ReadAvailable(0);
    return true;
}

unsigned long FindWindow(const std::string& display, const std::string& title,
                         std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    // Searches at least once even with a zero timeout, then every 100 ms; the title goes in
    // unescaped as an anchored regex and the first id printed wins.
    do {
        std::string out = Shell("DISPLAY=" + display + " xdotool search --onlyvisible --name '^" +
                                title + "$' 2>/dev/null");
        std::istringstream in(out);
        unsigned long id = 0;
        if (in >> id)
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

std::pair<int, int> WindowSize(const std::string& display, unsigned long id) {
    std::string out = Shell("DISPLAY=" + display + " xwininfo -id " + std::to_string(id));
    int w = 0, h = 0;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // The prefixes are 9 and 10 characters long; a size missing from the output stays 0.
        if (line.find("  Width: ") == 0)
            w = std::stoi(line.substr(9));
        if (line.find("  Height: ") == 0)
            h = std::stoi(line.substr(10));
    }
    return {w, h};
}

Image Screenshot(const std::string& display, unsigned long id, const std::string& path) {
    Shell("DISPLAY=" + display + " /usr/bin/import -window " + std::to_string(id) + " '" + path +
          "'");
    std::string ppm = Shell("/usr/bin/convert '" + path + "' -depth 8 ppm:-");
    Image img;
    std::istringstream in(ppm);
    std::string magic;
    int maxval = 0;
    in >> magic >> img.width >> img.height >> maxval;
    // Skips the single whitespace byte after the PPM header; then width x height x 3 bytes follow,
    // 406,656 for a 384 x 353 window, and any other format gives an empty image.
    in.get();
    if (magic != "P6" || img.width <= 0)
        return {};
    img.rgb.resize(static_cast<size_t>(img.width) * img.height * 3);
    in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
    return img;
}

void TypeKeys(const std::string& display, unsigned long id, const std::string& keys) {
    std::string d = "DISPLAY=" + display + " ";
    Shell(d + "xdotool windowfocus " + std::to_string(id) + " 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // `keys` goes to the shell unquoted, so each space-separated word is one xdotool key name.
    Shell(d + "xdotool key --delay 80 " + keys);
}

} // namespace vuz::test
