#pragma once
// The update site of the check tests: tests/fixtures/http_server.py serving a fresh folder
// on 127.0.0.1.
#include "support/peers.hpp"
#include "support/temp_dir.hpp"

#include <optional>
#include <string>

namespace vuz::test {

struct CheckSite {
    TempDir root;
    std::optional<FixtureProcess> server;

    CheckSite() { server.emplace(start_http_site(root.path())); }
    // "http://127.0.0.1:<port>/", the UpdateSite setting of the site.
    std::string base() const { return "http://127.0.0.1:" + std::to_string(server->port()) + "/"; }
    void put(const std::string& name, const std::string& body) const { root.write(name, body); }
};

} // namespace vuz::test
