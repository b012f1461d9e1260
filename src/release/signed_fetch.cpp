#include "release/signed_fetch.hpp"

#include "core/error.hpp"
#include "core/text.hpp"
#include "log/update_log.hpp"
#include "release/signed_file.hpp"

#include <optional>

namespace vuz::release {

std::string name_on_site(const std::string& url, const std::string& update_site) {
    if (url.size() > update_site.size() && url.compare(0, update_site.size(), update_site) == 0)
        return url.substr(update_site.size());
    const auto slash = url.find_last_of('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

std::string fetch_release_text(net::HttpClient& http, const std::string& url,
                               const std::string& name, const Settings& settings) {
    // Read first: a ReleaseKeys that cannot be read refuses before anything is fetched.
    const auto keys = release_keys(settings);
    net::HttpReply reply = http.GetReply(url);
    if (!keys)
        return reply.text();
    std::optional<std::string> signature;
    std::string missing_reason;
    try {
        signature = http.GetReply(url + ".sig").body;
    } catch (const Error& e) {
        missing_reason = e.what();
    }
    require_signature(*keys, name, signed_digest(name, reply.body), signature, missing_reason);
    log::record("Assinatura conferida: " + name);
    // The Content-Type header is not signed: whoever sits between the site and the program
    // could name another charset and change what the verified bytes say. They are read as
    // ISO-8859-1, as the publisher writes them and as vuzure-publish read them to check.
    return latin1_to_utf8(reply.body);
}

} // namespace vuz::release
