// The installation folder's lock against the real system (Linux natively, Windows under
// Wine): one holder at a time, nothing left behind by a holder that is gone, and a swap
// script started with it holds it until the script ends.
#include "core/utf8_path.hpp"
#include "platform/folder_lock.hpp"
#include "platform/script_launcher.hpp"
#include "support/gated_script.hpp"
#include "support/temp_dir.hpp"
#include "support/wait.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace vuz;

namespace {

std::string lock_path(const test::TempDir& dir) {
    return path_utf8(dir.path() / "VUZure_zidarivozi.lock");
}

TEST(FolderLock, OneHolderAtATimeAndFreeOnceLetGo) {
    struct Case {
        const char* name;
        bool leave_file; // a lock file is in the folder already, as a finished run leaves it
    } cases[] = {{"no lock file yet", false}, {"the file a finished run left", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        if (c.leave_file)
            dir.write("VUZure_zidarivozi.lock", "");
        std::vector<std::unique_ptr<platform::FolderLock>> runs;
        for (int i = 0; i < 3; ++i)
            runs.push_back(std::make_unique<platform::FolderLock>());
        EXPECT_TRUE(runs[0]->take(lock_path(dir)));
        EXPECT_FALSE(runs[1]->take(lock_path(dir)));
        EXPECT_FALSE(runs[2]->take(lock_path(dir)));
        EXPECT_FALSE(runs[1]->held());
        runs[0]->release();
        EXPECT_TRUE(runs[1]->take(lock_path(dir)));
        EXPECT_FALSE(runs[2]->take(lock_path(dir)));
        runs[1].reset(); // a run that ends lets go
        EXPECT_TRUE(runs[2]->take(lock_path(dir)));
    }
}

TEST(FolderLock, WhateverBecomesOfTheLockFileTheFolderStaysHeld) {
    struct Case {
        const char* name;
        bool made_again; // another file under the name, as a second run would create
    } cases[] = {{"the file removed", false}, {"the file removed and made again", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        platform::FolderLock first;
        ASSERT_TRUE(first.take(lock_path(dir)));
        // Windows refuses to remove a file held sharing nothing; POSIX systems remove it.
        std::error_code ignored;
        std::filesystem::remove(dir.path() / "VUZure_zidarivozi.lock", ignored);
        if (c.made_again)
            std::ofstream(dir.path() / "VUZure_zidarivozi.lock") << "";
        platform::FolderLock second;
        EXPECT_FALSE(second.take(lock_path(dir)));
        first.release();
        EXPECT_TRUE(second.take(lock_path(dir)));
    }
}

TEST(FolderLock, AFolderThatCannotHoldTheFileIsAnErrorNotABusyFolder) {
    test::TempDir dir;
    platform::FolderLock lock;
    EXPECT_THROW(lock.take(path_utf8(dir.path() / "no such folder" / "x.lock")), std::exception);
    EXPECT_FALSE(lock.held());
}

#ifndef _WIN32
TEST(FolderLock, AHolderKilledLeavesTheFolderFree) {
    test::TempDir dir;
    const std::string path = lock_path(dir);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::FolderLock lock;
        const char taken = lock.take(path) ? '1' : '0';
        (void)!::write(ready[1], &taken, 1);
        ::pause(); // until killed
        ::_exit(0);
    }
    ::close(ready[1]);
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(taken, '1');
    platform::FolderLock mine;
    EXPECT_FALSE(mine.take(path));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(mine.take(path));
}
#endif

TEST(FolderLock, AScriptStartedWithItHoldsItUntilItEnds) {
    test::TempDir dir;
    const std::string path = lock_path(dir);
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const char* name = test::write_gated_script(dir);
    {
        platform::FolderLock run;
        ASSERT_TRUE(run.take(path));
        ASSERT_TRUE(platform::start_script_hidden(name, &run));
    } // the updater has ended
    // Removing the lock file (where the system lets it) does not free the folder.
    std::error_code ignored;
    std::filesystem::remove(dir.path() / "VUZure_zidarivozi.lock", ignored);
    platform::FolderLock second;
    EXPECT_FALSE(second.take(path)) << "the script holds the folder";
    dir.write("go", "");
    EXPECT_TRUE(test::wait_until([&] { return second.take(path); }));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "ended"));
    std::filesystem::current_path(saved);
}

} // namespace
