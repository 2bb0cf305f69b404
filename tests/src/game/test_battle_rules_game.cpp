// What the tag rules ask of the battle, answered by the director of a battle started through the
// game's composition root: the mobs' adaptive resistances, the normal bosses, units of a category,
// the heroes of each row and the class groups.
#include <gtest/gtest.h>

#include <string>

#include "battle_cli.h"
#include "common/battle_session_test_support.h"
#include "common/io_test_support.h"
#include "engine/scene/scene_tree.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/battle_follow_ups.h"
#include "scenes/objects/loot_object.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;

class BattleRulesGame : public ::testing::Test {
protected:
    void SetUp() override {
        BattleSession::Options o;
        o.map = 1;
        o.seed = 5;
        o.speed_index = 3;
        o.max_seconds = 4000;
        session = std::make_unique<BattleSession>(o);
        std::string error;
        ASSERT_TRUE(session->start(error)) << error;
        d = session->director();
        for (int i = 0; i < 60 * 120 && living_mobs() < 2; ++i)
            session->step_frame();
        ASSERT_GE(living_mobs(), 2) << "the mobs did not come";
    }
    int living_mobs() const {
        int n = 0;
        for (Mob* m : d->mobs())
            n += m != nullptr && m->active && m->current_health > 0.0 && !m->is_boss ? 1 : 0;
        return n;
    }
    Mob* mob(int index) const {
        for (Mob* m : d->mobs())
            if (m != nullptr && m->active && m->current_health > 0.0 && !m->is_boss && index-- == 0) return m;
        return nullptr;
    }

    TempUserDir dir;
    std::unique_ptr<BattleSession> session;
    CharacterManager* d = nullptr;
};

TEST_F(BattleRulesGame, AMobResistsADebuffByItsSidesAdaptiveResistance) {
    Mob* m = mob(0);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->tag_manager, nullptr);
    d->set_adaptive_resistances(Dictionary{{StringName(keys::status::POISON), int64_t{100}}});
    // A whole resistance turns every poison away; other debuffs still land.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(m->tag_manager->add_status_tag(Dictionary(), keys::status::POISON, 3)
                         .has(StringName(keys::status::POISON)));
    EXPECT_TRUE(m->tag_manager->add_status_tag(Dictionary(), keys::status::BURN, 3)
                    .has(StringName(keys::status::BURN)));
    // Without the resistance the poison lands.
    d->set_adaptive_resistances(Dictionary());
    EXPECT_TRUE(m->tag_manager->add_status_tag(Dictionary(), keys::status::POISON, 3)
                    .has(StringName(keys::status::POISON)));
}

// Once a second the side adapts: a control debuff more than a third of the active mobs carry grows its
// resistance by 5, and a resistance to a status no active mob carries (a control debuff or any other)
// loses 1.
TEST_F(BattleRulesGame, TheMobsResistanceFollowsWhatTheyCarry) {
    const StringName carried(keys::status::AEGIS_MARK), dropped(keys::status::REVERBERATING_MARK),
        other("made_up_status");
    d->set_adaptive_resistances(Dictionary{{dropped, int64_t{3}}, {other, int64_t{2}}});
    const Dictionary& resistances = *d->adaptive_resistances();
    bool adapted = false;
    for (int i = 0; i < 60 * 10 && !adapted; ++i) {
        for (Mob* m : d->mobs())
            if (m != nullptr && m->active) m->status_tags.set(carried, int64_t{100});
        session->step_frame();
        adapted = resistances.get(other, int64_t{2}).as_int() != 2;
    }
    ASSERT_TRUE(adapted) << "the resistances never changed";
    EXPECT_EQ(resistances.get(other, int64_t{0}).as_int(), 1);
    EXPECT_EQ(resistances.get(dropped, int64_t{0}).as_int(), 2);
    EXPECT_EQ(resistances.get(carried, int64_t{0}).as_int(), 5);
}

TEST_F(BattleRulesGame, TheRulesCountBossesCategoriesRowsAndClassesOfTheBattle) {
    const BattleDirectorInterface& rules_view = *d;
    // Normal bosses, as the director counts them.
    d->waves().set_active_normal_bosses(2);
    EXPECT_EQ(rules_view.count_normal_bosses(), 2);
    d->waves().set_active_normal_bosses(0);
    EXPECT_EQ(rules_view.count_normal_bosses(), 0);

    // Other active mobs of a category.
    Mob* a = mob(0);
    Mob* b = mob(1);
    ASSERT_NE(b, nullptr);
    a->category = "skeleton";
    b->category = "skeleton";
    EXPECT_EQ(rules_view.count_active_category("skeleton", false, a), 1);
    EXPECT_EQ(rules_view.count_active_category("skeleton", false, nullptr), 2);
    EXPECT_EQ(rules_view.count_active_category("skeleton", true, nullptr), 0) << "no skeleton summons";
    b->active = false;
    EXPECT_EQ(rules_view.count_active_category("skeleton", false, a), 0);
    b->active = true;

    // The heroes of each row.
    int64_t back = 0, front = 0;
    for (Hero* h : d->rows().back_heroes())
        back += h->active ? 1 : 0;
    for (Hero* h : d->rows().front_heroes())
        front += h->active ? 1 : 0;
    EXPECT_GT(back + front, 0);
    EXPECT_EQ(rules_view.row_hero_count(0), back);
    EXPECT_EQ(rules_view.row_hero_count(1), front);

    // Class groups: the heroes of a class, the asker included, and the one largest group of three.
    ASSERT_FALSE(d->heroes().empty());
    Hero* first = d->heroes().front();
    int64_t same = 0;
    for (Hero* h : d->heroes())
        same +=
            h->active && h->character_class_name == first->character_class_name && !h->has_evolved ? 1 : 0;
    EXPECT_EQ(rules_view.get_shared_classes_count(first), same);
    for (Hero* h : d->heroes())
        if (h->active && !h->has_evolved) h->character_class_name = "KNIGHT_CLASS_NAME";
    d->recalc_class_groups();
    EXPECT_EQ(rules_view.am_in_largest_class_group("KNIGHT_CLASS_NAME"), d->get_active_heroes() >= 3);
    EXPECT_FALSE(rules_view.am_in_largest_class_group("WIZARD_CLASS_NAME"));
}

// The summon and collect tags reach the battle: a hero hit by them raises its turret and its wolf
// through the director, a summon request brings mobs, and collecting sweeps the coins on the field.
TEST_F(BattleRulesGame, SummonAndCollectTagsActInTheBattle) {
    Hero* hero = nullptr;
    for (Hero* h : d->heroes())
        if (h != nullptr && h->active && !h->is_summon) hero = h;
    ASSERT_NE(hero, nullptr);
    auto hit = [&](Character& target, const char* tag) {
        return target.check_targeted_tags_post(target.status_tags, Dictionary{{StringName(tag), int64_t{1}}},
                                               Dictionary(), Dictionary(), Dictionary(), hero, true, true,
                                               true, 0, "");
    };

    const size_t summons = d->summons().size();
    hit(*hero, "summon_turret");
    ASSERT_EQ(d->summons().size(), summons + 1) << "the turret came";
    Hero* turret = d->summons().back();
    EXPECT_EQ(hero->relations().personal_summon(), static_cast<Character*>(turret));
    EXPECT_EQ(turret->fleeting_duration, 30);
    // A second turret for 45 ticks, which does not become the personal summon.
    hit(*hero, "summon_turret");
    ASSERT_EQ(d->summons().size(), summons + 2);
    EXPECT_EQ(d->summons().back()->fleeting_duration, 45);
    EXPECT_EQ(hero->relations().personal_summon(), static_cast<Character*>(turret));

    // A summon request for the hero's side.
    const size_t mobs = d->mobs().size();
    Mob* target = mob(0);
    ASSERT_NE(target, nullptr);
    target->check_targeted_tags_post(target->status_tags, Dictionary{{StringName("summon"), "skeleton"}},
                                     Dictionary(), Dictionary(), Dictionary(), nullptr, true, true, false, 0,
                                     "");
    EXPECT_EQ(d->mobs().size() + d->summons().size(), mobs + summons + 3) << "one skeleton joined the battle";

    // Coins on the field, then a collect.
    std::vector<LootObject*> coins;
    auto* follow_ups = dynamic_cast<BattleFollowUps*>(d->tag_follow_ups());
    ASSERT_NE(follow_ups, nullptr);
    std::vector<LootObject*> listed;
    for (int i = 0; i < 60 * 300 && coins.empty(); ++i) {
        session->step_frame();
        follow_ups->list_coins(listed);
        for (LootObject* coin : listed)
            if (coin->current_item == LootObject::COIN && !coin->picked_up) coins.push_back(coin);
    }
    ASSERT_FALSE(coins.empty()) << "no coins fell";
    double value = 0.0;
    for (LootObject* coin : coins)
        value += static_cast<double>(coin->value);
    auto coins_found = [&] {
        return hero->battle_stats.get(StringName(keys::SPECIAL_STATS))
            .as_dictionary()
            .get(StringName("coins_found"))
            .as_float();
    };
    const double found_before = coins_found();
    hit(*hero, "collect");
    for (LootObject* coin : coins)
        EXPECT_TRUE(coin->picked_up);
    EXPECT_GE(coins_found() - found_before, value);
}

} // namespace
} // namespace game
