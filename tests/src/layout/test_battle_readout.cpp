// The wave and tier readout over a battle whose camera zooms on a hero (an ultimate) and shakes: in
// every frame the wave caption and its count are drawn wholly on the canvas and clear of the HUD's top
// bar, read from what the frame draws.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle_cli.h"
#include "common/io_test_support.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "interfaces/camera_interface.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/objects/difficulty_readout.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/battle_scene.h"
#include "services/game_manager.h"

namespace game {
namespace {

// Where a control is drawn this frame (empty when it is not drawn).
engine::Rect2 drawn_rect(engine::SceneTree& tree, const engine::Control* control) {
    engine::CanvasRenderer renderer;
    for (const engine::CanvasRenderer::DrawItem& d : renderer.collect(tree))
        if (d.item == control)
            return d.transform.xform(engine::Rect2(engine::Vector2(), control->get_size()));
    return engine::Rect2();
}

TEST(BattleReadout, TheWaveCounterStaysClearOfTheTopBarWhileTheCameraZoomsAndShakes) {
    TempUserDir dir;
    BattleSession::Options options;
    options.seed = 7;
    options.speed_index = 5;
    BattleSession session(options);
    for (const engine::Variant& lesson : session.game_manager()->progress().tutorial.keys())
        session.game_manager()->progress().tutorial.set(lesson, true);
    std::string error;
    ASSERT_TRUE(session.start(error)) << error;
    for (int i = 0; i < 60 * 30 && !session.director()->map_started; ++i)
        session.step_frame();
    ASSERT_TRUE(session.director()->map_started);
    // A few frames for the readout to fade in.
    for (int i = 0; i < 60; ++i)
        session.step_frame();

    DifficultyReadout* readout = session.scene()->difficulty()->readout();
    ASSERT_NE(readout, nullptr);
    auto* bar = dynamic_cast<engine::Control*>(session.tree().get_root()->find_child("MenuBar", true));
    ASSERT_NE(bar, nullptr) << "the HUD's top bar";
    auto* strip = dynamic_cast<engine::Control*>(bar->find_child("Strip", false));
    ASSERT_NE(strip, nullptr);
    CameraInterface* camera = session.game_manager()->current_camera();
    ASSERT_NE(camera, nullptr) << "the battle's camera";
    ASSERT_FALSE(session.director()->heroes().empty());

    struct Case {
        const char* name;
        int64_t zoom_level; // 0: no zoom
        double trauma;
    };
    const Case cases[] = {{"zoomed", 4, 0.0}, {"shaking", 0, 1.0}, {"zoomed and shaking", 4, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.zoom_level > 0) camera->zoom_on_character(session.director()->heroes().front(), c.zoom_level);
        if (c.trauma > 0.0) camera->add_trauma(c.trauma);
        // Through the zoom in, its hold and the way back, and the shake dying away.
        for (int frame = 0; frame < 60; ++frame) {
            session.step_frame();
            const engine::Rect2 bar_rect = drawn_rect(session.tree(), strip);
            ASSERT_TRUE(bar_rect.has_area());
            const engine::Control* parts[] = {readout->caption_label(), readout->wave_count_label()};
            for (const engine::Control* part : parts) {
                const engine::Rect2 at = drawn_rect(session.tree(), part);
                ASSERT_TRUE(at.has_area()) << part->get_name() << " at frame " << frame;
                EXPECT_TRUE(engine::Rect2(0, 0, 480, 270).encloses(at))
                    << part->get_name() << " at frame " << frame;
                EXPECT_GE(at.position.y, bar_rect.position.y + bar_rect.size.y)
                    << part->get_name() << " at frame " << frame << " lies under the top bar";
            }
        }
    }
}

} // namespace
} // namespace game
