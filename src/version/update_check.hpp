#pragma once
// The update check: fetches the version file of the installed program and compares the number
// it publishes with the installed one. It knows no window; what it finds goes to CheckEvents.
#include "core/run_context.hpp"
#include "core/settings.hpp"
#include "net/pump.hpp"

#include <cstdint>
#include <string>

namespace vuz::version {

inline constexpr const char* kNewerVersionText =
    "Existe uma versão mais nova do VUZure disponível...";
inline constexpr const char* kUpToDateText = "Seu VUZure está com a última versão...";
inline constexpr const char* kCheckFailedText = "erro...";

// What the check reports, in this order: the body once it arrived, then either the comparison
// or the failure. A failure may follow a received body (a line 1 that is no number).
class CheckEvents {
  public:
    virtual ~CheckEvents() = default;
    // The whole version file, as the server sent it.
    virtual void version_file_received(const std::string& body) = 0;
    // Line 1 converted; `newer` when it is above the installed version.
    virtual void version_compared(int32_t published, bool newer) = 0;
    // The fetch or the conversion failed; the reason is in the update log.
    virtual void check_failed() = 0;
};

// Fetches the version file at ctx.VersionUrl, pumping `pump` while it waits. On success sets
// ctx.BaseTag (line 2, trimmed, a to z upper-cased) and ctx.PublishedVersion (line 1); lines
// break at CR LF only. With ReleaseKeys set the file counts only once its signature verifies
// (release/signed_fetch.hpp). Lets no failure out: every one ends in events.check_failed().
void check_published_version(RunContext& ctx, const Settings& settings, const net::Pump& pump,
                             CheckEvents& events);

} // namespace vuz::version
