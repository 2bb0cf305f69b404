#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/error.h"

namespace engine {

// What the game asks of the operating system: locale, features, folders, environment, web links.
class OS {
public:
    static constexpr const char* USER_DIR_ENV = "ROWGUARD_USER_DIR";
    static constexpr const char* APP_NAME = "rowguard";

    // The OS locale from LC_ALL, LC_MESSAGES, then LANG, without encoding or modifier ("es_ES.UTF-8"
    // gives "es_ES"); "en" when unset or "C"/"POSIX".
    static std::string get_locale();
    // The language part of get_locale(): "es_ES" gives "es".
    static std::string get_locale_language();

    // Feature tags of this build: "pc" and "linux" are on, everything else ("mobile", ...) is off,
    // unless a test changes it with set_feature.
    static bool has_feature(std::string_view feature);
    static void set_feature(std::string_view feature, bool enabled);
    // Back to the desktop defaults.
    static void reset_features();

    // Folder of the running executable, without a trailing separator.
    static std::string get_executable_dir();
    static std::string get_environment(std::string_view name);
    static bool has_environment(std::string_view name);

    // Opens an http, https or store ("steam://") link with the desktop's opener. The link is passed as
    // one argument to the opener, never through a shell. Any other scheme is refused with a warning.
    static Error open_url(std::string_view url);
    // The same, with the opener's outcome to watch: OPENING while it runs, then OPENED when it exited
    // with success, FAILED when it could not start or reported a failure (no browser, no desktop).
    enum class UrlOutcome { OPENING, OPENED, FAILED };
    class UrlOpening {
    public:
        UrlOutcome outcome() const { return outcome_.load(); }
        void set(UrlOutcome outcome) { outcome_.store(outcome); }

    private:
        std::atomic<UrlOutcome> outcome_{UrlOutcome::OPENING};
    };
    static std::shared_ptr<const UrlOpening> open_url_watched(std::string_view url);
    static bool is_url_allowed(std::string_view url);
    // The opener program (default "xdg-open"); tests point it at a recorder.
    static void set_url_opener(std::string program);

    // The user data folder, without a trailing separator: env ROWGUARD_USER_DIR, else SDL's pref path
    // for "rowguard" (~/.local/share/rowguard). Created when missing. Empty when it cannot be had.
    static std::string get_user_data_dir();
};

} // namespace engine
