#pragma once
// The update run's swap step: write the swap script into the current directory and start
// it, hidden and detached.
#include "core/run_context.hpp"
#include "platform/folder_lock.hpp"
#include "platform/held_file.hpp"

#include <string>

namespace vuz::update {

// Everything the swap step depends on that is known before the run connects: the names,
// the folder and the updater's path fit the script and its code page, and the script file
// can be written in the current directory. Writes nothing (a probe file it had to create
// is removed again). Throws vuz::Error naming what is refused.
void check_swap_context(const RunContext& ctx, const std::string& exe_path,
                        const std::string& log_file = {});

// The downloaded package, claimed under this run's own name in TEMP right after its transfer
// and held open from then on (on Windows nobody else can write, rename or delete it): the
// checks read this file, and the swap script moves this file, so nothing put in TEMP under
// the downloaded name meanwhile is ever installed. A package that is gone or cannot be
// renamed keeps its name, for the checks and the script to find missing or unmovable.
class ClaimedPackage {
  public:
    explicit ClaimedPackage(const RunContext& ctx);
    ClaimedPackage(const ClaimedPackage&) = delete;
    ClaimedPackage& operator=(const ClaimedPackage&) = delete;

    const std::string& name() const { return name_; } // in TEMP
    const std::string& path() const { return path_; }
    platform::HeldFile& hold() { return hold_; }
    // The run stops before the swap: the package takes its downloaded name again, as a run
    // that stopped always left it.
    void give_back() noexcept;
    // The package failed a check: it must not be left for a later swap to pick up.
    void discard() noexcept;

  private:
    std::string temp_;
    std::string downloaded_;
    std::string name_;
    std::string path_;
    platform::HeldFile hold_;
};

// `exe_path` is the updater's own file, whose attributes are cleared first; the script
// starts it again with "/F" when it gives up. `log_file` receives the script's steps
// (empty: none). The package in TEMP first takes this run's own name, which is the one the
// script moves (`claimed`, or claimed here when null). Before the script starts, the swap's
// record is written beside the folder lock (swap_journal.hpp). With `folder_lock`, the
// script holds that lock until it ends. Throws vuz::Error when a name is refused (nothing
// written or started), the script or its record cannot be written, or the system could not
// start it; the package then has its downloaded name again.
void write_and_start_swap_script(const RunContext& ctx, const std::string& exe_path,
                                 const std::string& log_file = {},
                                 const platform::FolderLock* folder_lock = nullptr,
                                 ClaimedPackage* claimed = nullptr);

// Writes `bytes` to `file_name`, replacing a file of that name. Throws vuz::Error.
void write_script_file(const std::string& file_name, const std::string& bytes);

// The backup name of the program at this stamp; when a file of that name is in the
// folder, the first of "_2", "_3", … added before ".exe" that is free.
std::string free_backup_name(const std::string& app_folder, const std::string& target_exe,
                             const std::string& stamp);

} // namespace vuz::update
