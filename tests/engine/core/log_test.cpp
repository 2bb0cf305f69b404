#include <gtest/gtest.h>

#include "engine/core/log_capture.h"

using namespace engine;

TEST(Log, CaptureRecordsKindsAndFormattedText) {
    LogCapture log;
    push_error("plain error");
    push_warning("value {} of {}", 3, "x");
    print("hello {}", 1.5);
    print("100% literal {}"); // no arguments: used as is, never as a format
    ASSERT_EQ(log.messages().size(), 4u);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"plain error"});
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"value 3 of x"});
    EXPECT_EQ(log.prints(), (std::vector<std::string>{"hello 1.5", "100% literal {}"}));
    EXPECT_TRUE(log.has_warning("3 of"));
    EXPECT_FALSE(log.has_error("3 of"));
    log.clear();
    EXPECT_EQ(log.count(LogKind::ERROR), 0u);
}

TEST(Log, NestedCapturesBothRecord) {
    LogCapture outer;
    {
        LogCapture inner;
        push_error("inside");
        EXPECT_EQ(inner.error_count(), 1u);
    }
    push_error("after");
    EXPECT_EQ(outer.errors(), (std::vector<std::string>{"inside", "after"}));
}

TEST(Log, PrefixesOnTheStreams) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    {
        LogCapture recording(false); // records without silencing
        push_error("boom");
        push_warning("careful");
        print("note");
        EXPECT_EQ(recording.messages().size(), 3u);
    }
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "ERROR: boom\nWARNING: careful\n");
    EXPECT_EQ(out, "note\n");
}
