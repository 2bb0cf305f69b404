#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/hero_test_support.h"
#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/testing/harness.h"
#include "scenes/objects/battle_input.h"
#include "services/game_manager.h"

namespace game::testing {
namespace {

using engine::Vector2;

// A pickable figure with the pick area the picker looks for; it logs the pointer calls it gets.
class Figure : public engine::Node2D, public PointerPickable {
public:
    Figure(std::string figure_name, std::vector<std::string>* log, float radius = 10.0f)
        : engine::Node2D(figure_name), name_(std::move(figure_name)), log_(log) {
        auto* area = create_child<engine::Area2D>(PICK_AREA_NAME);
        area->create_child<engine::CollisionShape2D>("Shape", engine::Shape2D::circle(radius));
        area->set_collision_layer(PICK_LAYER);
        area->set_collision_mask(0);
        area->set_monitoring(false);
    }
    void pointer_enter() override { note("enter"); }
    void pointer_exit() override { note("exit"); }
    void pointer_left_down() override { note("down"); }
    void pointer_left_up() override { note("up"); }
    void pointer_right_down() override { note("right"); }
    int64_t pointer_input_layer() const override { return layer; }
    Preference pick_preference() const override { return preference; }

    int64_t layer = 0;
    Preference preference = Preference::NONE;

private:
    void note(const char* what) { log_->push_back(name_ + ":" + what); }
    std::string name_;
    std::vector<std::string>* log_;
};

class BattleInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<engine::testing::Harness>();
        gm = harness->tree().get_root()->create_child<GameManager>();
        scene = harness->set_scene(std::make_unique<engine::Node2D>("Battle"));
    }
    void TearDown() override { harness.reset(); }
    Figure* add(const std::string& name, Vector2 at) {
        auto* f = scene->create_child<Figure>(name, &log);
        f->set_position(at);
        return f;
    }
    BattleInput* add_picker() {
        auto made = std::make_unique<BattleInput>();
        made->set_game_manager(gm);
        auto* picker = scene->add_child(std::move(made));
        harness->advance_frames(1);
        return picker;
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    std::unique_ptr<engine::testing::Harness> harness;
    GameManager* gm = nullptr;
    engine::Node* scene = nullptr;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Which figure wins under the pointer: the lowest on the screen among plain figures, the first found
// on a tie; a starting hero of the set-up screens before anything (the last one found), a figure
// ready to evolve before plain ones when it stands lower than the preferred one; figures of another
// input layer are skipped when the picker has a target layer.
TEST_F(BattleInputTest, PickRules) {
    using P = PointerPickable::Preference;
    struct Case {
        const char* what;
        std::vector<std::pair<Vector2, P>> figures; // named A, B, C in order
        int64_t target_layer;
        std::vector<int64_t> layers;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"lower wins", {{{100, 100}, P::NONE}, {{100, 105}, P::NONE}}, -1, {0, 0}, "B"},
        {"tie keeps the first", {{{100, 100}, P::NONE}, {{103, 100}, P::NONE}}, -1, {0, 0}, "A"},
        {"starting hero over a lower one",
         {{{100, 100}, P::STARTING_HERO}, {{100, 108}, P::NONE}},
         -1,
         {0, 0},
         "A"},
        {"last starting hero",
         {{{100, 100}, P::STARTING_HERO}, {{100, 96}, P::STARTING_HERO}},
         -1,
         {0, 0},
         "B"},
        {"ready beats a higher starting hero",
         {{{100, 100}, P::STARTING_HERO}, {{100, 106}, P::READY_TO_EVOLVE}},
         -1,
         {0, 0},
         "B"},
        {"ready over plain", {{{100, 100}, P::READY_TO_EVOLVE}, {{100, 108}, P::NONE}}, -1, {0, 0}, "A"},
        {"other layer skipped", {{{100, 100}, P::NONE}, {{100, 108}, P::NONE}}, 1, {1, 0}, "A"},
        {"nothing of the layer", {{{100, 100}, P::NONE}}, 2, {0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Figure*> made;
        for (size_t i = 0; i < c.figures.size(); ++i) {
            Figure* f = add(std::string(1, static_cast<char>('A' + i)), c.figures[i].first);
            f->preference = c.figures[i].second;
            f->layer = c.layers[i];
            made.push_back(f);
        }
        BattleInput* picker = add_picker();
        picker->target_layer = c.target_layer;
        engine::Node* picked = picker->pick_at(Vector2(100, 102));
        EXPECT_EQ(picked != nullptr ? picked->get_name() : std::string(), c.expected);
        for (Figure* f : made)
            f->queue_free();
        picker->queue_free();
        harness->advance_frames(1);
    }
}

// Through the input pipeline: the hover follows the lower of two overlapping figures; a press on one
// and a release over another goes to the first alone; a right press goes to the figure under the
// pointer; a press on nothing reaches no figure.
TEST_F(BattleInputTest, HoverAndButtonsThroughThePointer) {
    add("High", Vector2(100, 100));
    add("Low", Vector2(100, 106));
    add("Far", Vector2(300, 100));
    add_picker();
    harness->move_mouse(Vector2(100, 103));
    harness->advance_frames(1);
    EXPECT_EQ(take(), (Log{"Low:enter"}));
    harness->press_mouse(Vector2(100, 103));
    harness->move_mouse(Vector2(300, 100));
    harness->release_mouse(Vector2(300, 100));
    EXPECT_EQ(take(), (Log{"Low:down", "Low:exit", "Far:enter", "Low:up"}));
    harness->click(Vector2(300, 100), engine::MOUSE_BUTTON_RIGHT);
    EXPECT_EQ(take(), (Log{"Far:right"}));
    harness->click(Vector2(200, 200));
    EXPECT_EQ(take(), (Log{"Far:exit"}));
}

// The glossary suspends the picker and gives back the state it found; the battle's end switches it
// off; clicking_disabled keeps hover and right presses but drops left presses.
TEST_F(BattleInputTest, GlossaryBattleEndAndClickingDisabled) {
    add("A", Vector2(100, 100));
    add("B", Vector2(200, 100));
    BattleInput* picker = add_picker();
    harness->move_mouse(Vector2(100, 100));
    harness->advance_frames(1);
    take();
    gm->glossary_opened.emit();
    harness->move_mouse(Vector2(200, 100));
    harness->click(Vector2(200, 100));
    EXPECT_TRUE(take().empty()) << "no hover change and no press while the glossary is open";
    gm->glossary_closed.emit();
    EXPECT_FALSE(picker->disabled);
    harness->advance_frames(1);
    EXPECT_EQ(take(), (Log{"A:exit", "B:enter"}));

    picker->disabled = true;
    gm->glossary_opened.emit();
    gm->glossary_closed.emit();
    EXPECT_TRUE(picker->disabled) << "closing the glossary keeps a picker that was off before it off";
    picker->disabled = false;

    picker->clicking_disabled = true;
    harness->click(Vector2(200, 100));
    harness->click(Vector2(200, 100), engine::MOUSE_BUTTON_RIGHT);
    EXPECT_EQ(take(), (Log{"B:right"}));
    picker->clicking_disabled = false;

    gm->battle_ended.emit();
    EXPECT_TRUE(picker->disabled);
    harness->click(Vector2(100, 100));
    EXPECT_TRUE(take().empty());
}

// A figure freed while it is hovered and pressed is forgotten: the release and the next hover touch
// nothing that is gone.
TEST_F(BattleInputTest, FreedFigureIsForgotten) {
    Figure* a = add("A", Vector2(100, 100));
    BattleInput* picker = add_picker();
    harness->move_mouse(Vector2(100, 100));
    harness->press_mouse(Vector2(100, 100));
    EXPECT_EQ(picker->pressed(), a);
    a->queue_free();
    harness->advance_frames(1);
    harness->release_mouse(Vector2(100, 100));
    EXPECT_EQ(picker->hovered(), nullptr);
    EXPECT_EQ(picker->pressed(), nullptr);
    EXPECT_EQ(take(), (Log{"A:enter", "A:down"}));
}

// Real heroes under the picker: of two overlapping heroes the lower one is picked up, dragged over
// the field and dropped on a free point of the other row; the other hero stays where it was.
class PickedHeroDragTest : public HeroTest {
protected:
    engine::Ref<CharClass> knight = make_class("KNIGHT_CLASS_NAME");
};

TEST_F(PickedHeroDragTest, LowerHeroIsDraggedToTheOtherRow) {
    FakeSpawnPoint* front_high = add_point(0, 0, Vector2(200, 100));
    FakeSpawnPoint* front_low = add_point(0, 1, Vector2(200, 106));
    FakeSpawnPoint* back = add_point(1, 2, Vector2(120, 160));
    // The lower hero enters first, so on its own the higher one would take the press first.
    Hero* low = add_hero(knight, "Low", 5, Vector2(), front_low);
    Hero* high = add_hero(knight, "High", 5, Vector2(), front_high);
    auto picker = std::make_unique<BattleInput>();
    picker->set_game_manager(gm);
    scene->add_child(std::move(picker));
    hooks.picked = true;
    harness->advance_frames(2);
    press_and_hold(Vector2(200, 103));
    ASSERT_TRUE(low->presence().carried());
    EXPECT_FALSE(high->presence().carried());
    move_to(Vector2(160, 130));
    move_to(Vector2(121, 159));
    harness->release_mouse(Vector2(121, 159));
    harness->advance_seconds(1.0);
    EXPECT_EQ(low->position_node, back);
    EXPECT_EQ(low->row, 1);
    EXPECT_EQ(low->get_global_position(), back->point_position());
    EXPECT_EQ(high->position_node, front_high);
    EXPECT_TRUE(front_high->occupied);
    EXPECT_FALSE(front_low->occupied);
}

} // namespace
} // namespace game::testing
