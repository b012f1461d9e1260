#pragma once
// A recording sink for the update run's own events: what the run reported, in order, for
// the tests to compare with what the peers did. Not a peer: the run's own interface.
#include "database/recording_database_events.hpp"
#include "update/update_events.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vuz::test {

class RecordingEvents : public RecordingDatabaseEventsOf<update::UpdateEvents> {
  public:
    int runs_started = 0;
    std::vector<int> states;                // status
    std::vector<std::string> listing_lines; // the last listing
    std::vector<uint32_t> sizes;            // transfer_size
    std::vector<int64_t> progress;          // transfer_progress
    std::vector<net::WorkMode> ended;       // transfer_ended
    std::optional<uint64_t> written;        // bytes_written, the last one
    int closes = 0;
    int rebuilds = 0;               // rebuilding_package
    int shared_copies = 0;          // copying_from_shared_folder
    std::vector<bool> shared_waits; // waiting_for_shared_download
    std::function<void()> on_close;

    void run_started() override { ++runs_started; }
    void status(int state, const std::string&) override { states.push_back(state); }
    void listing(std::vector<std::string> lines) override { listing_lines = std::move(lines); }
    void transfer_size(uint32_t size) override { sizes.push_back(size); }
    void transfer_progress(int64_t received) override { progress.push_back(received); }
    void transfer_ended(net::WorkMode mode) override { ended.push_back(mode); }
    void bytes_written(uint64_t bytes) override { written = bytes; }
    void rebuilding_package() override { ++rebuilds; }
    void copying_from_shared_folder() override { ++shared_copies; }
    void waiting_for_shared_download(bool waiting) override { shared_waits.push_back(waiting); }
    void close() override {
        ++closes;
        if (on_close)
            on_close();
    }

    int last_state() const { return states.empty() ? -1 : states.back(); }
};

} // namespace vuz::test
