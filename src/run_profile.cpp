/*
 * Gives a command-line run a throwaway user folder. Construction makes the folder and points an
 * environment variable at it, a profile can then be checked and copied in, and destruction puts
 * the variable back and deletes the folder. An empty path_ marks a failed construction, and the
 * later steps test for it. Reading and copying share one check, so both accept the same files.
 */
#include "run_profile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "engine/io/var_serializer.h"
#include "services/file_manager.h"

namespace game {

namespace {

constexpr const char* USER_DIR_ENV = "ROWGUARD_USER_DIR";

// The bytes of a regular file no larger than the limit; false with a message otherwise. A FIFO, a
// device or a folder is refused before it is opened, so reading can neither block nor run on.
bool read_profile_bytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    // The error_code overloads report failure through ec instead of throwing. status() follows
    // symbolic links, so a link to a regular file is accepted.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = "cannot read the profile '" + path + "'";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "the profile '" + path + "' is not a regular file";
        return false;
    }
    // The size is tested before anything is loaded. The limit itself still passes: 16777216 bytes
    // are taken, 16777217 are refused.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > RunProfile::MAX_PROFILE_BYTES) {
        error = "the profile '" + path + "' is larger than 16 MiB";
        return false;
    }
    if (engine::FileSystem::read_file(path, bytes) != engine::OK) {
        error = "cannot read the profile '" + path + "'";
        return false;
    }
    return true;
}

// The file's bytes and the profile they hold, when they hold one the game saved.
std::optional<engine::Variant> checked_profile(const std::string& path, std::vector<uint8_t>& bytes,
                                               std::string& error) {
    if (!read_profile_bytes(path, bytes, error)) return std::nullopt;
    std::optional<engine::Variant> value = engine::decode_var(bytes.data(), bytes.size());
    if (!value || !FileManager::_is_valid_profile(*value, false)) {
        error = "the profile '" + path + "' is not a profile the game saved";
        return std::nullopt;
    }
    return value;
}

} // namespace

RunProfile::RunProfile(const std::string& what) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    const std::string base = tmp != nullptr && *tmp != 0 ? std::string(tmp) : std::string("/tmp");
    std::string pattern = base + "/rowguard-" + what + "-XXXXXX";
    // mkdtemp writes the unique name over the six X in place, so pattern must be a writable
    // string.
    if (mkdtemp(pattern.data()) == nullptr) {
        // Saved at once, since building the message can change errno.
        const int err = errno;
        error_ = "cannot make a scratch folder for the " + what + " in '" + base + "' (" +
                 std::strerror(err) + "); the " + what +
                 " would otherwise play on the player's own files. Set TMPDIR to a folder "
                 "that can be written.";
        return;
    }
    path_ = pattern;
    if (const char* old = std::getenv(USER_DIR_ENV)) {
        // Copied into a string, because setenv may invalidate the pointer getenv gave.
        previous_ = old;
        had_previous_ = true;
    }
    setenv(USER_DIR_ENV, path_.c_str(), 1);
}

RunProfile::~RunProfile() {
    if (path_.empty()) return;
    // The variable goes back first, so it does not name a deleted folder. Objects whose lifetimes
    // overlap must end in reverse order to restore the right value.
    if (had_previous_)
        setenv(USER_DIR_ENV, previous_.c_str(), 1);
    else
        unsetenv(USER_DIR_ENV);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool RunProfile::read(const std::string& path, engine::Dictionary& profile, std::string& error) {
    std::vector<uint8_t> bytes;
    const std::optional<engine::Variant> value = checked_profile(path, bytes, error);
    if (!value) return false;
    // The caller's dictionary is written on success only.
    profile = value->as_dictionary();
    return true;
}

bool RunProfile::use_copy_of(const std::string& path, std::string& error) {
    if (path_.empty()) {
        error = error_;
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!checked_profile(path, bytes, error)) return false;
    const std::string copy = engine::path::join(path_, std::string(FileManager::PROFILE_FILE));
    // Writes the very bytes that were checked, so a change to the file in between cannot get into
    // the copy.
    if (engine::FileSystem::write_file(copy, bytes.data(), bytes.size()) != engine::OK) {
        error = "cannot copy the profile '" + path + "' for the run";
        return false;
    }
    return true;
}

} // namespace game
