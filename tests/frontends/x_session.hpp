#pragma once
// A private X display for the front-end tests: its own Xvfb on a free display number, the
// window driver started as a child process, and the X tools that look at windows and type
// into them (xdotool, xwininfo, import).
#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vuz::test {

// Runs a shell command and returns its standard output.
std::string Shell(const std::string& command);

class Xvfb {
  public:
    Xvfb();
    ~Xvfb();
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// A child process whose standard output is read line by line.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits for a line equal to `line`; false when the time runs out or the child ends.
    bool WaitLine(const std::string& line, std::chrono::milliseconds timeout);
    // Every line read so far.
    const std::vector<std::string>& lines() const { return lines_; }
    bool Running();
    // Waits for the child's end; false when it still runs after `timeout`.
    bool WaitExit(std::chrono::milliseconds timeout);

  private:
    void ReadAvailable(int timeout_ms);
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
    bool exited_ = false;
};

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    struct Pixel {
        int r, g, b;
    };
    Pixel at(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// The X window named `title` on `display`, or 0 when none shows within the time.
unsigned long FindWindow(const std::string& display, const std::string& title,
                         std::chrono::milliseconds timeout);
// Width and height of an X window.
std::pair<int, int> WindowSize(const std::string& display, unsigned long id);
// Saves the window's picture as PNG at `path` and returns its pixels.
Image Screenshot(const std::string& display, unsigned long id, const std::string& path);
// Gives the window the keyboard focus and types `keys` (xdotool key names) into it.
void TypeKeys(const std::string& display, unsigned long id, const std::string& keys);

} // namespace vuz::test
