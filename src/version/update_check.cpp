#include "version/update_check.hpp"

#include "core/text.hpp"
#include "log/update_log.hpp"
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
        log::record("Verificação de versão: " + ctx.VersionUrl);
        net::HttpClient http([&app] { app.ProcessMessages(); });
        const std::string body = http.Get(ctx.VersionUrl);
        log::record("Verificação de versão: resposta HTTP 2xx, " + std::to_string(body.size()) +
                    " bytes");
        // Each body is read from an empty memo: left below an earlier failed body, its line
        // 1 would be an old line and a retry could never succeed.
        window.Memo1.clear_lines();
        window.Memo1.add_line(body);
        const int32_t published = StrToInt(window.Memo1.lines().Line(1));
        ctx.BaseTag = trim_ctl(upper_az(window.Memo1.lines().Line(2)));
        ctx.PublishedVersion = published;
        log::record("Verificação de versão: publicada " + std::to_string(published) +
                    ", instalada " + std::to_string(ctx.LocalVersion) + ", tag \"" + ctx.BaseTag +
                    "\": " + (published > ctx.LocalVersion ? "há versão nova" : "está em dia"));
        if (published > ctx.LocalVersion) {
            window.Label2.set_text(kNewerVersionText);
            window.BitBtn1.set_enabled(true);
        } else {
            window.Label2.set_text(kUpToDateText);
        }
        window.BitBtn2.set_enabled(false);
    } catch (const std::exception& e) {
        log::record(std::string("Verificação de versão falhou: ") + e.what());
        app.ShowMessage(kCheckFailedText);
    }
}

} // namespace vuz::version
