// The glossary's authored content: every status and mechanic entry loads with its icon and an English
// text for its name and description; together the statuses stand for every status the abilities name;
// the catalogue's items, idols and spells are records of their folders (checked once those folders
// hold records).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/record_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "resources/glossary_catalogue.h"
#include "resources/record_loader.h"

namespace game {
namespace {

// Takes a path without the resource prefix, adds it, and tries each place such a path may stand
// for until one exists on disk.
bool asset_exists(const std::string& path) {
    for (const std::string& file : engine::path::candidates(std::string(engine::path::RES_PREFIX) + path))
        if (std::filesystem::exists(file)) return true;
    return false;
}

class GlossaryContentTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The translations go into the process-wide
    // server, where they stay loaded for the tests that follow.
    static void SetUpTestSuite() {
        engine::TranslationServer::singleton().load_folder(
            engine::path::join(engine::path::data_dir(), "translations"));
    }
    // An ordinary member, so each test reads its own catalogue, though all of them use the same
    // shared records.
    const GlossaryCatalogue catalogue =
        GlossaryCatalogue::load(*game::shared_test_records(), GlossaryCatalogue::PATH);
};

TEST_F(GlossaryContentTest, EveryStatusAndMechanicEntryLoadsWithItsIconAndTexts) {
    // The paths are what the catalogue asks for and the statuses what was loaded, so a record that
    // fails to load shows up as a difference in size.
    ASSERT_EQ(catalogue.statuses.size(), catalogue.status_paths.size()) << "every status record loads";
    ASSERT_EQ(catalogue.mechanics.size(), catalogue.mechanic_paths.size()) << "every mechanic record loads";
    // A lower bound, so statuses can be added without touching this test; the mechanics below must
    // be exactly three.
    EXPECT_GE(catalogue.statuses.size(), 38u);
    EXPECT_EQ(catalogue.mechanics.size(), 3u);
    // Shared by both lists, so a mechanic may not carry the name of a status either.
    std::set<std::string> names;
    for (const auto* list : {&catalogue.statuses, &catalogue.mechanics}) {
        for (const auto& entry : *list) {
            SCOPED_TRACE(entry->glossary_name);
            EXPECT_TRUE(names.insert(entry->glossary_name).second) << "names are unique";
            // The name and the description are themselves the keys looked up in the translations.
            EXPECT_TRUE(engine::TranslationServer::singleton().has_translation(entry->glossary_name));
            EXPECT_TRUE(engine::TranslationServer::singleton().has_translation(entry->glossary_desc));
            EXPECT_TRUE(asset_exists(entry->glossary_icon)) << entry->glossary_icon;
        }
    }
    // A tag on a mechanic would go unnoticed by the next test, which gathers tags from the
    // statuses alone.
    for (const auto& mechanic : catalogue.mechanics)
        EXPECT_TRUE(mechanic->associated_tags.empty());
}

TEST_F(GlossaryContentTest, TheStatusesStandForEveryStatusTheAbilitiesName) {
    // The status words the heroes' and enemies' abilities use, each needing a button.
    const std::vector<std::string> needed{"poison",       "burn",       "slow",       "rooted",
                                          "marked",       "runic_mark", "aegis_mark", "reverberating_mark",
                                          "armor_break",  "brittle",    "oily",       "wet",
                                          "stun",         "frozen",     "confusion",  "strong_curse",
                                          "curse",        "doom",       "moneybags",  "bounty_claim",
                                          "off_balance",  "goading",    "shield",     "ice_shield",
                                          "invulnerable", "haste",      "buff",       "def_up",
                                          "double_str",   "double_dex", "regen",      "riposte",
                                          "evasive",      "evade_next", "duel",       "focus_target",
                                          "gamble",       "vengeful",   "lifelink",   "attack_lifelink",
                                          "thorns",       "thorny"};
    // A multiset keeps repeats: a tag claimed by two statuses counts 2 and fails below, where a
    // plain set would hide it.
    std::multiset<std::string> tags;
    for (const auto& status : catalogue.statuses)
        for (const std::string& tag : status->associated_tags)
            tags.insert(tag);
    // Checked in one direction: a status may have further tags that are not in this list, and one
    // status may answer for several of these words.
    for (const std::string& tag : needed)
        EXPECT_EQ(tags.count(tag), 1u) << tag << " has exactly one entry";
}

TEST_F(GlossaryContentTest, TheMobListsLeaveOutTheSummonsOnly) {
    EXPECT_FALSE(catalogue.mobs.empty());
    EXPECT_EQ(catalogue.ignored_mobs.size(), 7u) << "every ignored mob record loads";
    // A set merges equal names, so the count below is 1 when the name is present and 0 when it is
    // not.
    std::set<std::string> listed;
    for (const auto& mob : catalogue.mobs)
        listed.insert(mob->char_name);
    // Each ignored mob must also be found among the mobs: being ignored does not take a record out
    // of the full list.
    for (const auto& ignored : catalogue.ignored_mobs)
        EXPECT_EQ(listed.count(ignored->char_name), 1u);
}

TEST_F(GlossaryContentTest, TheCatalogueNamesOnlyRecordsOfItsFolders) {
    // names points into the catalogue, the names it asks for; found holds the names read from the
    // records that were loaded.
    struct Case {
        const std::vector<std::string>* names;
        std::vector<std::string> found;
        const char* what;
    };
    std::vector<std::string> items, idols, spells;
    for (const auto& i : catalogue.items)
        items.push_back(i->item_name);
    for (const auto& i : catalogue.boss_idols)
        idols.push_back(i->item_name);
    for (const auto& s : catalogue.magic)
        spells.push_back(s->magic_name);
    // 65 names in all.
    EXPECT_EQ(catalogue.item_names.size(), 3u + 40u + 7u + 15u);
    EXPECT_EQ(catalogue.idol_names.size(), 25u);
    EXPECT_EQ(catalogue.magic_names.size(), 15u);
    for (const Case& c :
         {Case{&catalogue.item_names, items, "items"}, Case{&catalogue.idol_names, idols, "idols"},
          Case{&catalogue.magic_names, spells, "spells"}}) {
        // A repeated name makes the set smaller than the list it was built from.
        std::set<std::string> unique(c.names->begin(), c.names->end());
        EXPECT_EQ(unique.size(), c.names->size()) << c.what << " are named once";
        // Skips just the comparison with the records; the sizes and the uniqueness have been
        // checked by now.
        if (c.found.empty()) continue; // their records are not authored yet
        const std::set<std::string> have(c.found.begin(), c.found.end());
        // Extra records that the catalogue does not name pass unnoticed; a name without a record
        // fails.
        for (const std::string& name : *c.names)
            EXPECT_EQ(have.count(name), 1u) << c.what << ": " << name;
    }
}

// The catalogue is read once per loader and kept by it: a second loader over the same data, asking
// after a first one has, gets the records it loaded itself, and the first keeps its own.
TEST(GlossaryCatalogueKept, EachLoaderKeepsTheCatalogueItRead) {
    // The references below point into catalogues kept by these loaders, so both loaders must
    // outlive them.
    RecordLoader first;
    RecordLoader second;
    const GlossaryCatalogue& of_first = GlossaryCatalogue::get(first);
    // Asked while the first catalogue is already there, so one kept for all loaders together would
    // be handed out here and fail the address check below.
    const GlossaryCatalogue& of_second = GlossaryCatalogue::get(second);
    // Entry 0 of both lists is read further down, so the test must stop if there is none.
    ASSERT_FALSE(of_first.statuses.empty());
    ASSERT_EQ(of_second.statuses.size(), of_first.statuses.size());
    EXPECT_NE(&of_first, &of_second);
    // Compares the record objects, not their contents, which are the same because both loaders
    // read the same data.
    EXPECT_NE(of_first.statuses[0], of_second.statuses[0]);
    // Loading the same path again from the same loader gives the very object the catalogue holds.
    EXPECT_EQ(of_second.statuses[0], second.load<GlossaryResource>(of_second.status_paths[0]));
    // Asked again after the second loader has had its turn, which must not have displaced the
    // first one's catalogue.
    EXPECT_EQ(&GlossaryCatalogue::get(first), &of_first) << "read once per loader";
    EXPECT_EQ(of_first.statuses[0], first.load<GlossaryResource>(of_first.status_paths[0]));
}

} // namespace
} // namespace game
