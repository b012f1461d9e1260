/*
 * Loads a shared library with dlopen and resolves its functions. A missing library throws
 * LibraryNotFound, and any other load failure throws Error with the loader's text. symbol throws
 * when a function is absent, while optional_symbol returns null. The destructor closes the handle.
 */
#include "platform/dynamic_library.hpp"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>

namespace vuz::platform {

DynamicLibrary::DynamicLibrary(const std::string& name) : name_(name) {
    // RTLD_NOW resolves every symbol at load time, so failures surface here. RTLD_LOCAL keeps the
    // library's symbols out of later lookups.
    handle_ = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_)
        return;
    const char* reason = ::dlerror();
    const std::string why = reason ? reason : "";
    // The loader's text is the only witness of the cause; it ends with strerror's words.
    if (why.find(std::strerror(ENOENT)) != std::string::npos)
        throw LibraryNotFound(name + " não encontrada");
    throw Error(name + " não pôde ser carregada: " + why);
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
        throw Error(name_ + " não tem a função " + name);
    return address;
}

} // namespace vuz::platform
