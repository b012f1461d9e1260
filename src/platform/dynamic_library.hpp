#pragma once
// A shared library loaded at run time by name through the system's own search, so the
// program starts without it and reports its absence only when it is needed. The errors name
// the cause: no such file, a file of another bitness, a missing function.
#include "core/error.hpp"

#include <string>

namespace vuz::platform {

// No file of that name where the system looks: the caller may try another name.
struct LibraryNotFound : Error {
    using Error::Error;
};

class DynamicLibrary {
  public:
    // Throws LibraryNotFound when no file of that name is found, vuz::Error naming the cause
    // when one is found but cannot be loaded.
    explicit DynamicLibrary(const std::string& name);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The address of an exported symbol; throws vuz::Error naming it when it is not exported.
    void* symbol(const char* name) const;

    template <class Fn> Fn function(const char* name) const {
        return reinterpret_cast<Fn>(symbol(name));
    }

    // The address of an exported symbol, or null when the library does not export it.
    void* optional_symbol(const char* name) const noexcept;

    template <class Fn> Fn optional_function(const char* name) const noexcept {
        return reinterpret_cast<Fn>(optional_symbol(name));
    }

    const std::string& name() const { return name_; }

  private:
    std::string name_;
    void* handle_ = nullptr;
};

} // namespace vuz::platform
