#include "engine/app/command_line.h"

#include <gtest/gtest.h>

using engine::CommandLine;

TEST(CommandLine, ParsesEveryOption) {
    std::string err;
    auto cl = CommandLine::parse({"--headless", "--fixed-fps", "60", "--frames", "120", "--scene",
                                  "scenes/screens/gallery", "--seed", "42", "--screenshot", "out.png",
                                  "--store", "absent"},
                                 err);
    ASSERT_TRUE(cl) << err;
    EXPECT_TRUE(cl->headless);
    EXPECT_EQ(cl->fixed_fps, 60);
    EXPECT_EQ(cl->frames, 120);
    EXPECT_EQ(cl->scene, "scenes/screens/gallery");
    EXPECT_EQ(cl->seed, 42u);
    EXPECT_EQ(cl->screenshot, "out.png");
    EXPECT_EQ(cl->store, "absent");
    EXPECT_FALSE(cl->seconds);
}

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
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(CommandLine::parse(c.args, err)) << c.args[0];
        EXPECT_NE(err.find(c.message_part), std::string::npos) << err;
    }
}

TEST(CommandLine, SecondsAcceptsFractions) {
    std::string err;
    auto cl = CommandLine::parse({"--seconds", "2.5"}, err);
    ASSERT_TRUE(cl) << err;
    EXPECT_DOUBLE_EQ(*cl->seconds, 2.5);
}
