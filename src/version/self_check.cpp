/*
 * Checks whether a newer updater is published on the update site. It fetches the updater's version
 * file, reads its first line as an integer and compares it with the running updater's own version
 * made dot-less. The outcome goes to SelfCheckEvents and the update log. Any exception is logged
 * and swallowed, so a failed check never stops the program.
 */
#include "version/self_check.hpp"

#include "core/text.hpp"
#include "log/update_log.hpp"
#include "net/http_client.hpp"
#include "release/signed_fetch.hpp"
#include "version/version_number.hpp"

#include <exception>

namespace vuz::version {

std::string outdated_updater_message(const std::string& support_address) {
    return "Nova Versão VURuderevorod disponível, Baixe em " + support_address +
           " clique em suporte, faça o download da versão atual do VUZure_zidarivozi e salve "
           "na pasta do programa que esta sendo atualizado ou se preferir entre em contato com "
           "o suporte.";
}

void check_updater_version(const Settings& settings, const net::Pump& pump,
                           const std::function<std::string()>& own_version_text,
                           SelfCheckEvents& events) {
    try {
        const std::string url = settings.UpdateSite + kUpdaterVersionFile;
        log::record("Verificação do atualizador: " + url);
        net::HttpClient http(pump);
        const std::string body =
            release::fetch_release_text(http, url, kUpdaterVersionFile, settings);
        events.updater_version_file_received(body);
        const int32_t published = StrToInt(split_crlf(body)[0]);
        const int32_t own = VersionNumber(own_version_text());
        log::record("Verificação do atualizador: publicada " + std::to_string(published) +
                    ", própria " + std::to_string(own) + ": " +
                    (published > own ? "desatualizado, o programa termina" : "em dia"));
        // Only a strictly higher published number counts; an equal one means the updater is
        // current.
        if (published > own) {
            log::set_outcome("atualizador desatualizado");
            events.updater_outdated(outdated_updater_message(settings.SupportAddress));
        }
    } catch (const std::exception& e) {
        log::record(std::string("Verificação do atualizador falhou: ") + e.what());
    }
}

} // namespace vuz::version
