/*
 * Creates a new file that only the running user can open, writes the bytes in a single call and
 * flushes them. If anything fails after creation, the partial file is deleted and an Error is
 * thrown.
 */
#include "platform/owner_only_file.hpp"

#include "core/error.hpp"
#include "platform/win32/file_handle.hpp"
#include "platform/win32/owner_only_security.hpp"
#include "platform/win32/wide_text.hpp"

#include <windows.h>

namespace vuz::platform {

void write_owner_only_file(const std::string& path, std::string_view bytes) {
    win32::OwnerOnlySecurity security;
    const std::wstring wide = win32::to_wide(path);
    bool written_whole = false;
    {
        // The list is given at creation: the file is never open to others, not even briefly.
        const win32::FileHandle file(::CreateFileW(wide.c_str(), GENERIC_WRITE, 0,
                                                   security.attributes(), CREATE_NEW,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        // CREATE_NEW fails on an existing file, so an older file is never overwritten or left with
        // other permissions.
        if (!file.valid())
            throw Error("Não foi possível criar " + path + " (já existe, ou a pasta não aceita)");
        DWORD written = 0;
        written_whole = ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                    &written, nullptr) &&
                        written == bytes.size() && ::FlushFileBuffers(file.get());
    }
    // The handle was closed at the end of the block above; without that, an open handle that
    // shares nothing would stop DeleteFileW from removing the file.
    if (!written_whole) {
        ::DeleteFileW(wide.c_str());
        throw Error("Não foi possível escrever " + path);
    }
}

} // namespace vuz::platform
