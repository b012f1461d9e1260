#pragma once
// The updater's self-check: is a newer updater published on the update site? It knows no
// window; what it finds goes to SelfCheckEvents.
#include "core/settings.hpp"
#include "net/pump.hpp"

#include <functional>
#include <string>

namespace vuz::version {

inline constexpr const char* kUpdaterVersionFile = "vVURuderevorod.ini";

// The message naming where a newer updater is to be fetched.
std::string outdated_updater_message(const std::string& support_address);

class SelfCheckEvents {
  public:
    virtual ~SelfCheckEvents() = default;
    // The whole updater version file, as the server sent it.
    virtual void updater_version_file_received(const std::string& body) = 0;
    // A newer updater is published: `message` says where to fetch it, and the program is to end.
    virtual void updater_outdated(const std::string& message) = 0;
};

// Fetches UpdateSite + "vVURuderevorod.ini", pumping `pump` while it waits, and compares its
// line 1 (lines break at CR LF only) with the updater's own version number, read (only once
// line 1 converted) from `own_version_text`. Every failure is silent: an updater that cannot
// tell whether it is outdated goes on as if it were current.
void check_updater_version(const Settings& settings, const net::Pump& pump,
                           const std::function<std::string()>& own_version_text,
                           SelfCheckEvents& events);

} // namespace vuz::version
