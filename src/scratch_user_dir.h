#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace game {

// A fresh user folder for a run of the command line, in the folder TMPDIR names (else /tmp), so a demo
// battle or adventure neither reads nor changes the player's saves, and two runs with one seed start
// from the same profile. When it cannot be made, error() says why and the run must not start.
class ScratchUserDir {
public:
    // `what` names the run in the folder's name and in the error ("battle", "adventure").
    explicit ScratchUserDir(const std::string& what) {
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = tmp != nullptr && *tmp != 0 ? std::string(tmp) : std::string("/tmp");
        std::string pattern = base + "/rowguard-" + what + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            const int err = errno;
            error_ = "cannot make a scratch folder for the " + what + " in '" + base + "' (" +
                     std::strerror(err) + "); the " + what +
                     " would otherwise play on the player's own files. Set TMPDIR to a folder that can be "
                     "written.";
            return;
        }
        path_ = pattern;
        if (const char* old = std::getenv("ROWGUARD_USER_DIR")) previous_ = old;
        had_previous_ = std::getenv("ROWGUARD_USER_DIR") != nullptr;
        setenv("ROWGUARD_USER_DIR", path_.c_str(), 1);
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
    ScratchUserDir(const ScratchUserDir&) = delete;
    ScratchUserDir& operator=(const ScratchUserDir&) = delete;
    const std::string& error() const { return error_; }

private:
    std::string path_;
    std::string previous_;
    std::string error_;
    bool had_previous_ = false;
};

} // namespace game
