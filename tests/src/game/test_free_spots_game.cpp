// The free hero spots of a battle built through the composition root, as the player sees them: a
// hero picked up and carried over the field shows every free spot on the canvas, and none once it
// is put down; a hire in the tavern shows them as the tavern slides away, and for a while after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/game_root_test_support.h"
#include "engine/render/image.h"
#include "engine/ui/button.h"
#include "resources/hero_gen.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/spawn_node.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/screens/battle_figures.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/battle_stage.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/tavern.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Vector2;

class FreeSpotsTest : public GameRootTest {
protected:
    // A battle on the first map with three heroes on their spots, every lesson seen.
    CharacterManager* battle_with_heroes() {
        gm->run().game_mode = GameManager::BATTLE;
        battle = enter_battle();
        EXPECT_NE(battle, nullptr) << "the battle scene opens";
        if (battle == nullptr || battle->director() == nullptr) return nullptr;
        CharacterManager* d = battle->director();
        for (const char* cls : {"WARRIOR_CLASS_NAME", "RANGER_CLASS_NAME", "WIZARD_CLASS_NAME"})
            d->spawn_hero_from_dict(gm->heroes().create_hero(5.0, false, gm->get_char_resource(cls)), true,
                                    false);
        for (int i = 0; i < 10 && !(d->heroes().size() == 3 && d->heroes().front()->active); ++i)
            harness->advance_seconds(0.5);
        return d;
    }
    // The free spots that no hero's figure (with its bars) stands over.
    std::vector<SpawnNode*> free_spots(const CharacterManager& d) const {
        std::vector<SpawnNode*> out;
        for (const auto* row : {&d.spawn_points().hero_back(), &d.spawn_points().hero_front()})
            for (SpawnNode* p : *row) {
                if (p->occupied || p->disable) continue;
                const Vector2 at = p->get_global_position();
                const bool under_figure = std::any_of(d.heroes().begin(), d.heroes().end(), [&](Hero* h) {
                    const Vector2 f = h->sprite_holder->get_global_position();
                    return std::abs(f.x - at.x) < 20.0f && at.y > f.y - 40.0f && at.y < f.y + 14.0f;
                });
                if (!under_figure) out.push_back(p);
            }
        return out;
    }
    // The spots whose ring shows on the canvas now: the pixel of its top rim in the spot's colour.
    int spots_seen(const std::vector<SpawnNode*>& spots) {
        const engine::Image shot = harness->capture();
        int seen = 0;
        for (SpawnNode* p : spots) {
            const Vector2 at = p->get_global_transform_with_canvas().get_origin();
            const engine::Color c = shot.get_pixel(int(std::floor(at.x)), int(std::floor(at.y)) - 4);
            const engine::Color want = p->node_color;
            if (std::abs(c.r - want.r) < 0.12f && std::abs(c.g - want.g) < 0.12f &&
                std::abs(c.b - want.b) < 0.12f)
                ++seen;
        }
        return seen;
    }

    BattleScene* battle = nullptr;
};

TEST_F(FreeSpotsTest, ACarriedHeroShowsEveryFreeSpotOnTheCanvas) {
    CharacterManager* d = battle_with_heroes();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->heroes().size(), 3u);
    std::vector<SpawnNode*> spots = free_spots(*d);
    ASSERT_FALSE(spots.empty());
    EXPECT_EQ(spots_seen(spots), 0) << "no spot shows while nothing is carried";

    Hero* hero = d->heroes().front();
    const Vector2 from = hero->get_global_transform_with_canvas().get_origin();
    harness->move_mouse(from);
    harness->press_mouse(from);
    harness->advance_seconds(0.3);
    ASSERT_TRUE(hero->presence().carried()) << "the press held on the hero picked it up";
    harness->move_mouse(from + Vector2(40, 10));
    harness->advance_frames(3);
    // The spot it was picked up from is free now too.
    spots = free_spots(*d);
    EXPECT_EQ(spots_seen(spots), static_cast<int>(spots.size())) << "every free spot shows while carried";

    harness->release_mouse(from + Vector2(40, 10));
    harness->advance_seconds(1.0);
    EXPECT_EQ(spots_seen(free_spots(*d)), 0) << "put down, the spots go";
}

TEST_F(FreeSpotsTest, AHireShowsTheFreeSpotsAsTheTavernSlidesAway) {
    CharacterManager* d = battle_with_heroes();
    ASSERT_NE(d, nullptr);
    HUD* hud = services->run_hud();
    ASSERT_NE(hud, nullptr);
    auto* tavern = dynamic_cast<Tavern*>(hud->tavern());
    ASSERT_NE(tavern, nullptr);
    gm->get_coins(1000);
    auto click = [&](engine::Control* c) {
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->is_visible_in_tree()) << c->get_path();
        harness->click(c->get_screen_rect().get_center());
        harness->advance_frames(2);
    };
    click(hud->hire_button());
    harness->advance_seconds(1.5);
    PurchaseButton* card = nullptr;
    for (PurchaseButton* b : tavern->buttons)
        if (b->is_visible() && !b->went_away && !b->character_dict.is_empty()) card = b;
    ASSERT_NE(card, nullptr) << "the tavern offers a hero";
    const size_t before = d->heroes().size();
    click(card->hire_button);
    ASSERT_EQ(d->heroes().size(), before + 1) << "the hire placed the hero";

    click(hud->hire_button());
    harness->advance_seconds(0.8);
    const std::vector<SpawnNode*> spots = free_spots(*d);
    ASSERT_FALSE(spots.empty());
    EXPECT_EQ(spots_seen(spots), static_cast<int>(spots.size()))
        << "the free spots show as the tavern has slid away";
    harness->advance_seconds(BattleFigures::HIRE_SPOTS_SECONDS + 0.5);
    EXPECT_EQ(spots_seen(free_spots(*d)), 0) << "a while later they go";
}

} // namespace
} // namespace game
