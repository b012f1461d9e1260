#pragma once
// A helper server process of the tests (a Python fixture, pyftpdlib, vsftpd), started from an
// argv and stopped by its PID when the object goes away. The process announces itself on
// stdout with "KEY VALUE" lines ending in "PORT <n>".
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace vuz::test {

class FixtureProcess {
  public:
    explicit FixtureProcess(const std::vector<std::string>& argv,
                            std::chrono::seconds ready_limit = std::chrono::seconds(20));
    ~FixtureProcess();
    FixtureProcess(FixtureProcess&& other) noexcept;
    FixtureProcess& operator=(FixtureProcess&&) = delete;
    FixtureProcess(const FixtureProcess&) = delete;
    FixtureProcess& operator=(const FixtureProcess&) = delete;

    uint16_t port() const { return port_; }
    int pid() const { return pid_; }
    // A value the process announced before its port ("USER", "PASSWORD"), empty when absent.
    std::string value(const std::string& key) const;
    // Stops the process now (SIGTERM, then SIGKILL after 3 s).
    void stop();

  private:
    int pid_ = -1;
    int out_fd_ = -1;
    uint16_t port_ = 0;
    std::map<std::string, std::string> values_;
};

// The repository's root folder, from VUZURE_SOURCE_DIR (set by CTest) or the build's own.
std::string source_dir();

// "/usr/bin/python3" and a script below tests/: {python, path}.
std::vector<std::string> python_script(const std::string& relative_path);

} // namespace vuz::test
