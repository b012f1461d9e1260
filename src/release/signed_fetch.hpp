#pragma once
// Files of the update site fetched over HTTP and, when ReleaseKeys is set, verified against
// their signature before anything reads them.
#include "core/settings.hpp"
#include "net/http_client.hpp"

#include <string>

namespace vuz::release {

// The name the updater asks for: `url` without the update site before it, or its last path
// segment when it lies elsewhere.
std::string name_on_site(const std::string& url, const std::string& update_site);

// Fetches `url`, published as `name`, with `http`. When ReleaseKeys is set, also fetches
// url + ".sig" and returns the text only once the signature verifies; otherwise throws
// vuz::Error naming the file and the reason (a missing or foreign signature, a ReleaseKeys
// that cannot be read). Without ReleaseKeys the text is decoded as HttpClient::Get decodes it;
// a verified file is read as ISO-8859-1 whatever charset the server names.
std::string fetch_release_text(net::HttpClient& http, const std::string& url,
                               const std::string& name, const Settings& settings);

} // namespace vuz::release
