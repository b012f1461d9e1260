/*
 * Converts UTF-8 text to the ANSI or OEM code page by way of UTF-16 and refuses any text the
 * target page cannot represent exactly. Both public functions share to_code_page, which gives
 * nullopt for invalid UTF-8 or for a character with no exact match.
 */
#include "platform/ansi_code_page.hpp"

#include <windows.h>

namespace vuz::platform {

namespace {

std::optional<std::string> to_code_page(std::string_view utf8, UINT page, UINT page_number) {
    // Empty input returns early, since a length of 0 would look like a failure from the conversion
    // calls.
    if (utf8.empty())
        return std::string();
    // The page number from GetACP or GetOEMCP is compared here, because the CP_ACP and CP_OEMCP
    // aliases never equal CP_UTF8; a UTF-8 page passes the bytes through unchanged.
    if (page_number == CP_UTF8)
        return std::string(utf8);
    const int len = static_cast<int>(utf8.size());
    // The first call, with no buffer, only measures; MB_ERR_INVALID_CHARS makes invalid UTF-8
    // return 0.
    int wn = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), len, nullptr, 0);
    if (wn <= 0)
        return std::nullopt;
    std::wstring w(static_cast<std::size_t>(wn), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), len, w.data(), wn);
    // No best-fit mapping: a character the code page lacks must not turn into another one.
    BOOL used_default = FALSE;
    int n = ::WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, w.data(), wn, nullptr, 0, nullptr,
                                  &used_default);
    // used_default is set when a character had to be replaced by the default one, so the text is
    // refused.
    if (n <= 0 || used_default)
        return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, w.data(), wn, out.data(), n, nullptr,
                          &used_default);
    if (used_default)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<std::string> to_ansi_code_page(std::string_view utf8) {
    return to_code_page(utf8, CP_ACP, ::GetACP());
}

std::optional<std::string> to_oem_code_page(std::string_view utf8) {
    return to_code_page(utf8, CP_OEMCP, ::GetOEMCP());
}

} // namespace vuz::platform
