// Whole battles played through the composition root and the battle scene, headless, at the fixed
// logic step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "battle_cli.h"
#include "common/io_test_support.h"
#include "engine/scene/scene_tree.h"
#include "interfaces/tag_follow_up_interface.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/battle_events.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/bounce_fx.h"
#include "scenes/objects/chain_lightning_fx.h"
#include "scenes/objects/lingering_zone.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::StringName;

struct Played {
    std::string summary;
    std::string digests;
    std::string reason;
    int64_t game_overs = 0;
    int64_t waves = 0;
};

Played play(BattleSession::Options o, const std::function<void(BattleSession&)>& watch = {}) {
    TempUserDir dir;
    BattleSession s(o);
    std::string error;
    EXPECT_TRUE(s.start(error)) << error;
    s.on_frame = watch;
    s.run();
    Played p;
    p.summary = s.summary_json();
    p.digests = s.digest_text();
    p.reason = s.end_reason();
    p.game_overs = s.game_overs();
    p.waves = static_cast<int64_t>(s.wave_digests().size());
    return p;
}

template <class T> int count_in(engine::Node* node) {
    int n = dynamic_cast<T*>(node) != nullptr ? 1 : 0;
    for (engine::Node* child : node->get_children())
        n += count_in<T>(child);
    return n;
}

BattleSession::Options quick(uint64_t seed) {
    BattleSession::Options o;
    o.seed = seed;
    o.speed_index = 5;
    o.max_seconds = 4000;
    return o;
}

TEST(WholeBattle, TheRunFightsWithTheProfilesSkillsDoubledOnAnExtraSkilledMap) {
    struct Case {
        const char* map_mod;
        int64_t expected;
    };
    for (const Case& c : {Case{"", 5}, Case{"extra_skilled", 10}}) {
        SCOPED_TRACE(c.map_mod);
        TempUserDir dir;
        BattleSession::Options o = quick(3);
        if (*c.map_mod != '\0') o.map_mods.set(StringName(c.map_mod), int64_t{1});
        BattleSession s(o);
        GameManager* gm = s.game_manager();
        ASSERT_NE(gm, nullptr);
        gm->unlock_skill(84, "SkillNode84", "boost_con", 1, 5);
        gm->progress().active_skill_tags.clear();
        std::string error;
        ASSERT_TRUE(s.start(error)) << error;
        EXPECT_EQ(gm->progress().active_skill_tags.get(engine::Variant("boost_con"), int64_t{0}).as_int(),
                  c.expected);
    }
}

TEST(WholeBattle, ALostBattleEndsInOneGameOverWithTheWholeSummary) {
    TempUserDir dir;
    BattleSession s(quick(3));
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    // The default party stands on the field: one hero of each default class.
    std::vector<std::string> classes;
    for (const Hero* h : s.director()->heroes())
        classes.push_back(h->character_class_name);
    EXPECT_EQ(classes, BattleSession::default_party_classes());
    s.run();
    ASSERT_EQ(s.end_reason(), "game_over");
    EXPECT_EQ(s.game_overs(), 1);
    EXPECT_FALSE(s.game_manager()->run().game_active);
    const engine::Dictionary summary = s.summary();
    const std::vector<std::string> keys{"success",
                                        "kills",
                                        keys::DAMAGE_DEALT,
                                        keys::HEALING_DEALT,
                                        "wave_reached",
                                        "spells_cast",
                                        "item_bought",
                                        "heroes_hired",
                                        "highest_hero_level",
                                        "coins_collected",
                                        "skill_gems_collected",
                                        "mvp",
                                        "mvp_icon",
                                        "mvp_kills",
                                        "mvp_assists",
                                        "map_name",
                                        "heroes_lost"};
    std::vector<std::string> seen;
    for (const auto& [k, v] : summary)
        seen.push_back(k.as_string());
    EXPECT_EQ(seen, keys);
    EXPECT_FALSE(summary.get(StringName("success"), true).as_bool());
    EXPECT_GT(summary.get(StringName("kills"), 0).as_int(), 0);
    EXPECT_EQ(summary.get(StringName("wave_reached"), 0).as_int(), s.director()->current_wave());
    EXPECT_EQ(summary.get(StringName("map_name"), "").as_string(), "Deep Woods");
    EXPECT_EQ(summary.get(StringName("heroes_lost"), 0).as_int(),
              static_cast<int64_t>(BattleSession::default_party_classes().size()));
    EXPECT_FALSE(summary.get(StringName("mvp"), "").as_string().empty());
    // Further frames after the defeat change nothing and show no second defeat.
    for (int i = 0; i < 600; ++i)
        s.step_frame();
    EXPECT_EQ(s.game_overs(), 1);
}

// The director keeps every unit's neighbour cache honest: once the map has started each hero's cache
// is stale until asked, a query answers the active allies of its roster, and a mob entering play
// marks every mob stale.
TEST(WholeBattle, TheDirectorMarksNeighbourCachesStaleAsUnitsComeAndGo) {
    TempUserDir dir;
    BattleSession s(quick(3));
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    CharacterManager* director = s.director();
    for (int i = 0; i < 600 && !director->map_started; ++i)
        s.step_frame();
    ASSERT_TRUE(director->map_started);
    ASSERT_GE(director->heroes().size(), 2u);
    Hero* first = director->heroes().front();
    for (Hero* h : director->heroes())
        EXPECT_TRUE(h->relations().nearby_stale()) << h->character_class_name;
    const std::vector<Character*> near = get_nearby_characters(*first, 1000);
    EXPECT_FALSE(first->relations().nearby_stale());
    size_t active_allies = 0;
    for (Hero* h : director->heroes())
        active_allies += (h != first && h->active) ? 1 : 0;
    EXPECT_EQ(near.size(), active_allies);

    const size_t mobs_before = director->mobs().size();
    for (int i = 0; i < 3000 && director->mobs().size() == mobs_before; ++i)
        s.step_frame();
    ASSERT_GT(director->mobs().size(), mobs_before);
    Mob* newcomer = director->mobs().back();
    for (int i = 0; i < 600 && !newcomer->active; ++i)
        s.step_frame();
    ASSERT_TRUE(newcomer->active);
    for (Mob* m : director->mobs()) {
        if (m->active) {
            EXPECT_TRUE(m->relations().nearby_stale());
        }
    }
}

TEST(WholeBattle, OneSeedPlaysTheSameBattleAndAnotherSeedAnother) {
    const Played a = play(quick(11));
    const Played b = play(quick(11));
    const Played c = play(quick(12));
    ASSERT_EQ(a.reason, "game_over");
    EXPECT_GT(a.waves, 5);
    EXPECT_EQ(a.summary, b.summary);
    EXPECT_EQ(a.digests, b.digests);
    EXPECT_NE(a.digests, c.digests);
    EXPECT_NE(a.summary, c.summary);
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST(WholeBattle, TheDrawingRateDoesNotChangeTheBattle) {
    std::vector<Played> runs;
    for (int fps : {30, 60, 144}) {
        BattleSession::Options o = quick(21);
        o.fixed_fps = fps;
        runs.push_back(play(o));
    }
    ASSERT_EQ(runs[1].reason, "game_over");
    for (const Played& p : runs) {
        EXPECT_EQ(p.summary, runs[1].summary);
        EXPECT_EQ(p.digests, runs[1].digests);
    }
}

TEST(WholeBattle, TheCosmeticGeneratorNeverChangesTheGameplay) {
    // A long endless run: many mobs jump in, many bosses roll their grades.
    BattleSession::Options a = quick(31);
    a.mode = GameManager::ENDLESS;
    a.party_level = 40;
    a.stop_at_wave = 60;
    BattleSession::Options b = a;
    a.cosmetic_seed = 1;
    b.cosmetic_seed = 987654321;
    // The fire ultimates lay burning patches on the way, whose timing once followed a cosmetic draw.
    size_t most_zones = 0;
    const Played pa = play(a, [&most_zones](BattleSession& s) {
        most_zones =
            std::max(most_zones,
                     s.director()->get_tree()->get_nodes_in_group(StringName(LingeringZone::GROUP)).size());
    });
    const Played pb = play(b);
    ASSERT_GE(pa.waves, 20);
    EXPECT_GT(most_zones, 0u);
    EXPECT_EQ(pa.digests, pb.digests);
    EXPECT_EQ(pa.summary, pb.summary);
}

} // namespace
} // namespace game

#include "engine/i18n/translation_server.h"
#include "game_services.h"
#include "services/steam_manager.h"

namespace game {
namespace {

TEST(WholeBattle, AFinishedBattleCountsInTheStoreWithTheLanguageItWasPlayedIn) {
    TempUserDir dir;
    BattleSession s(quick(41));
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    SteamManager* steam = s.services().steam_manager();
    ASSERT_NE(steam, nullptr);
    auto stat = [steam](const std::string& name) {
        return steam->stats.get(engine::Variant(name), engine::Variant()).as_float();
    };
    const std::string locale = "locale_" + engine::TranslationServer::singleton().get_locale();
    EXPECT_EQ(stat(locale), 1.0);
    EXPECT_EQ(stat("battles_completed"), 0.0);
    const double real_at_start = s.tree().get_elapsed_time(engine::Clock::REAL);
    s.run();
    ASSERT_EQ(s.end_reason(), "game_over");
    EXPECT_EQ(stat("battles_completed"), 1.0);
    // The battle's time on the real clock, in whole seconds (slow motion stretches the real clock's
    // steps, so it can run a step ahead of the drawn frames).
    const double real_seconds = s.tree().get_elapsed_time(engine::Clock::REAL) - real_at_start;
    EXPECT_GT(stat("battle_time_total"), 10.0);
    EXPECT_LE(stat("battle_time_total"), real_seconds);
    EXPECT_GT(stat("battle_time_total"), real_seconds - 1.0);
}

// What the tag rules start around a unit happens in a real battle: the director hands them the
// battle's follow-ups, a chain from the struck mob hops on to its neighbours, and a zone is laid
// where a unit stands.
TEST(WholeBattle, TheTagRulesChainsAndZonesHappenOnTheField) {
    TempUserDir dir;
    BattleSession s(quick(3));
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    CharacterManager* director = s.director();
    auto active_mobs = [director] {
        std::vector<Mob*> out;
        for (Mob* m : director->mobs())
            if (m->active) out.push_back(m);
        return out;
    };
    for (int i = 0; i < 6000 && active_mobs().size() < 3; ++i)
        s.step_frame();
    ASSERT_GE(active_mobs().size(), 3u);
    ASSERT_FALSE(director->heroes().empty());
    TagFollowUpInterface* follow = director->tag_follow_ups();
    ASSERT_NE(follow, nullptr);
    EXPECT_TRUE(follow->has_zones());

    Hero* caster = director->heroes().front();
    Mob* struck = active_mobs().front();
    engine::Node* root = director->get_tree()->get_root();
    const int zones_before = count_in<LingeringZone>(root);
    follow->spawn_zone_at(struck, engine::Dictionary{{StringName(keys::status::BURN), int64_t(1)}}, "",
                          caster, 0.0, 5.0);
    EXPECT_EQ(count_in<LingeringZone>(root), zones_before + 1);

    const engine::Dictionary stats{{StringName(keys::DEX), 10.0}, {StringName(keys::MAG), 10.0}};
    // The chain starts from the mob with the closest neighbour; at power 5 it reaches 100 pixels.
    auto closest_pair = [&] {
        float closest = 1e9f;
        for (Mob* a : active_mobs())
            for (Mob* b : active_mobs())
                if (a != b && a->get_global_position().distance_to(b->get_global_position()) < closest) {
                    closest = a->get_global_position().distance_to(b->get_global_position());
                    struck = a;
                }
        return closest;
    };
    ASSERT_LT(closest_pair(), 100.0f);
    follow->spawn_chain_lightning(caster, struck, stats, 0, "Chain Lightning", 5.0);
    int most_arcs = 0;
    for (int i = 0; i < 120; ++i) {
        s.step_frame();
        most_arcs = std::max(most_arcs, count_in<ChainLightningFX>(root));
    }
    EXPECT_GT(most_arcs, 0) << "the chain hops on from the struck mob";

    // A bounce from the mob with the closest neighbour now (more mobs come if the chain left too
    // few) flies an arc on to a neighbour within its range.
    for (int i = 0; i < 60 * 30 && closest_pair() >= 200.0f; ++i)
        s.step_frame();
    ASSERT_LT(closest_pair(), 200.0f);
    follow->spawn_bounce(caster, struck, stats, engine::Dictionary{{StringName("damage"), int64_t(1)}}, 0,
                         "Bounce", 1.0, 1, 1, 1.0, 1, 200);
    int most_orbs = 0;
    for (int i = 0; i < 120 && most_orbs == 0; ++i) {
        s.step_frame();
        most_orbs = std::max(most_orbs, count_in<BounceFX>(root));
    }
    EXPECT_GT(most_orbs, 0) << "the bounce hops on from the struck mob";

    // Random zones fall on the field's zone markers, one after another.
    const int zones_now = count_in<LingeringZone>(root);
    follow->spawn_zones_random(3, engine::Dictionary{{StringName(keys::status::SLOW), int64_t(1)}},
                               keys::status::SLOW, caster, 5.0);
    int most_zones = 0;
    for (int i = 0; i < 60 && most_zones < zones_now + 3; ++i) {
        s.step_frame();
        most_zones = std::max(most_zones, count_in<LingeringZone>(root));
    }
    EXPECT_GE(most_zones, zones_now + 3);
}

} // namespace
} // namespace game

#include "scenes/objects/dice_rolling.h"

namespace game {
namespace {

// A gambler in the party throws the physics dice through the tag rules: they land on the table, a
// settled six makes the thrower a high roller, and where they fall never depends on the cosmetic
// generator.
TEST(WholeBattle, AGamblersDiceRollInTheBattleAndFallAlikeUnderAnyCosmeticSeed) {
    BattleSession::Options a = quick(31);
    // The default party at level 40, each hero made by the session's own generator.
    for (const std::string& cls : BattleSession::default_party_classes())
        a.party.append(
            engine::Dictionary{{StringName(keys::HERO_CLASS), cls}, {StringName(keys::LEVEL), 40.0}});
    a.party.append(
        engine::Dictionary{{StringName(keys::HERO_CLASS), "gambler"}, {StringName(keys::LEVEL), 40.0}});
    BattleSession::Options b = a;
    a.cosmetic_seed = 1;
    b.cosmetic_seed = 987654321;
    int most_dice = 0;
    bool high_roller = false;
    const Played pa = play(a, [&](BattleSession& s) {
        engine::SceneTree* tree = s.director()->get_tree();
        if (auto* table =
                dynamic_cast<DiceRolling*>(tree->get_first_node_in_group(StringName(DiceRolling::GROUP))))
            most_dice = std::max(most_dice, static_cast<int>(table->get_child_count()));
        for (const Hero* h : s.director()->heroes())
            if (h->character_class_name == "GAMBLER_CLASS_NAME" &&
                h->status_tags.has(StringName(keys::status::HIGH_ROLLER)))
                high_roller = true;
    });
    const Played pb = play(b);
    EXPECT_GT(most_dice, 0);
    EXPECT_TRUE(high_roller);
    ASSERT_GE(pa.waves, 3);
    EXPECT_EQ(pa.digests, pb.digests);
    EXPECT_EQ(pa.summary, pb.summary);
}

} // namespace
} // namespace game
