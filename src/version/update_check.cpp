#include "version/update_check.hpp"

#include "core/text.hpp"
#include "log/update_log.hpp"
#include "net/http_client.hpp"
#include "release/signed_fetch.hpp"
#include "version/version_number.hpp"

#include <exception>
#include <vector>

namespace vuz::version {

void check_published_version(RunContext& ctx, const Settings& settings, const net::Pump& pump,
                             CheckEvents& events) {
    try {
        log::record("Verificação de versão: " + ctx.VersionUrl);
        net::HttpClient http(pump);
        const std::string body = release::fetch_release_text(
            http, ctx.VersionUrl, release::name_on_site(ctx.VersionUrl, settings.UpdateSite),
            settings);
        log::record("Verificação de versão: resposta HTTP 2xx, " + std::to_string(body.size()) +
                    " bytes");
        events.version_file_received(body);
        const std::vector<std::string> lines = split_crlf(body);
        const int32_t published = StrToInt(lines[0]);
        // A body with a single line gives an empty BaseTag instead of reading past the end.
        ctx.BaseTag = trim_ctl(upper_az(lines.size() > 1 ? lines[1] : std::string()));
        ctx.PublishedVersion = published;
        const bool newer = published > ctx.LocalVersion;
        log::record("Verificação de versão: publicada " + std::to_string(published) +
                    ", instalada " + std::to_string(ctx.LocalVersion) + ", tag \"" + ctx.BaseTag +
                    "\": " + (newer ? "há versão nova" : "está em dia"));
        events.version_compared(published, newer);
    } catch (const std::exception& e) {
        log::record(std::string("Verificação de versão falhou: ") + e.what());
        events.check_failed();
    }
}

} // namespace vuz::version
