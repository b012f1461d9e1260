// The swap script's text: the Windows command script byte for byte, the names it accepts.
#include "core/error.hpp"
#include "support/temp_dir.hpp"
#include "update/current_dir.hpp"
#include "update/swap_names.hpp"
#include "update/swap_script.hpp"
#include "update/swap_step.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vuz::update {
namespace {

// Each line gets CR LF after it, the last included, so {"a", "b"} gives "a\r\nb\r\n" and an empty
// list gives an empty string.
std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

// The lines the script must hold, in this order, among the lines it adds around them.
std::string expected_batch(const std::string& rename, const std::string& exists,
                           const std::string& move, const std::string& rename_new,
                           const std::string& start) {
    // The five given lines sit between the fixed opening ":Label1" and "@echo off" and the closing
    // self-delete; the result is matched in order with holds_lines_in_order, not compared whole,
    // so the script may hold other lines between them.
    return crlf_lines(
        {":Label1", "@echo off", rename, exists, move, rename_new, start, "del \"%~nx0\""});
}

// True when every line of `wanted` is a whole line of `script`, in the same order.
bool holds_lines_in_order(const std::string& script, const std::string& wanted) {
    // `from` is where the search in `script` resumes and `w` is where the current line of `wanted`
    // starts; `wanted` must end every line, its last included, with CR LF, as crlf_lines writes
    // it.
    std::size_t from = 0;
    std::size_t w = 0;
    while (w < wanted.size()) {
        // The line taken keeps its CR LF, so a match must also end where a script line ends.
        const std::size_t w_end = wanted.find("\r\n", w) + 2;
        const std::string line = wanted.substr(w, w_end - w);
        std::size_t at = from;
        // A match inside a longer line, such as "echo x\r\n" within "@echo x\r\n", has no line
        // break before it; the search then moves one byte on and tries again.
        for (;;) {
            at = script.find(line, at);
            if (at == std::string::npos)
                return false;
            if (at == 0 || script[at - 1] == '\n')
                break;
            ++at;
        }
        // The next wanted line is sought only after this match, which enforces the order, and one
        // script line cannot count for two wanted lines.
        from = at + line.size();
        w = w_end;
    }
    return true;
}

// The fields are year, month, day, hour and minute; month, day, hour and minute are zero-padded to
// two digits, so 2022-2-1 9:05 gives "20220201_0905".
TEST(TimeStamp, IsYearMonthDayUnderscoreHourMinute) {
    EXPECT_EQ(time_stamp({2022, 2, 1, 9, 5}), "20220201_0905");
    EXPECT_EQ(time_stamp({2021, 12, 31, 23, 59}), "20211231_2359");
}

// Each ".exe", in any case, becomes the stamp and ".exe" is then appended, so "VOG.exe.exe"
// carries the stamp twice, while "VOG.com" has no ".exe" and only gains one at its end.
TEST(BackupName, ReplacesEveryExeInAnyCaseThenAddsExe) {
    struct Case {
        const char* target;
        const char* backup;
    } cases[] = {
        {"VOG.exe", "VOG20220201_0905.exe"},
        {"VOG.EXE", "VOG20220201_0905.exe"},
        {"VOG.exe.exe", "VOG20220201_090520220201_0905.exe"},
        {"VOG.com", "VOG.com.exe"},
        {"Vog.ExE", "Vog20220201_0905.exe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(backup_name(c.target, "20220201_0905"), c.backup) << c.target;
}

// `folder` ends with a backslash, and `expected` holds the lines from expected_batch.
struct BatchCase {
    const char* folder;
    const char* target;
    const char* package;
    std::string expected;
};

TEST(BatchScript, BytesForTheExamples) {
    // A '%' in the folder or the package name is written doubled ("100%%VOG"), because the
    // interpreter would otherwise take it as the start of a variable.
    const BatchCase cases[] = {
        {"C:\\VOG erp\\", "VOG.exe", "VOG.tmp",
         expected_batch("rename \"C:\\VOG erp\\VOG.exe\" \"VOG20220201_0905.exe\"",
                        "if Exist \"C:\\VOG erp\\VOG.exe\" goto Label1",
                        "Move \"C:\\VOG erp\\TEMP\\VOG.tmp\" \"C:\\VOG erp\\VOG.tmp\"",
                        "RENAME \"C:\\VOG erp\\VOG.tmp\" \"VOG.exe\"",
                        "start \"\" /wait \"C:\\VOG erp\\VOG.exe\"")},
        {"C:\\100%VOG\\", "VOG.EXE", "VOG.tmp",
         expected_batch("rename \"C:\\100%%VOG\\VOG.EXE\" \"VOG20220201_0905.exe\"",
                        "if Exist \"C:\\100%%VOG\\VOG.EXE\" goto Label1",
                        "Move \"C:\\100%%VOG\\TEMP\\VOG.tmp\" \"C:\\100%%VOG\\VOG.tmp\"",
                        "RENAME \"C:\\100%%VOG\\VOG.tmp\" \"VOG.EXE\"",
                        "start \"\" /wait \"C:\\100%%VOG\\VOG.EXE\"")},
        {"D:\\ERP\\", "VOG.exe.exe", "VOG.tmp",
         expected_batch("rename \"D:\\ERP\\VOG.exe.exe\" \"VOG20220201_090520220201_0905.exe\"",
                        "if Exist \"D:\\ERP\\VOG.exe.exe\" goto Label1",
                        "Move \"D:\\ERP\\TEMP\\VOG.tmp\" \"D:\\ERP\\VOG.tmp\"",
                        "RENAME \"D:\\ERP\\VOG.tmp\" \"VOG.exe.exe\"",
                        "start \"\" /wait \"D:\\ERP\\VOG.exe.exe\"")},
        {"D:\\ERP\\", "VOG.com", "50%.tmp",
         expected_batch("rename \"D:\\ERP\\VOG.com\" \"VOG.com.exe\"",
                        "if Exist \"D:\\ERP\\VOG.com\" goto Label1",
                        "Move \"D:\\ERP\\TEMP\\50%%.tmp\" \"D:\\ERP\\50%%.tmp\"",
                        "RENAME \"D:\\ERP\\50%%.tmp\" \"VOG.com\"",
                        "start \"\" /wait \"D:\\ERP\\VOG.com\"")},
        // The download wrote the package under its ".tmp" name, whatever its extension.
        {"C:\\VOG erp\\", "Fiscal.exe", "Fiscal.exe",
         expected_batch("rename \"C:\\VOG erp\\Fiscal.exe\" \"Fiscal20220201_0905.exe\"",
                        "if Exist \"C:\\VOG erp\\Fiscal.exe\" goto Label1",
                        "Move \"C:\\VOG erp\\TEMP\\Fiscal.tmp\" \"C:\\VOG erp\\Fiscal.exe\"",
                        "RENAME \"C:\\VOG erp\\Fiscal.exe\" \"Fiscal.exe\"",
                        "start \"\" /wait \"C:\\VOG erp\\Fiscal.exe\"")},
    };
    for (const auto& c : cases) {
        // Only four inputs are given here, so the lines checked do not depend on the fifth value
        // the other tests pass.
        SwapScriptInput in{c.folder, c.target, c.package, time_stamp({2022, 2, 1, 9, 5})};
        const std::string script = batch_script(in);
        EXPECT_TRUE(holds_lines_in_order(script, c.expected)) << c.folder << c.target << script;
        // Each line ends with CR LF, and nothing follows the last one.
        EXPECT_TRUE(script.ends_with("del \"%~nx0\"\r\n"));
        // This checks only the first line break: its LF must directly follow a CR.
        EXPECT_EQ(script.find('\n'), script.find("\r\n") + 1);
    }
}

// Once script_folder is set, both start commands get "/D" with that folder, and the script deletes
// itself by full path.
TEST(BatchScript, NamesItsFolderWhereTheInterpreterMayRunElsewhere) {
    struct Case {
        const char* script_folder;
        const char* start_in; // the "/D" argument
        const char* del;
    } cases[] = {
        {"\\\\servidor\\vog\\VOG erp\\", "/D \"\\\\servidor\\vog\\VOG erp\"",
         "del \"\\\\servidor\\vog\\VOG erp\\ATUALIZA.bat\""},
        {"\\\\servidor\\vog\\", "/D \"\\\\servidor\\vog\"",
         "del \"\\\\servidor\\vog\\ATUALIZA.bat\""},
        {"C:\\100%VOG\\", "/D \"C:\\100%%VOG\"", "del \"C:\\100%%VOG\\ATUALIZA.bat\""},
        // No separator before the closing quote, and not the drive's current folder.
        {"C:\\", "/D \"C:\\.\"", "del \"C:\\ATUALIZA.bat\""},
    };
    for (const auto& c : cases) {
        // The app folder, target and updater stay fixed; only script_folder varies, so any change
        // in the "/D" argument or the del line comes from it alone.
        SwapScriptInput in{"\\\\servidor\\vog\\VOG erp\\", "VOG.exe", "VOG.tmp", "20220201_0905"};
        in.updater_path = "\\\\servidor\\vog\\VOG erp\\VUZure_zidarivozi.exe";
        in.script_folder = c.script_folder;
        const std::string script = batch_script(in);
        const std::string start_in = c.start_in;
        // When it gives up, the script starts the updater with "/F 2" from the same folder as it
        // would start the program.
        EXPECT_TRUE(holds_lines_in_order(
            script,
            crlf_lines({"start \"\" " + start_in + " /wait \"\\\\servidor\\vog\\VOG erp\\VOG.exe\"",
                        "start \"\" " + start_in +
                            " \"\\\\servidor\\vog\\VOG erp\\VUZure_zidarivozi.exe\" /F 2"})))
            << script;
        EXPECT_TRUE(script.ends_with(std::string(c.del) + "\r\n")) << script;
        // With no "%~" modifier, the script never derives its own path from how it was started, so
        // a file of its name where the interpreter runs cannot be deleted.
        EXPECT_EQ(script.find("%~"), std::string::npos) << script;
    }
}

TEST(BatchScript, WritesTheFolderInTheOemCodePage) {
    // The command interpreter reads a batch file in the OEM code page (850 in pt_BR, 437 in the
    // US); both hold these letters at the same bytes.
    SwapScriptInput in{"C:\\Café Ñ\\", "VOG.exe", "VOG.tmp", "20220201_0905", 3};
    // The folder is given in UTF-8 and appears in the script as one byte per letter.
    const std::string bytes = batch_script(in);
    EXPECT_NE(bytes.find("rename \"C:\\Caf\x82 \xA5\\VOG.exe\" \"VOG20220201_0905.exe\"\r\n"),
              std::string::npos);
    // The fifth input, 3, appears as the bound in this comparison.
    EXPECT_NE(bytes.find("GTR 3 goto EmUso\r\n"), std::string::npos);
}

// batch_script throws Error for each of these folders rather than writing a script with a path it
// could not encode.
TEST(BatchScript, RefusesAFolderTheCodePageCannotHold) {
    for (const char* folder :
         {"C:\\\xE6\x97\xA5\xE6\x9C\xAC\\", "C:\\Отчёт\\", "C:\\Configuração €\\"}) {
        SwapScriptInput in{folder, "VOG.exe", "VOG.tmp", "20220201_0905"};
        EXPECT_THROW(batch_script(in), Error) << folder;
    }
}

// Each name here would break quoting, escape the folder, carry a wildcard, redirection or control
// character, or name a device or a file Windows would store under a different name.
const char* const kRefusedNames[] = {
    "VOG\".exe",
    "..\\VOG.exe",
    "sub/VOG.exe",
    "VOG<.exe",
    "VOG>.exe",
    "VOG|.exe",
    "VOG?.exe",
    "VOG*.exe",
    "C:VOG.exe",
    "VOG\r\n.exe",
    "VOG\t.exe",
    "",
    ".",
    "..",
    // Windows drops a closing dot or blank, and gives device names to no file.
    "VOG.exe.",
    "VOG.exe ",
    "...",
    "con",
    "NUL",
    "nul.tmp",
    "Com1.exe",
    "lpt9",
    "aux.ini",
    "prn . exe",
};

// Every refused name is checked through check_file_name and through both script builders, once as
// the target and once as the package.
TEST(SwapNames, RefusesNamesThatBreakAPathOrTheQuoting) {
    for (const char* name : kRefusedNames) {
        EXPECT_THROW(check_file_name(name), Error) << name;
        SwapScriptInput as_target{"C:\\VOG\\", name, "VOG.tmp", "20220201_0905"};
        SwapScriptInput as_package{"C:\\VOG\\", "VOG.exe", name, "20220201_0905"};
        EXPECT_THROW(batch_script(as_target), Error) << name;
        EXPECT_THROW(batch_script(as_package), Error) << name;
        EXPECT_THROW(shell_script(as_target), Error) << name;
        EXPECT_THROW(shell_script(as_package), Error) << name;
    }
    // Device names count only as whole names or as the stem before an extension, so "console",
    // "com10", "com0" and "nulo" pass; '%', blanks, apostrophes, accents and a leading dot pass
    // too.
    for (const char* name : {"VOG.exe", "100%.exe", "VOG erp.exe", "Atualização.exe", "a'b.exe",
                             "console.exe", "com10.exe", "com0.exe", "nulo.tmp", ".VOG.tmp"})
        EXPECT_NO_THROW(check_file_name(name)) << name;
}

// The check runs before anything is written, so a refused name leaves the current directory
// without either script.
TEST(SwapStep, RefusedNameWritesAndStartsNothing) {
    test::TempDir dir;
    test::CurrentDir here(dir.path());
    std::filesystem::create_directories(dir.path() / "app" / "TEMP");
    const std::string folder = (dir.path() / "app").string() +
                               static_cast<char>(std::filesystem::path::preferred_separator);
    // One refused target and one refused package, so each name is checked on its own.
    const std::pair<const char*, const char*> refused[] = {{"VOG\".exe", "VOG.tmp"},
                                                           {"VOG.exe", "a|b.tmp"}};
    // The error text must name an invalid file name, not just any Error.
    for (auto [target, package] : refused) {
        RunContext ctx;
        ctx.AppFolder = folder;
        ctx.TargetExe = target;
        ctx.PackageName = package;
        try {
            write_and_start_swap_script(ctx, (dir.path() / "updater").string());
            ADD_FAILURE() << "accepted " << target << " " << package;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("Nome de arquivo inválido"), std::string::npos);
        }
    }
    // Both script names are checked, whichever one write_and_start_swap_script would write.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / kBatchScriptName));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / kShellScriptName));
}

// A leftover of 10000 bytes ends up as the 5 new bytes, so the old file is truncated and not
// overwritten in place.
TEST(SwapStep, ReplacesAScriptLeftInTheCurrentDirectory) {
    test::TempDir dir;
    test::CurrentDir here(dir.path());
    dir.write(kBatchScriptName, std::string(10000, 'x'));
    write_script_file(kBatchScriptName, "new\r\n");
    EXPECT_EQ(test::read_file(dir.path() / kBatchScriptName), "new\r\n");
}

// Folders under both script names make creating either script file fail, whichever one the step
// writes.
TEST(SwapStep, UnwritableCurrentDirectoryStopsTheStep) {
    test::TempDir dir;
    // A folder of the script's name cannot be opened as the script file.
    std::filesystem::create_directories(dir.path() / kBatchScriptName);
    std::filesystem::create_directories(dir.path() / kShellScriptName);
    test::CurrentDir here(dir.path());
    RunContext ctx;
    ctx.AppFolder =
        dir.path().string() + static_cast<char>(std::filesystem::path::preferred_separator);
    ctx.TargetExe = "VOG.exe";
    ctx.PackageName = "VOG.tmp";
    try {
        write_and_start_swap_script(ctx, (dir.path() / "updater").string());
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        // The match ends at the dot after the name, so it holds whichever script extension the
        // step tried.
        EXPECT_NE(std::string(e.what()).find("Cannot create file \"ATUALIZA."), std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace vuz::update
