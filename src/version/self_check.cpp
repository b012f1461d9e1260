#include "version/self_check.hpp"

#include "net/http_client.hpp"
#include "version/version_number.hpp"

#include <exception>

namespace vuz::version {

std::string outdated_updater_message(const std::string& support_address) {
    return "Nova Versão VURuderevorod disponível, Baixe em " + support_address +
           " clique em suporte, faça o download da versão atual do VUZure_zidarivozi e salve "
           "na pasta do programa que esta sendo atualizado ou se preferir entre em contato com "
           "o suporte.";
}

void verificaatualizador(UpdaterWindow& window, const Settings& settings, Application& app,
                         const std::function<std::string()>& own_version_text) {
    try {
        net::HttpClient http([&app] { app.ProcessMessages(); });
        const std::string body = http.Get(settings.UpdateSite + kUpdaterVersionFile);
        window.MemoVersaoSite.add_line(body);
        const int32_t published = StrToInt(window.MemoVersaoSite.lines().Line(1));
        const int32_t own = VersionNumber(own_version_text());
        if (published > own) {
            app.Mensagem("a", outdated_updater_message(settings.SupportAddress), "OK", "");
            app.Terminate();
        }
    } catch (const std::exception&) {
        // An updater that cannot tell whether it is outdated goes on as if it were current.
    }
}

} // namespace vuz::version
