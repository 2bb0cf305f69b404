/*
 * Checks the static OS calls against the real process environment and file system. EnvVar changes
 * variables for one scope and puts them back, while TempUserDir supplies the folder that test
 * files go into. The URL tests install a small shell script as the opener and judge open_url by
 * its result and by the files the script leaves behind. Feature flags and the opener hold across
 * calls, so a test that changes them sets them back before it ends.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/log_capture.h"
#include "engine/os/os.h"
#include "tests/common/io_test_support.h"

using engine::OS;

namespace {

// Sets an environment variable for the scope of a test.
class EnvVar {
public:
    // A null value removes the variable, which is not the same as setting it to empty text. The
    // old value is copied into a string before setenv runs, because the pointer from getenv may no
    // longer be valid once the environment changes.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) previous_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (previous_)
            setenv(name_.c_str(), previous_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    // Holds nothing when the variable was not set at construction; the destructor then unsets it
    // instead of leaving it behind as an empty one.
    std::optional<std::string> previous_;
};

} // namespace

TEST(OS, LocaleFromEnvironment) {
    struct Case {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* locale;
        const char* language;
    } cases[] = {
        {nullptr, nullptr, "es_ES.UTF-8", "es_ES", "es"},
        {"pt_BR.utf8", nullptr, "en_US.UTF-8", "pt_BR", "pt"},
        {nullptr, "de_DE@euro", "en_US", "de_DE", "de"},
        {nullptr, nullptr, "C", "en", "en"},
        {nullptr, nullptr, "POSIX", "en", "en"},
        {nullptr, nullptr, nullptr, "en", "en"},
        {"", nullptr, "ja_JP.UTF-8", "ja_JP", "ja"},
        {nullptr, nullptr, "zh-TW", "zh_TW", "zh"},
    };
    for (const Case& c : cases) {
        // All three variables are set for each case, so the machine's own locale cannot leak in,
        // and they are restored at the end of each pass. For "de_DE@euro" the part from '@' is
        // dropped, giving "de_DE" and the language "de"; "zh-TW" comes back with an underscore.
        EnvVar a("LC_ALL", c.lc_all), b("LC_MESSAGES", c.lc_messages), d("LANG", c.lang);
        EXPECT_EQ(OS::get_locale(), c.locale) << (c.lang ? c.lang : "-");
        EXPECT_EQ(OS::get_locale_language(), c.language);
    }
}

TEST(OS, FeaturesDefaultToDesktopAndCanBeSet) {
    EXPECT_FALSE(OS::has_feature("mobile"));
    EXPECT_TRUE(OS::has_feature("pc"));
    OS::set_feature("mobile", true);
    EXPECT_TRUE(OS::has_feature("mobile"));
    OS::reset_features();
    EXPECT_FALSE(OS::has_feature("mobile"));
}

TEST(OS, UserDataDirFromEnvironmentIsCreated) {
    TempUserDir tmp;
    // Neither "a" nor "b" exists yet, so both levels must be created, and the trailing slash must
    // be gone from the returned path.
    const std::string nested = tmp.path() + "/a/b/";
    EnvVar user("ROWGUARD_USER_DIR", nested.c_str());
    EXPECT_EQ(OS::get_user_data_dir(), tmp.path() + "/a/b");
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path() + "/a/b"));
}

// A user folder that cannot be made is reported with the system's reason, not a bare number.
TEST(OS, AUserFolderThatCannotBeMadeSaysWhy) {
    TempUserDir tmp;
    // A regular file in the middle of the path makes folder creation fail with "Not a directory"
    // whatever the user's permissions are.
    tmp.write("file", "a file where a folder should be");
    const std::string inside = tmp.path() + "/file/user";
    EnvVar user("ROWGUARD_USER_DIR", inside.c_str());
    engine::LogCapture log;
    EXPECT_EQ(OS::get_user_data_dir(), "");
    EXPECT_TRUE(
        log.has_error("Could not create the user data folder: " + inside + " Error: 20 (Not a directory)"));
}

TEST(OS, ExecutableDirHoldsThisTest) {
    const std::string dir = OS::get_executable_dir();
    // Ties the test to the name of its own binary: renaming the test_engine_os target breaks this
    // check.
    EXPECT_TRUE(std::filesystem::exists(dir + "/test_engine_os")) << dir;
}

TEST(OS, UrlSchemes) {
    EXPECT_TRUE(OS::is_url_allowed("https://example.org/x?a=1"));
    EXPECT_TRUE(OS::is_url_allowed("HTTP://example.org"));
    EXPECT_TRUE(OS::is_url_allowed("steam://store/123"));
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "-h", "", "https://", "ftp://x",
                            "/usr/bin/xterm", "httpx://a"}) {
        EXPECT_FALSE(OS::is_url_allowed(bad)) << bad;
    }
}

TEST(OS, RefusedUrlIsNotOpened) {
    TempUserDir tmp;
    const std::string marker = tmp.file("opened");
    tmp.write("opener.sh", "#!/bin/sh\ntouch '" + marker + "'\n");
    std::filesystem::permissions(tmp.file("opener.sh"), std::filesystem::perms::owner_all);
    OS::set_url_opener(tmp.file("opener.sh"));
    engine::LogCapture log;
    EXPECT_NE(OS::open_url("file:///etc/passwd"), engine::OK);
    EXPECT_EQ(log.warning_count(), 1u);
    // An opener started by mistake would run as a separate process, so it gets a moment to create
    // the marker before its absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(marker));
    OS::set_url_opener("");
}

TEST(OS, UrlReachesTheOpenerAsOneArgument) {
    TempUserDir tmp;
    const std::string out = tmp.file("args");
    // Records the argument count and the first argument; a shell would have split or run the rest.
    tmp.write("opener.sh", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + out + ".part'\nmv '" + out +
                               ".part' '" + out + "'\n");
    std::filesystem::permissions(tmp.file("opener.sh"), std::filesystem::perms::owner_all);
    OS::set_url_opener(tmp.file("opener.sh"));
    // The command a shell would run writes into this test's own folder.
    const std::string pwned = tmp.file("pwned");
    const std::string url = "https://example.org/a b;touch " + pwned + " $(id)";
    ASSERT_EQ(OS::open_url(url), engine::OK);
    // Waits up to 400 times 5 ms, about two seconds, for the script. The script writes to a
    // ".part" file and renames it, so once the final name exists its text is complete.
    for (int i = 0; i < 400 && !std::filesystem::exists(out); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    OS::set_url_opener("");
    EXPECT_EQ(tmp.read("args"), "1|" + url);
    EXPECT_FALSE(std::filesystem::exists(pwned));
}
