#pragma once
// A fresh database on the tests' private Firebird server (tests/lib/firebird-server), created
// through its loopback address with the ERP's table PR010, and dropped when the object goes away.
// It talks to the server over its own connection, as a second user of the database would.
#include "database/firebird_handles.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vuz::test {

using Row = std::vector<std::optional<std::string>>;

class TestDatabase {
  public:
    TestDatabase();
    // In a folder of this name (UTF-8) below the test folder, made for the server's user.
    explicit TestDatabase(const std::string& folder);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& path() const { return path_; }
    // Runs statements in one transaction of this connection and commits them.
    void exec(const std::vector<std::string>& statements);
    std::vector<Row> query(const std::string& sql);
    // The REGISTRO column of PR010, in natural order.
    std::vector<std::optional<std::string>> tags();

    // Holds a change of its own uncommitted until it goes away, as another user would.
    class PendingChange {
      public:
        PendingChange(TestDatabase& db, const std::string& sql);

      private:
        db::Transaction tr_;
    };

  private:
    std::string path_;
    db::Attachment db_;
};

// CREATE TABLE PR010 with the ERP's thirteen columns; with `primary_key`, keyed on CNPJ.
std::string pr010_table(bool primary_key);

// The test server's SYSDBA password.
std::string test_db_password();
// The test server's address, "127.0.0.1/PORT": ConfigPersonal.ini's Servidor for it.
std::string test_db_server();
// The connection string of a database file on the test server.
std::string test_db_connection(const std::string& path);
const db::FirebirdClient& firebird_client();
std::string test_dpb();

// Writes ConfigPersonal.ini into `folder`, section SISCONF.
void write_config(const std::filesystem::path& folder, const std::string& servidor,
                  const std::string& database);

} // namespace vuz::test
