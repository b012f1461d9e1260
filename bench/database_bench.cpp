// Figures of the database step, each beside a reference tool on the same input:
//   database_bench parse LINES        block splitting and upper-casing vs awk
//   database_bench statements COUNT   statements run and committed one by one, without the
//                                     pause, vs isql-fb on the same server
// The statements need the test Firebird server (bench/database-bench starts it).
#include "core/text.hpp"
#include "database/erp_connection.hpp"
#include "database/parameter_blocks.hpp"
#include "database/script_blocks.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double run_timed(const std::string& command) {
    auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::cerr << "failed: " << command << "\n";
        std::exit(1);
    }
    return seconds_since(start);
}

// Blocks of three lines in lower case, each closed by an empty line; "FIM" at the end.
std::string script_text(size_t lines) {
    std::string s;
    for (size_t i = 0; i + 1 < lines; ++i) {
        if (i % 4 != 3)
            s += "update tabela_" + std::to_string(i) + " set coluna = 'valor'";
        s += "\r\n";
    }
    return s + "FIM";
}

int parse(size_t lines) {
    const std::string text = script_text(lines);
    auto start = Clock::now();
    const std::vector<std::string> script_lines = vuz::split_crlf(text);
    size_t blocks = 0, bytes = 0;
    vuz::db::for_each_block(script_lines, [&](const vuz::db::ScriptBlock& b) {
        ++blocks;
        bytes += b.text.size();
        return !b.terminator;
    });
    double ours = seconds_since(start);

    fs::path file =
        fs::temp_directory_path() / ("vuz-bench-" + std::to_string(::getpid()) + ".ini");
    std::ofstream(file, std::ios::binary) << text;
    double awk = run_timed("awk 'BEGIN { RS = \"\\r\\n\\r\\n\" } { t = toupper($0); n++ } END { "
                           "if (n == 0) exit 1 }' " +
                           file.string());
    fs::remove(file);
    std::printf("parse %zu lines (%zu bytes, %zu blocks)\n", lines, text.size(), blocks);
    std::printf("  %-28s %8.3f s\n", "VUZure blocks + upper-case", ours);
    std::printf("  %-28s %8.3f s\n", "awk paragraphs + toupper", awk);
    return bytes > 0 ? 0 : 1;
}

// The step's reports, the boxes printed.
struct QuietEvents : vuz::db::DatabaseEvents {
    void database_unreachable(const std::string& t) override {
        std::cerr << "attention: " << t << "\n";
    }
    void version_file(const std::string&) override {}
    void script(const std::vector<std::string>&) override {}
    void block(const std::vector<std::string>&) override {}
    void statement(vuz::db::StatementOutcome) override {}
    void message(const std::string& t) override { std::cerr << "message: " << t << "\n"; }
    void pause(int) override {} // the pause at zero
    void pump() override {}
    void waiting_for_other_station(bool) override {}
    bool wait_pumped(int) override { return true; }
};

std::string password() {
    const char* p = std::getenv("VUZURE_TEST_FB_PASSWORD");
    return p ? p : "vuzFb3tst";
}

// The test server's address, "127.0.0.1/PORT", as tests/lib/firebird-server reports it.
std::string server() {
    const char* s = std::getenv("VUZURE_TEST_FB_SERVER");
    if (!s || !*s)
        throw std::runtime_error("VUZURE_TEST_FB_SERVER does not name the test Firebird server");
    return s;
}

// A fresh database with table B, returning its path on the server.
std::string create_database(const vuz::db::FirebirdClient& client, const std::string& dir,
                            const std::string& name) {
    std::string path = dir + "/" + name + "-" + std::to_string(::getpid()) + ".fdb";
    auto db = vuz::db::Attachment::create(client, "CREATE DATABASE '" + server() + ":" + path +
                                                      "' USER 'SYSDBA' PASSWORD '" + password() +
                                                      "' DEFAULT CHARACTER SET ISO8859_1");
    vuz::db::Transaction tr;
    tr.start(db, vuz::db::transaction_parameter_block());
    vuz::db::Statement(db, tr, "CREATE TABLE B (A INTEGER, T VARCHAR(20))").execute();
    vuz::db::Statement(db, tr, "CREATE TABLE PR010 (REGISTRO VARCHAR(20))").execute();
    tr.commit();
    return path;
}

void drop_database(const vuz::db::FirebirdClient& client, const std::string& path) {
    vuz::db::Attachment db(
        client, server() + ":" + path,
        vuz::db::database_parameter_block(
            {"user_name=SYSDBA", "password=" + password(), "lc_ctype=ISO8859_1"}));
    db.drop();
}

int statements(size_t count) {
    const char* dir_env = std::getenv("VUZURE_TEST_FB_DIR");
    const std::string dir = dir_env ? dir_env : "/tmp/vuzure-firebird-db";
    const auto& client = vuz::db::FirebirdClient::shared("libfbclient.so.2");

    std::string script, isql;
    for (size_t i = 0; i < count; ++i) {
        std::string values = " values (" + std::to_string(i) + ", 'linha')";
        script += "insert into b" + values + "\r\n\r\n";
        isql += "INSERT INTO B" + values + ";\nCOMMIT;\n";
    }
    script += "FIM";

    // Ours: the real path, ConfigPersonal.ini to the tag, with the pause at zero.
    std::string ours_db = create_database(client, dir, "bench-ours");
    fs::path folder = fs::temp_directory_path() / ("vuz-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "ConfigPersonal.ini")
        << "[SISCONF]\r\nServidor=" << server() << "\r\nDataBase=" << ours_db << "\r\n";
    double ours;
    {
        vuz::RunContext ctx;
        ctx.AppFolder = folder.string() + "/";
        ctx.BaseTag = "BASE/BENCH";
        vuz::Settings settings;
        settings.DbPassword = password();
        QuietEvents events;
        auto erp = vuz::db::make_erp_database();
        auto start = Clock::now();
        vuz::db::open_erp_database(*erp, ctx, settings, events);
        vuz::db::apply_database_script(*erp, vuz::split_crlf(script), ctx.BaseTag, events);
        ours = seconds_since(start);
    }
    fs::remove_all(folder);
    drop_database(client, ours_db);

    std::string isql_db = create_database(client, dir, "bench-isql");
    fs::path input =
        fs::temp_directory_path() / ("vuz-bench-" + std::to_string(::getpid()) + ".sql");
    std::ofstream(input) << isql;
    double reference =
        run_timed("isql-fb -q -user SYSDBA -password '" + password() + "' " + server() + ":" +
                  isql_db + " -i " + input.string() + " >/dev/null");
    fs::remove(input);
    drop_database(client, isql_db);

    std::printf("%zu statements, each committed, against Firebird on 127.0.0.1\n", count);
    std::printf("  %-28s %8.3f s %10.0f statements/s\n", "VUZure script, pause 0", ours,
                count / ours);
    std::printf("  %-28s %8.3f s %10.0f statements/s\n", "isql-fb", reference, count / reference);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: database_bench parse LINES | statements COUNT\n";
        return 2;
    }
    std::string mode = argv[1];
    size_t n = std::stoul(argv[2]);
    try {
        if (mode == "parse")
            return parse(n);
        if (mode == "statements")
            return statements(n);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 2;
}
