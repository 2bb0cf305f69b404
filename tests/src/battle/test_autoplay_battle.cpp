// A whole seeded battle played by autoplay: the party's spells are cast by the priority list on the
// level ticks, each paid by the panel, and the same seed plays the same battle.
#include <gtest/gtest.h>

#include <string>

#include "battle_cli.h"
#include "common/io_test_support.h"
#include "engine/app/command_line.h"
#include "resources/keys/profile_keys.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/magic_panel.h"
#include "scenes/screens/battle_scene.h"
#include "services/game_manager.h"

namespace game {
namespace {

struct Played {
    std::string summary;
    std::string digests;
    int64_t spells_cast = 0;
    std::string end;
};

Played play_autoplay(uint64_t seed, bool autoplay) {
    TempUserDir dir;
    BattleSession::Options o;
    o.seed = seed;
    o.speed_index = 5;
    o.autoplay = autoplay;
    o.spells = {"Comet", "Frost_Nova", "Healing_Light", "Chain_Lightning"};
    o.stop_at_wave = 20;
    BattleSession s(o);
    std::string error;
    EXPECT_TRUE(s.start(error)) << error;
    s.run();
    Played p;
    p.summary = s.summary_json();
    p.digests = s.digest_text();
    p.spells_cast = s.summary().get(engine::StringName("spells_cast"), 0).as_int();
    p.end = s.end_reason();
    return p;
}

TEST(AutoplayBattle, AutoplayCastsThePartysSpellsAndTheSameSeedPlaysTheSameBattle) {
    const Played first = play_autoplay(11, true);
    EXPECT_FALSE(first.end.empty());
    // The lessons of a first battle slow the units and their mana while the waves keep their pace,
    // so by wave 20 the pool has filled twice.
    EXPECT_GE(first.spells_cast, 2) << "autoplay casts from 75 mana up";
    const Played again = play_autoplay(11, true);
    EXPECT_EQ(again.summary, first.summary);
    EXPECT_EQ(again.digests, first.digests);
    // Without autoplay the same party casts nothing by itself.
    EXPECT_EQ(play_autoplay(11, false).spells_cast, 0);
}

// Autoplay left to itself wants the spellbooks alone, one of each, and saves its coins for them, so
// whatever the seed the party soon holds spells and autoplay casts them; an item order the player
// chose is kept.
TEST(AutoplayBattle, AutoplayBuysSpellbooksAndCastsTheirSpellsWhateverTheSeed) {
    for (const uint64_t seed : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(seed);
        TempUserDir dir;
        BattleSession::Options o;
        o.seed = seed;
        o.speed_index = 5;
        o.autoplay = true;
        o.stop_at_wave = 50;
        BattleSession s(o);
        std::string error;
        ASSERT_TRUE(s.start(error)) << error;
        const engine::Dictionary& settings = s.game_manager()->setup().autoplay_settings;
        const engine::Array wanted =
            settings.get(engine::StringName(keys::autoplay::ITEM_PRIORITY), engine::Array()).as_array();
        const engine::Array off =
            settings.get(engine::StringName(keys::autoplay::IDLE_DISABLED_ITEMS), engine::Array()).as_array();
        ASSERT_FALSE(wanted.is_empty());
        EXPECT_EQ(wanted[0].as_string().rfind("Tome of ", 0), 0u) << "the spellbooks come first";
        for (const engine::Variant& name : wanted)
            EXPECT_TRUE(name.as_string().rfind("Tome of ", 0) == 0 || off.has(name))
                << name.as_string() << ": only the spellbooks are wanted";
        s.run();
        EXPECT_GT(s.summary().get(engine::StringName("spells_cast"), 0).as_int(), 0) << s.summary_json();
        const auto* panel = dynamic_cast<const MagicPanel*>(s.scene()->spell_panel());
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->current_magics.empty()) << "the spells came from spellbooks bought";
    }
    TempUserDir dir;
    BattleSession::Options o;
    o.autoplay = true;
    o.stop_at_wave = 2;
    BattleSession s(o);
    const engine::Array chosen{"Amulet of Clarity"};
    s.game_manager()->setup().autoplay_settings.set(engine::StringName(keys::autoplay::ITEM_PRIORITY),
                                                    chosen);
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    const engine::Array kept =
        s.game_manager()
            ->setup()
            .autoplay_settings.get(engine::StringName(keys::autoplay::ITEM_PRIORITY), engine::Array())
            .as_array();
    ASSERT_FALSE(kept.is_empty());
    EXPECT_EQ(kept[0], engine::Variant("Amulet of Clarity")) << "the player's own order comes first";
}

TEST(AutoplayBattle, TheCommandLineTurnsAutoplayOnAndChecksTheSpells) {
    std::string error;
    const auto cl =
        engine::CommandLine::parse({"--battle", "1", "--autoplay", "--spells", "Comet,Aegis"}, error);
    ASSERT_TRUE(cl.has_value()) << error;
    EXPECT_TRUE(cl->autoplay);
    EXPECT_EQ(cl->spells, "Comet,Aegis");
    EXPECT_FALSE(engine::CommandLine::parse({"--battle", "1", "--spells"}, error).has_value());

    TempUserDir dir;
    BattleSession::Options o;
    o.spells = {"Comet", "No_Such_Spell"};
    BattleSession s(o);
    EXPECT_FALSE(s.start(error));
    EXPECT_EQ(error, "unknown spell 'No_Such_Spell'");
}

} // namespace
} // namespace game
