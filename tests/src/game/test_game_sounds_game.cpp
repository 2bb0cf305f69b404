// The sounds of the game built through its composition root: each part that makes a sound is handed
// the game's audio service as it is made (a battle's units through their director, the registered
// banners and buttons by the root), and the sound starts on that service.
#include <gtest/gtest.h>

#include <memory>

#include "common/whole_battle_test_support.h"
#include "resources/connection_faults.h"
#include "resources/keys/setting_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/special_ability.h"
#include "scenes/objects/synergy_effect.h"
#include "services/audio_manager.h"

namespace game {
namespace {

// The tests that count starts read the counter, trigger one sound and read it again without
// advancing a frame in between. The counter covers the current frame only, so a frame passing
// between the two readings would make them incomparable.
class GameSoundsTest : public WholeBattleTest {
protected:
    void SetUp() override { open_game(engine::StoreFactory::FAKE, 7); }
    // The effect starts the game's audio service let through in the current frame.
    int64_t starts() const {
        // Regular and important starts are added together, so a test need not know which kind its
        // sound is. With no audio service both readings are -1, and the "greater than before"
        // checks fail.
        const AudioManager* audio = services->audio_manager();
        return audio == nullptr
                   ? -1
                   : audio->get_regular_starts_this_frame() + audio->get_important_starts_this_frame();
    }
};

TEST_F(GameSoundsTest, AFallenHeroSoundsThroughTheGamesAudio) {
    ConnectionFaults::clear();
    ASSERT_NE(start_battle(GameManager::BATTLE), nullptr);
    CharacterManager* director = battle->director();
    ASSERT_NE(director, nullptr);
    Hero* fallen = nullptr;
    // Plays until the condition holds, with 60 * 20 = 1200 as the limit. The loop does not stop at
    // the first match, so the last active hero that is not a summon is taken.
    play(
        [&] {
            for (Hero* hero : director->heroes())
                if (hero != nullptr && hero->active && !hero->is_summon) fallen = hero;
            return fallen != nullptr;
        },
        60 * 20);
    ASSERT_NE(fallen, nullptr) << "no hero entered the battle";
    EXPECT_EQ(director->audio(), static_cast<AudioManagerInterface*>(services->audio_manager()));
    const int64_t before = starts();
    // Dropping health to zero must start the death sound inside this call, as the counter is read
    // straight after it.
    fallen->change_health(0.0);
    EXPECT_GT(starts(), before) << "the hero's death sound starts on the game's audio service";
    EXPECT_EQ(ConnectionFaults::count(), 0) << ConnectionFaults::describe();
}

TEST_F(GameSoundsTest, AnEvolvingHerosBannerSoundsThroughTheGamesAudio) {
    std::unique_ptr<engine::Node> banner = registry.instantiate(SynergyEffect::PATH);
    ASSERT_NE(dynamic_cast<SynergyEffect*>(banner.get()), nullptr);
    const int64_t before = starts();
    // Ownership passes to the tree here, and entering the tree is what triggers the sound, so the
    // count is taken just before.
    harness->tree().get_root()->add_child(std::move(banner));
    EXPECT_GT(starts(), before) << "the evolve sound starts as the banner enters";
}

TEST_F(GameSoundsTest, ABossesSpecialAttackRunsAtTheGamesSpeedAndSoundsItsWarning) {
    ASSERT_NE(start_battle(GameManager::ADVENTURE), nullptr);
    CharacterManager* director = battle->director();
    Mob* boss = nullptr;
    play(
        [&] {
            for (Mob* mob : director->mobs())
                if (mob != nullptr && mob->active) boss = mob;
            return boss != nullptr;
        },
        60 * 20);
    ASSERT_NE(boss, nullptr) << "no mob entered the battle";
    // Set before the attack is made, so the warning expected below does not rest on whatever value
    // the setting had.
    gm->settings().set(engine::StringName(keys::setting::DISABLE_QUICKTIME), false);
    SpecialSceneSetup setup;
    setup.sender = boss;
    setup.animation = engine::StringName("boss_beam");
    const int64_t before = starts();
    director->add_special_scene(director->services().special_scenes->instantiate(setup), engine::Vector2());
    // The attack is found as the director's last child, which relies on it being added directly
    // under the director and after all other children.
    auto* attack = dynamic_cast<SpecialAbility*>(director->get_child(director->get_child_count() - 1));
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->speed_scale, gm->battle().game_speed)
        << "the attack reads the game state it was handed";
    EXPECT_TRUE(attack->include_warning);
    EXPECT_GT(starts(), before) << "the warning sounds on the game's audio service";
}

TEST_F(GameSoundsTest, EveryButtonOfTheGameSoundsThroughTheGamesAudio) {
    auto* button = harness->tree().get_root()->add_child(std::make_unique<AudioButton>("Button"));
    // The button gets a frame in the tree before the count is taken, so nothing from its entry is
    // mistaken for the press.
    harness->advance_frames(1);
    const int64_t before = starts();
    // The signal is emitted directly, so the test needs no mouse position or layout.
    button->pressed.emit();
    EXPECT_GT(starts(), before) << "the press sounds on the game's audio service";
}

TEST_F(GameSoundsTest, TheBattleSoundsAreTurnedDownByTheGameStatesFightingUnits) {
    AudioManager* audio = services->audio_manager();
    ASSERT_NE(audio, nullptr);
    gm->battle().active_heroes = 0;
    gm->battle().active_mobs = 0;
    // The modifier is cached, so begin_frame has to run after each change of the unit counts: once
    // with 0 units, then with 12 + 30 = 42.
    audio->begin_frame();
    const double quiet = audio->cached_crowd_mod;
    gm->battle().active_heroes = 12;
    gm->battle().active_mobs = 30;
    audio->begin_frame();
    EXPECT_GT(audio->cached_crowd_mod, quiet) << "the crowd is counted from the root's game state";
}

} // namespace
} // namespace game
