// Every key the UI kit, the store service and the achievements show has an English text, and the
// format texts carry the placeholders their code fills.
#include <gtest/gtest.h>

#include "build_config.h"

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "resources/achievement.h"
#include "scenes/managers/achievement_tracker.h"
#include "scenes/screens/daily_leaderboard.h"
#include "services/steam_manager.h"

namespace game {
namespace {

using engine::TranslationServer;
namespace path = engine::path;

// Checks the shipped translation tables by loading them into the process-wide TranslationServer
// and looking keys up in English. The fixture fills that shared server before each test and
// empties it afterwards, so a test sees just the CSV files of the data directory. One test gathers
// keys from constants, literals and the achievement resources and looks each one up; the other
// searches the format texts for their placeholder tokens.
class KitTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TranslationServer& ts = TranslationServer::singleton();
        // The server outlives a single test, so texts left by an earlier one could hide a key
        // missing from the files.
        ts.clear();
        for (const auto& entry :
             std::filesystem::directory_iterator(path::join(ROWGUARD_DATA_DIR, "translations")))
            if (entry.path().extension() == ".csv") {
                // A non-fatal check: a table that fails to load is reported by its path and the
                // remaining ones are still read.
                EXPECT_EQ(ts.load_csv_file(entry.path().string()), engine::OK) << entry.path();
            }
        ts.set_locale("en");
    }
    void TearDown() override { TranslationServer::singleton().clear(); }
    static std::string english(const std::string& key) {
        return TranslationServer::singleton().translate(key);
    }
};

TEST_F(KitTextsTest, EveryShownKeyHasAnEnglishText) {
    std::vector<std::string> keys = {"HERO_FALLEN",
                                     "HERO_DIED_IN_BATTLE",
                                     "GLOSSARY_UNLOCK",
                                     DailyLeaderboard::TITLE_KEY,
                                     DailyLeaderboard::LOADING_KEY,
                                     std::string(SteamManager::DISCONNECTED_TOOLTIP),
                                     std::string(AchievementTracker::ENDLESS_ROW_TEXT),
                                     "DAILY_RUN_DATE_FORMAT",
                                     "TIME_UNTIL_DAILY_RESET_FORMAT_HM",
                                     "TIME_UNTIL_DAILY_RESET_FORMAT_M"};
    // Month numbers carry no leading zero: the keys run from MONTH_1 to MONTH_12.
    for (int month = 1; month <= 12; ++month)
        keys.push_back("MONTH_" + std::to_string(month));

    // The capture has to exist before the resources load, or their errors would go uncounted
    // below.
    engine::LogCapture log;
    AchievementTracker loader;
    const auto records =
        loader.load_resources_in_folder(path::join(ROWGUARD_DATA_DIR, "resources/achievements"), {"json"});
    // Without this, a wrong or empty folder would add no keys and the test would still pass.
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(log.error_count(), 0u);
    for (const auto& a : records)
        for (const std::string& key :
             {a->ach_name, a->description, a->unlocks, a->unlock_result_text, a->unlock_result_text2})
            if (!key.empty()) keys.push_back(key);

    for (const std::string& key : keys) {
        const std::string text = english(key);
        // A lookup that finds no text returns the key itself, so equality means a missing entry.
        EXPECT_NE(text, key) << key;
        EXPECT_FALSE(text.empty()) << key;
    }
}

TEST_F(KitTextsTest, FormatTextsCarryTheirPlaceholders) {
    struct Case {
        const char* key;
        std::vector<const char*> placeholders;
    };
    const Case cases[] = {
        {"DAILY_RUN_DATE_FORMAT", {"{month}", "{day}", "{year}"}},
        {"TIME_UNTIL_DAILY_RESET_FORMAT_HM", {"{hours}", "{minutes}"}},
        {"TIME_UNTIL_DAILY_RESET_FORMAT_M", {"{minutes}"}},
    };
    // Only presence is tested, so the wording may put {month}, {day} and {year} in whatever order
    // it likes.
    for (const Case& c : cases)
        for (const char* placeholder : c.placeholders)
            EXPECT_NE(english(c.key).find(placeholder), std::string::npos) << c.key << " " << placeholder;
    // The minutes-only text says nothing of hours.
    EXPECT_EQ(english("TIME_UNTIL_DAILY_RESET_FORMAT_M").find("{hours}"), std::string::npos);
}

} // namespace
} // namespace game
