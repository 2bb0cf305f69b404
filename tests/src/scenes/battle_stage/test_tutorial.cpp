#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/hero_test_support.h"
#include "engine/nodes2d/line2d.h"
#include "engine/scene/timer.h"
#include "engine/ui/check_box.h"
#include "engine/ui/panel.h"
#include "resources/connection_faults.h"
#include "resources/keys/profile_keys.h"
#include "scenes/managers/tutorial_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/battle_camera.h"
#include "scenes/objects/faded_rect.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/battle_stage.h"
#include "services/game_manager.h"

namespace game::testing {
namespace {

using engine::Variant;
using engine::Vector2;

// The lessons on a battle stage with real heroes, answered with the pointer.
class TutorialTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        gm->progress().tutorial = GameManager::default_tutorial();
        gm->settings() = GameManager::init_settings();
        front = add_point(0, 0, Vector2(200, 150));
        back = add_point(1, 1, Vector2(120, 150));
        knight_hero = add_hero(knight, "K", 5, Vector2(), front);
        auto made = std::make_unique<BattleStage>();
        made->set_game_manager(gm);
        stage = scene->add_child(std::move(made));
        stage->change_game_speed = [this](double target, double mult) { speeds.push_back({target, mult}); };
        harness->advance_frames(1);
        tutorial = stage->tutorial_manager();
        ASSERT_NE(tutorial, nullptr);
        tutorial->set_director(director);
    }
    void press_ok() {
        AudioButton* ok = tutorial->ok_button();
        harness->click(ok->get_global_position() + ok->get_size() * 0.5f);
        harness->advance_frames(2);
    }
    bool flag(std::string_view key) const {
        return gm->progress().tutorial.get(Variant(engine::StringName(key)), false).as_bool();
    }
    std::string key() const { return tutorial->text()->get_tr_key(); }
    std::string button() const { return tutorial->ok_button()->get_tr_key(); }

    engine::Ref<CharClass> knight = make_class("KNIGHT_CLASS_NAME");
    FakeSpawnPoint *front = nullptr, *back = nullptr;
    Hero* knight_hero = nullptr;
    BattleStage* stage = nullptr;
    TutorialManager* tutorial = nullptr;
    std::vector<std::pair<double, double>> speeds;
};

// A fresh profile: the timer offers the move lesson at the first hero, "Continue" leads to its second
// step, "Ok!" closes it; the flag is the profile's from the first step on; while the lesson is up the
// units run at 15% under the dimmed field, after it the chosen speed comes back and the profile is
// saved; the lesson never comes again.
TEST_F(TutorialTest, FreshProfileMoveLessonThroughThePointer) {
    harness->advance_seconds(BattleStage::TUTORIAL_TIMER_SEC + 0.1);
    ASSERT_TRUE(tutorial->tutorial_active);
    harness->advance_frames(1); // the pointer is placed one frame after the panel
    EXPECT_EQ(key(), "TUTORIAL1");
    EXPECT_EQ(button(), "Continue");
    EXPECT_TRUE(flag(keys::tutorial::MOVE_CHARACTERS));
    EXPECT_EQ(tutorial->circle()->get_global_position(), knight_hero->get_global_position());
    EXPECT_TRUE(stage->tutorial_active);
    EXPECT_TRUE(stage->tutorial_timer()->is_stopped());
    ASSERT_EQ(speeds.size(), 1u);
    EXPECT_DOUBLE_EQ(speeds[0].second, 0.15);
    harness->advance_seconds(2.1);
    EXPECT_FLOAT_EQ(stage->faded_rect()->opacity(), 1.0f);
    // The line has grown from the rim of the circle to the panel.
    const engine::Line2D* line = tutorial->line();
    EXPECT_NEAR((line->get_point_position(0)).length(), TutorialManager::CIRCLE_RADIUS, 1e-3);
    EXPECT_GT((line->get_point_position(1)).length(), TutorialManager::CIRCLE_RADIUS + 10.0f);

    press_ok();
    EXPECT_EQ(key(), "TUTORIAL2");
    EXPECT_EQ(button(), "Ok!");
    EXPECT_TRUE(tutorial->tutorial_active);
    press_ok();
    harness->advance_seconds(0.5);
    EXPECT_FALSE(tutorial->tutorial_active);
    EXPECT_FALSE(tutorial->is_visible());
    EXPECT_FALSE(stage->tutorial_active);
    ASSERT_EQ(speeds.size(), 2u);
    EXPECT_DOUBLE_EQ(speeds[1].second, 1.0);
    harness->advance_seconds(1.1);
    EXPECT_FLOAT_EQ(stage->faded_rect()->opacity(), 0.0f);
    harness->advance_seconds(BattleStage::TUTORIAL_TIMER_SEC * 2);
    EXPECT_FALSE(tutorial->tutorial_active) << "each lesson once";
}

// The move lesson points at the director's first hero; a tutorial handed no director reports it and
// still opens the lesson.
TEST_F(TutorialTest, TheMoveLessonWithoutADirectorIsReported) {
    tutorial->set_director(static_cast<FakeDirector*>(nullptr));
    ConnectionFaults::clear();
    harness->advance_seconds(BattleStage::TUTORIAL_TIMER_SEC + 0.1);
    ASSERT_TRUE(tutorial->tutorial_active);
    harness->advance_frames(1);
    EXPECT_EQ(key(), "TUTORIAL1");
    int reported = 0;
    for (const ConnectionFaults::Fault& f : ConnectionFaults::faults())
        if (f.where == "battle tutorial" && f.what == "battle director")
            reported += static_cast<int>(f.times);
    EXPECT_EQ(reported, 1);
    ConnectionFaults::clear();
}

// A lesson offered while the camera shakes hard and leans in: its window stays wholly on the canvas
// for the whole shake, and its circle stands where the player sees the hero.
TEST_F(TutorialTest, ALessonsWindowStaysOnTheCanvasWhileTheCameraShakes) {
    stage->camera()->make_current();
    stage->camera()->add_trauma(1.0);
    harness->advance_seconds(BattleStage::TUTORIAL_TIMER_SEC + 0.1);
    ASSERT_TRUE(tutorial->tutorial_active);
    const engine::Rect2 canvas(0, 0, 480, 270);
    bool leaned_in = false;
    for (int i = 0; i < 60; ++i) {
        stage->camera()->add_trauma(1.0);
        harness->advance_frames(1);
        leaned_in = leaned_in || stage->camera()->get_zoom().x > 1.05f;
        const engine::Rect2 window = tutorial->panel()->get_screen_rect();
        EXPECT_TRUE(canvas.encloses(window))
            << "frame " << i << ": " << window.position.x << "," << window.position.y << " " << window.size.x
            << "x" << window.size.y;
    }
    EXPECT_TRUE(leaned_in) << "the shake leant in";
    EXPECT_EQ(tutorial->circle()->get_global_transform_with_canvas().get_origin(),
              tutorial->circle()->get_global_position())
        << "the lesson stands on the canvas itself";
}

// The order: a hero ready to evolve before an aura, an aura before the move lesson, the pickup and
// the spells after it; a report during a lesson waits for the next trigger.
TEST_F(TutorialTest, LessonOrderAndPendingSubjects) {
    stage->report_aura(knight_hero);
    EXPECT_EQ(key(), "TUTORIAL6") << "the aura lesson comes first";
    EXPECT_TRUE(flag(keys::tutorial::AURAS));
    EXPECT_FALSE(flag(keys::tutorial::MOVE_CHARACTERS));
    stage->report_synergy(knight_hero, true);
    EXPECT_EQ(key(), "TUTORIAL6") << "a report during a lesson is ignored";
    tutorial->_on_timeout_timeout(); // a "Continue" step moves on
    EXPECT_EQ(key(), "TUTORIAL7");
    tutorial->_on_timeout_timeout(); // an "Ok!" step closes
    harness->advance_seconds(0.5);
    EXPECT_FALSE(tutorial->tutorial_active);

    auto* pickup = scene->create_child<engine::Node2D>("Pickup");
    pickup->set_position(Vector2(300, 200));
    tutorial->set_item_scene(pickup);
    tutorial->has_magic = true;
    const std::vector<std::pair<std::string, std::string>> expected = {{"TUTORIAL11", "synergy_ready"},
                                                                       {"TUTORIAL1", "move_characters"},
                                                                       {"TUTORIAL8", "pick_ups"},
                                                                       {"TUTORIAL9", "magic"}};
    for (const auto& [text, flag_key] : expected) {
        SCOPED_TRACE(text);
        tutorial->trigger_tutorial();
        EXPECT_EQ(key(), text);
        EXPECT_TRUE(flag(flag_key.c_str()));
        while (tutorial->tutorial_active)
            tutorial->_on_ok_button_pressed();
        harness->advance_seconds(0.5);
    }
    tutorial->trigger_tutorial();
    EXPECT_FALSE(tutorial->tutorial_active) << "nothing left to teach";
}

// On a touch device the texts with a touch variant get "-M" and synergy lessons never come.
TEST_F(TutorialTest, TouchDeviceTexts) {
    gm->session().system = "Mobile";
    stage->report_synergy(knight_hero, false);
    EXPECT_FALSE(tutorial->tutorial_active);
    tutorial->trigger_tutorial();
    EXPECT_EQ(key(), "TUTORIAL1-M");
    tutorial->_on_ok_button_pressed();
    EXPECT_EQ(key(), "TUTORIAL2");
}

// Closing with the skip box checked marks every lesson as shown and saves the profile; after the
// settings emptied the flags every lesson shows again.
TEST_F(TutorialTest, SkipAndReplay) {
    tutorial->trigger_tutorial();
    ASSERT_TRUE(tutorial->tutorial_active);
    tutorial->skip_box()->set_pressed(true);
    tutorial->_on_ok_button_pressed();
    press_ok();
    for (std::string_view key_name :
         {keys::tutorial::SYNERGY, keys::tutorial::MAGIC, keys::tutorial::AURAS, keys::tutorial::PICK_UPS,
          keys::tutorial::BOSS_ATTACK, keys::tutorial::SUPPLY})
        EXPECT_TRUE(flag(key_name)) << key_name;
    harness->advance_seconds(0.5);
    stage->report_aura(knight_hero);
    EXPECT_FALSE(tutorial->tutorial_active);

    gm->progress().tutorial.clear();
    tutorial->trigger_tutorial();
    EXPECT_TRUE(tutorial->tutorial_active);
    EXPECT_EQ(key(), "TUTORIAL6");
}

} // namespace
} // namespace game::testing
