// The trailer scene on the test harness: which sequence plays, the item grid reused past its 24 cells,
// pair picks that end with few heroes, the heroes and mobs sequences, and the display character.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/hero_gen_test_support.h"
#include "common/io_test_support.h"
#include "common/record_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/random/random_number_generator.h"
#include "engine/scene/animation_player.h"
#include "engine/testing/harness.h"
#include "resources/record_loader.h"
#include "scenes/objects/item_icon.h"
#include "scenes/screens/trailer_character.h"
#include "scenes/screens/trailer_scene.h"

namespace game {
namespace {

// Exercises the trailer scene at two levels: plain TrailerScene objects for choosing a sequence
// and picking pairs, and full runs in a harness that is advanced by hand. A full run loads its
// records first, passes them in through lambdas that hold their own copy of the list, steps frames
// until the scene sets finished, and then reads the scene's public state. Some effects outlast
// finished, so several cases advance the clock further before they look at icons, figures or the
// grid. The last case does without the trailer scene and puts display characters straight under a
// bare node.
engine::Ref<CharClass> record(const std::string& path) {
    return game::shared_test_records()->load<CharClass>(path);
}

// Keeps the order of the names and adds one entry per name, so "warrior" is loaded from
// resources/heroes/warrior and the list's size equals the number of names.
std::vector<engine::Ref<CharClass>> heroes(std::initializer_list<const char*> names) {
    std::vector<engine::Ref<CharClass>> out;
    for (const char* name : names)
        out.push_back(record(std::string("resources/heroes/") + name));
    return out;
}

// In each row with two names both calls must be accepted, and the name given second is the one
// expected to play, so simply keeping the first call would fail.
TEST(TrailerSequence, TheFirstSwitchSetPlays) {
    struct Case {
        std::vector<const char*> set;
        const char* plays;
    };
    const Case cases[] = {
        {{}, ""},
        {{"mobs", "items"}, "items"},
        {{"ascensions", "heroes"}, "heroes"},
        {{"ascensions", "mobs"}, "mobs"},
        {{"ascensions"}, "ascensions"},
    };
    for (const Case& c : cases) {
        // Each row needs a new scene, because choices build up on the object.
        TrailerScene scene({});
        for (const char* name : c.set)
            EXPECT_TRUE(scene.choose_sequence(name)) << name;
        EXPECT_EQ(scene.chosen_sequence(), c.plays);
    }
    TrailerScene scene({});
    // An unknown name is refused and leaves the choice empty.
    EXPECT_FALSE(scene.choose_sequence("credits"));
    EXPECT_EQ(scene.chosen_sequence(), "");
}

// Pair picks never repeat an ordered pair and end once every ordered pair is used.
TEST(TrailerSequence, PairPicksEndWhenEveryOrderedPairIsUsed) {
    // The fixed seed makes a failure repeatable; the expected counts don't depend on it, since
    // each list is drained completely.
    engine::RandomNumberGenerator rng(7);
    struct Case {
        std::vector<engine::Ref<CharClass>> list;
        size_t picks; // ordered pairs there are
    };
    // A list of n heroes has n * (n - 1) ordered pairs: 2 * 1 = 2 and 4 * 3 = 12, and none for an
    // empty list or a single hero.
    const Case cases[] = {
        {{}, 0},
        {heroes({"warrior"}), 0},
        {heroes({"warrior", "wizard"}), 2},
        {heroes({"warrior", "wizard", "monk", "rogue"}), 12},
    };
    for (const Case& c : cases) {
        // The caller holds the memory of used pairs, so it has to start empty for each list.
        std::set<std::string> used;
        std::pair<size_t, size_t> pair;
        size_t made = 0;
        // The cap of 1000 only matters if pick_pair never reports the end; the count below then
        // fails instead of the test hanging.
        while (made < 1000 && TrailerScene::pick_pair(c.list, used, rng, pair)) {
            EXPECT_NE(pair.first, pair.second);
            ++made;
        }
        EXPECT_EQ(made, c.picks) << c.list.size() << " heroes";
        EXPECT_EQ(used.size(), c.picks);
    }
}

class TrailerSceneTest : public ::testing::Test {
protected:
    // The harness takes ownership of the scene; the returned pointer is only borrowed.
    TrailerScene* open(const TrailerScene::Collaborators& collaborators) {
        return harness.set_scene_as(std::make_unique<TrailerScene>(collaborators));
    }

    // Counts 60 frames to the second, so a limit of 20.0 allows 1200 frames. Running out of frames
    // is not reported here, which is why callers assert finished afterwards.
    void play_to_end(TrailerScene& scene, double limit_seconds) {
        for (int i = 0; i < static_cast<int>(limit_seconds * 60.0) && !scene.finished; ++i)
            harness.advance_frames(1);
    }

    // Declared before the harness so that it is built first and destroyed last: the user folder
    // exists for the harness's whole life.
    TempUserDir dir;
    engine::testing::Harness harness;
};

// Thirty items in a grid of 24: the 25th item takes the first cell again.
TEST_F(TrailerSceneTest, MoreThanTwentyFourItemsReuseTheGridFromItsFirstCell) {
    std::vector<engine::Ref<ItemResource>> items;
    // Records that don't load are skipped without counting, so the 30 are all usable items.
    for (const std::string& path : game::shared_test_records()->list_records("resources/items", true))
        if (items.size() < 30)
            if (engine::Ref<ItemResource> item = game::shared_test_records()->load<ItemResource>(path))
                items.push_back(item);
    ASSERT_EQ(items.size(), 30u);
    // The collaborators are filled by position: sequence name, items, heroes, mobs, ascension
    // builder, records. An empty brace leaves that source unset.
    TrailerScene* scene = open({"items", [items] { return items; }, {}, {}, {}, game::shared_test_records()});
    ASSERT_GE(scene->item_grid.size(), 24u);
    harness.advance_seconds(TrailerScene::START_WAIT - 0.1);
    EXPECT_TRUE(scene->item_cells.empty()) << "nothing before the opening wait";
    play_to_end(*scene, 20.0);
    ASSERT_TRUE(scene->finished);
    EXPECT_EQ(scene->played, "items");
    ASSERT_EQ(scene->item_cells.size(), 30u);
    // With 24 cells, k = 23 is the last cell, k = 24 wraps to 0 and k = 29 lands on 5.
    for (size_t k = 0; k < 30; ++k)
        EXPECT_EQ(scene->item_cells[k], k % scene->item_grid.size()) << k;
    // The last icons may still be fading when the scene reports its end.
    harness.advance_seconds(1.0);
    EXPECT_EQ(harness.find_name("ItemIcon"), nullptr) << "every icon goes once it has faded out";
}

// Four heroes give twelve ordered pairs, fewer than the sequence's 150: it ends after those twelve.
TEST_F(TrailerSceneTest, TheAscensionsSequenceEndsWithFewHeroes) {
    // Five names go in, which would make 20 pairs; leaving out the peasant gives 4 * 3 = 12.
    const std::vector<engine::Ref<CharClass>> list =
        heroes({"peasant", "warrior", "wizard", "monk", "rogue"});
    // Capturing has to begin before the scene runs, or the closing line would be missed.
    engine::LogCapture log;
    TrailerScene* scene = open({"ascensions",
                                {},
                                [list] { return list; },
                                {},
                                testing::ascension_builder(),
                                game::shared_test_records()});
    play_to_end(*scene, 20.0);
    ASSERT_TRUE(scene->finished);
    EXPECT_EQ(scene->pair_marks.size(), 12u);
    // The set drops duplicates, so an equal size proves that no pair was shown twice.
    EXPECT_EQ(std::set<std::string>(scene->pair_marks.begin(), scene->pair_marks.end()).size(), 12u);
    for (const std::string& mark : scene->pair_marks)
        EXPECT_EQ(mark.find("PEASANT"), std::string::npos) << "the Peasant takes no part";
    EXPECT_TRUE(log.contains(engine::LogKind::PRINT, "Trailer sequence ascensions finished"));
}

// The heroes slide into as many cells as there are heroes and then evolve one after another.
TEST_F(TrailerSceneTest, TheHeroesSequenceFillsItsCellsAndEvolves) {
    const std::vector<engine::Ref<CharClass>> list = heroes({"warrior", "wizard", "monk"});
    TrailerScene* scene = open({"heroes", {}, [list] { return list; }, {}, {}, game::shared_test_records()});
    // Spare cells are needed to show that the number of figures follows the heroes and not the
    // grid.
    ASSERT_GT(scene->hero_grid.size(), list.size());
    play_to_end(*scene, 10.0);
    ASSERT_TRUE(scene->finished);
    // Lets movement and evolving settle; the cell lookup below compares positions exactly, so a
    // figure still sliding would match none.
    harness.advance_seconds(1.0);
    std::vector<TrailerCharacter*> figures;
    for (engine::Node* n : harness.find_name("Stage")->get_children())
        if (auto* f = dynamic_cast<TrailerCharacter*>(n)) figures.push_back(f);
    ASSERT_EQ(figures.size(), 3u);
    for (TrailerCharacter* f : figures) {
        EXPECT_TRUE(f->is_evolved);
        const auto cell = std::find(scene->hero_grid.begin(), scene->hero_grid.end(), f->get_position());
        EXPECT_NE(cell, scene->hero_grid.end()) << "each stands on a cell of the grid";
    }
}

// Five mobs in a grid of more cells: five figures, and the grid rises by 680 over ten seconds.
TEST_F(TrailerSceneTest, TheMobsSequenceFillsCellsWhileTheGridRises) {
    std::vector<engine::Ref<CharClass>> list;
    for (const std::string& path : game::shared_test_records()->list_records("resources/mobs", true))
        if (list.size() < 5) list.push_back(record(path));
    TrailerScene* scene = open({"mobs", {}, {}, [list] { return list; }, {}, game::shared_test_records()});
    // Taken before playing, as the rise is measured from here.
    const float start_y = scene->enemy_grid->get_position().y;
    play_to_end(*scene, 10.0);
    ASSERT_TRUE(scene->finished);
    size_t shown = 0;
    // Figures are children of their cells, so a local position of zero means they sit exactly on
    // the cell and travel with the grid.
    for (engine::Node2D* cell : scene->enemy_cells)
        for (engine::Node* n : cell->get_children())
            if (auto* f = dynamic_cast<TrailerCharacter*>(n)) {
                ++shown;
                EXPECT_FLOAT_EQ(f->get_position().x, 0.0f);
                EXPECT_FLOAT_EQ(f->get_position().y, 0.0f);
            }
    EXPECT_EQ(shown, 5u);
    // Waiting one full rise after the end guarantees that the grid has arrived, however much of it
    // had already passed. Up is negative y, hence the subtraction.
    harness.advance_seconds(TrailerScene::ENEMY_GRID_SEC);
    EXPECT_NEAR(scene->enemy_grid->get_position().y, start_y - TrailerScene::ENEMY_GRID_RISE, 0.01);
}

// Ascended figures start their combining effect at random points between 1 and 3 seconds, so
// neighbours are out of step; a monster starts its loop at a random point too.
TEST_F(TrailerSceneTest, AscendedFiguresCombineOutOfStep) {
    auto* root = harness.set_scene(std::make_unique<engine::Node>("Stage"));
    std::vector<TrailerCharacter*> figures;
    for (int i = 0; i < 3; ++i) {
        auto f = std::make_unique<TrailerCharacter>("Figure" + std::to_string(i));
        // The resource and the ascended flag are set before the figure joins the tree, so they are
        // in place when it first runs.
        f->char_resource = record("resources/heroes/warrior");
        f->is_ascended = true;
        figures.push_back(root->add_child(std::move(f)));
    }
    harness.advance_seconds(0.2);
    std::set<double> starts;
    for (TrailerCharacter* f : figures) {
        ASSERT_TRUE(f->shown);
        EXPECT_TRUE(f->wings->is_visible());
        const double at = f->combine_player->get_current_animation_position();
        EXPECT_GE(at, 1.0);
        // The position has also moved on during the 0.2 seconds advanced above: a start at 2.95
        // may read 3.15.
        EXPECT_LE(at, 3.0 + 0.2);
        starts.insert(at);
    }
    // Equal positions would collapse in the set, so three entries mean that no two figures are in
    // step.
    EXPECT_EQ(starts.size(), 3u);
    auto plain = std::make_unique<TrailerCharacter>("Plain");
    plain->char_resource = record("resources/heroes/warrior");
    TrailerCharacter* hero = root->add_child(std::move(plain));
    harness.advance_seconds(0.2);
    EXPECT_FALSE(hero->wings->is_visible()) << "only an ascended hero has wings";
    EXPECT_EQ(hero->anim_player->get_current_animation(),
              engine::StringName(TrailerCharacter::ANIMATE_ABILITY));
}

} // namespace
} // namespace game
