#pragma once
// Owners of the Win32 handles the front-end creates: each is released exactly once.
#include <memory>
#include <string>
#include <string_view>
#include <windows.h>

namespace vuz::win32 {

struct GdiDeleter {
    void operator()(HGDIOBJ h) const {
        if (h)
            DeleteObject(h);
    }
};
template <class T> using GdiHandle = std::unique_ptr<std::remove_pointer_t<T>, GdiDeleter>;
using Font = GdiHandle<HFONT>;
using Brush = GdiHandle<HBRUSH>;
using Bitmap = GdiHandle<HBITMAP>;

struct WindowDeleter {
    void operator()(HWND h) const {
        if (h && IsWindow(h))
            DestroyWindow(h);
    }
};
using Window = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

struct IconDeleter {
    void operator()(HICON h) const {
        if (h)
            DestroyIcon(h);
    }
};
using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// A memory device context, with whatever was selected into it put back.
class MemoryDc {
  public:
    MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {}
    ~MemoryDc() {
        if (dc_)
            DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

// Texts are UTF-8 in the models and UTF-16 at the Win32 boundary.
std::wstring Widen(std::string_view utf8);

} // namespace vuz::win32
