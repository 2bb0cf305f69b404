/*
 * Checks how a list of arguments becomes a CommandLine, without starting the game.
 * CommandLine::parse gives either a filled object or nothing plus a message in err, so the tests
 * look at the object's fields for good input and at a part of the message for bad input. The rules
 * between flags, such as which flag needs or excludes another, are tested in one table of argument
 * lists. The last test compares the usage text with the flag table that parse's callers can also
 * read through flags().
 */
#include "engine/app/command_line.h"

#include <gtest/gtest.h>

using engine::CommandLine;

TEST(CommandLine, ParsesEveryOption) {
    std::string err;
    auto cl = CommandLine::parse({"--headless", "--fixed-fps", "60", "--frames", "120", "--scene",
                                  "scenes/screens/gallery", "--seed", "42", "--screenshot", "out.png",
                                  "--store", "absent"},
                                 err);
    // An assertion and not an expectation, because the lines below read through cl, which is empty
    // after a refusal.
    ASSERT_TRUE(cl) << err;
    EXPECT_TRUE(cl->headless);
    EXPECT_EQ(cl->fixed_fps, 60);
    EXPECT_EQ(cl->frames, 120);
    EXPECT_EQ(cl->scene, "scenes/screens/gallery");
    EXPECT_EQ(cl->seed, 42u);
    EXPECT_EQ(cl->screenshot, "out.png");
    EXPECT_EQ(cl->store, "absent");
    // A flag that was not given leaves its field unset, so "no --seconds" can be told apart from
    // "--seconds 0".
    EXPECT_FALSE(cl->seconds);
}

// A value has to be a number as a whole and within its range: "60x" starts with a good number and
// is still refused, and "nan" is refused although the standard number parsers accept it.
TEST(CommandLine, RejectsBadInputWithAClearMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string message_part;
    };
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"--fixed-fps"}, "needs a value"},
        {{"--fixed-fps", "0"}, "--fixed-fps"},
        {{"--fixed-fps", "60x"}, "--fixed-fps"},
        {{"--frames", "-1"}, "--frames"},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--seconds", "-2"}, "--seconds"},
        {{"--seed", "abc"}, "--seed"},
        {{"--store", "online"}, "--store"},
        {{"--screenshot", ""}, "--screenshot"},
        {{"--battle", "1", "--profile"}, "option --profile needs a value"},
        {{"--battle", "1", "--difficulty"}, "option --difficulty needs a value"},
    };
    // Each case needs at least one argument, since args[0] names the case when the check fails.
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(CommandLine::parse(c.args, err)) << c.args[0];
        EXPECT_NE(err.find(c.message_part), std::string::npos) << err;
    }
}

TEST(CommandLine, DeveloperFlagsSetTheirFields) {
    std::string err;
    auto cl =
        CommandLine::parse({"--developer", "--perf-overlay", "--scene", "trailer", "--trailer=mobs"}, err);
    ASSERT_TRUE(cl) << err;
    EXPECT_TRUE(cl->developer);
    EXPECT_TRUE(cl->perf_overlay);
    EXPECT_EQ(cl->trailer, "mobs");
    // An empty command line is valid and leaves the developer flags off and the trailer empty.
    auto plain = CommandLine::parse({}, err);
    ASSERT_TRUE(plain) << err;
    EXPECT_FALSE(plain->developer);
    EXPECT_FALSE(plain->perf_overlay);
    EXPECT_TRUE(plain->trailer.empty());
}

TEST(CommandLine, SecondsAcceptsFractions) {
    std::string err;
    auto cl = CommandLine::parse({"--seconds", "2.5"}, err);
    ASSERT_TRUE(cl) << err;
    // The field is optional, so it is read with * to compare the number itself.
    EXPECT_DOUBLE_EQ(*cl->seconds, 2.5);
}

// Every battle flag together, as the help lists them, with the "--flag=value" form.
TEST(CommandLine, EveryBattleFlagWorksBesideTheOthers) {
    std::string err;
    // The list mixes "--mode=endless" with flags whose value is the next argument, and gives
    // --frames and --seconds together, which do not exclude each other.
    auto cl = CommandLine::parse({"--battle",
                                  "7",
                                  "--mode=endless",
                                  "--speed",
                                  "5",
                                  "--party",
                                  "p.json",
                                  "--autoplay",
                                  "--spells",
                                  "Comet,Aegis",
                                  "--headless",
                                  "--frames",
                                  "10",
                                  "--screenshot",
                                  "s.png",
                                  "--seed",
                                  "18446744073709551615",
                                  "--store",
                                  "absent",
                                  "--fixed-fps",
                                  "30",
                                  "--seconds",
                                  "2.5"},
                                 err);
    ASSERT_TRUE(cl) << err;
    // The battle, mode and speed are kept as the text that was given, so they are compared with
    // strings, while --frames and --fixed-fps become numbers.
    EXPECT_EQ(cl->battle, "7");
    EXPECT_EQ(cl->mode, "endless");
    EXPECT_EQ(cl->speed, "5");
    EXPECT_EQ(cl->party, "p.json");
    EXPECT_TRUE(cl->autoplay);
    EXPECT_EQ(cl->spells, "Comet,Aegis");
    EXPECT_EQ(cl->frames, 10);
    EXPECT_EQ(cl->screenshot, "s.png");
    // The largest seed, 2^64 - 1, has to come through exactly. A signed type could not hold it and
    // a double would round it to 2^64; one more than this is refused in the test below.
    EXPECT_EQ(cl->seed, UINT64_MAX);
    EXPECT_EQ(cl->fixed_fps, 30);
}

// A flag used where it does not work is refused, naming the flag it needs or cannot go with; with
// --help the rest is only read.
TEST(CommandLine, FlagsOutsideTheirCombinationsAreRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string message; // empty: accepted
    };
    // The messages are parts, so "works only with --battle" also matches the longer "works only
    // with --battle or --adventure"; --autoplay stands here with both. Map 6 lies between the two
    // allowed ranges and is refused. "Comet," and ",Comet" each hold an empty name beside the
    // comma. With --help or -h, a flag that lacks its partner is let through.
    const Case cases[] = {
        {{"--mode", "endless"}, "option --mode works only with --battle"},
        {{"--speed", "3"}, "option --speed works only with --battle"},
        {{"--party", "p.json"}, "option --party works only with --battle"},
        {{"--autoplay"}, "option --autoplay works only with --battle"},
        {{"--spells", "Comet"}, "option --spells works only with --battle"},
        {{"--battle", "1", "--scene", "x"}, "option --scene cannot be used with --battle"},
        {{"--scene", "x", "--scene", "y"}, "option --scene is given twice"},
        {{"--battle", "6"}, "--battle takes a map: 1-5 or 7-11, not '6'"},
        {{"--battle", ""}, "--battle takes a map: 1-5 or 7-11, not ''"},
        {{"--battle", "1", "--speed", "999"}, "--speed takes a whole number from 1 to 5, not '999'"},
        {{"--battle", "1", "--speed", "2.5"}, "--speed takes a whole number from 1 to 5"},
        {{"--battle", "1", "--mode", "bogus"}, "--mode takes 'battle' or 'endless', not 'bogus'"},
        {{"--battle", "1", "--party", ""}, "--party needs FILE"},
        {{"--battle", "1", "--spells", "Comet,"}, "none of them empty"},
        {{"--battle", "1", "--spells", ",Comet"}, "none of them empty"},
        {{"--seed", "-1"}, "--seed takes a whole number of at least 0"},
        {{"--seed", "18446744073709551616"}, "--seed takes a whole number of at least 0"},
        {{"--frames", "10x"}, "--frames takes a whole number of at least 0"},
        {{"--seconds", "inf"}, "--seconds takes a number of at least 0"},
        {{"--store", "fake"}, "--store takes 'absent' or 'local', not 'fake'"},
        {{"--autoplay=yes", "--battle", "1"}, "option --autoplay takes no value"},
        {{"1"}, "unknown option '1'"},
        {{"--help", "--mode", "endless"}, ""},
        {{"-h", "--autoplay"}, ""},
        {{"--scene", "x", "--frames", "3", "--headless", "--screenshot", "s.png"}, ""},
        // A whole adventure: the speed and autoplay work there too, the battle's own flags do not.
        {{"--adventure", "--autoplay", "--speed", "3", "--seed", "4", "--headless"}, ""},
        {{"--autoplay"}, "option --autoplay works only with --battle or --adventure"},
        {{"--adventure", "--battle", "1"}, "option --adventure cannot be used with --battle"},
        {{"--adventure", "--scene", "x"}, "option --adventure cannot be used with --scene"},
        {{"--adventure", "--party", "p.json"}, "option --party works only with --battle"},
        {{"--adventure", "--spells", "Comet"}, "option --spells works only with --battle"},
        {{"--adventure", "--speed", "6"}, "--speed takes a whole number from 1 to 5, not '6'"},
        {{"--trailer", "items"}, "option --trailer works only with --scene"},
        {{"--scene", "trailer", "--trailer", "bogus"},
         "--trailer takes 'items', 'heroes', 'mobs' or 'ascensions', not 'bogus'"},
        {{"--developer", "--battle", "1"}, "option --developer cannot be used with --battle"},
        {{"--developer=yes"}, "option --developer takes no value"},
        {{"--scene", "trailer", "--trailer", "ascensions", "--perf-overlay"}, ""},
        {{"--battle", "1", "--perf-overlay", "--headless"}, ""},
        {{"--developer", "--perf-overlay"}, ""},
    };
    for (const Case& c : cases) {
        std::string err;
        const auto cl = CommandLine::parse(c.args, err);
        // The arguments are joined only to name the case when a check fails.
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        // An accepted case ends here, as the checks below expect a refusal.
        if (c.message.empty()) {
            EXPECT_TRUE(cl.has_value()) << joined << ": " << err;
            continue;
        }
        EXPECT_FALSE(cl.has_value()) << joined;
        EXPECT_NE(err.find(c.message), std::string::npos) << joined << ": " << err;
    }
}

// The help is made from the flag table: every flag is in it with its value, and where it works.
TEST(CommandLine, TheHelpListsEveryFlagOfTheTable) {
    const std::string usage = CommandLine::usage();
    // The loop follows the table, so a flag added to it is checked here without a change to the
    // test.
    for (const CommandLine::Flag& f : CommandLine::flags()) {
        // The start of a row, for example "--scene PATH", or just the name for a flag without a
        // value.
        const std::string line =
            std::string(f.name) + (f.value_name.empty() ? "" : " " + std::string(f.value_name));
        // The two spaces before and the one after pin the match to the start of a row. In "(not
        // with --battle)" the name has a single space before it, so such a mention is not taken
        // for the flag's own row.
        const size_t at = usage.find("  " + line + " ");
        // Stops the test when the row is missing, since substr would throw on npos.
        ASSERT_NE(at, std::string::npos) << line;
        // The row runs up to its line break. For a last row without one the length is far too
        // large, and substr cuts it at the end of the text.
        const std::string row = usage.substr(at, usage.find('\n', at) - at);
        EXPECT_NE(row.find(std::string(f.help)), std::string::npos) << row;
        // Every flag it needs or cannot go with is named.
        for (std::string_view list : {f.needs, f.excludes}) {
            // Walks a list of names with a space between them; an empty list gives no round. For
            // "--battle --adventure" the first name ends at 8, the second runs from 9 to 20, and
            // start becomes 21, past the size of 20, which ends the loop.
            for (size_t start = 0; start < list.size();) {
                size_t end = list.find(' ', start);
                // The last name has no space after it, so it ends with the list.
                if (end == std::string_view::npos) end = list.size();
                EXPECT_NE(row.find(std::string(list.substr(start, end - start))), std::string::npos) << row;
                start = end + 1;
            }
        }
    }
    // The loop compares the help only with its own table; these two fixed texts also hold the form
    // that a reader sees.
    EXPECT_NE(usage.find("--scene PATH"), std::string::npos);
    EXPECT_NE(usage.find("(not with --battle)"), std::string::npos);
}
