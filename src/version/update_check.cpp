#include "version/update_check.hpp"

#include "core/text.hpp"
#include "net/http_client.hpp"
#include "version/version_number.hpp"

#include <exception>

namespace vuz::version {

void BitBtn2Click(UpdaterWindow& window, RunContext& ctx, Application& app) {
    if (ctx.BlankPos > 0)
        window.Label2.set_font_color(Color::Red);
    verificaversao(window, ctx, app);
    window.Memo1.delete_first_line();
    window.Memo1.set_visible(true);
}

void verificaversao(UpdaterWindow& window, RunContext& ctx, Application& app) {
    try {
        net::HttpClient http([&app] { app.ProcessMessages(); });
        const std::string body = http.Get(ctx.VersionUrl);
        // Each body is read from an empty memo: left below an earlier failed body, its line
        // 1 would be an old line and a retry could never succeed.
        window.Memo1.clear_lines();
        window.Memo1.add_line(body);
        const int32_t published = StrToInt(window.Memo1.lines().Line(1));
        ctx.BaseTag = trim_ctl(upper_az(window.Memo1.lines().Line(2)));
        ctx.PublishedVersion = published;
        if (published > ctx.LocalVersion) {
            window.Label2.set_text(kNewerVersionText);
            window.BitBtn1.set_enabled(true);
        } else {
            window.Label2.set_text(kUpToDateText);
        }
        window.BitBtn2.set_enabled(false);
    } catch (const std::exception&) {
        app.ShowMessage(kCheckFailedText);
    }
}

} // namespace vuz::version
