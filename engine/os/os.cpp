/*
 * Answers the game's questions to a Linux desktop from environment variables, /proc and SDL, and
 * hands web links to an external program. The feature set, the opener's name and the cached
 * preference path are shared state, guarded by one mutex. Both ways of opening a link go through
 * spawn_opener, which checks the scheme, starts the program and leaves the waiting to a detached
 * thread. That thread reports back through a shared UrlOpening, which the caller can poll.
 */
#include "engine/os/os.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/core/string_utils.h"

// POSIX leaves declaring this to the program; it is passed on so that the opener inherits the
// game's environment.
extern char** environ;

namespace engine {

namespace {

// Not recursive: code that holds it must not call has_feature, set_feature or another function
// that locks it.
std::mutex os_mutex;

// Callers hold os_mutex while they use the reference. The transparent std::less<> lets find take a
// string_view without building a string.
std::set<std::string, std::less<>>& features() {
    static std::set<std::string, std::less<>> set{"pc", "linux"};
    return set;
}

std::string& url_opener() {
    static std::string program = "xdg-open";
    return program;
}

std::string strip_trailing_separators(std::string path) {
    // Stopping at one character keeps the root folder: "/" stays "/", while "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

} // namespace

std::string OS::get_locale() {
    std::string value;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = get_environment(name);
        // An empty variable counts as unset, so LC_ALL="" still lets LANG decide.
        if (!value.empty()) {
            break;
        }
    }
    // The cut comes before the comparison with "C" below, so that "C.UTF-8" also ends as "en".
    const size_t cut = value.find_first_of(".@");
    if (cut != std::string::npos) {
        value.resize(cut);
    }
    value = replace(value, "-", "_");
    if (value.empty() || value == "C" || value == "POSIX") {
        return "en";
    }
    return value;
}

std::string OS::get_locale_language() {
    const std::string locale = get_locale();
    // Without an underscore find gives npos, and substr then returns the whole text: "en" stays
    // "en".
    return locale.substr(0, locale.find('_'));
}

bool OS::has_feature(std::string_view feature) {
    std::lock_guard lock(os_mutex);
    return features().find(feature) != features().end();
}

void OS::set_feature(std::string_view feature, bool enabled) {
    std::lock_guard lock(os_mutex);
    if (enabled) {
        features().emplace(feature);
    } else if (auto it = features().find(feature); it != features().end()) {
        features().erase(it);
    }
}

void OS::reset_features() {
    std::lock_guard lock(os_mutex);
    features() = {"pc", "linux"};
}

std::string OS::get_executable_dir() {
    std::error_code ec;
    // The kernel's link names the running binary whatever the working directory or argv[0] says.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return ".";
    }
    return strip_trailing_separators(exe.parent_path().string());
}

std::string OS::get_environment(std::string_view name) {
    // A string_view need not end in a null character, which getenv requires, hence the copy. Unset
    // and empty both give an empty string here; has_environment tells them apart.
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::string(value) : std::string();
}

bool OS::has_environment(std::string_view name) {
    return std::getenv(std::string(name).c_str()) != nullptr;
}

bool OS::is_url_allowed(std::string_view url) {
    static constexpr std::string_view schemes[] = {"http://", "https://", "steam://"};
    for (std::string_view scheme : schemes) {
        if (url.size() > scheme.size() && nocasecmp(url.substr(0, scheme.size()), scheme) == 0) {
            return true;
        }
    }
    return false;
}

void OS::set_url_opener(std::string program) {
    std::lock_guard lock(os_mutex);
    url_opener() = program.empty() ? std::string("xdg-open") : std::move(program);
}

namespace {

// Starts the opener on the link and reaps it when it ends (it leaves no zombie behind), telling the
// outcome to `opening` when there is one.
Error spawn_opener(std::string_view url, const std::shared_ptr<OS::UrlOpening>& opening) {
    if (!OS::is_url_allowed(url)) {
        push_warning("Refused to open a link that is not http, https or steam: " + std::string(url));
        if (opening) opening->set(OS::UrlOutcome::FAILED);
        return ERR_UNAUTHORIZED;
    }
    std::string program;
    {
        // The name is copied out so that the lock is not held while the process starts.
        std::lock_guard lock(os_mutex);
        program = url_opener();
    }
    std::string link(url);
    // argv wants writable, null-terminated strings, so the link is copied too; both copies live
    // until the spawn returns.
    std::vector<char*> argv{program.data(), link.data(), nullptr};
    pid_t pid = 0;
    // Searches PATH for the program and returns the error number itself instead of setting errno.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        push_warning("Could not start " + program + " to open a link. Error: " + std::to_string(rc));
        if (opening) opening->set(OS::UrlOutcome::FAILED);
        return ERR_CANT_FORK;
    }
    // Waiting here keeps the caller from blocking. The captured shared_ptr keeps the UrlOpening
    // alive even if the caller has dropped its own.
    std::thread([pid, opening] {
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (!opening) return;
        // An opener killed by a signal, or a failed wait, counts as FAILED just like a non-zero
        // exit status.
        const bool ok = done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        opening->set(ok ? OS::UrlOutcome::OPENED : OS::UrlOutcome::FAILED);
    }).detach();
    return OK;
}

} // namespace

Error OS::open_url(std::string_view url) {
    return spawn_opener(url, nullptr);
}

std::shared_ptr<const OS::UrlOpening> OS::open_url_watched(std::string_view url) {
    auto opening = std::make_shared<UrlOpening>();
    // The Error can be dropped, since a failed start has already set FAILED in opening.
    spawn_opener(url, opening);
    return opening;
}

std::string OS::get_user_data_dir() {
    std::string dir = get_environment(USER_DIR_ENV);
    if (dir.empty()) {
        static std::string pref_dir;
        std::lock_guard lock(os_mutex);
        // SDL is asked until it gives a path, which is then kept; the environment variable is read
        // afresh on each call and wins over it.
        if (pref_dir.empty()) {
            if (char* pref = SDL_GetPrefPath("", APP_NAME)) {
                pref_dir = strip_trailing_separators(pref);
                SDL_free(pref);
            }
        }
        dir = pref_dir;
    }
    if (dir.empty()) {
        push_error("Could not determine the user data folder.");
        return {};
    }
    dir = strip_trailing_separators(dir);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        // This call sets ec anew, so an error left by is_directory for a missing folder does not
        // count as a failure.
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            push_error("Could not create the user data folder: " + dir +
                       " Error: " + std::to_string(ec.value()) + " (" + ec.message() + ")");
            return {};
        }
    }
    return dir;
}

} // namespace engine
