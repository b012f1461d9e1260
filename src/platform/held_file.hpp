#pragma once
// A file the program keeps open while it relies on what it read from it: the verified
// package, from its checks until the swap script that moves it has started. Windows opens
// it sharing read access only, so no other process can write, rename or delete it
// meanwhile. POSIX systems have no such sharing rule: there the file is only kept open,
// and a user who can write the folder can still replace it (as they could the program).
#include <cstdint>
#include <string>

namespace vuz::platform {

class HeldFile {
  public:
    HeldFile() = default;
    ~HeldFile() { release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Opens the UTF-8 `path` for reading; false when it cannot be opened (nothing held).
    bool hold(const std::string& path);
    bool held() const { return handle_ != kNone; }
    void release() noexcept;

  private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
};

// Asks the system to write the file's data and its name to the disk before returning, so
// that a record written just before a step of the swap is there after a power cut. False
// when the system refused; the caller goes on, since nothing better can be done then.
bool flush_to_disk(const std::string& path);

} // namespace vuz::platform
