#include "platform/dynamic_library.hpp"

#include "core/error.hpp"

#include <dlfcn.h>

namespace vuz::platform {

DynamicLibrary::DynamicLibrary(const std::string& name) : name_(name) {
    handle_ = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw Error("The library " + name + " could not be loaded");
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_)
        ::dlclose(handle_);
}

void* DynamicLibrary::optional_symbol(const char* name) const noexcept {
    return ::dlsym(handle_, name);
}

void* DynamicLibrary::symbol(const char* name) const {
    void* address = optional_symbol(name);
    if (!address)
        throw Error("The library " + name_ + " has no entry point " + name);
    return address;
}

} // namespace vuz::platform
