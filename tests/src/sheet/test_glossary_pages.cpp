// The glossary pages' readings of a record: grades, speed words, resistance lines, rarity and the
// kind of item, and the paths a portrait may be loaded from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/ui/check_box.h"
#include "resources/item_resource.h"
#include "resources/portrait_path.h"
#include "scenes/objects/glossary_button.h"
#include "scenes/screens/glossary.h"
#include "scenes/screens/glossary_char_window.h"
#include "scenes/screens/glossary_item_window.h"

namespace game {
namespace {

TEST(GlossaryPages, GradesAndSpeedWordsReadTheClassRecord) {
    // The letters skip E: 0 is F and 1 is already D.
    const std::vector<std::pair<int64_t, const char*>> grades{{0, "F"}, {1, "D"}, {2, "C"},
                                                              {3, "B"}, {4, "A"}, {5, "S"}};
    for (const auto& [value, letter] : grades)
        EXPECT_STREQ(GlossaryCharWindow::grade(value), letter);
    // The values sit on both sides of each border. Slow begins at 0.3 and Very Fast no later than
    // 0.8, while Average is met at 0.5 but neither at 0.49 nor at 0.51.
    const std::vector<std::pair<double, const char*>> speeds{
        {0.29, "Very Slow"}, {0.3, "Slow"},      {0.49, "Slow"},    {0.5, "Average"},
        {0.51, "Fast"},      {0.8, "Very Fast"}, {1.2, "Very Fast"}};
    for (const auto& [speed, word] : speeds)
        EXPECT_STREQ(GlossaryCharWindow::speed_word(speed), word) << speed;
}

TEST(GlossaryPages, ResistanceLinesAreTranslatedTitleCasedKeysJoinedOnce) {
    // A server of its own instead of the shared one, so texts loaded by other tests cannot change
    // the lines.
    engine::TranslationServer ts;
    // Nothing is added for "Magic Damage", so its case shows that a key without a translation
    // appears as its title-cased self.
    ts.add_translation("en", "Fire", "Fire");
    ts.add_translation("en", "Ice", "Ice");
    ts.add_translation("en", "None", "None");
    ts.add_translation("ja", "Fire", "火");
    ts.add_translation("ja", "Ice", "氷");
    ts.set_locale("en");
    struct Case {
        const char* tags;
        const char* locale;
        std::string line;
    };
    // In ", fire, ,FIRE:5" the blank parts are dropped and the value after the colon is cut off.
    // "fire" and "FIRE" then both become "Fire", which is listed once. Japanese joins the words
    // with its own separator.
    const std::vector<Case> cases{
        {"fire:20, ice", "en", "Fire, Ice"},
        {", fire, ,FIRE:5", "en", "Fire"},
        {"", "en", "None"},
        {"  ", "en", "None"},
        {"magic_damage", "en", "Magic Damage"},
        {"fire, ice", "ja", "火・ 氷"},
    };
    for (const Case& c : cases) {
        ts.set_locale(c.locale);
        EXPECT_EQ(GlossaryCharWindow::tag_line(ts, c.tags), c.line) << c.tags;
    }
}

TEST(GlossaryPages, AnItemIsStackableUnlessBoughtOnceOrConsumed) {
    engine::TranslationServer texts;
    // One page shows all the items in turn, so each display must also clear the boxes the item
    // before it had ticked.
    GlossaryItemWindow page(texts);
    struct Case {
        bool buy_once, consumable, spell;
        bool stackable_ticked, consumable_ticked, spell_ticked;
    };
    // Being a spell has no say in whether an item stacks; the last item fails to stack because it
    // is bought once.
    const std::vector<Case> cases{{false, false, false, true, false, false},
                                  {true, false, false, false, false, false},
                                  {false, true, false, false, true, false},
                                  {true, false, true, false, false, true}};
    for (const Case& c : cases) {
        auto item = engine::make_ref<ItemResource>();
        item->item_name = "Test Item";
        item->buy_once = c.buy_once;
        item->consumable = c.consumable;
        item->item_spell = c.spell;
        page.display_item(item);
        EXPECT_EQ(page.stackable_box->is_pressed(), c.stackable_ticked);
        EXPECT_EQ(page.consumable_box->is_pressed(), c.consumable_ticked);
        EXPECT_EQ(page.spell_box->is_pressed(), c.spell_ticked);
    }
    EXPECT_STREQ(GlossaryItemWindow::rarity_word(3), "Legendary");
    // A rarity of 7 has no word of its own and falls back to the common one.
    EXPECT_STREQ(GlossaryItemWindow::rarity_word(7), "Common");
}

TEST(GlossaryPages, UnlockedEntriesComeFirstAndAchievementsByIdEachGroupInOrder) {
    engine::TranslationServer texts; // the entries are sorted, never shown
    std::vector<std::unique_ptr<GlossaryButton>> owned;
    // owned keeps the buttons alive while the tests use plain pointers. Those stay valid as the
    // vector grows, because it moves the unique_ptrs and not the buttons.
    auto make = [&owned, &texts](bool unlocked, int64_t id) {
        owned.push_back(std::make_unique<GlossaryButton>(texts));
        owned.back()->unlocked = unlocked;
        owned.back()->id = id;
        return owned.back().get();
    };
    GlossaryButton* a = make(false, 3);
    GlossaryButton* b = make(true, 1);
    GlossaryButton* c = make(false, 2);
    GlossaryButton* d = make(true, 4);
    std::vector<GlossaryButton*> list{a, b, c, d};
    Glossary::sort_unlocked(list);
    // Within each group the order of the list is kept and ids are ignored: a with id 3 stays ahead
    // of c with id 2.
    EXPECT_EQ(list, (std::vector<GlossaryButton*>{b, d, a, c}));
    std::vector<GlossaryButton*> all_locked{a, c};
    Glossary::sort_unlocked(all_locked);
    EXPECT_EQ(all_locked, (std::vector<GlossaryButton*>{a, c}));
    std::vector<GlossaryButton*> by_id{a, b, c, d};
    Glossary::sort_by_id(by_id);
    // Ids run 1, 2, 3, 4 here, so locked and unlocked buttons are mixed: sorting by id pays no
    // heed to the lock.
    EXPECT_EQ(by_id, (std::vector<GlossaryButton*>{b, c, a, d}));
}

TEST(PortraitPaths, OnlyImagesInsideTheGameOrTheModsFolderAreLoaded) {
    const std::string mods = "/tmp/rowguard-portrait-mods";
    struct Case {
        std::string path;
        bool accepted;
    };
    // Several refused paths end in .png, so it is their place and not their ending that rules them
    // out. The mods path with ".." begins with the accepted folder, so comparing the beginning of
    // the text would not be enough. The .gd and .tscn files lie inside assets and are refused for
    // their ending.
    const std::vector<Case> cases{
        {"assets/characters/heroes/warrior.png", true},
        {"res://assets/characters/heroes/warrior.png", true},
        {"assets/../../../etc/passwd.png", false},
        {"../outside.png", false},
        {"/etc/hosts.png", false},
        {mods + "/knight/knight.png", true},
        {mods + "/../escape.png", false},
        {"user://ascensions/x.png", false},
        {"assets/characters/heroes/warrior.gd", false},
        {"assets/scripts/run.tscn", false},
        {"assets\\..\\x.png", false},
        {"", false},
    };
    // loadable returns the path to load, or an empty string when it refuses, so a non-empty result
    // means accepted.
    for (const Case& c : cases)
        EXPECT_EQ(!PortraitPath::loadable(c.path, mods).empty(), c.accepted) << c.path;
    // A path without a prefix comes back with the resource prefix added.
    EXPECT_EQ(PortraitPath::loadable("assets/a.png", mods), "res://assets/a.png");
    EXPECT_TRUE(PortraitPath::loadable(mods + "/k.png", "").empty()) << "no mods folder, no absolute paths";
}

} // namespace
} // namespace game
