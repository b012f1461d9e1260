#pragma once
// The lock of one release in the shared folder: the station that holds it is the one
// downloading that release for the others. A lock file opened exclusively, which the system
// lets go of with the process: a station that died never blocks the rest. POSIX systems hold
// an advisory lock (flock) on the open file; Windows opens it sharing nothing, which also
// holds across a network share.
#include <cstdint>
#include <string>

namespace vuz::platform {

class SharedFolderLock {
  public:
    SharedFolderLock() = default;
    ~SharedFolderLock() { release(); }
    SharedFolderLock(const SharedFolderLock&) = delete;
    SharedFolderLock& operator=(const SharedFolderLock&) = delete;

    // Takes the lock file `path` (UTF-8), created when missing. False when another process
    // holds it; throws vuz::Error when it cannot be opened for another reason.
    bool take(const std::string& path);
    bool held() const { return handle_ != kNone; }
    void release() noexcept;

  private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
};

} // namespace vuz::platform
