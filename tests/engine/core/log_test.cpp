/*
 * Checks the logging calls from three sides: the messages a LogCapture records, the text that
 * reaches stdout and stderr, and the lines written to a log file. Captures work by scope,
 * recording what is pushed while they live. The log file and the stdout switch are set through
 * free functions and outlast a scope, so the test that changes them also sets them again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/log.h"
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
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments; the one-element lists above need none.
    EXPECT_EQ(log.prints(), (std::vector<std::string>{"hello 1.5", "100% literal {}"}));
    // The search matches part of a text: "3 of" lies inside "value 3 of x", while the only error,
    // "plain error", lacks it.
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

// Prints go to stdout only while they are to be shown there; every message reaches an open log file.
TEST(Log, PrintsLeaveStdoutWhenAskedAndEveryMessageReachesTheLogFile) {
    const std::string path = ::testing::TempDir() + "rowguard_log_test.log";
    ASSERT_TRUE(set_log_file(path));
    // Switched off only after the assertion above, which leaves the test on failure, so a failed
    // open cannot keep prints off stdout for later tests.
    set_print_to_stdout(false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    print("quiet line");
    push_warning("still warned");
    set_print_to_stdout(true);
    print("shown line");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(set_log_file(""));
    EXPECT_EQ(out, "shown line\n");
    EXPECT_EQ(err, "WARNING: still warned\n");
    std::FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buffer[256] = {};
    // The expected text has 44 bytes and up to 255 are read, so a surplus line would show as a
    // mismatch.
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    std::remove(path.c_str());
    EXPECT_EQ(std::string(buffer, n), "quiet line\nWARNING: still warned\nshown line\n");
    EXPECT_FALSE(set_log_file("/no/such/folder/rowguard.log"));
    EXPECT_TRUE(set_log_file(""));
}
