#include "platform/owner_only_file.hpp"

#include "core/error.hpp"
#include "platform/win32/owner_only_security.hpp"
#include "platform/win32/wide_text.hpp"

#include <windows.h>

namespace vuz::platform {

namespace {

class FileHandle {
  public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() {
        if (valid())
            ::CloseHandle(h_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ && h_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE h_;
};

} // namespace

void write_owner_only_file(const std::string& path, std::string_view bytes) {
    win32::OwnerOnlySecurity security;
    const std::wstring wide = win32::to_wide(path);
    bool written_whole = false;
    {
        // The list is given at creation: the file is never open to others, not even briefly.
        const FileHandle file(::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, security.attributes(),
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid())
            throw Error("Não foi possível criar " + path + " (já existe, ou a pasta não aceita)");
        DWORD written = 0;
        written_whole = ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                    &written, nullptr) &&
                        written == bytes.size() && ::FlushFileBuffers(file.get());
    }
    if (!written_whole) {
        ::DeleteFileW(wide.c_str());
        throw Error("Não foi possível escrever " + path);
    }
}

} // namespace vuz::platform
