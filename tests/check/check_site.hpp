#pragma once
// The update site of the check tests: tests/fixtures/http_server.py on 127.0.0.1. The Linux
// build starts one per site in a fresh folder; under Wine the tests share the one the CTest
// fixture started and each site is a folder of its own inside it.
#include "support/temp_dir.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#ifdef _WIN32
#include "support/fixture_state.hpp"

#include <process.h>
#else
#include "support/peers.hpp"
#endif

namespace vuz::test {

class CheckSite {
  public:
    CheckSite() {
#ifdef _WIN32
        const auto state = fixture_state();
        if (!state.count("HTTP_PORT") || !state.count("SITE"))
            throw std::runtime_error("VUZURE_FIXTURE_STATE names no HTTP site");
        static std::atomic<int> count{0};
        prefix_ = "check-" + std::to_string(_getpid()) + "-" + std::to_string(++count) + "/";
        folder_ = std::filesystem::path("Z:" + state.at("SITE")) / prefix_;
        std::filesystem::create_directories(folder_);
        root_ = "http://127.0.0.1:" + state.at("HTTP_PORT") + "/";
#else
        server_.emplace(start_http_site(dir_.path()));
        folder_ = dir_.path();
        root_ = "http://127.0.0.1:" + std::to_string(server_->port()) + "/";
#endif
    }

    // The UpdateSite setting of this site: its address with a closing "/".
    std::string base() const {
        return root_ + prefix_;
    }
    // The address of `path` below the server's root; "{p}" in it stands for this site's folder
    // (for the fault routes, which take the file's path after the route).
    std::string url(std::string path) const {
        const size_t at = path.find("{p}");
        if (at != std::string::npos)
            path.replace(at, 3, prefix_);
        return root_ + path;
    }
    void put(const std::string& name, const std::string& body) const {
        std::ofstream(folder_ / name, std::ios::binary) << body;
    }
    void remove(const std::string& name) const {
        std::error_code ignored;
        std::filesystem::remove(folder_ / name, ignored);
    }

  private:
    std::string root_;
    std::string prefix_;
    std::filesystem::path folder_;
#ifndef _WIN32
    TempDir dir_;
    std::optional<FixtureProcess> server_;
#endif
};

} // namespace vuz::test
