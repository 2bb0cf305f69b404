// The adventure's map widgets on a screen of the whole game: the quest box with its ticks, the map
// button with its lock, tint and choice, and the route history line with its defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adventure_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/ui/check_box.h"
#include "engine/ui/texture_rect.h"
#include "resources/keys/profile_keys.h"
#include "resources/record_loader.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/map_widgets.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

// Each test places one or more widgets on an otherwise empty screen, so no route or hub has to be
// opened. Clicks still go through the whole game's input.
class MapWidgetsTest : public AdventureGameTest {
protected:
    void SetUp() override {
        // The base sets up the harness and services, so it has to run before the scene is replaced
        // by a bare control.
        AdventureGameTest::SetUp();
        harness->set_scene(std::make_unique<engine::Control>("Screen"));
    }
    // The scene takes ownership of the widget, and the returned pointer only borrows it. Whatever
    // a widget reads on entering the tree must be set before this call. Two frames pass before it
    // returns, so callers see a widget that has been set up and laid out.
    template <typename T> T* place(std::unique_ptr<T> widget, engine::Vector2 at, engine::Vector2 size) {
        widget->set_position(at);
        widget->set_size(size);
        T* raw = harness->get_scene()->add_child(std::move(widget));
        harness->advance_frames(2);
        return raw;
    }
    engine::Ref<AdventureMap> map(const char* file) const {
        return services->records().load<AdventureMap>(std::string("resources/maps/") + file);
    }
    // Reads the key, not the translated text, so the result does not depend on the language.
    static std::string row_text(engine::Control* row) {
        return row->get_node_as<LocalizedLabel>("Text")->get_tr_key();
    }
};

TEST_F(MapWidgetsTest, TheQuestBoxTicksWonQuestsSkipsEmptyAndUnknownOnesAndHidesWithoutQuests) {
    engine::Ref<AdventureMap> shipped = map("map_01_deep_woods");
    ASSERT_TRUE(shipped);
    // The changed quest list goes into a new map, because inserting into the loaded record would
    // alter it for whoever else holds it.
    auto woods = engine::make_ref<AdventureMap>();
    woods->map_name = shipped->map_name;
    woods->quests = shipped->quests;
    ASSERT_EQ(woods->quests.size(), 3u);
    // The list now has five entries: quest, empty, quest, quest, unknown. Putting the empty one in
    // the middle shows that skipping it does not shift the ticks of the quests after it.
    woods->quests.insert(woods->quests.begin() + 1, "");
    woods->quests.push_back("resources/achievements/no_such_quest");
    // Only the second quest counts as won, which gives the ticks false, true, false below.
    gm->progress().achievements.set(StringName(keys::achievements::UNLOCKED),
                                    engine::Array{Variant("map_1_quest2")});
    auto* box = place(std::make_unique<QuestBox>(harness->tree().translations()), {0, 0}, {236, 114});
    engine::LogCapture log;
    box->setup_from_map(woods, gm->progress().achievements);
    // Called after the setup, because it acts on the tick boxes the setup has made. It stops them
    // taking the mouse but leaves their state as it is.
    box->deactivate_check_boxes();
    harness->advance_frames(1);
    const std::vector<engine::Control*> rows = box->rows();
    ASSERT_EQ(rows.size(), 3u) << "the empty entry and the missing record give no row";
    EXPECT_TRUE(log.has_error("no_such_quest")) << "a quest that cannot be found is reported";
    const std::vector<bool> ticked{false, true, false};
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* tick = rows[i]->get_node_as<engine::CheckBox>("Check");
        EXPECT_EQ(tick->is_pressed(), ticked[i]) << i;
        EXPECT_EQ(tick->get_mouse_filter(), engine::Control::MOUSE_FILTER_IGNORE)
            << "ticks are not the player's";
        EXPECT_FALSE(row_text(rows[i]).empty());
    }
    // A click on a tick changes nothing.
    click(rows[0]->get_node_as<engine::CheckBox>("Check"));
    EXPECT_FALSE(rows[0]->get_node_as<engine::CheckBox>("Check")->is_pressed());

    // Another map replaces the rows; one without quests hides the box.
    box->setup_from_map(map("map_02_dusty_canyon"), gm->progress().achievements);
    harness->advance_frames(1);
    EXPECT_EQ(box->rows().size(), map("map_02_dusty_canyon")->quests.size());
    // The endless map has no quests. The old rows must go and the box must hide, so no ticks of
    // the previous map stay on view.
    box->setup_from_map(map("endless"), gm->progress().achievements);
    harness->advance_frames(1);
    EXPECT_TRUE(box->rows().empty());
    EXPECT_FALSE(box->is_visible());
}

TEST_F(MapWidgetsTest, AMapButtonNamesItsMapAndALockedOneRefusesTheClick) {
    // Shared by all the cases, so each one compares the count before and after its click, not a
    // fixed total.
    std::vector<engine::Ref<AdventureMap>> chosen;
    struct Case {
        const char* file;
        bool locked;
        bool gold;
    };
    // One plain map, one locked and one endless. Only the endless one has the gold tint and its
    // marker.
    const Case cases[] = {
        {"map_01_deep_woods", false, false}, {"map_03_lost_caverns", true, false}, {"endless", false, true}};
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto made = std::make_unique<MapButton>(harness->tree().translations());
        // The map is given before the button is placed, so that its name and look are ready when
        // the checks read them.
        made->map_resource = map(c.file);
        ASSERT_TRUE(made->map_resource);
        MapButton* button = place(std::move(made), {0, y}, {110, 20});
        // Rows are 24 apart and buttons 20 high, so no button covers another and each click lands
        // on the one under test.
        y += 24;
        if (c.locked) {
            button->set_tooltip("LOCKED");
            button->set_locked(true);
        }
        button->map_selected.connect([&](engine::Ref<AdventureMap> m) { chosen.push_back(m); });
        EXPECT_EQ(button->name_label->get_tr_key(), button->map_resource->map_name);
        EXPECT_TRUE(button->name_label->is_visible_in_tree()) << "the name shows over the picture";
        EXPECT_EQ(button->lock_marker->is_visible(), c.locked);
        EXPECT_EQ(button->is_disabled(), c.locked);
        EXPECT_EQ(button->endless_marker->is_visible(), c.gold);
        EXPECT_EQ(button->get_modulate() == MapButton::GOLD_TINT, c.gold);
        if (c.locked) {
            EXPECT_FALSE(button->get_tooltip_text().empty());
        }
        const size_t before = chosen.size();
        click(button);
        ASSERT_EQ(chosen.size(), before + (c.locked ? 0 : 1));
        if (!c.locked) {
            EXPECT_EQ(chosen.back(), button->map_resource);
        }
        // Unlocked again, it takes the click; disabled for the run, it stays shut even when unlocked.
        if (c.locked) {
            // The lock and the run's own block are two separate states, and the button takes
            // clicks only when neither is set. Lifting the lock while the block stands leaves it
            // disabled; lifting the block as well opens it.
            button->set_map_disabled(true);
            button->set_locked(false);
            EXPECT_TRUE(button->is_disabled());
            button->set_map_disabled(false);
            EXPECT_FALSE(button->is_disabled());
            click(button);
            EXPECT_EQ(chosen.size(), before + 1);
        }
    }
}

TEST_F(MapWidgetsTest, AHistoryLineShowsItsBattleAndFallsBackOnDefaults) {
    std::vector<engine::Ref<AdventureMap>> maps;
    // A path that gives no record is left out, and the list needs at least one map for the case of
    // a known battle.
    for (const char* path : AdventureMap::BATTLE_MAPS)
        if (engine::Ref<AdventureMap> m = services->records().load<AdventureMap>(path)) maps.push_back(m);
    ASSERT_FALSE(maps.empty());
    // The picture shown when a line's map is not found. It is fetched from the same texture store
    // the lines use, so comparing the two references tells whether a line has its own picture.
    const engine::Ref<engine::Texture> unknown =
        baked_texture(harness->tree().textures(), "res://assets/backgrounds/maps/unknown_map.png");
    struct Case {
        const char* what;
        Dictionary entry;
        std::string name, difficulty, kills, lost;
        bool own_picture;
    };
    const std::string known = maps[0]->map_name;
    // The second case has no keys at all, so each number falls back to 0. In the third, the text
    // "many" counts as 0 kills, the missing heroes_lost is 0, and the difficulty 2.0 is shown as
    // "2" without its fraction. The unknown name is still shown, but with the fallback picture.
    const Case cases[] = {
        {"a battle of the route",
         Dictionary{{StringName("map_name"), Variant(known)},
                    {StringName("difficulty"), Variant(int64_t{7})},
                    {StringName("kills"), Variant(int64_t{42})},
                    {StringName("heroes_lost"), Variant(int64_t{1})}},
         known, "7", "42", "1", true},
        {"an empty entry", Dictionary(), "", "0", "0", "0", false},
        {"a map the game does not know, and values that are no numbers",
         Dictionary{{StringName("map_name"), Variant("Sunken Isle")},
                    {StringName("kills"), Variant("many")},
                    {StringName("difficulty"), Variant(2.0)}},
         "Sunken Isle", "2", "0", "0", false},
    };
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto made = std::make_unique<MapHistoryLine>(harness->tree().translations());
        // Both fields are filled before the line is placed: the entry gives the texts, and the
        // list of maps is where its name is looked up for a picture.
        made->map_history_dict = c.entry;
        made->possible_maps = maps;
        MapHistoryLine* line =
            place(std::move(made), {0, y}, {MapHistoryLine::WIDTH, MapHistoryLine::HEIGHT});
        y += 20;
        EXPECT_EQ(line->name_label->get_tr_key(), c.name);
        EXPECT_EQ(line->difficulty_label->get_text(), c.difficulty);
        EXPECT_EQ(line->kills_label->get_text(), c.kills);
        EXPECT_EQ(line->lost_label->get_text(), c.lost);
        EXPECT_EQ(line->icon->get_texture() != unknown, c.own_picture);
        EXPECT_TRUE(line->icon->get_texture()) << "a line always shows a picture";
    }
}

} // namespace
} // namespace game
