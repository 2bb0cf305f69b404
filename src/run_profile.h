#pragma once

#include <string>

#include "engine/core/dictionary.h"

namespace game {

// The profile a run from the command line plays on (`--battle`, with or without a window, and any
// other run the command line starts): a fresh user folder of its own, which holds a copy of a given
// profile file when there is one, so the run neither reads nor changes the player's saves, and never
// writes the given file itself.
class RunProfile {
public:
    // The largest profile file taken (a real profile is a few kilobytes).
    static constexpr size_t MAX_PROFILE_BYTES = 16u << 20;

    // Makes the fresh folder in the folder TMPDIR names (else /tmp) and points the game's user folder
    // (ROWGUARD_USER_DIR) at it; the folder is removed and the old setting restored when this goes.
    // When it cannot be made, error() says why and the run must not start. `what` names the run in the
    // folder's name and in the error ("battle", "adventure").
    explicit RunProfile(const std::string& what = "battle");
    ~RunProfile();
    RunProfile(const RunProfile&) = delete;
    RunProfile& operator=(const RunProfile&) = delete;

    // Copies the profile file at `path` into the run's folder as its profile. False, with a message
    // naming the file, when it is not a readable regular file, is too large, or is not a profile the
    // game saved; nothing is copied then.
    bool use_copy_of(const std::string& path, std::string& error);

    // Reads and checks a profile file without copying it.
    static bool read(const std::string& path, engine::Dictionary& profile, std::string& error);

    const std::string& folder() const { return path_; }
    const std::string& error() const { return error_; }

private:
    std::string path_;
    std::string previous_;
    std::string error_;
    bool had_previous_ = false;
};

} // namespace game
