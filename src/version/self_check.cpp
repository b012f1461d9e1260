#include "version/self_check.hpp"

#include "log/update_log.hpp"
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
        const std::string url = settings.UpdateSite + kUpdaterVersionFile;
        log::record("Verificação do atualizador: " + url);
        net::HttpClient http([&app] { app.ProcessMessages(); });
        const std::string body = http.Get(url);
        window.MemoVersaoSite.add_line(body);
        const int32_t published = StrToInt(window.MemoVersaoSite.lines().Line(1));
        const int32_t own = VersionNumber(own_version_text());
        log::record("Verificação do atualizador: publicada " + std::to_string(published) +
                    ", própria " + std::to_string(own) + ": " +
                    (published > own ? "desatualizado, o programa termina" : "em dia"));
        if (published > own) {
            log::set_outcome("atualizador desatualizado");
            app.Mensagem("a", outdated_updater_message(settings.SupportAddress), "OK", "");
            app.Terminate();
        }
    } catch (const std::exception& e) {
        log::record(std::string("Verificação do atualizador falhou: ") + e.what());
        // An updater that cannot tell whether it is outdated goes on as if it were current.
    }
}

} // namespace vuz::version
