// The window on screen, looked at and typed into as a user would: screenshots read for
// geometry and colours, keys sent through the X server. The same tests run the FLTK window
// natively and the Win32 window under Wine; VUZURE_FRONTEND names which one
// (fltk or win32) and VUZURE_FRONTEND_DRIVER the driver program to start.
#include "frontends/x_session.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace vuz::test {
namespace {

using namespace std::chrono_literals;

// Both titles are regular expressions for xdotool's name search, which FindWindow anchors at both
// ends; the backslashes make the brackets literal, and ".*" matches the accented letter of
// "diálogo" whatever bytes it arrives as.
const char* const kWindowTitle = "VOG erp \\[Atualizador do Sistema\\]";
const char* const kDialogTitle = "Mensagem de di.*logo";

#ifndef VUZURE_DEFAULT_FRONTEND
// Without these build definitions the defaults are an empty front-end name, an empty driver path
// and the current folder for screenshots.
#define VUZURE_DEFAULT_FRONTEND ""
#define VUZURE_DEFAULT_DRIVER ""
#define VUZURE_DEFAULT_SCREENSHOTS "."
#endif

// A set, non-empty variable wins; otherwise the three variables named below take the build's
// defaults and any other name takes `fallback`, so VUZURE_SOURCE_DIR unset gives "".
std::string Env(const char* name, const char* fallback = "") {
    const char* v = std::getenv(name);
    if (v && *v)
        return v;
    const std::string n = name;
    if (n == "VUZURE_FRONTEND")
        return VUZURE_DEFAULT_FRONTEND;
    if (n == "VUZURE_FRONTEND_DRIVER")
        return VUZURE_DEFAULT_DRIVER;
    if (n == "VUZURE_SCREENSHOT_DIR")
        return VUZURE_DEFAULT_SCREENSHOTS;
    return fallback;
}

// Read from the environment on every call, so Start, Find and the skips in the tests all follow
// the same choice.
bool IsWin32() {
    return Env("VUZURE_FRONTEND") == "win32";
}

class FrontendTest : public ::testing::Test {
  protected:
    // One Xvfb serves every test of the suite: it is made before the first test and destroyed
    // after the last, and each test starts its own driver on it.
    static void SetUpTestSuite() {
        xvfb_ = std::make_unique<Xvfb>();
        shots_ = Env("VUZURE_SCREENSHOT_DIR");
        std::filesystem::create_directories(shots_);
        if (IsWin32()) {
            // A prefix of our own: a Wine session started elsewhere without our display would
            // swallow our windows.
            prefix_ = std::filesystem::absolute(shots_ + "/../wineprefix").string();
            std::filesystem::create_directories(prefix_);
        }
    }
    // Stops the Wine servers of the suite's prefix and of the 144 dpi prefix that
    // WindowScalesWithTheResolution makes, each bounded by 30 seconds with errors discarded,
    // before the display they draw on goes away.
    static void TearDownTestSuite() {
        if (IsWin32()) {
            Shell("WINEPREFIX='" + prefix_ + "' timeout 30 wineserver -k 2>/dev/null");
            Shell("WINEPREFIX='" + prefix_ + "-144' timeout 30 wineserver -k 2>/dev/null");
        }
        xvfb_.reset();
    }

    // Under Win32 the driver runs through the wine-run script with the suite's prefix; `extra_env`
    // follows that prefix, and Child applies the entries in order, so a WINEPREFIX in it replaces
    // the suite's. A missing "shown" is only an EXPECT, so the test goes on and normally fails at
    // its Find.
    std::unique_ptr<Child> Start(std::vector<std::string> args,
                                 std::vector<std::string> extra_env = {}) {
        std::vector<std::string> argv;
        std::vector<std::string> env{"DISPLAY=" + xvfb_->display()};
        if (IsWin32()) {
            argv.push_back(Env("VUZURE_SOURCE_DIR") + "/scripts/lib/wine-run");
            env.push_back("WINEPREFIX=" + prefix_);
        }
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        argv.push_back(Env("VUZURE_FRONTEND_DRIVER"));
        argv.insert(argv.end(), args.begin(), args.end());
        auto child = std::make_unique<Child>(argv, env);
        EXPECT_TRUE(child->WaitLine("shown", IsWin32() ? 120s : 20s)) << "driver did not start";
        return child;
    }

    // Waits longer under Wine, whose windows take longer to map; returns 0 when none shows, which
    // each caller asserts against.
    unsigned long Find(const std::string& title) {
        return FindWindow(xvfb_->display(), title, IsWin32() ? 60s : 15s);
    }

    // The picture is also saved as FRONTEND-NAME.png in the screenshot folder.
    Image Shot(unsigned long id, const std::string& name) {
        // Give the window time to paint after its last change.
        std::this_thread::sleep_for(400ms);
        return Screenshot(xvfb_->display(), id,
                          shots_ + "/" + Env("VUZURE_FRONTEND", "fltk") + "-" + name + ".png");
    }

    void Keys(unsigned long id, const std::string& keys) { TypeKeys(xvfb_->display(), id, keys); }

    // Looks only at lines already read; callers first wait for a later line such as "reported" or
    // "escape", by which the looked-for one would have been read.
    static bool Saw(const Child& c, const std::string& line) {
        for (const auto& l : c.lines())
            if (l == line)
                return true;
        return false;
    }

    // Shared by every test of the suite; set only in SetUpTestSuite and TearDownTestSuite.
    static inline std::unique_ptr<Xvfb> xvfb_;
    static inline std::string shots_;
    static inline std::string prefix_;
};

// Pixels of a rectangle whose colour is close to `want`.
int CountColor(const Image& img, int x0, int y0, int w, int h, Image::Pixel want) {
    // A pixel counts when each channel is less than 60 from `want`: (30, 30, 220) against kBlue
    // differs by 30, 30 and 35, so it counts. The rectangle is clipped at the right and bottom
    // edges only, so x0 and y0 must not be negative.
    int n = 0;
    for (int y = y0; y < y0 + h && y < img.height; ++y)
        for (int x = x0; x < x0 + w && x < img.width; ++x) {
            auto p = img.at(x, y);
            if (std::abs(p.r - want.r) < 60 && std::abs(p.g - want.g) < 60 &&
                std::abs(p.b - want.b) < 60)
                ++n;
        }
    return n;
}

// Unlike CountColor this does not clip, so the rectangle must lie inside the image; the bytes are
// RGB triples row by row, for comparing two screenshots' areas exactly.
std::vector<unsigned char> Crop(const Image& img, int x0, int y0, int w, int h) {
    std::vector<unsigned char> out;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            auto p = img.at(x, y);
            out.insert(out.end(), {static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.g),
                                   static_cast<unsigned char>(p.b)});
        }
    return out;
}

constexpr Image::Pixel kBlue{0, 0, 255};
constexpr Image::Pixel kRed{255, 0, 0};

// Each case starts its own driver in one window state and look (passed as VUZURE_LOOK), checks the
// fixed window size, the title's blue, Label2's colour in its area, and, for "running", the full
// gauge.
TEST_F(FrontendTest, WindowStatesShowTheirTextsColoursAndButtons) {
    struct Case {
        const char* state;
        Image::Pixel label2;
        const char* look; // the program's dark look, or the plain one
    };
    const Case cases[] = {{"created", kBlue, "dark"},     {"newer", kBlue, "dark"},
                          {"uptodate", kBlue, "dark"},    {"running", kBlue, "dark"},
                          {"uptodate-red", kRed, "dark"}, {"newer", kBlue, "plain"}};
    // The created case comes first, and "newer" appears twice, so at the end atualizar_enabled
    // holds the crop of the last newer case, the plain look.
    std::vector<unsigned char> atualizar_disabled, atualizar_enabled;
    for (const Case& c : cases) {
        const std::string look = c.look;
        SCOPED_TRACE(std::string(c.state) + " " + look);
        // The driver object goes out of scope at the end of each iteration, which kills its
        // process group before the next case starts.
        auto driver = Start({"window", c.state}, {"VUZURE_LOOK=" + look});
        unsigned long id = Find(kWindowTitle);
        ASSERT_NE(id, 0u);
        EXPECT_EQ(WindowSize(xvfb_->display(), id), std::make_pair(384, 353));
        Image img = Shot(id, "window-" + std::string(c.state) + (look == "plain" ? "-plain" : ""));
        ASSERT_EQ(img.width, 384);
        // The blue title "VOG erp" and the warning or outcome in its colour.
        EXPECT_GT(CountColor(img, 8, 10, 80, 19, kBlue), 20);
        EXPECT_GT(CountColor(img, 24, 50, 281, 52, c.label2), 40);
        // The same rectangle in every state, so the created and newer crops compare the Atualizar
        // button with itself.
        auto atualizar = Crop(img, 139, 171, 110, 22);
        if (std::string(c.state) == "created")
            atualizar_disabled = atualizar;
        if (std::string(c.state) == "newer")
            atualizar_enabled = atualizar;
        if (std::string(c.state) == "running") {
            // The gauge at 100: a lime bar inside a white background.
            EXPECT_GT(CountColor(img, 5, 108, 374, 13, {0, 255, 0}), 1000);
        }
    }
    EXPECT_NE(atualizar_disabled, atualizar_enabled);
}

// The scaled size comes from 144 / 96 = 1.5: 384 x 1.5 = 576 and 353 x 1.5 = 529.5, expected as
// 530.
TEST_F(FrontendTest, WindowScalesWithTheResolution) {
    if (!IsWin32())
        GTEST_SKIP() << "FLTK 1.3 draws at the screen's pixels";
    // A Wine prefix of its own whose screen has 144 pixels per inch.
    const std::string prefix = prefix_ + "-144";
    std::filesystem::create_directories(prefix);
    // Writes LogPixels=144 into the new prefix's user registry before the driver first starts in
    // it.
    Shell("DISPLAY=" + xvfb_->display() + " WINEPREFIX='" + prefix + "' '" +
          Env("VUZURE_SOURCE_DIR") + "/scripts/lib/wine-run' reg add " +
          "'HKCU\\Control Panel\\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1");
    // This WINEPREFIX follows the suite's in the driver's environment and so replaces it.
    auto driver = Start({"window", "newer"}, {"WINEPREFIX=" + prefix});
    unsigned long id = Find(kWindowTitle);
    ASSERT_NE(id, 0u);
    // Half as large again: 384 x 353 at 96 pixels per inch.
    EXPECT_EQ(WindowSize(xvfb_->display(), id), std::make_pair(576, 530));
    Image img = Shot(id, "window-newer-144dpi");
    // The title area of the first test, (8, 10, 80, 19), scaled by about 1.5.
    EXPECT_GT(CountColor(img, 12, 15, 120, 28, kBlue), 40);
}

TEST_F(FrontendTest, TaskbarShowsTheApplicationTitleAndNoButtonForTheDialog) {
    if (!IsWin32())
        GTEST_SKIP() << "the taskbar is the Windows shell's";
    // Keeps only the report's "taskbar " lines; rfind at position 0 is a prefix test.
    auto taskbar_lines = [](const Child& c) {
        std::vector<std::string> out;
        for (const auto& l : c.lines())
            if (l.rfind("taskbar ", 0) == 0)
                out.push_back(l);
        return out;
    };
    {
        // The window's title bar keeps its caption; the one taskbar button carries the
        // application title.
        auto driver = Start({"window", "uptodate"});
        // The report lists the windows in their stacking order: all of it is out at "reported".
        ASSERT_TRUE(driver->WaitLine("reported", 20s));
        // The title bar keeps the bracketed caption while the taskbar line below carries the
        // dashed application title.
        EXPECT_TRUE(Saw(*driver, "owned VOG erp [Atualizador do Sistema]"));
        EXPECT_EQ(taskbar_lines(*driver),
                  std::vector<std::string>{"taskbar VOG erp - Atualizador do Sistema"});
        // Return here both closes the window and lets the driver exit, so the next block starts
        // with no window of its own on screen.
        Keys(Find(kWindowTitle), "Return"); // "Fechar" has the focus
        EXPECT_TRUE(driver->WaitExit(20s));
    }
    {
        // The dialog at start-up, before the window exists: owned, so no button of its own.
        auto driver = Start({"dialog", "a", "OK"});
        ASSERT_TRUE(driver->WaitLine("reported", 20s));
        EXPECT_TRUE(Saw(*driver, "owned Mensagem de diálogo"));
        // No taskbar line at all: the dialog is owned and no main window exists yet.
        EXPECT_EQ(taskbar_lines(*driver), std::vector<std::string>{});
        Keys(Find(kDialogTitle), "Return");
        EXPECT_TRUE(driver->WaitLine("result 1", 20s));
    }
}

TEST_F(FrontendTest, EnterPressesTheFocusedButton) {
    struct Case {
        const char* state;
        const char* keys;
        const char* pressed;
    };
    // The driver focuses BitBtn2 in "created" and the first enabled control otherwise, so Return
    // presses the focused one; in "created" one Tab passes the disabled Atualizar and lands on
    // Fechar.
    const Case cases[] = {
        {"newer", "Return", "press BitBtn1"},
        {"created", "Return", "press BitBtn2"},
        {"created", "Tab Return", "press bfechar"}, // "Atualizar" is disabled, so skipped
        {"uptodate", "Return", "press bfechar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " " + c.keys);
        auto driver = Start({"window", c.state});
        unsigned long id = Find(kWindowTitle);
        ASSERT_NE(id, 0u);
        // The keys go in one xdotool call, 80 ms apart, after the window gets the focus.
        Keys(id, c.keys);
        EXPECT_TRUE(driver->WaitLine(c.pressed, 10s));
    }
}

TEST_F(FrontendTest, FecharClosesTheWindow) {
    auto driver = Start({"window", "uptodate"});
    unsigned long id = Find(kWindowTitle);
    ASSERT_NE(id, 0u);
    Keys(id, "Return");
    EXPECT_TRUE(driver->WaitLine("closed", 20s));
    EXPECT_TRUE(driver->WaitExit(20s));
}

TEST_F(FrontendTest, EscapeDoesNothingInTheWindow) {
    auto driver = Start({"window", "uptodate"});
    unsigned long id = Find(kWindowTitle);
    ASSERT_NE(id, 0u);
    Keys(id, "Escape");
    // The window's input reports the key once the window has handled it: whatever Esc did,
    // it has done by then.
    ASSERT_TRUE(driver->WaitLine("escape", 10s));
    EXPECT_TRUE(driver->Running());
    EXPECT_FALSE(Saw(*driver, "press bfechar"));
    EXPECT_FALSE(Saw(*driver, "close"));
    // A window with the title still shows within 2 seconds.
    EXPECT_NE(FindWindow(xvfb_->display(), kWindowTitle, 2s), 0u);
}

TEST_F(FrontendTest, DialogKeysGiveTheButtonsCodes) {
    struct Case {
        const char* set;
        const char* keys;
        const char* result;
    };
    // From these cases: OK gives 1, Sim 6, Não 7 and Cancela 2; Escape answers Não both with and
    // without Cancela, and "Tab Tab Return" moves from Sim past Não to Cancela.
    const Case cases[] = {
        {"SN", "Escape", "result 7"},
        {"SNC", "Escape", "result 7"},
        {"OK", "Return", "result 1"},
        {"SN", "Return", "result 6"},
        {"SN", "n", "result 7"},
        {"SNC", "s", "result 6"},
        {"SNC", "c", "result 2"},
        {"SNC", "alt+n", "result 7"},
        {"SNC", "Tab Tab Return", "result 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " " + c.keys);
        auto driver = Start({"dialog", "a", c.set});
        unsigned long id = Find(kDialogTitle);
        ASSERT_NE(id, 0u);
        Keys(id, c.keys);
        EXPECT_TRUE(driver->WaitLine(c.result, 10s));
    }
}

// With OK only, no line reports the key, so the test waits a second, then checks that the driver
// still runs and that Return still closes with 1.
TEST_F(FrontendTest, EscapeDoesNothingInTheDialogWithOk) {
    auto driver = Start({"dialog", "a", "OK"});
    unsigned long id = Find(kDialogTitle);
    ASSERT_NE(id, 0u);
    Keys(id, "Escape");
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(driver->Running());
    Keys(id, "Return");
    EXPECT_TRUE(driver->WaitLine("result 1", 10s));
}

TEST_F(FrontendTest, DialogShowsEachRowWithItsPictures) {
    struct Case {
        const char* set;
        bool tick, cross, disc; // the pictures of "OK"/"Sim", "Não", "Cancela"
    };
    const Case cases[] = {
        {"OK", true, false, false}, {"SN", true, true, false}, {"SNC", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        auto driver = Start({"dialog", "a", c.set, "long"});
        unsigned long id = Find(kDialogTitle);
        ASSERT_NE(id, 0u);
        Image img = Shot(id, std::string("dialog-") + c.set);
        ASSERT_GT(img.height, 40);
        // The row of buttons fills the bottom 36 pixels.
        int row = img.height - 36;
        // The bottom 36 rows are looked for each picture's colour; more than 5 matching pixels
        // means shown, and shown must equal the case exactly.
        EXPECT_EQ(CountColor(img, 0, row, img.width, 36, {20, 150, 40}) > 5, c.tick);
        EXPECT_EQ(CountColor(img, 0, row, img.width, 36, {215, 35, 35}) > 5, c.cross);
        EXPECT_EQ(CountColor(img, 0, row, img.width, 36, {240, 140, 20}) > 5, c.disc);
        Keys(id, "Return");
        EXPECT_TRUE(driver->WaitExit(20s));
    }
}

TEST_F(FrontendTest, DialogGrowsWithTheRowsOfItsText) {
    // Two rows keep the memo at 60 pixels; more rows, wrapped ones included, take 30 each.
    int heights[2] = {};
    const char* const texts[2] = {"short", "long"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(texts[i]);
        auto driver = i == 0 ? Start({"dialog", "a", "OK"}) : Start({"dialog", "a", "OK", "long"});
        unsigned long id = Find(kDialogTitle);
        ASSERT_NE(id, 0u);
        // Only the height is kept; the dialog is then closed so the next one starts alone.
        heights[i] = WindowSize(xvfb_->display(), id).second;
        Keys(id, "Return");
        EXPECT_TRUE(driver->WaitLine("result 1", 10s));
    }
    // For heights 120 then 180 the growth is 60: two added rows at 30 each, passing both checks.
    int growth = heights[1] - heights[0];
    EXPECT_GE(growth, 30);
    EXPECT_EQ(growth % 30, 0) << heights[0] << " then " << heights[1];
}

TEST_F(FrontendTest, StandardBoxesCloseWithEnter) {
    struct Case {
        const char* kind;
        const char* title;
    };
    const Case cases[] = {{"message", "VOG erp - Atualizador do Sistema"},
                          {"error", "VOG erp - Atualizador do Sistema"},
                          {"attention", "Aten.*o"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto driver = Start({"box", c.kind});
        unsigned long id = Find(c.title);
        ASSERT_NE(id, 0u);
        // The screenshot is only saved; its pixels are not checked.
        Shot(id, std::string("box-") + c.kind);
        Keys(id, "Return");
        EXPECT_TRUE(driver->WaitLine("closed", 10s));
    }
}

} // namespace
} // namespace vuz::test
