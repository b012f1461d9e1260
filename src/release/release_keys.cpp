/*
 * Parses the comma-separated ReleaseKeys setting into public keys, accepts a digest when any one
 * key verifies it, and writes the log line saying whether releases are checked. Each item is
 * trimmed, decoded from base64 and handed to the key type. Any failure throws with the item's
 * 1-based position, so a setting that is only partly readable never gives a smaller set of keys.
 */
#include "release/release_keys.hpp"

#include "core/base64.hpp"
#include "core/error.hpp"
#include "core/text.hpp"

#include <exception>
#include <string>

namespace vuz::release {

namespace {

Error unreadable(std::size_t position, const std::string& reason) {
    return Error("ReleaseKeys: a chave " + std::to_string(position) + " " + reason +
                 "; nenhuma atualização será feita até que a configuração seja corrigida.");
}

} // namespace

ReleaseKeys::ReleaseKeys(std::string_view setting) {
    std::size_t position = 0;
    std::size_t at = 0;
    for (;;) {
        // Each item runs from at to the next comma, or to the end for the last one, so "a, b"
        // gives the items "a" and "b".
        const std::size_t comma = setting.find(',', at);
        const std::string item = trim_ctl(std::string(setting.substr(
            at, comma == std::string_view::npos ? std::string_view::npos : comma - at)));
        ++position;
        // A doubled or trailing comma, as in "a,,b" or "a,", gives an empty item and fails at
        // position 2.
        if (item.empty())
            throw unreadable(position, "está vazia");
        const auto der = base64_decode(item);
        if (!der)
            throw unreadable(position, "não está em base64");
        try {
            keys_.emplace_back(*der);
        } catch (const std::exception& e) {
            throw unreadable(position, e.what());
        }
        if (comma == std::string_view::npos)
            break;
        at = comma + 1;
    }
}

bool ReleaseKeys::verify(const platform::Sha256Digest& digest,
                         std::string_view der_signature) const {
    for (const auto& key : keys_)
        if (key.verifies(digest, der_signature))
            return true;
    return false;
}

std::optional<ReleaseKeys> release_keys(const Settings& settings) {
    // A setting that trims to nothing counts as unset, not as one empty key.
    if (trim_ctl(settings.ReleaseKeys).empty())
        return std::nullopt;
    return ReleaseKeys(settings.ReleaseKeys);
}

std::string release_keys_log_line(const Settings& settings) {
    const auto keys = release_keys(settings);
    if (!keys)
        return "Versões publicadas não são verificadas: ReleaseKeys não está definida";
    // One key gives the singular "chave" and any other count gives "chaves".
    return "Versões publicadas são verificadas: ReleaseKeys com " + std::to_string(keys->size()) +
           (keys->size() == 1 ? " chave" : " chaves");
}

} // namespace vuz::release
