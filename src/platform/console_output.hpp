#pragma once
// The console a command-line program writes its UTF-8 texts to. A Windows console shows
// bytes in its own code page (850 in pt_BR), so while the program runs it is switched to
// UTF-8 and given back its code page at the end; output into a file or a pipe is the same
// bytes everywhere. Does nothing elsewhere.
namespace vuz::platform {

class Utf8ConsoleOutput {
  public:
    Utf8ConsoleOutput();
    ~Utf8ConsoleOutput();
    Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
    Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;

  private:
    unsigned previous_ = 0;
};

} // namespace vuz::platform
