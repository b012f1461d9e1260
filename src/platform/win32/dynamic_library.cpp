/*
 * Loads a DLL by name with LoadLibraryW and hands out the addresses of its functions. When loading
 * fails, the Windows error code becomes a message that says which case happened. For that message,
 * locate repeats the loader's search so the text can name the file it found, and for a format
 * error it reads the file's PE machine to say which architecture the file is built for. symbol
 * throws on a missing function, while optional_symbol returns null. The destructor frees the
 * handle.
 */
#include "platform/dynamic_library.hpp"

#include "platform/module_path.hpp"
#include "platform/pe/pe_machine.hpp"
#include "platform/win32/wide_text.hpp"

#include <optional>
#include <windows.h>

namespace vuz::platform {
namespace {

// Pointer size gives this build's width: 8 bytes means a 64-bit program, so a 32-bit DLL shows up
// as the mismatch.
std::string program_bits() {
    return sizeof(void*) == 8 ? "de 64 bits" : "de 32 bits";
}

// The file the loader would have picked, for the message only: the program's folder comes
// first in its search, then the system's folders and PATH.
std::optional<std::string> locate(const std::string& name) {
    std::string program = module_file_name();
    // With no backslash, find_last_of gives npos, and npos + 1 wraps to 0, so substr(0, 0) leaves
    // just the name.
    const std::string beside = program.substr(0, program.find_last_of('\\') + 1) + name;
    const DWORD beside_attributes = GetFileAttributesW(win32::to_wide(beside).c_str());
    if (beside_attributes != INVALID_FILE_ATTRIBUTES &&
        !(beside_attributes & FILE_ATTRIBUTE_DIRECTORY))
        return beside;
    wchar_t found[MAX_PATH];
    const DWORD n =
        SearchPathW(nullptr, win32::to_wide(name).c_str(), nullptr, MAX_PATH, found, nullptr);
    // When the buffer is too small, SearchPathW returns the size it needs, so n >= MAX_PATH means
    // the path did not fit, and it is dropped rather than read cut short.
    if (n == 0 || n >= MAX_PATH)
        return std::nullopt;
    return win32::from_wide(std::wstring_view(found, n));
}

[[noreturn]] void throw_load_error(const std::string& name, DWORD error) {
    const std::string code = " (erro " + std::to_string(error) + ")";
    const auto file = locate(name);
    if (error == ERROR_MOD_NOT_FOUND) {
        // The same code when the file is there but a DLL it needs is not.
        if (file)
            throw Error(*file + " foi encontrada, mas uma DLL de que ela depende não" + code);
        throw LibraryNotFound(name + " não encontrada" + code);
    }
    if (error == ERROR_BAD_EXE_FORMAT) {
        // Without a located file or a readable machine field, the general message below is used
        // instead.
        const auto machine = file ? pe::read_machine_of_file(*file) : std::nullopt;
        if (machine)
            throw Error(name + " é " + pe::machine_description(*machine) + "; este programa é " +
                        program_bits() + code);
        throw Error(name + " não é uma DLL que este programa " + program_bits() +
                    " possa carregar" + code);
    }
    throw Error(name + " não pôde ser carregada" + code);
}

} // namespace

DynamicLibrary::DynamicLibrary(const std::string& name) : name_(name) {
    // The error is read right away, as the argument, before any other call can overwrite it.
    handle_ = reinterpret_cast<void*>(::LoadLibraryW(win32::to_wide(name).c_str()));
    if (!handle_)
        throw_load_error(name, GetLastError());
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_)
        ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* DynamicLibrary::optional_symbol(const char* name) const noexcept {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

// For functions the caller cannot do without: the message names both library and function and
// carries ERROR_PROC_NOT_FOUND's number, in the same form as the load messages.
void* DynamicLibrary::symbol(const char* name) const {
    void* address = optional_symbol(name);
    if (!address)
        throw Error(name_ + " não tem a função " + name + " (erro " +
                    std::to_string(ERROR_PROC_NOT_FOUND) + ")");
    return address;
}

} // namespace vuz::platform
