// The built game binary run as a child process, headless.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/binary_test_support.h"
#include "engine/render/image.h"

namespace {

namespace fs = std::filesystem;

using rowguard_test::ProcessResult;
using rowguard_test::read_file;

// The tests see the game only through its exit code, stdout, stderr and the files it leaves in the
// test's folder. Exit codes have meanings here: 0 for a run that ended well, 1 for a run that
// could not do its work, 2 for a command line that is refused.
class AppBinaryTest : public rowguard_test::GameBinaryTest {
protected:
    AppBinaryTest() : GameBinaryTest("rowguard_app_test_", "") {}
};

// The last case has a well-formed command line whose scene does not exist, and it still has to end
// with code 2 like a parse error.
TEST_F(AppBinaryTest, BadCommandLinesExitWithCodeTwo) {
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--headless --bogus", "unknown option '--bogus'"},
        {"--headless --frames", "option --frames needs a value"},
        {"--headless --fixed-fps 0", "--fixed-fps takes a whole number"},
        {"--headless --frames 1 --scene scenes/none", "Unknown scene: scenes/none"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\nstderr: " << r.err;
        // Errors go to stderr alone, so whoever reads the report on stdout gets nothing from a
        // refused start.
        EXPECT_EQ(r.out, "") << c.args;
    }
    // The usage follows a parse error, not an unknown scene.
    EXPECT_NE(run("--bogus").err.find("usage: rowguard"), std::string::npos);
    EXPECT_EQ(run("--headless --scene scenes/none").err.find("usage:"), std::string::npos);
}

// Every flag either works where the help lists it or is refused: values out of range, flags that only
// work with --battle given without it, flags that cannot go with it, a flag given twice.
TEST_F(AppBinaryTest, FlagsOutsideTheirRangeOrCombinationAreRefused) {
    // The order of the checks shows in the messages. "--speed 999" without --battle is told about
    // the range, not about the missing flag, so a value is checked before the combination; "--mode
    // endless" has a good value and gets the combination message. The quotes in "--battle ''" have
    // to reach the game as an empty argument, which the message repeats as ''.
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--speed 999", "--speed takes a whole number from 1 to 5, not '999'"},
        {"--battle 1 --speed 999", "--speed takes a whole number from 1 to 5, not '999'"},
        {"--party /nonexistent", "option --party works only with --battle"},
        {"--mode bogus", "--mode takes 'battle' or 'endless', not 'bogus'"},
        {"--mode endless", "option --mode works only with --battle"},
        {"--autoplay --headless", "option --autoplay works only with --battle"},
        {"--spells Comet", "option --spells works only with --battle"},
        {"--battle ''", "--battle takes a map: 1-5 or 7-11, not ''"},
        {"--battle 1 --scene scenes/screens/test_gallery", "option --scene cannot be used with --battle"},
        {"--battle 1 --battle 2", "option --battle is given twice"},
        {"--headless=yes", "option --headless takes no value"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = run(c.args, 60);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\nstderr: " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

// Without a display the main menu's window could not be seen and would run until killed: the game says
// so, names what to run instead, and ends.
TEST_F(AppBinaryTest, WithoutADisplayTheGameSaysSoAndEnds) {
    // The third argument is put before the game's command. It also takes away SDL_VIDEODRIVER,
    // because with a driver such as "dummy" set there SDL would start its video without a display
    // and this refusal would not be reached.
    const ProcessResult r = run("", 60, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    // Code 1, not 2: the command line itself is good, but the run cannot go ahead.
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("there is no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("rowguard --battle 1 --headless"), std::string::npos) << r.err;
    // Asked for explicitly, a run without a window still goes.
    EXPECT_EQ(run("--headless --frames 2", 60, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER").code,
              0);
}

// Help that was asked for is a result, so it goes to stdout with code 0, while the usage after a
// parse error goes to stderr.
TEST_F(AppBinaryTest, HelpPrintsUsage) {
    const ProcessResult r = run("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: rowguard"), std::string::npos);
    EXPECT_NE(r.out.find("--screenshot FILE"), std::string::npos);
}

TEST_F(AppBinaryTest, FramesRunAndScreenshotIsCanvasSized) {
    const fs::path shot = tmp_ / "shot.png";
    const ProcessResult r = run("--headless --fixed-fps 60 --frames 5 --screenshot " + shot.string());
    ASSERT_EQ(r.code, 0) << r.err;
    // 5 frames at 60 a second are 0.083 s, which the report rounds to 0.1.
    EXPECT_NE(r.out.find("Rowguard ran 5 frames (0.1 s) headless"), std::string::npos) << r.out;
    const engine::Image image = engine::Image::load_from_file(shot.string());
    // The picture has the size of the canvas, 480 x 270, and not that of a scaled window.
    EXPECT_EQ(image.get_width(), 480);
    EXPECT_EQ(image.get_height(), 270);
}

// The main menu's start prints its messages (the store's statistics among them) into the log file of
// the user folder; stdout carries only the report of the bounded run, unless --verbose asks for them.
TEST_F(AppBinaryTest, MessagesGoToTheLogFileAndToStdoutOnlyWhenVerbose) {
    const std::string store_message = "Steam statistics loaded";
    const ProcessResult quiet = run("--headless --fixed-fps 60 --frames 10");
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    // The whole of stdout is compared, so one more line printed at the start breaks this test. The
    // time is 10 / 60 = 0.167 s, shown as 0.2.
    EXPECT_EQ(quiet.out, "Rowguard ran 10 frames (0.2 s) headless, scene scenes/screens/Main_Menu\n");
    EXPECT_NE(read_file(user_dir() / "rowguard.log").find(store_message), std::string::npos);

    const ProcessResult verbose = run("--headless --fixed-fps 60 --frames 10 --verbose");
    ASSERT_EQ(verbose.code, 0) << verbose.err;
    // With --verbose the messages stand beside the report, so the output is searched for both and
    // not compared as a whole.
    EXPECT_NE(verbose.out.find(store_message), std::string::npos) << verbose.out;
    EXPECT_NE(verbose.out.find("Rowguard ran 10 frames"), std::string::npos);
    EXPECT_NE(read_file(user_dir() / "rowguard.log").find(store_message), std::string::npos)
        << "the log file is written anew at each start";
}

TEST_F(AppBinaryTest, SecondsAtAFixedRateGiveWholeFrames) {
    // 0.5 s at 60 frames a second has to give exactly 30 frames, not 29 or 31 from a rounding
    // error in summed frame times.
    const ProcessResult r = run("--headless --fixed-fps 60 --seconds 0.5");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("ran 30 frames (0.5 s)"), std::string::npos) << r.out;
}

TEST_F(AppBinaryTest, FixedRateRunsAreDeterministic) {
    const fs::path a = tmp_ / "a.png", b = tmp_ / "b.png";
    // Both runs share the rate, the frame count, the seed and the scene; only the screenshot's
    // path differs between them.
    const std::string args =
        "--headless --fixed-fps 60 --frames 40 --seed 7 --scene scenes/screens/test_gallery";
    ASSERT_EQ(run(args + " --screenshot " + a.string()).code, 0);
    ASSERT_EQ(run(args + " --screenshot " + b.string()).code, 0);
    const engine::Image ia = engine::Image::load_from_file(a.string());
    const engine::Image ib = engine::Image::load_from_file(b.string());
    // The widths are checked first because two empty images would also have equal data.
    ASSERT_EQ(ia.get_width(), 480);
    ASSERT_EQ(ib.get_width(), 480);
    // Pixels are compared, not the bytes of the PNG files.
    EXPECT_TRUE(ia.get_data() == ib.get_data());
}

TEST_F(AppBinaryTest, FirstRunWritesProfileAndSettingsAndTheNextKeepsThem) {
    // This run makes both files in the still empty folder; the next one finds them there.
    ASSERT_EQ(run("--headless --frames 5").code, 0);
    const std::string profile = read_file(tmp_ / "profile.save");
    const std::string settings = read_file(tmp_ / "settings.cfg");
    EXPECT_FALSE(profile.empty());
    EXPECT_NE(settings.find("[settings]"), std::string::npos) << settings;
    ASSERT_EQ(run("--headless --frames 5 --store absent").code, 0);
    // Both files have to stay the same byte for byte, even though the second run uses another
    // --store. A value that changes at each start, such as a time, would break this if it were
    // written to either file.
    EXPECT_EQ(read_file(tmp_ / "profile.save"), profile);
    EXPECT_EQ(read_file(tmp_ / "settings.cfg"), settings);
}

TEST_F(AppBinaryTest, UnwritableScreenshotIsAnError) {
    // The folders "missing/dir" do not exist, so the write fails whatever rights the user has; a
    // read-only folder would not stop a test run as root.
    const ProcessResult r =
        run("--headless --frames 1 --screenshot " + (tmp_ / "missing" / "dir" / "x.png").string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("could not write the screenshot"), std::string::npos) << r.err;
}

} // namespace
