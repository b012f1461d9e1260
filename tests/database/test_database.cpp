/*
 * Gives each test its own Firebird database file on the shared test server, created with the
 * ISO-8859-1 character set and table PR010. TestDatabase reaches that file through its own
 * attachment: exec commits a list of statements in one transaction, query returns the fetched
 * rows, and tags reads PR010.REGISTRO. PendingChange keeps an uncommitted change open on that
 * attachment for as long as it lives. The server address comes from the fixture's state file and
 * is read once per process. write_config writes the ConfigPersonal.ini that the program opens to
 * find the server and the file.
 */
#include "test_database.hpp"

#include "database/parameter_blocks.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace vuz::test {
namespace {

// The %s after CNPJ receives the primary-key clause. REGISTRO's 20 characters cap the tag a test
// can store.
const char* const kCreatePr010 =
    "CREATE TABLE PR010 (EMPRESA VARCHAR(60), CNPJ VARCHAR(18)%s, CPF VARCHAR(11), "
    "ENDERECO VARCHAR(60), BAIRRO VARCHAR(60), CIDADE VARCHAR(60), CEP INTEGER, UF CHAR(2), "
    "IE VARCHAR(18), FONE VARCHAR(20), REGISTRO VARCHAR(20), COD_CIDADE VARCHAR(15), "
    "NUMERO VARCHAR(10))";

// The pid separates concurrent test processes, and the counter separates databases within one
// process. The random part varies names between runs that reuse a pid.
std::string unique_name() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    return "t" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
           std::to_string(rd() % 1000000) + ".fdb";
}

} // namespace

std::string test_db_password() {
    return VUZURE_TEST_FB_PASSWORD;
}

std::string test_db_server() {
    // Written by tests/lib/firebird-server when the fixture starts or joins the server.
    static const std::string server = [] {
        // VUZURE_TEST_FIREBIRD=4: the Firebird 4 server's fixture (the NAME_fb4 entries).
        const char* version = std::getenv("VUZURE_TEST_FIREBIRD");
        // Only the exact value "4" selects the Firebird 4 fixture; anything else, or no variable,
        // uses the default.
        const bool fb4 = version && std::string(version) == "4";
        const std::string file =
            std::string(fb4 ? VUZURE_TEST_FB4_STATE : VUZURE_TEST_FB_STATE) + "/server";
        std::ifstream in(file);
        std::string line;
        if (!std::getline(in, line) || line.empty())
            throw std::runtime_error("the test Firebird server is not running (no " + file + ")");
        return line;
    }();
    return server;
}

std::string test_db_connection(const std::string& path) {
    return test_db_server() + ":" + path;
}

const db::FirebirdClient& firebird_client() {
    return db::FirebirdClient::shared("libfbclient.so.2");
}

// lc_ctype ISO8859_1 makes text cross the connection as raw single bytes, matching the databases'
// default character set.
std::string test_dpb() {
    return db::database_parameter_block(
        {"user_name=SYSDBA", "password=" + test_db_password(), "lc_ctype=ISO8859_1"});
}

std::string pr010_table(bool primary_key) {
    char create[512];
    // The filled-in statement stays well below 512 characters with either suffix.
    std::snprintf(create, sizeof create, kCreatePr010, primary_key ? " NOT NULL PRIMARY KEY" : "");
    return create;
}

TestDatabase::TestDatabase() : TestDatabase(std::string()) {}

TestDatabase::TestDatabase(const std::string& folder) {
    std::string dir = VUZURE_TEST_FB_DIR;
    if (!folder.empty()) {
        dir += "/" + folder;
        std::filesystem::create_directories(dir);
        // The server, not this process, writes the file: the folder must be its user's.
        if (const passwd* pw = ::getpwnam("firebird"))
            if (::chown(dir.c_str(), pw->pw_uid, pw->pw_gid) != 0)
                throw std::runtime_error("cannot hand " + dir + " to the server's user");
    }
    path_ = dir + "/" + unique_name();
    db_ = db::Attachment::create(firebird_client(),
                                 "CREATE DATABASE '" + test_db_connection(path_) +
                                     "' USER 'SYSDBA' PASSWORD '" + test_db_password() +
                                     "' DEFAULT CHARACTER SET ISO8859_1");
    // Every TestDatabase starts with PR010 without a key; a test that needs one drops and
    // recreates it.
    exec({pr010_table(false)});
}

TestDatabase::~TestDatabase() {
    try {
        // drop throws while another connection holds the file. The catch keeps that exception from
        // leaving the destructor.
        db_.drop();
    } catch (const std::exception&) {
        db_.close(); // another connection still open: the file stays in the test folder
    }
}

void TestDatabase::exec(const std::vector<std::string>& statements) {
    db::Transaction tr;
    tr.start(db_, db::transaction_parameter_block());
    // All statements share one transaction. If one throws, the commit below is never reached.
    for (const auto& sql : statements)
        db::Statement(db_, tr, sql).execute();
    tr.commit();
}

std::vector<Row> TestDatabase::query(const std::string& sql) {
    db::Transaction tr;
    tr.start(db_, db::transaction_parameter_block());
    db::Statement statement(db_, tr, sql);
    statement.execute();
    std::vector<Row> rows;
    // Fetching stops at the first empty result. Each row keeps NULL columns as empty optionals.
    while (auto row = statement.fetch())
        rows.push_back(*row);
    return rows;
}

std::vector<std::optional<std::string>> TestDatabase::tags() {
    std::vector<std::optional<std::string>> out;
    for (auto& row : query("SELECT REGISTRO FROM PR010"))
        out.push_back(row[0]);
    return out;
}

TestDatabase::PendingChange::PendingChange(TestDatabase& db, const std::string& sql) {
    // The change is executed but not committed. Other connections meet its row lock until this
    // object ends the transaction.
    tr_.start(db.db_, db::transaction_parameter_block());
    db::Statement(db.db_, tr_, sql).execute();
}

void write_config(const std::filesystem::path& folder, const std::string& servidor,
                  const std::string& database) {
    // Binary mode keeps the "\r\n" line ends exactly as written. Each call replaces the whole
    // file.
    std::ofstream out(folder / "ConfigPersonal.ini", std::ios::binary);
    out << "[SISCONF]\r\nServidor=" << servidor << "\r\nDataBase=" << database << "\r\n";
}

} // namespace vuz::test
