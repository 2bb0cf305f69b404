#pragma once
// The built game binary run as a child process, with a folder of its own for the test (the game's
// user folder inside it).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace rowguard_test {

struct ProcessResult {
    int code = -1;
    std::string out;
    std::string err;
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GameBinaryTest : public ::testing::Test {
protected:
    // folder_prefix names the test's folder; user_subfolder is the game's user folder inside it
    // (empty: the test's folder itself).
    GameBinaryTest(std::string folder_prefix, std::string user_subfolder)
        : prefix_(std::move(folder_prefix)), user_subfolder_(std::move(user_subfolder)) {}

    void SetUp() override {
        // The game is built beside the test programs; ROWGUARD_TEST_BINARY_DIR can point elsewhere.
        const char* dir = std::getenv("ROWGUARD_TEST_BINARY_DIR");
        const std::filesystem::path folder =
            dir != nullptr && *dir != 0 ? std::filesystem::path(dir)
                                        : std::filesystem::read_symlink("/proc/self/exe").parent_path();
        binary_ = folder / "rowguard";
        ASSERT_TRUE(std::filesystem::exists(binary_)) << "no game binary at " << binary_;
        tmp_ = std::filesystem::temp_directory_path() /
               (prefix_ + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(user_dir());
    }
    void TearDown() override {
        std::error_code ec;
        if (!tmp_.empty()) std::filesystem::remove_all(tmp_, ec);
    }

    std::filesystem::path user_dir() const { return user_subfolder_.empty() ? tmp_ : tmp_ / user_subfolder_; }
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const std::filesystem::path p = tmp_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Arguments are plain words chosen by the tests (no quoting needed). A run still going after
    // time_limit seconds (0: none) is killed (code 137); `environment` goes before the command
    // ("TMPDIR=/x", "env -u DISPLAY").
    ProcessResult run(const std::string& args, int time_limit = 0, const std::string& environment = "") {
        const std::filesystem::path out = tmp_ / "out.txt", err = tmp_ / "err.txt";
        const std::string limit = time_limit > 0 ? "timeout -s KILL " + std::to_string(time_limit) + " " : "";
        const std::string command = environment + " ROWGUARD_USER_DIR='" + user_dir().string() + "' " +
                                    limit + "'" + binary_.string() + "' " + args + " >'" + out.string() +
                                    "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        ProcessResult r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = read_file(out);
        r.err = read_file(err);
        return r;
    }

    std::filesystem::path binary_;
    std::filesystem::path tmp_;

private:
    std::string prefix_;
    std::string user_subfolder_;
};

} // namespace rowguard_test
