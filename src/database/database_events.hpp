#pragma once
// What the database step tells whoever shows it. The step calls these in the order things
// happen; nothing here knows whether or how they are shown.
#include <string>
#include <vector>

namespace vuz::db {

// What became of one statement of the script. A commit that fails is no outcome: it ends the
// script with an error.
enum class StatementOutcome {
    Committed, // ran and was committed
    Refused,   // never sent: it names a parameter or leaves a quoted text or comment open
    Failed,    // the server refused it; it is dropped and its transaction stays open
};

class DatabaseEvents {
  public:
    virtual ~DatabaseEvents() = default;

    // The database named in ConfigPersonal.ini could not be opened. `notice` is for the user;
    // the program is to end.
    virtual void database_unreachable(const std::string& notice) = 0;
    // The updater's version file, fetched before the script, as it arrived.
    virtual void version_file(const std::string& text) = 0;
    // The script's lines as the step knows them: none while it is being fetched, then the
    // lines it runs (an empty first line dropped).
    virtual void script(const std::vector<std::string>& lines) = 0;
    // The block being run now, its lines upper-cased; no lines once it has run.
    virtual void block(const std::vector<std::string>& lines) = 0;
    virtual void statement(StatementOutcome outcome) = 0;
    // A text for the plain message box.
    virtual void message(const std::string& text) = 0;
    // Waits `ms` milliseconds (the pause after each statement, so the user can follow).
    virtual void pause(int ms) = 0;
    // Lets the window process its pending messages while a fetch waits.
    virtual void pump() = 0;
    // Another station is running the version's script (true) and this one waits for it, or
    // the wait is over (false).
    virtual void waiting_for_other_station(bool waiting) = 0;
    // Waits about `ms` milliseconds while the window keeps processing its messages; false
    // when the program is to end (the user closed the window meanwhile).
    virtual bool wait_pumped(int ms) = 0;
};

} // namespace vuz::db
