#pragma once
// The program itself, started with its text front-end, standard input and output on pipes:
// the test reads what it prints line by line and types presses as a user would.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vuz::test {

class ProgramSession {
  public:
    // Starts `program` with `args` and the environment of the tests plus `env`.
    ProgramSession(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env);
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // Reads output until a line equal to `line` came; false when the output ended or the
    // time ran out first.
    bool wait_for(const std::string& line, std::chrono::seconds limit = std::chrono::seconds(30));
    void send(const std::string& line);
    void close_input();
    // Waits for the program's end and returns its exit status (-1 after a forced stop); the
    // output up to the end is read into lines().
    int wait_exit(std::chrono::seconds limit = std::chrono::seconds(30));
    const std::vector<std::string>& lines() const { return lines_; }
    // The lines from the first one equal to `from` on.
    std::vector<std::string> lines_from(const std::string& from) const;

  private:
    // Reads what is available within `ms`; false at the end of the output.
    bool read_some(int ms);

#ifdef _WIN32
    void* process_ = nullptr;
    void* in_ = nullptr;
    void* out_ = nullptr;
#else
    int pid_ = -1;
    int in_fd_ = -1;
    int out_fd_ = -1;
#endif
    // Splits what was read into lines.
    void take(const char* data, size_t n);
    void finish();
    std::string partial_;
    std::vector<std::string> lines_;
    size_t checked_ = 0;
    bool exited_ = false;
    int status_ = -1;
};

} // namespace vuz::test
