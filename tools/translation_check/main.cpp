// The translators' check of one locale: tool_translation_check LOCALE [--data DIR]
// prints every problem of the locale's column (texts, placeholders, glyphs, and, once the locale's
// glossary file exists, the keys that still have no text) and exits with 1 when there is any.
#include <cstdio>
#include <string>

#include "build_config.h"
#include "services/game_manager.h"
#include "tools/translation_check/translation_checker.h"

using translation_check::TranslationChecker;

namespace {

// Returns 2 so that a caller can tell a wrong command line from exit code 1, which means problems
// in the tables. The locales printed come from the same array that main tests LOCALE against.
int usage() {
    std::fprintf(stderr, "usage: tool_translation_check LOCALE [--data DIR]\n  LOCALE is one of:");
    for (std::string_view locale : game::GameManager::added_languages)
        std::fprintf(stderr, " %.*s", static_cast<int>(locale.size()), locale.data());
    std::fprintf(stderr, "\n  DIR is the game's data folder (default: the source tree's data/)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string locale;
    std::string data = std::string(ROWGUARD_SOURCE_DIR) + "/data";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A "--data" in last place has no value, so it fails this test, is refused as a locale for
        // its dash, and ends in usage(). A second locale ends there too.
        if (arg == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else if (locale.empty() && !arg.starts_with("-")) {
            locale = arg;
        } else {
            return usage();
        }
    }
    bool known = false;
    for (std::string_view l : game::GameManager::added_languages)
        known = known || l == locale;
    if (!known) return usage();

    const std::string folder = data + "/translations";
    const translation_check::Tables tables = TranslationChecker::read_folder(folder);
    // This call also passes on the files that could not be read, which check_locale does not
    // mention. A bad header in one table therefore fails the run for whichever locale was asked.
    std::vector<std::string> problems = TranslationChecker::check_columns(tables);
    for (std::string& p : TranslationChecker::check_locale(folder, tables, locale))
        problems.push_back(std::move(p));
    for (const std::string& p : problems)
        std::printf("%s\n", p.c_str());
    const auto [filled, total] = TranslationChecker::coverage(tables, locale);
    const bool complete_required = TranslationChecker::is_filled(folder, locale);
    const std::string note = complete_required
                                 ? std::string()
                                 : " (not filled yet: glossary/" + locale + ".md makes every key required)";
    // The counts do not decide the exit code: an unfilled locale with 40 of 50 texts and no other
    // problem still exits with 0.
    std::printf("%s: %zu of %zu keys have a text%s; %zu problem%s\n", locale.c_str(), filled, total,
                note.c_str(), problems.size(), problems.size() == 1 ? "" : "s");
    return problems.empty() ? 0 : 1;
}
