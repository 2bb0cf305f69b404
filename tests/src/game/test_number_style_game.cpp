// The player's scientific-notation setting in the game built through its composition root: ticked in
// the settings window, it rewrites the numbers the battle shows; unticked, the suffixes come back.
#include <gtest/gtest.h>

#include <memory>

#include "common/game_root_test_support.h"
#include "engine/ui/check_box.h"
#include "resources/data_catalog.h"
#include "resources/hero_gen.h"
#include "resources/keys/setting_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/screens/settings_menu.h"
#include "services/game_manager.h"

namespace game {
namespace {

class NumberStyleGameTest : public GameRootTest {
protected:
    Hero* hero_in_battle() {
        BattleScene* battle = enter_battle();
        EXPECT_NE(battle, nullptr) << "the battle scene opens";
        if (battle == nullptr || battle->director() == nullptr) return nullptr;
        CharacterManager* director = battle->director();
        director->spawn_hero_from_dict(
            gm->heroes().create_hero(5.0, false, gm->get_char_resource("WARRIOR_CLASS_NAME")), true, false);
        for (int i = 0; i < 10 && (director->heroes().empty() || !director->heroes().front()->active); ++i)
            harness->advance_seconds(0.5);
        return director->heroes().empty() ? nullptr : director->heroes().front();
    }
    // Opens the settings window over the battle, flips the scientific-notation box and applies.
    void flip_scientific_notation() {
        std::unique_ptr<engine::Node> made =
            harness->tree().get_scene_registry().instantiate(SettingsMenu::PATH);
        ASSERT_NE(made, nullptr);
        auto* window = dynamic_cast<SettingsMenu*>(harness->tree().get_root()->add_child(std::move(made)));
        ASSERT_NE(window, nullptr);
        harness->advance_frames(1);
        click(window->parts().use_sci_box);
        click(window->parts().apply_button);
        harness->advance_frames(1);
    }
    // A hero with a health above a trillion, its bar's label written afresh.
    static std::string huge_health_label(Hero* hero) {
        hero->change_health(4e12, 5e12);
        hero->update_hp_visuals();
        return hero->health_display().label();
    }
};

TEST_F(NumberStyleGameTest, TheSettingRewritesTheNumbersTheBattleShows) {
    Hero* hero = hero_in_battle();
    ASSERT_NE(hero, nullptr);
    EXPECT_FALSE(gm->number_style().scientific) << "suffixes by default";
    EXPECT_EQ(huge_health_label(hero), "4.0t / 5.0t");

    flip_scientific_notation();
    EXPECT_TRUE(gm->settings().get(keys::setting::USE_SCI_NOTATION, false).as_bool());
    EXPECT_TRUE(gm->number_style().scientific);
    EXPECT_EQ(huge_health_label(hero), "4.0e+12 / 5.0e+12");
    EXPECT_EQ(DataCatalog::num_to_string(2e12, hero->number_style()), "2.0e+12")
        << "the unit's texts follow the game state it fights for";

    flip_scientific_notation();
    EXPECT_FALSE(gm->number_style().scientific);
    EXPECT_EQ(huge_health_label(hero), "4.0t / 5.0t");
}

} // namespace
} // namespace game
