// The autoplay options: repair of old settings, the four tabs, moving and switching entries off with
// the mouse and by touch, ascension marks and quantities, and settings that survive a restart.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_root_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/io/path.h"
#include "engine/ui/check_box.h"
#include "resources/char_class.h"
#include "resources/hero_unlock_table.h"
#include "resources/item_resource.h"
#include "resources/keys/profile_keys.h"
#include "scenes/objects/idle_options.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/magic_panel.h"
#include "scenes/objects/resource_order_row.h"
#include "services/file_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

// Runs the autoplay editor on short, known lists and checks what it writes into the profile's
// autoplay_settings. A test fills that dictionary first and then calls make_editor(), because the
// editor repairs and completes the saved keys as it is set up. Rows are then moved, switched or
// marked by direct calls, clicks, drags or touches, and key() reads the result back from the
// settings. Entries are stored by name, so names() and strings() convert between name lists and
// engine arrays.
Array names(std::initializer_list<std::string> list) {
    Array out;
    for (const std::string& n : list)
        out.append(n);
    return out;
}

// Turns a stored array into plain strings, so whole lists can be compared at once and a failed
// check prints their names.
std::vector<std::string> strings(const Array& a) {
    std::vector<std::string> out;
    for (const Variant& v : a)
        out.push_back(v.as_string());
    return out;
}

// Adds an autoplay run and small test lists to the game built by GameRootTest. The lists stay the
// same for a whole test, while make_editor() may be called again and again to see how a new editor
// reads the current settings.
class IdleOptionsTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        // A fatal failure in the base SetUp() returns only from that function, so without this
        // check the lines below could use a gm that was never set.
        if (HasFatalFailure()) return;
        gm->run().idle_mode = true;
        // Takes the names of the first six classes, in the same order as make_editor() adds the
        // classes themselves. So heroes[i] is the name of entry i before any reordering.
        for (int i = 0; i < 6 && i < static_cast<int>(gm->classes().hero_resources.size()); ++i)
            heroes.push_back(gm->classes().hero_resources[static_cast<size_t>(i)]->char_name);
        for (int i = 0; i < 5; ++i) {
            engine::Ref<ItemResource> idol(new ItemResource());
            idol->item_name = "Idol " + std::to_string(i);
            idols.push_back(idol);
        }
    }
    // The editor with six heroes, five idols, two items and the spells, as the scene.
    IdleOptions* make_editor(bool show = true) {
        // All lists, the row factory and the manager are filled in before the editor becomes the
        // scene, since it reads them while it is set up. With show set to false the heroes tab
        // isn't displayed, which lets a test look at the repaired settings alone.
        auto made = std::make_unique<IdleOptions>();
        for (size_t i = 0; i < heroes.size(); ++i)
            made->hero_list.append(gm->classes().hero_resources[i]);
        for (const engine::Ref<ItemResource>& idol : idols)
            made->idol_list.append(idol);
        for (const char* n : {"Item A", "Item B"}) {
            engine::Ref<ItemResource> item(new ItemResource());
            item->item_name = n;
            made->item_list.append(item);
        }
        for (const engine::Ref<MagicResource>& s : MagicPanel::load_catalogue(services->records()))
            made->magic_list.append(s);
        // The editor calls this for each row it needs, so every call has to return a new row.
        made->row_template = [] { return std::make_unique<ResourceOrderRow>(); };
        made->game_manager = gm;
        // The harness owns the scene and editor is a plain pointer to it. A further make_editor()
        // replaces the scene, so rows and pointers from the earlier one must not be used again.
        editor = harness->set_scene_as(std::move(made));
        if (show) editor->change_visible(true);
        harness->advance_frames(1);
        return editor;
    }
    // A missing key reads as an empty array. Tests that need to tell missing from empty have to
    // look at the settings directly.
    Array key(std::string_view k) const {
        return gm->setup().autoplay_settings.get(StringName(k), Array()).as_array();
    }
    ResourceOrderRow* row(size_t i) const { return editor->ordered_list.at(i); }
    // Worked out from the current layout, so it has to be asked for again once rows have moved.
    Vector2 centre(size_t i) const { return row(i)->get_global_rect().get_center(); }

    std::vector<std::string> heroes;
    std::vector<engine::Ref<ItemResource>> idols;
    IdleOptions* editor = nullptr;
};

// One saved version and which of the three switched-off lists must survive its repair. A nil
// version stands for a record without the version key.
struct RepairCase {
    const char* what;
    Variant version;
    bool heroes_kept, items_kept, spells_kept;
};

TEST_F(IdleOptionsTest, OldSettingsAreRepairedByTheirVersion) {
    const RepairCase cases[] = {
        {"version 0", Variant(int64_t{0}), false, false, false},
        {"no version", Variant(), false, false, false},
        {"version 1", Variant(int64_t{1}), true, true, false},
        {"version 2", Variant(int64_t{2}), true, true, true},
    };
    for (const RepairCase& c : cases) {
        Dictionary s;
        // For the nil case the key is left out altogether, which must be treated like version 0.
        if (!c.version.is_nil()) s.set(StringName(keys::autoplay::IDLE_PRIORITY_VERSION), c.version);
        // The saved order names one known class and one that the editor's list doesn't contain, to
        // show what the repair does with each.
        s.set(StringName(keys::autoplay::HERO_PRIORITY), names({heroes[2], "Gone Class"}));
        s.set(StringName(keys::autoplay::IDLE_DISABLED_HEROES), names({heroes[5]}));
        s.set(StringName(keys::autoplay::IDLE_DISABLED_ITEMS), names({"Item B"}));
        s.set(StringName(keys::autoplay::IDLE_DISABLED_SPELLS), names({"Comet"}));
        s.set(StringName(keys::autoplay::IDOL_PRIORITY), names({"Idol 3", "Idol 0"}));
        gm->setup().autoplay_settings = s;
        // The tab stays hidden, so only the repair runs and the unknown class is still in the list
        // when it is checked.
        make_editor(false);
        // Versions before 1 lose all three lists. Version 1 loses only the spells, and version 2
        // keeps everything.
        EXPECT_EQ(key(keys::autoplay::IDLE_DISABLED_HEROES).size(), c.heroes_kept ? 1 : 0) << c.what;
        EXPECT_EQ(key(keys::autoplay::IDLE_DISABLED_ITEMS).size(), c.items_kept ? 1 : 0) << c.what;
        EXPECT_EQ(key(keys::autoplay::IDLE_DISABLED_SPELLS).size(), c.spells_kept ? 1 : 0) << c.what;
        EXPECT_EQ(
            gm->setup().autoplay_settings.get(StringName(keys::autoplay::IDLE_PRIORITY_VERSION), 0).as_int(),
            2);
        // Every entry missing from a priority key is appended at its end, in list order.
        const std::vector<std::string> hp = strings(key(keys::autoplay::HERO_PRIORITY));
        // Two saved names plus the five missing classes make seven. The order is heroes[2], "Gone
        // Class", then heroes[0] and the rest.
        ASSERT_EQ(hp.size(), 7u) << c.what;
        EXPECT_EQ(hp[0], heroes[2]);
        EXPECT_EQ(hp[2], heroes[0]);
        // No item order was saved, so the whole list is filled in from the editor's items.
        EXPECT_EQ(strings(key(keys::autoplay::ITEM_PRIORITY)),
                  (std::vector<std::string>{"Item A", "Item B"}));
        EXPECT_EQ(key(keys::autoplay::SPELLS_PRIORITY).size(), 15);
        // The hero list follows the saved order; the idols not listed count as switched off.
        EXPECT_EQ(IdleOptions::name_of(editor->hero_list[0]), heroes[2]);
        // Idols are the exception to the appending: a missing name carries meaning here, so the
        // saved pair must stay as it is.
        EXPECT_EQ(strings(key(keys::autoplay::IDOL_PRIORITY)),
                  (std::vector<std::string>{"Idol 3", "Idol 0"}));
        EXPECT_TRUE(key(keys::autoplay::ASCEND_PRIORITY).is_empty());
        // The default is a nil Variant, so this check passes only if the repair has really created
        // the dictionary.
        EXPECT_EQ(gm->setup()
                      .autoplay_settings.get(StringName(keys::autoplay::QUANTITY_LIMITS), Variant())
                      .get_type(),
                  Variant::DICTIONARY);
    }
    // An empty idol list is refilled with every idol, all switched on.
    gm->setup().autoplay_settings = Dictionary{{StringName(keys::autoplay::IDOL_PRIORITY), Array()}};
    make_editor();
    EXPECT_EQ(key(keys::autoplay::IDOL_PRIORITY).size(), 5);
    // A saved class the tab lacks is dropped the first time the heroes tab shows.
    gm->setup().autoplay_settings =
        Dictionary{{StringName(keys::autoplay::IDLE_PRIORITY_VERSION), int64_t{2}},
                   {StringName(keys::autoplay::HERO_PRIORITY), names({"Gone Class", heroes[1]})}};
    make_editor();
    // "Gone Class", heroes[1] and the five appended classes would be seven. Showing the tab
    // removes the unknown one and leaves six, with heroes[1] in front.
    EXPECT_EQ(key(keys::autoplay::HERO_PRIORITY).size(), 6);
    EXPECT_EQ(strings(key(keys::autoplay::HERO_PRIORITY))[0], heroes[1]);
}

TEST_F(IdleOptionsTest, TheTabsShowTheirListsWithTheirHeaders) {
    gm->setup().autoplay_settings =
        Dictionary{{StringName(keys::autoplay::IDOL_PRIORITY), names({"Idol 3", "Idol 0", "Idol 1"})}};
    make_editor();
    EXPECT_EQ(editor->current_target_resource, "heroes");
    EXPECT_EQ(editor->header()->get_tr_key(), "Purchase Priority");
    EXPECT_EQ(editor->ordered_list.size(), 6u);
    // The spells tab is the longest with 15 entries, so the pool must hold that many rows even
    // while the heroes tab uses six of them.
    EXPECT_GE(editor->row_pool().size(), 15u) << "one pool, as long as the longest list";
    // This switch goes through a real click on the tab, the later one to idols through a direct
    // call. Both must lead to the same state.
    harness->click(editor->tab_button("spells")->get_global_rect().get_center());
    EXPECT_EQ(editor->current_target_resource, "spells");
    EXPECT_EQ(editor->header()->get_tr_key(), "Casting Priority");
    EXPECT_FALSE(editor->tab_button("heroes")->is_pressed());
    EXPECT_EQ(editor->ordered_list.size(), 15u);
    editor->show_resource_list("idols");
    // The rows are read by index below, up to row 4, so a shorter list has to stop the test here.
    ASSERT_EQ(editor->ordered_list.size(), 5u);
    // Listed idols first, the others switched off at the end.
    EXPECT_EQ(IdleOptions::name_of(row(0)->resource_data), "Idol 3");
    EXPECT_TRUE(row(3)->is_disabled);
    EXPECT_TRUE(row(4)->is_disabled);
}

// A change of language while the editor is open retitles its tabs and switches.
TEST_F(IdleOptionsTest, TheTabsAndSwitchesFollowAChangeOfLanguage) {
    engine::TranslationServer& texts = engine::TranslationServer::singleton();
    // The texts are added by hand in both languages, so the test doesn't depend on the translation
    // files.
    texts.add_translation("en", "AUTOPLAY_HEROES", "Heroes");
    texts.add_translation("en", "AUTO_HERO", "Buy heroes");
    texts.add_translation("de", "AUTOPLAY_HEROES", "Helden");
    texts.add_translation("de", "AUTO_HERO", "Helden kaufen");
    texts.set_locale("en");
    make_editor();
    // The switch's node carries the name of its settings key, which is how it is found here.
    auto* hire = dynamic_cast<engine::CheckBox*>(editor->find_child(keys::autoplay::AUTO_HERO, false));
    ASSERT_NE(hire, nullptr);
    EXPECT_EQ(editor->tab_button("heroes")->get_text(), "Heroes");
    EXPECT_EQ(hire->get_text(), "Buy heroes");
    texts.set_locale("de");
    harness->advance_frames(1);
    EXPECT_EQ(editor->tab_button("heroes")->get_text(), "Helden");
    EXPECT_EQ(hire->get_text(), "Helden kaufen");
    texts.set_locale("en");
    // No frame passes between the change of locale and this check, so the text has to follow at
    // once. The switch back also leaves the shared translation server in English.
    EXPECT_EQ(editor->tab_button("heroes")->get_text(), "Heroes");
}

// A request to move the row at index from to index to, with the full order expected afterwards.
struct MoveCase {
    int64_t from, to;
    std::vector<int> order; // resulting order of the original indices
};

TEST_F(IdleOptionsTest, MovesPutTheEntryInThePlaceOfTheRowItWasDroppedOn) {
    // The last hero is switched off, so the enabled block is 0 to 4. An entry goes in before the
    // target row: 4 to 1 gives 0 4 1 2 3 5, and 2 to 3 changes nothing. Targets 5 and 99 both end
    // at the last enabled place. A switched-off entry and a source outside the list don't move.
    const MoveCase cases[] = {
        {4, 1, {0, 4, 1, 2, 3, 5}},  {1, 5, {0, 2, 3, 4, 1, 5}},  {2, 2, {0, 1, 2, 3, 4, 5}},
        {2, 3, {0, 1, 2, 3, 4, 5}},  {0, 99, {1, 2, 3, 4, 0, 5}}, {5, 0, {0, 1, 2, 3, 4, 5}},
        {-1, 0, {0, 1, 2, 3, 4, 5}}, {9, 0, {0, 1, 2, 3, 4, 5}},
    };
    for (const MoveCase& c : cases) {
        // Without a saved hero order the editor fills it in list order, so each case starts from 0
        // to 5 again.
        gm->setup().autoplay_settings =
            Dictionary{{StringName(keys::autoplay::IDLE_PRIORITY_VERSION), int64_t{2}},
                       {StringName(keys::autoplay::IDLE_DISABLED_HEROES), names({heroes[5]})}};
        make_editor();
        editor->move_requested(c.from, c.to);
        std::vector<std::string> expected;
        for (int i : c.order)
            expected.push_back(heroes[static_cast<size_t>(i)]);
        EXPECT_EQ(strings(key(keys::autoplay::HERO_PRIORITY)), expected) << c.from << " -> " << c.to;
    }
}

TEST_F(IdleOptionsTest, SwitchingOffKeepsTheMinimumAndMovesTheEntryToTheEnd) {
    // Two of six heroes are off, which leaves four enabled, one more than the minimum of three.
    // heroes[1] also has an ascension mark that switching it off must remove.
    gm->setup().autoplay_settings =
        Dictionary{{StringName(keys::autoplay::IDLE_PRIORITY_VERSION), int64_t{2}},
                   {StringName(keys::autoplay::IDLE_DISABLED_HEROES), names({heroes[3], heroes[4]})},
                   {StringName(keys::autoplay::ASCEND_PRIORITY), names({heroes[1]})}};
    make_editor();
    // Four enabled: switching one off works and puts it at the end; it leaves the ascension marks.
    editor->disable_toggled(1);
    EXPECT_EQ(strings(key(keys::autoplay::HERO_PRIORITY)).back(), heroes[1]);
    EXPECT_TRUE(key(keys::autoplay::ASCEND_PRIORITY).is_empty());
    EXPECT_EQ(key(keys::autoplay::IDLE_DISABLED_HEROES).size(), 3);
    // Three enabled: refused.
    editor->disable_toggled(0);
    // The refused call must leave both the settings and the row as they were, so the list and the
    // row's own flag are checked.
    EXPECT_EQ(key(keys::autoplay::IDLE_DISABLED_HEROES).size(), 3);
    EXPECT_FALSE(row(0)->is_disabled);
    // Switching back on puts it just after the enabled block.
    editor->disable_toggled(5);
    // Heroes 0, 2 and 5 are still enabled and fill the first three places, so heroes[1] comes back
    // at index 3, before the two that remain off. Its old place isn't restored.
    EXPECT_EQ(strings(key(keys::autoplay::HERO_PRIORITY))[3], heroes[1]);
    EXPECT_EQ(key(keys::autoplay::IDLE_DISABLED_HEROES).size(), 2);
    // Idols: off leaves idol_priority, on comes back after the last enabled one.
    editor->show_resource_list("idols");
    // No idol key was saved, so all five start enabled and row 0 is Idol 0. Switched off, it moves
    // to row 4, which is the row switched on again next.
    editor->disable_toggled(0);
    EXPECT_EQ(strings(key(keys::autoplay::IDOL_PRIORITY)),
              (std::vector<std::string>{"Idol 1", "Idol 2", "Idol 3", "Idol 4"}));
    editor->disable_toggled(4);
    EXPECT_EQ(strings(key(keys::autoplay::IDOL_PRIORITY)),
              (std::vector<std::string>{"Idol 1", "Idol 2", "Idol 3", "Idol 4", "Idol 0"}));
    // Every spell may be switched off.
    editor->show_resource_list("spells");
    // Row 0 is used every time, because a spell that is switched off moves to the end and the next
    // enabled one takes its place. After 15 calls each spell has been switched exactly once.
    for (int i = 0; i < 15; ++i)
        editor->disable_toggled(0);
    EXPECT_EQ(key(keys::autoplay::IDLE_DISABLED_SPELLS).size(), 15);
}

TEST_F(IdleOptionsTest, MarksAndQuantitiesGoIntoTheSettings) {
    gm->setup().autoplay_settings =
        Dictionary{{StringName(keys::autoplay::IDLE_PRIORITY_VERSION), int64_t{2}}};
    make_editor();
    // Marked in the order 3, 1 but stored as 1, 3: the list follows the rows and not the order of
    // the clicks.
    editor->ascend_toggled(3, true);
    editor->ascend_toggled(1, true);
    EXPECT_EQ(strings(key(keys::autoplay::ASCEND_PRIORITY)),
              (std::vector<std::string>{heroes[1], heroes[3]}));
    editor->ascend_toggled(1, false);
    EXPECT_EQ(strings(key(keys::autoplay::ASCEND_PRIORITY)), (std::vector<std::string>{heroes[3]}));
    // The limit is stored under the hero's name, so it stays with that hero when the rows are
    // reordered.
    editor->quantity_changed(2, 4);
    const Dictionary limits =
        gm->setup()
            .autoplay_settings.get(StringName(keys::autoplay::QUANTITY_LIMITS), Dictionary())
            .as_dictionary();
    EXPECT_EQ(limits.get(StringName(heroes[2]), 0).as_int(), 4);
    editor->show_resource_list("spells");
    // Spells have no quantity, so this call must add nothing and the hero's limit stays the only
    // entry.
    editor->quantity_changed(0, 9);
    EXPECT_EQ(gm->setup()
                  .autoplay_settings.get(StringName(keys::autoplay::QUANTITY_LIMITS), Dictionary())
                  .as_dictionary()
                  .size(),
              1);
    // The switches write their keys at once; the filters count as on when missing.
    EXPECT_TRUE(editor->switch_box("buy_str_heroes")->is_pressed());
    EXPECT_TRUE(editor->hero_shade()->is_visible());
    harness->click(editor->switch_box("auto_hero")->get_global_rect().get_center());
    // The default here is false, so the check passes only if the click has written the key.
    EXPECT_TRUE(gm->setup().autoplay_settings.get(StringName(keys::autoplay::AUTO_HERO), false).as_bool());
    EXPECT_FALSE(editor->hero_shade()->is_visible());
}

TEST_F(IdleOptionsTest, ARowIsDraggedToANewPlaceWithTheMouseAndByTouch) {
    gm->setup().autoplay_settings =
        Dictionary{{StringName(keys::autoplay::IDLE_PRIORITY_VERSION), int64_t{2}}};
    make_editor();
    // Set SPELLS_SHOT to a file path to get a picture of the editor before the drags. Without the
    // variable this block is skipped and the test result doesn't depend on it.
    if (const char* shot = std::getenv("SPELLS_SHOT")) {
        // Loads the real texts for the picture, so the labels show words instead of their keys.
        engine::TranslationServer::singleton().load_folder(
            engine::path::join(engine::path::data_dir(), "translations"));
        editor->change_visible(true);
        harness->advance_frames(2);
        harness->save_png(shot);
    }
    harness->drag(centre(4), centre(1), 10);
    EXPECT_EQ(strings(key(keys::autoplay::HERO_PRIORITY))[1], heroes[4])
        << "mouse drag from 5th to 2nd place";
    // Read again after the mouse drag, which has already changed the order to 0 4 1 2 3 5. The
    // touch drag is judged against this list.
    const std::vector<std::string> before = strings(key(keys::autoplay::HERO_PRIORITY));
    harness->touch_drag(0, centre(0), centre(3), 10);
    const std::vector<std::string> after = strings(key(keys::autoplay::HERO_PRIORITY));
    // The dragged entry ends at index 3 and the ones it passed move up by one: 0 4 1 2 3 5 becomes
    // 4 1 2 0 3 5.
    EXPECT_EQ(after[3], before[0]) << "touch drag from 1st to 4th place";
    EXPECT_EQ(after[0], before[1]);
}

TEST_F(IdleOptionsTest, AHeldTouchSwitchesTheEntryOffOnce) {
    gm->setup().autoplay_settings =
        Dictionary{{StringName(keys::autoplay::IDLE_PRIORITY_VERSION), int64_t{2}}};
    make_editor();
    double now = 0.0;
    // The rows measure the hold with this clock instead of real time, so the test decides how long
    // a touch lasts. The whole pool is changed, since any of its rows may be put to use.
    for (ResourceOrderRow* r : editor->row_pool())
        r->msec_clock = [&now] { return static_cast<uint64_t>(now * 1000.0); };
    const std::string held = heroes[2];
    // Kept from before the touch, because the row moves to the end once it is switched off while
    // the finger stays where it was.
    const Vector2 at = centre(2);
    harness->send(engine::InputEventScreenTouch::make(0, true, at));
    // Holds the touch for 20 steps of 0.05 s, one second in all. The frames in between give the
    // row the chance to notice that the hold is long enough.
    for (int i = 0; i < 20; ++i) {
        now += 0.05;
        harness->advance_frames(1);
    }
    harness->send(engine::InputEventScreenTouch::make(0, false, at));
    // Exactly one name is expected. If the hold fired again while the finger stayed down, the
    // entry would be switched back on or another one would follow.
    EXPECT_EQ(strings(key(keys::autoplay::IDLE_DISABLED_HEROES)), (std::vector<std::string>{held}));
    EXPECT_EQ(strings(key(keys::autoplay::HERO_PRIORITY)).back(), held);
    // A touch lifted early does nothing.
    harness->send(engine::InputEventScreenTouch::make(0, true, centre(0)));
    // 0.3 s is too short for a hold, so lifting the finger now must cancel it.
    now += 0.3;
    harness->advance_frames(2);
    harness->send(engine::InputEventScreenTouch::make(0, false, centre(0)));
    // Another second passes after the release, to show that no hold is still waiting to fire. The
    // list must keep its single entry.
    now += 1.0;
    harness->advance_frames(2);
    EXPECT_EQ(key(keys::autoplay::IDLE_DISABLED_HEROES).size(), 1);
}

TEST_F(IdleOptionsTest, TheSettingsSurviveARestart) {
    gm->setup().autoplay_settings =
        Dictionary{{StringName(keys::autoplay::IDLE_PRIORITY_VERSION), int64_t{2}}};
    make_editor();
    // Moving the fifth hero to the front gives 4 0 1 2 3 5. Switching off row 1 then sends
    // heroes[0] to the end, for a final order of 4 1 2 3 5 0.
    editor->move_requested(4, 0);
    editor->disable_toggled(1);
    const std::vector<std::string> order = strings(key(keys::autoplay::HERO_PRIORITY));
    gm->save_profile();
    // Waits until pending saves are written, as the game is torn down next and the new one reads
    // the profile from the user folder.
    services->file_manager()->flush_saves();
    // The game quits and starts again on the same user folder.
    harness.reset();
    // From here until gm is fetched again, the fixture's gm and editor still point into the old
    // game and must not be used.
    services.reset();
    engine::testing::Harness::Options options;
    options.registry = &registry;
    harness = std::make_unique<engine::testing::Harness>(options);
    // Built on the new harness's tree, so the harness has to exist first.
    services = std::make_unique<GameServices>(harness->tree(),
                                              GameServices::Options{std::string(engine::StoreFactory::FAKE)});
    harness->advance_frames(1);
    // The manager belongs to the new services, so the pointer has to be renewed before key() or
    // make_editor() is called.
    gm = services->game_manager();
    // Set again by hand as in SetUp(), since this is a new run in a new game.
    gm->run().idle_mode = true;
    // Checked before an editor exists, which proves that the order came from the saved profile and
    // wasn't rebuilt by the editor.
    EXPECT_EQ(strings(key(keys::autoplay::HERO_PRIORITY)), order);
    make_editor();
    // Building the editor must not change an order that is already complete and valid.
    EXPECT_EQ(strings(key(keys::autoplay::HERO_PRIORITY)), order);
    EXPECT_EQ(IdleOptions::name_of(row(0)->resource_data), heroes[4]);
    EXPECT_TRUE(row(5)->is_disabled);
}

// The heroes tab offers what the tavern can: the five starting classes on a fresh profile, then each
// class the player has earned; never a locked class nor the summon-only turret.
TEST_F(IdleOptionsTest, TheGameBuildsTheEditorAsAScene) {
    // Loads the scene anew on each call and returns the class names in its hero list. That makes
    // it possible to compare the list before and after something is unlocked.
    auto built_heroes = [this] {
        EXPECT_EQ(harness->set_scene(IdleOptions::PATH), engine::OK);
        auto* built = dynamic_cast<IdleOptions*>(harness->get_scene());
        std::vector<std::string> out;
        // An empty list makes the comparisons below fail with a message, where using the null
        // pointer would crash the test program.
        if (built == nullptr) return out;
        EXPECT_EQ(built->magic_list.size(), 15);
        // The scene starts hidden and stays so until change_visible(true) is called.
        EXPECT_FALSE(built->is_visible());
        for (const Variant& c : built->hero_list)
            out.push_back(IdleOptions::name_of(c));
        return out;
    };
    const std::vector<std::string> starting(HeroUnlockTable::STARTING_CLASSES.begin(),
                                            HeroUnlockTable::STARTING_CLASSES.end());
    EXPECT_EQ(built_heroes(), starting);
    // Two ways to earn a class are tested: the duelist through an achievement and the bard through
    // a skill tag.
    gm->unlock_achievement("map_1_quest1", 0); // the duelist's row
    gm->progress().skill_tags.set(StringName("unlock_bard"), int64_t{1});
    std::vector<std::string> earned = starting;
    earned.push_back("DUELIST_CLASS_NAME");
    earned.push_back("BARD_CLASS_NAME");
    const std::vector<std::string> shown = built_heroes();
    // The whole list is compared, order included: the starting classes come first, then the
    // duelist and the bard, with nothing else in between.
    EXPECT_EQ(shown, earned);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string("TURRET_CLASS_NAME")), 0);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string("PALADIN_CLASS_NAME")), 0) << "still locked";
}

} // namespace
} // namespace game
