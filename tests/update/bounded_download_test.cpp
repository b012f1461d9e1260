// What an FTP server can make a run write or keep: never more than the package's announced
// size, or the program's own limit without one; never a package the disk holding TEMP has no
// room for; and of a long reply, only its start in the log.
#include "log/update_log.hpp"
#include "update/update_run_fixture.hpp"

#include <sstream>
#include <sys/mount.h>
#include <unistd.h>

namespace vuz::update {
namespace {

class BoundedDownload : public UpdateRun {
  protected:
    fs::path sent_log = dir.path() / "sent.log";
    fs::path temp = app / "TEMP";

    void start_fault_server(const std::vector<std::string>& faults) {
        std::vector<std::string> options = {"--sent-log", sent_log.string()};
        for (const auto& f : faults) {
            options.push_back("--fault");
            options.push_back(f);
        }
        peer.reset();
        fs::remove(sent_log);
        start(Peer::FaultServer, options);
    }

    void publish(std::size_t size) {
        std::ofstream(ftp_root / ctx.PackageName, std::ios::binary) << package_bytes(size);
        std::ofstream(app / ctx.TargetExe, std::ios::binary) << "old program";
        fresh_events();
    }

    std::string failure() {
        try {
            run();
        } catch (const Error& e) {
            session.disconnect();
            return e.what();
        }
        session.disconnect();
        return "no failure";
    }

    // The files TEMP holds, with their sizes.
    std::vector<std::string> temp_files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(temp))
            out.push_back(e.path().filename().string() + " " +
                          std::to_string(fs::file_size(e.path())));
        return out;
    }

    // The bytes the server sent in its last transfer ("RETR <offset> <count>").
    int64_t bytes_sent() const {
        std::istringstream in(fs::exists(sent_log) ? test::read_file(sent_log) : "");
        std::string word;
        int64_t offset = 0, count = -1;
        while (in >> word >> offset >> count) {
        }
        return count;
    }
};

TEST_F(BoundedDownload, APackageBeyondItsSizeOrTheLimitIsRefusedAndNothingOfItIsKept) {
    const struct {
        const char* what;
        std::size_t published;
        std::vector<std::string> faults;
        int64_t limit;
        std::string message;
        int64_t sent_beyond; // the server was sending past this when the run stopped; -1: no RETR
    } cases[] = {
        {"more than SIZE announced",
         16384,
         {"endless-data"},
         kPackageSizeLimit,
         "Atualização cancelada: o servidor FTP enviou mais que os 16384 bytes anunciados do "
         "pacote VOG.tmp.",
         16384},
        {"no SIZE, past the program's limit",
         16384,
         {"size550", "endless-data"},
         1 << 20,
         "Atualização cancelada: o pacote VOG.tmp passa de 1,0 MiB, o limite de um pacote, e o "
         "servidor FTP não informou seu tamanho.",
         1 << 20},
        {"SIZE above the program's limit",
         20000,
         {},
         16384,
         "Atualização cancelada: o servidor FTP anuncia o pacote VOG.tmp com 19,5 KiB, mais que "
         "o limite de 16,0 KiB de um pacote.",
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(temp);
        publish(c.published);
        start_fault_server(c.faults);
        session.set_package_size_limit(c.limit);
        EXPECT_EQ(failure(), c.message);
        expect_stopped_run();
        EXPECT_EQ(temp_files(), std::vector<std::string>{});
        EXPECT_EQ(test::read_file(app / ctx.TargetExe), "old program");
        if (c.sent_beyond < 0) {
            EXPECT_FALSE(fs::exists(sent_log));
        } else {
            ASSERT_TRUE(wait_until([&] { return bytes_sent() >= 0; }));
            EXPECT_GT(bytes_sent(), c.sent_beyond);
        }
    }
}

// A tmpfs of `size` on `at` for the life of the object (the tests run as root, as the file
// system faults of the fault matrix do).
class SmallDisk {
  public:
    SmallDisk(const fs::path& at, const std::string& size) : at_(at) {
        fs::create_directories(at);
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

  private:
    fs::path at_;
    bool mounted_ = false;
};

TEST_F(BoundedDownload, APackageTheDiskHasNoRoomForIsRefusedBeforeAnythingIsWritten) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small disk needs root";
    SmallDisk disk(temp, "128k");
    ASSERT_TRUE(disk.mounted());
    publish(200 * 1024);
    start_fault_server({});
    EXPECT_EQ(failure(), "Espaço insuficiente em disco para baixar a atualização: necessários "
                         "200,0 KiB, livres 128,0 KiB (" +
                             (temp / "").string() + ").");
    expect_stopped_run();
    EXPECT_EQ(temp_files(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(sent_log));
}

TEST_F(BoundedDownload, AResumedPackageNeedsRoomOnlyForWhatIsStillToCome) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small disk needs root";
    SmallDisk disk(temp, "128k");
    ASSERT_TRUE(disk.mounted());
    // Two thirds (80 KiB) arrive, then the connection drops: the whole 120 KiB no longer fit
    // beside them, the 40 KiB still to come do.
    publish(120 * 1024);
    start_fault_server({"drop-two-thirds"});
    EXPECT_NE(failure(), "no failure");
    ASSERT_EQ(fs::file_size(temp / "VOG.tmp"), 80u * 1024);
    fresh_events();
    start_fault_server({});
    run();
    ASSERT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
    EXPECT_EQ(test::read_file(app / ctx.TargetExe), package_bytes(120 * 1024));
    EXPECT_EQ(test::read_file(sent_log), "RETR 81920 40960\n");
}

TEST_F(BoundedDownload, ALongReplyLeavesItsFirstLinesAndItsLengthInTheLog) {
    publish(1000);
    start_fault_server({"long-reply"});
    const fs::path log_file = dir.path() / "run.log";
    log::open(log_file.string(), {});
    run();
    log::close();
    ASSERT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
    std::vector<std::string> reply;
    std::istringstream text(test::read_file(log_file));
    for (std::string line; std::getline(text, line);) {
        const auto at = line.find("FTP: ");
        if (at == std::string::npos)
            continue;
        const std::string logged = line.substr(at);
        if (logged.starts_with("FTP: 230") || logged.ends_with("linhas ao todo"))
            reply.push_back(logged);
    }
    std::vector<std::string> expected;
    for (int i = 1; i <= 20; ++i)
        expected.push_back("FTP: 230-Linha " + std::to_string(i) + " de 120 do aviso do servidor.");
    expected.push_back("FTP: ... 120 linhas ao todo");
    EXPECT_EQ(reply, expected);
}

} // namespace
} // namespace vuz::update
