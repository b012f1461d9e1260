// libFuzzer target: a version file's body as the update check reads it (the memo's lines,
// line 1's number conversion, line 2's tag). Any bytes give a number, a conversion error or
// a tag, never a crash or a read outside the input.
#include "core/error.hpp"
#include "core/text.hpp"
#include "window/memo_lines.hpp"
#include "version/version_number.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    vuz::MemoLines memo;
    memo.Add(body);
    try {
        (void)vuz::StrToInt(memo.Line(1));
    } catch (const vuz::Error&) {
    }
    try {
        (void)vuz::VersionNumber(memo.Line(1));
    } catch (const vuz::Error&) {
    }
    (void)vuz::trim_ctl(vuz::upper_az(memo.Line(2)));
    try {
        (void)vuz::StrToInt(body);
    } catch (const vuz::Error&) {
    }
    return 0;
}
