// Long endless runs keep their waves coming: what a mob calls in mid-wave (a worm priest's wormlord,
// the wormlord's worms) fights like anything else but holds no wave back, so a summoner can never stop
// the waves for good; only the waves' own mobs and bosses do, as before.
#include <gtest/gtest.h>

#include <string>

#include "battle_cli.h"
#include "common/io_test_support.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

struct EndlessField {
    TempUserDir dir;
    std::unique_ptr<BattleSession> s;
    CharacterManager* d = nullptr;
    GameManager* gm = nullptr;

    EndlessField() {
        BattleSession::Options o;
        o.mode = GameManager::ENDLESS;
        o.map = 5;
        o.seed = 3;
        s = std::make_unique<BattleSession>(o);
        std::string error;
        EXPECT_TRUE(s->start(error)) << error;
        d = s->director();
        gm = s->game_manager();
        for (int i = 0; i < 60 * 30 && !d->map_started; ++i)
            s->step_frame();
        // A quiet field between two waves: nothing left to place, no mob standing.
        d->waves().set_allowed_to_spawn(false);
        d->waves().set_spawning(false);
        for (Mob* m : std::vector<Mob*>(d->mobs()))
            d->character_left(m);
    }
    // A mob of the field's own wave, as the wave engine places them.
    Mob* own_mob() {
        EXPECT_TRUE(d->spawn_mob());
        return d->mobs().back();
    }
    // The wave trigger between placings: the next wave starts unless something holds it back.
    void trigger() {
        d->waves().set_spawning(false);
        d->waves().on_spawn_trigger(1.0);
    }
};

TEST(EndlessStall, AMobsCalledInBossFightsButHoldsNoWaveBack) {
    EndlessField f;
    ASSERT_TRUE(f.d->map_started);
    const int64_t wave = f.d->current_wave();
    // A worm priest calls its wormlord: a boss on the field, counted with the bosses.
    Mob* priest = f.own_mob();
    f.d->summon_mob("wormlord", priest);
    ASSERT_EQ(f.d->waves().active_normal_bosses(), 1);
    EXPECT_TRUE(f.gm->battle().active_boss);
    f.d->character_left(priest);
    f.trigger();
    EXPECT_EQ(f.d->current_wave(), wave + 1) << "a called-in boss held the waves back";
    // A wave's own boss still holds them, whatever called-in boss stands beside it.
    f.d->spawn_boss();
    ASSERT_EQ(f.d->waves().active_normal_bosses(), 2);
    f.trigger();
    EXPECT_EQ(f.d->current_wave(), wave + 1);
    // Three bosses on the field: a fourth call does nothing.
    f.d->spawn_boss();
    f.d->summon_mob("wormlord", f.own_mob());
    EXPECT_EQ(f.d->waves().active_normal_bosses(), 3);
}

TEST(EndlessStall, SummonedMobsDoNotKeepAWaveWaiting) {
    EndlessField f;
    const int64_t wave = f.d->current_wave();
    f.d->waves().set_max_enemies(50); // the wave ends once fewer than 10 of its own mobs stand
    // A field full of a summoner's worms: the wave's own mobs are gone, the next wave comes.
    Mob* summoner = f.own_mob();
    for (int i = 0; i < 4; ++i)
        f.d->summon_mob("worms", summoner);
    f.d->character_left(summoner);
    int64_t summoned = 0;
    for (const Mob* m : f.d->mobs())
        summoned += m->is_summon ? 1 : 0;
    ASSERT_GE(summoned, 10);
    f.trigger();
    EXPECT_EQ(f.d->current_wave(), wave + 1);
    // Ten of the wave's own mobs keep it waiting, worms or not.
    f.d->waves().set_max_enemies(50);
    for (int i = 0; i < 10; ++i)
        f.own_mob();
    f.trigger();
    EXPECT_EQ(f.d->current_wave(), wave + 1);
}

// The whole road: a party the mobs cannot kill (the game's invulnerable-heroes switch) plays endless
// from the Burning Fortress past waves 86 to 89, where the waves once stood still for good, and nothing
// but the party strikes a mob. The waves grow slow as the field fills, but they keep coming.
TEST(EndlessStall, AnInvulnerablePartyReachesWave120WithoutHelp) {
    TempUserDir dir;
    BattleSession::Options o;
    o.mode = GameManager::ENDLESS;
    o.map = 5;
    o.seed = 3;
    o.speed_index = 5;
    o.stop_at_wave = 120;
    o.max_seconds = 8 * 3600.0;
    const char* classes[] = {"knight", "paladin", "cleric", "warrior",     "wizard",
                             "ranger", "druid",   "rogue",  "necromancer", "priest"};
    for (int i = 0; i < 20; ++i) {
        engine::Dictionary hero;
        hero.set(engine::StringName(keys::HERO_CLASS), classes[i % 10]);
        hero.set(engine::StringName(keys::LEVEL), 100.0);
        o.party.append(hero);
    }
    BattleSession s(o);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    s.game_manager()->dev().hero_invuln = true;
    s.run();
    EXPECT_EQ(s.end_reason(), "wave_limit");
    EXPECT_EQ(s.director()->current_wave(), 120);
}

} // namespace
} // namespace game
