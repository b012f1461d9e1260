#pragma once
// A recording sink for the database step's own events: what the step reported, in order. Not
// a peer: the step's own interface. `Events` is DatabaseEvents or an interface built on it.
#include "database/database_events.hpp"

#include <functional>
#include <string>
#include <vector>

namespace vuz::test {

template <class Events> class RecordingDatabaseEventsOf : public Events {
  public:
    std::vector<std::string> unreachable; // database_unreachable: the program is to end
    std::vector<std::string> version_files;
    std::vector<std::string> script_lines; // the last script reported
    std::vector<std::string> block_lines;  // the block shown last (empty once it has run)
    std::vector<db::StatementOutcome> statements;
    std::vector<std::string> messages; // plain message boxes
    std::vector<int> pauses;
    int pumps = 0;
    std::function<void()> on_pump;
    std::vector<bool> waiting; // waiting_for_other_station, in order
    int waits = 0;             // wait_pumped calls
    // Runs at each wait_pumped; its result is the call's (false: the program is to end).
    std::function<bool()> on_wait;

    void database_unreachable(const std::string& notice) override { unreachable.push_back(notice); }
    void version_file(const std::string& text) override { version_files.push_back(text); }
    void script(const std::vector<std::string>& lines) override { script_lines = lines; }
    void block(const std::vector<std::string>& lines) override { block_lines = lines; }
    void statement(db::StatementOutcome outcome) override { statements.push_back(outcome); }
    void message(const std::string& text) override { messages.push_back(text); }
    void pause(int ms) override { pauses.push_back(ms); }
    void pump() override {
        ++pumps;
        if (on_pump)
            on_pump();
    }
    void waiting_for_other_station(bool now) override { waiting.push_back(now); }
    bool wait_pumped(int) override {
        ++waits;
        return on_wait ? on_wait() : true;
    }
};

using RecordingDatabaseEvents = RecordingDatabaseEventsOf<db::DatabaseEvents>;

} // namespace vuz::test
