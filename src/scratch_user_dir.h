#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace game {

// A fresh user folder for a run of the command line, so a demo battle or adventure neither reads nor
// changes the player's saves, and two runs with one seed start from the same profile.
class ScratchUserDir {
public:
    ScratchUserDir() {
        std::error_code ec;
        std::string base = std::filesystem::temp_directory_path(ec).string();
        if (ec || base.empty()) base = "/tmp";
        std::string pattern = base + "/rowguard-run-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
            if (const char* old = std::getenv("ROWGUARD_USER_DIR")) previous_ = old;
            had_previous_ = std::getenv("ROWGUARD_USER_DIR") != nullptr;
            setenv("ROWGUARD_USER_DIR", path_.c_str(), 1);
        }
    }
    ~ScratchUserDir() {
        if (path_.empty()) return;
        if (had_previous_)
            setenv("ROWGUARD_USER_DIR", previous_.c_str(), 1);
        else
            unsetenv("ROWGUARD_USER_DIR");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_;
    std::string previous_;
    bool had_previous_ = false;
};

} // namespace game
