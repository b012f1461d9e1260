// The lock of a release in the shared folder against the real system (Linux natively, Windows
// under Wine): one station holds it at a time, a station that lets go or ends frees it, a
// folder that cannot hold the file is an error and not a busy release, and the swap script
// started afterwards never keeps the other stations waiting.
#include "core/error.hpp"
#include "core/utf8_path.hpp"
#include "platform/folder_lock.hpp"
#include "platform/script_launcher.hpp"
#include "platform/shared_folder_lock.hpp"
#include "support/gated_script.hpp"
#include "support/temp_dir.hpp"
#include "support/wait.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace vuz;

namespace {

std::string lock_path(const test::TempDir& dir) {
    return path_utf8(dir.path() / "baixando.trava");
}

TEST(SharedFolderLock, OneStationAtATimeAndFreeOnceLetGo) {
    struct Case {
        const char* name;
        bool leave_file; // the file a station that published earlier left
    } cases[] = {{"no lock file yet", false}, {"the file an earlier station left", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        if (c.leave_file)
            dir.write("baixando.trava", "");
        std::vector<std::unique_ptr<platform::SharedFolderLock>> stations;
        for (int i = 0; i < 3; ++i)
            stations.push_back(std::make_unique<platform::SharedFolderLock>());
        EXPECT_TRUE(stations[0]->take(lock_path(dir)));
        EXPECT_TRUE(stations[0]->held());
        EXPECT_FALSE(stations[1]->take(lock_path(dir)));
        EXPECT_FALSE(stations[2]->take(lock_path(dir)));
        EXPECT_FALSE(stations[1]->held());
        stations[0]->release();
        EXPECT_FALSE(stations[0]->held());
        EXPECT_TRUE(stations[1]->take(lock_path(dir)));
        EXPECT_FALSE(stations[2]->take(lock_path(dir)));
        stations[1].reset(); // a station that ends lets go
        EXPECT_TRUE(stations[2]->take(lock_path(dir)));
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "baixando.trava"));
    }
}

TEST(SharedFolderLock, AFolderThatCannotHoldTheFileIsAnErrorThatNamesIt) {
    test::TempDir dir;
    dir.write("arquivo", "não é uma pasta");
    struct Case {
        const char* name;
        std::filesystem::path folder;
    } cases[] = {{"a missing folder", dir.path() / "não existe"},
                 {"a file where the folder should be", dir.path() / "arquivo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SharedFolderLock lock;
        const std::string path = path_utf8(c.folder / "baixando.trava");
        try {
            lock.take(path);
            ADD_FAILURE() << "taken";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("arquivo de trava \"" + path + "\""),
                      std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(lock.held());
    }
}

TEST(SharedFolderLock, TheSwapScriptStartedAfterwardsDoesNotHoldIt) {
    test::TempDir dir;
    const std::string path = lock_path(dir);
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const char* name = test::write_gated_script(dir);
    {
        // As a run that downloaded: its installation's lock goes on to the script, the
        // release's lock must not.
        platform::FolderLock run;
        ASSERT_TRUE(run.take(path_utf8(dir.path() / "VUZure_zidarivozi.lock")));
        platform::SharedFolderLock release;
        ASSERT_TRUE(release.take(path));
        ASSERT_TRUE(platform::start_script_hidden(name, &run));
    } // the updater has ended; its script runs on
    // A POSIX script's process has the descriptor until its exec closes it: free within moments,
    // and long before the script ends.
    platform::SharedFolderLock other_station;
    EXPECT_TRUE(test::wait_until([&] { return other_station.take(path); }))
        << "the swap script holds the release's lock";
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ended"));
    dir.write("go", "");
    EXPECT_TRUE(test::wait_until([&] { return std::filesystem::exists(dir.path() / "ended"); }));
    std::filesystem::current_path(saved);
}

} // namespace
