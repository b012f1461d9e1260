// Where the program writes or moves a file, a symbolic link planted in that file's place is
// never followed: the file the link points to keeps its bytes.
#include "core/error.hpp"
#include "log/log_rotation.hpp"
#include "log/log_writer.hpp"
#include "support/temp_dir.hpp"
#include "update/resume_record.hpp"
#include "update/swap_step.hpp"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace vuz::update {
namespace {

namespace fs = std::filesystem;

TEST(NoLinkFollowed, EveryWriterLeavesTheLinkedFileAlone) {
    const struct {
        const char* writer;
        std::function<void(const std::string& path)> write;
    } cases[] = {
        {"swap script",
         [](const std::string& p) { EXPECT_THROW(write_script_file(p, "echo x\n"), Error); }},
        {"resume record",
         [](const std::string& p) {
             write_resume_record(p, {1000, "x"});
         }},
        {"log line", [](const std::string& p) { log::LogWriter(p, {}).write("linha"); }},
        {"log rotation", [](const std::string& p) { log::rotate_if_larger(p, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        test::TempDir dir;
        const fs::path victim = dir.path() / "ConfigPersonal.ini";
        const fs::path link = dir.path() / "planted";
        dir.write("ConfigPersonal.ini", "[SISCONF]\n");
        fs::create_symlink(victim, link);
        c.write(link.string());
        EXPECT_EQ(test::read_file(victim), "[SISCONF]\n");
        EXPECT_TRUE(fs::is_symlink(link)); // neither replaced through nor moved away
        EXPECT_FALSE(fs::exists(link.string() + ".1"));
    }
}

} // namespace
} // namespace vuz::update
