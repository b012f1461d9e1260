#pragma once
// The line that opens each run's block in the update log.
#include "startup/fill_run_context.hpp"

#include <string>
#include <vector>

namespace vuz {

// Writes, when it goes away, the start line: the updater's version, the target program, its
// installed version and the command line. Made before the run context is filled, so the line
// is there also when filling it fails.
class StartLog {
  public:
    StartLog(const RunContext& ctx, const std::vector<std::string>& arguments,
             const std::string& exe_path)
        : ctx_(ctx), arguments_(arguments), exe_path_(exe_path) {}
    ~StartLog();
    StartLog(const StartLog&) = delete;
    StartLog& operator=(const StartLog&) = delete;

  private:
    const RunContext& ctx_;
    const std::vector<std::string>& arguments_;
    const std::string& exe_path_;
};

} // namespace vuz
