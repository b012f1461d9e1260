// Downloads that survive poor links: a broken transfer resumed by the next run, active mode
// that cannot get through, and the progress reported while the package arrives.
#include "update/update_run_fixture.hpp"

#include <sstream>

namespace vuz::update {
namespace {

constexpr std::size_t kPackageSize = 5'000'000;
constexpr std::size_t kTwoThirds = kPackageSize * 2 / 3;

class ResilientDownload : public UpdateRun {
  protected:
    fs::path commands_log = dir.path() / "commands.log";
    fs::path sent_log = dir.path() / "sent.log";
    fs::path partial = app / "TEMP" / "VOG.tmp";
    fs::path record = app / "TEMP" / "VOG.tmp.resume";

    void start_fault_server(const std::vector<std::string>& faults,
                            const std::vector<std::string>& more = {}) {
        std::vector<std::string> options = {"--log", commands_log.string(), "--sent-log",
                                            sent_log.string()};
        options.insert(options.end(), more.begin(), more.end());
        for (const auto& f : faults) {
            options.push_back("--fault");
            options.push_back(f);
        }
        peer.reset();
        fs::remove(commands_log);
        fs::remove(sent_log);
        start(Peer::FaultServer, options);
    }

    std::vector<std::string> lines_of(const fs::path& file) const {
        std::vector<std::string> out;
        std::istringstream in(fs::exists(file) ? test::read_file(file) : "");
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    bool sent_command_starting(const std::string& start) const {
        for (const auto& line : lines_of(commands_log))
            if (line.starts_with(start))
                return true;
        return false;
    }

    // The installed program and no package or backup from an earlier case.
    void fresh_installation(bool keep_temp = false) {
        if (!keep_temp)
            fs::remove_all(app / "TEMP");
        std::ofstream(app / "Fiscal.exe", std::ios::binary) << "old program";
        for (const auto& e : fs::directory_iterator(app))
            if (e.path().filename().string().starts_with("Fiscal2"))
                fs::remove(e.path());
        fresh_events();
    }

    // A run whose transfer breaks off; the user then presses "Fechar". Returns the FTP
    // session's state the failure left.
    int failing_run() {
        EXPECT_THROW(run(), Error);
        const int state = events.last_state();
        session.disconnect();
        return state;
    }

    void expect_installed(const std::string& package) {
        EXPECT_EQ(events.last_state(), net::hsDisconnected);
        ASSERT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
        EXPECT_EQ(test::read_file(app / "Fiscal.exe"), package);
        EXPECT_FALSE(fs::exists(record));
    }
};

TEST_F(ResilientDownload, SecondRunResumesOnlyWhenTheServerStillOffersTheSameFile) {
    const std::string first = package_bytes(kPackageSize);
    std::string longer = package_bytes(kPackageSize + 1);
    longer.back() = '!';
    const struct {
        const char* what;
        std::string package;             // on the server for the second run
        bool touched;                    // same bytes, another modification time
        std::vector<std::string> faults; // of the second run's server
        std::string sent;                // the second run's transfer: offset and bytes sent
        bool rest_sent;
        std::vector<std::string> first_faults = {}; // more faults of the first run's server
    } cases[] = {
        {"unchanged: resumed", first, false, {}, "RETR 3333333 1666667", true},
        {"another size: full", longer, false, {}, "RETR 0 5000001", false},
        {"another time: full", first, true, {}, "RETR 0 5000000", false},
        {"restart refused: full", first, false, {"rest-refused"}, "RETR 0 5000000", true},
        // Without the file's time, a file of the same size may be another one.
        {"no time either run: full",
         first,
         false,
         {"mdtm-refused"},
         "RETR 0 5000000",
         false,
         {"mdtm-refused"}},
        {"no time now: full", first, false, {"mdtm-refused"}, "RETR 0 5000000", false},
        {"no time before: full", first, false, {}, "RETR 0 5000000", false, {"mdtm-refused"}},
    };
    const auto published = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_installation();
        std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << first;
        fs::last_write_time(ftp_root / "VOG.tmp", published);

        std::vector<std::string> first_faults = {"drop-two-thirds"};
        first_faults.insert(first_faults.end(), c.first_faults.begin(), c.first_faults.end());
        start_fault_server(first_faults);
        failing_run();
        EXPECT_EQ(lines_of(sent_log), std::vector<std::string>{"RETR 0 3333333"});
        ASSERT_EQ(fs::file_size(partial), kTwoThirds);
        EXPECT_TRUE(fs::exists(record));

        std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << c.package;
        fs::last_write_time(ftp_root / "VOG.tmp",
                            c.touched ? published + std::chrono::hours(1) : published);
        start_fault_server(c.faults);
        fresh_installation(true);
        run();
        EXPECT_EQ(lines_of(sent_log), std::vector<std::string>{c.sent});
        EXPECT_EQ(sent_command_starting("REST 3333333"), c.rest_sent);
        // The count covers the whole package, the resumed part included: it starts at the
        // part kept when the transfer resumed, and ends at the size announced.
        ASSERT_FALSE(events.progress.empty());
        if (c.sent == "RETR 3333333 1666667") {
            EXPECT_GE(events.progress.front(), static_cast<int64_t>(kTwoThirds));
        }
        EXPECT_LE(events.progress.back(), static_cast<int64_t>(c.package.size()));
        EXPECT_EQ(events.sizes.back(), c.package.size());
        expect_installed(c.package);
    }
}

TEST_F(ResilientDownload, ResumesAfterACutConnectionAgainstRealServers) {
    const std::string package = package_bytes(kPackageSize);
    for (Peer kind : {Peer::Pyftpdlib, Peer::Vsftpd}) {
        if (kind == Peer::Vsftpd && !test::can_run_vsftpd())
            continue;
        SCOPED_TRACE(static_cast<int>(kind));
        fresh_installation();
        std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package;
        // The first run's transfer is cut at a byte count: by pyftpdlib itself, and for
        // vsftpd, which sends at most 1 MB a second, by the user's "Fechar" once the count
        // reported has reached it.
        constexpr std::size_t kCut = 1'000'000;
        bool cut = false;
        if (kind == Peer::Pyftpdlib) {
            start(kind, {"--cut-after", std::to_string(kCut)});
        } else {
            start(kind, {"local_max_rate=1000000"});
            events.on_pump = [&] {
                if (!cut && !events.progress.empty() &&
                    events.progress.back() >= static_cast<int64_t>(kCut)) {
                    cut = true;
                    session.ftp().Disconnect();
                }
            };
        }
        failing_run();
        events.on_pump = nullptr;
        const auto kept = fs::file_size(partial);
        if (kind == Peer::Pyftpdlib) {
            ASSERT_EQ(kept, kCut);
        } else {
            ASSERT_TRUE(cut);
            ASSERT_GE(kept, kCut);
            ASSERT_LT(kept, kPackageSize);
        }
        EXPECT_TRUE(fs::exists(record));
        struct stat before {};
        ASSERT_EQ(::stat(partial.c_str(), &before), 0);

        fresh_events();
        run();
        ASSERT_FALSE(events.progress.empty());
        EXPECT_GE(events.progress.front(), static_cast<int64_t>(kept));
        EXPECT_EQ(events.sizes.back(), kPackageSize);
        expect_installed(package);
        // The package put in place is the partial file, appended to: a full download would
        // have created a new one.
        struct stat after {};
        ASSERT_EQ(::stat((app / "Fiscal.exe").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        peer.reset();
    }
}

TEST_F(ResilientDownload, ServerThatCannotConnectBackIsReachedInPassiveMode) {
    const std::string package = package_bytes(kPackageSize);
    const struct { const char* fault; } cases[] = {{"active-425"}, {"active-blocked"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        fresh_installation();
        std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package;
        start_fault_server({c.fault});
        run();
        EXPECT_TRUE(sent_command_starting("PORT "));
        EXPECT_TRUE(sent_command_starting("PASV"));
        expect_installed(package);
    }
}

TEST_F(ResilientDownload, ActiveOnlyModeStillFailsWhereTheServerCannotConnectBack) {
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(1000);
    start_fault_server({"active-425"});
    settings.FtpMode = FtpModeSetting::Active;
    EXPECT_EQ(failing_run(), net::ftpAborted);
    EXPECT_FALSE(sent_command_starting("PASV"));
}

TEST_F(ResilientDownload, GaugeAndCounterGrowWhileASlowPackageArrives) {
    const std::string package = package_bytes(200'000);
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package;
    fresh_installation();
    start_fault_server({"slow-data"}, {"--delay-ms", "40"});
    run();
    // The count grows in steps while the package arrives, never backwards, and ends at the
    // whole package; the size it is measured against is the one announced.
    int between = 0;
    for (size_t i = 0; i < events.progress.size(); ++i) {
        if (events.progress[i] > 0 && events.progress[i] < 200'000)
            ++between;
        if (i > 0) {
            EXPECT_GE(events.progress[i], events.progress[i - 1]);
        }
    }
    EXPECT_GE(between, 3);
    ASSERT_GE(events.progress.size(), 3u);
    EXPECT_LE(events.progress.back(), 200'000);
    EXPECT_EQ(events.sizes.back(), 200'000u);
    expect_installed(package);
}

} // namespace
} // namespace vuz::update
