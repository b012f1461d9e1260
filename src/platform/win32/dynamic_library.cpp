#include "platform/dynamic_library.hpp"

#include "core/error.hpp"
#include "platform/win32/wide_text.hpp"

#include <windows.h>

namespace vuz::platform {

DynamicLibrary::DynamicLibrary(const std::string& name) : name_(name) {
    handle_ = reinterpret_cast<void*>(::LoadLibraryW(win32::to_wide(name).c_str()));
    if (!handle_)
        throw Error("The library " + name + " could not be loaded");
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_)
        ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* DynamicLibrary::optional_symbol(const char* name) const noexcept {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void* DynamicLibrary::symbol(const char* name) const {
    void* address = optional_symbol(name);
    if (!address)
        throw Error("The library " + name_ + " has no entry point " + name);
    return address;
}

} // namespace vuz::platform
