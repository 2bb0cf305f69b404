// The front end as the composition root connects it: its scene registry builds each front-end screen
// under the path the rest of the game opens it by, and the save service reaches the real main menu
// when the adventure save is deleted.
#include <gtest/gtest.h>

#include <string>

#include "common/data_test_support.h"
#include "common/game_root_test_support.h"
#include "interfaces/main_menu_interface.h"
#include "interfaces/pause_menu_interface.h"
#include "interfaces/window_interface.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/screens/main_menu.h"
#include "services/fade_manager.h"
#include "services/file_manager.h"

namespace game {
namespace {

using FrontEndGame = GameRootTest;

// Each case pairs a path with whether the node built from it must be a WindowInterface. The flag
// is compared with the result of the cast, so the test fails both when a window loses that
// interface and when a plain screen gains it.
TEST_F(FrontEndGame, TheRegistryBuildsEachFrontEndScreenUnderItsPath) {
    struct Case {
        std::string path;
        bool window; // takes Escape from the window stack
    };
    for (const Case& c :
         {Case{std::string(GameManager::MAIN_MENU_SCENE), false}, Case{PauseMenuInterface::PATH, true},
          Case{"scenes/screens/settings_menu", true}, Case{"scenes/screens/clarity_menu", true},
          Case{"scenes/screens/credits", false}, Case{"scenes/screens/please_wishlist", false}}) {
        SCOPED_TRACE(c.path);
        // The node never enters the tree; the unique_ptr frees it at the end of each pass.
        std::unique_ptr<engine::Node> made = registry.instantiate(c.path);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(dynamic_cast<WindowInterface*>(made.get()) != nullptr, c.window);
    }
    // The temporary owner lives until the whole comparison has run, so the cast pointer is tested
    // while its node still exists.
    EXPECT_NE(dynamic_cast<PauseMenuInterface*>(registry.instantiate(PauseMenuInterface::PATH).get()),
              nullptr);
}

TEST_F(FrontEndGame, DeletingTheAdventureSaveDisablesTheMenusLoad) {
    FileManager* files = services->file_manager();
    files->save_adventure_data(sample_adventure(1));
    files->flush_saves();
    gm->session().game_opened = true;
    services->fade_manager()->fade_to_scene(GameManager::MAIN_MENU_SCENE);
    // Waits at most 60 frames and stops as soon as the fade ends. If the menu has still not been
    // entered by then, the cast below gives null and the test stops there.
    for (int i = 0; i < 60 && services->fade_manager()->is_fading(); ++i)
        harness->advance_frames(1);
    auto* menu = dynamic_cast<MainMenu*>(harness->get_scene());
    ASSERT_NE(menu, nullptr);
    // Checked first, so that the disabled state at the end can only come from the deletion.
    EXPECT_FALSE(menu->load_button->is_disabled());
    // No frame is advanced after this call, so the button has to be disabled within the deletion
    // itself, not on a later update.
    files->delete_adventure_data();
    EXPECT_TRUE(menu->load_button->is_disabled());
}

TEST_F(FrontEndGame, OpeningTheMainMenuPutsEveryEarnedClassInTheGlossary) {
    // An achievement row and a skill row of the hero-unlock table hold; the rest do not.
    gm->unlock_achievement("map_1_quest1", 0);
    // Both unlocks are in place before the fade starts, because the glossary is read only once the
    // menu has been entered.
    gm->progress().skill_tags.set(engine::StringName("unlock_valkyries"), int64_t{1});
    gm->session().game_opened = true;
    services->fade_manager()->fade_to_scene(GameManager::MAIN_MENU_SCENE);
    for (int i = 0; i < 60 && services->fade_manager()->is_fading(); ++i)
        harness->advance_frames(1);
    ASSERT_NE(dynamic_cast<MainMenu*>(harness->get_scene()), nullptr);
    for (const char* earned : {"DUELIST_CLASS_NAME", "SUN_VALKYRIE_CLASS_NAME", "MOON_VALKYRIE_CLASS_NAME"})
        EXPECT_TRUE(gm->progress().glossary_unlocks.has(engine::Variant(earned))) << earned;
    // The control case: without it, a menu that put every class in the glossary would pass too.
    EXPECT_FALSE(gm->progress().glossary_unlocks.has(engine::Variant("PEASANT_CLASS_NAME")));
}

TEST_F(FrontEndGame, TheFrontEndArtIsBaked) {
    engine::TextureCache& textures = harness->tree().textures();
    for (const char* path : {"res://assets/ui/main_menu/background.png",
                             "res://assets/ui/main_menu/title.png", "res://assets/ui/main_menu/lightning.png",
                             "res://assets/ui/settings/panel.png", "res://assets/ui/settings/pause_panel.png",
                             "res://assets/ui/settings/aura.png", "res://assets/ui/settings/spark.png"})
        EXPECT_TRUE(baked_texture(textures, path)) << path;
    for (int64_t size = 0; size < int64_t(MainMenu::CURSOR_IMAGES.size()); ++size) {
        const engine::Ref<engine::Texture> cursor =
            baked_texture(textures, MainMenu::cursor_image_path(size));
        // An assert, not an expect, because the width is read through this pointer here and again
        // in the next pass as the previous size.
        ASSERT_TRUE(cursor) << size;
        // Size 0 has no smaller neighbour; from size 1 on, each image is compared with the one at
        // size - 1.
        if (size > 0) {
            EXPECT_GT(cursor->get_width(),
                      baked_texture(textures, MainMenu::cursor_image_path(size - 1))->get_width())
                << "each pointer size is larger than the one before";
        }
    }
}

} // namespace
} // namespace game
