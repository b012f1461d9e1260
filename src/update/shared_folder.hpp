#pragma once
// The site's shared folder: one station downloads a release, verifies it and leaves it there;
// the others copy it instead of asking the FTP server again, and verify it as if it came from
// the server. Each release lives in its own folder, <SharedFolder>/<TargetExe>/<version>/, so
// two programs or two releases never meet under one name.
#include "core/run_context.hpp"

#include <chrono>
#include <string>

namespace vuz::update {

// The folder of the release `ctx` brings: <shared>/<TargetExe>/<PublishedVersion>.
std::string shared_release_folder(const std::string& shared, const RunContext& ctx);

// The lock file of a release's folder: held by the station downloading it.
inline constexpr const char* kSharedLockName = "baixando.trava";
// What the downloading station has received so far, rewritten as it goes: the waiting
// stations see it move.
inline constexpr const char* kSharedProgressName = "baixando.progresso";

// The releases of a program the folder keeps; older ones go.
inline constexpr int kSharedReleasesKept = 3;

// How long a station waits for another one's download that shows no progress before it
// downloads itself.
inline constexpr std::chrono::minutes kSharedWaitWithoutProgress{10};

// Removes every release folder of <shared>/<TargetExe> but the kSharedReleasesKept highest
// version numbers; what cannot be removed is logged and left.
void keep_latest_shared_releases(const std::string& shared, const RunContext& ctx);

} // namespace vuz::update
