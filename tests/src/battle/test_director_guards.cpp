// Places where the battle director guards against a value that would break it: an ascension goal of
// no kills, a boss list shorter than asked, a multi-target count of 0 or less, and boss points that
// must never free a mob's point; target picks that add to a list without touching what it held.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle_cli.h"
#include "common/io_test_support.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/screens/battle_scene.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;

struct Session {
    TempUserDir dir;
    std::unique_ptr<BattleSession> s;
    explicit Session(BattleSession::Options o = {}) {
        o.speed_index = 5;
        s = std::make_unique<BattleSession>(std::move(o));
        std::string error;
        EXPECT_TRUE(s->start(error)) << error;
    }
    CharacterManager* d() const { return s->director(); }
};

TEST(DirectorGuards, TheAscensionGoalFollowsWorthyCauseAndNeverReachesNoKills) {
    const struct {
        double worthy_cause;
        int64_t goal;
    } table[] = {{0.0, 400}, {15.0, 340}, {100.0, 1}, {250.0, 1}};
    for (const auto& row : table) {
        Session b;
        if (row.worthy_cause > 0.0)
            b.s->game_manager()->progress().active_skill_tags.set(StringName("key_worthy_cause"),
                                                                  row.worthy_cause);
        b.s->step_frame();
        b.s->step_frame();
        EXPECT_EQ(b.d()->ascension().kills_needed(), row.goal) << "key_worthy_cause " << row.worthy_cause;
    }
}

TEST(DirectorGuards, ABossDrawBeyondTheMapsListTakesItsLastBossAndAnEmptyListGivesNone) {
    Session b;
    b.s->step_frame();
    DifficultyManager* diff = b.s->scene()->difficulty();
    // The battle's map record is loaded when the battle first asks for it.
    ASSERT_NE(diff->current_map_record(), nullptr);
    ASSERT_TRUE(diff->maps[1]);
    const std::vector<engine::Ref<CharClass>>& bosses = diff->maps[1]->boss_list;
    ASSERT_EQ(bosses.size(), 4u);
    // Asked for bosses 6 to 9 of a list of 4: the last one, every time.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(diff->spawn_battle_boss(6, 9), bosses.back());
    const std::vector<engine::Ref<CharClass>> kept = bosses;
    diff->maps[1]->boss_list.clear();
    EXPECT_FALSE(diff->spawn_battle_boss(0, 3));
    diff->maps[1]->boss_list = kept;
}

// Plays until at least `count` mobs are on the field, then makes them all targets.
CharacterManager* field_of_targets(Session& b, size_t count) {
    for (int i = 0; i < 60 * 30 && b.d()->mobs().size() < count; ++i)
        b.s->step_frame();
    CharacterManager* d = b.d();
    EXPECT_GE(d->mobs().size(), count);
    for (Mob* m : d->mobs()) {
        m->active = true;
        m->presence().set_targetable(true);
    }
    return d;
}

TEST(DirectorGuards, AMultiTargetChanceOfNoneOrLessStillPicksOneTarget) {
    Session b;
    CharacterManager* d = field_of_targets(b, 3);
    ASSERT_GE(d->mobs().size(), 3u);
    Hero* caster = d->heroes().front();
    const Dictionary none;
    for (int64_t chance : {0, -4}) {
        std::vector<Character*> out;
        d->get_targets(caster, Dictionary{{StringName("multi_chance"), chance}}, none, none, out);
        EXPECT_EQ(out.size(), 1u) << "multi_chance " << chance;
    }
}

TEST(DirectorGuards, TargetPicksAddToTheGivenListAndCarryNothingFromAnEarlierPick) {
    Session b;
    CharacterManager* d = field_of_targets(b, 5);
    ASSERT_GE(d->mobs().size(), 5u);
    Hero* caster = d->heroes().front();
    Hero* other = d->heroes().back();
    const Dictionary none;
    const std::set<Character*> mobs(d->mobs().begin(), d->mobs().end());
    const struct {
        const char* tag;
        size_t picks;
    } table[] = {{"all_enemies", d->mobs().size()}, {"multiple", 3}, {"multi_chance", 1}, {"multiple", 2}};
    for (const auto& row : table) {
        // What the list held stays, repeats included; the pick itself has no repeats.
        std::vector<Character*> out{other, other};
        d->get_targets(caster, Dictionary{{StringName(row.tag), int64_t(row.picks)}}, none, none, out);
        ASSERT_GE(out.size(), 2u) << row.tag;
        EXPECT_EQ(out[0], other);
        EXPECT_EQ(out[1], other);
        const std::set<Character*> picked(out.begin() + 2, out.end());
        EXPECT_EQ(out.size() - 2, row.picks) << row.tag;
        EXPECT_EQ(picked.size(), row.picks) << row.tag;
        for (Character* c : picked)
            EXPECT_TRUE(mobs.count(c)) << row.tag;
    }
}

TEST(DirectorGuards, ABossLeavingNeverFreesTheMobPointsInUse) {
    Session b;
    b.s->step_frame();
    CharacterManager* d = b.d();
    d->waves().set_wave_type(CharacterManager::Normal);
    while (d->spawn_mob()) {
    }
    const std::vector<int64_t> in_use = d->spawn_points().used_mob_points();
    ASSERT_EQ(in_use.size(), 50u);
    d->spawn_boss(b.s->scene()->difficulty()->maps[1]->boss_list.front());
    Mob* boss = d->mobs().back();
    ASSERT_TRUE(boss->is_boss);
    d->character_left(boss);
    EXPECT_EQ(d->spawn_points().used_mob_points(), in_use);
    // The field is still full: no mob comes on a point that is taken.
    EXPECT_FALSE(d->spawn_mob());
}

} // namespace
} // namespace game
