#pragma once
// The installation folder's lock, held by one update run at a time: from "Atualizar" until
// its swap script has ended. The system drops it with the last process that holds it, so a
// run that died leaves nothing that blocks the next one. Windows opens the lock file sharing
// nothing; POSIX systems hold an advisory lock (flock) on the folder itself, which a removed
// lock file cannot undo.
#include <cstdint>
#include <string>

namespace vuz::platform {

class FolderLock {
  public:
    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock of the folder of the lock file `path` (UTF-8); on Windows the file,
    // created when missing. False when another process holds it; throws vuz::Error when the
    // folder or file cannot be opened for another reason.
    bool take(const std::string& path);
    bool held() const { return handle_ != kNone; }
    // Lets go in this process; a swap script started with the lock keeps it.
    void release() noexcept;

    // The open file for the script launcher: a descriptor, or a HANDLE as an integer.
    std::intptr_t native() const { return handle_; }

  private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
};

} // namespace vuz::platform
