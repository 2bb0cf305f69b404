#pragma once

// Units with the real tag rules in a battle of fakes: a director that also answers what the rules read
// of the battle, a status icon row that records, follow-up hits that are recorded, and a replay of the
// combat stream that tells how many numbers the rules drew.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/units_test_support.h"
#include "interfaces/status_row_interface.h"
#include "interfaces/tag_follow_up_interface.h"
#include "scenes/managers/tag_check_manager.h"

namespace game::testing {

class RecordingStatusRow : public engine::Node, public StatusRowInterface {
public:
    RecordingStatusRow() : engine::Node(std::string(NODE_NAME)) {}
    std::vector<std::string> calls; // "add name stack", "fade name", "remove name"
    void add_or_refresh_tag(std::string_view name, int64_t stacks) override {
        calls.push_back("add " + std::string(name) + " " + std::to_string(stacks));
    }
    void fade_a_tag(std::string_view name) override { calls.push_back("fade " + std::string(name)); }
    void remove_a_tag(std::string_view name) override { calls.push_back("remove " + std::string(name)); }
    void reset() override { calls.push_back("reset"); }
};

class RecordingFollowUps : public TagFollowUpInterface {
public:
    std::vector<std::string> calls;
    double last_power = 0.0;
    double last_mult = 0.0;
    int64_t last_min = 0, last_max = 0, last_range = 0;
    void spawn_chain_lightning(Character*, Character*, const engine::Dictionary&, int64_t, std::string_view,
                               double power) override {
        calls.push_back("chain");
        last_power = power;
    }
    void spawn_bounce(Character*, Character*, const engine::Dictionary&, const engine::Dictionary&, int64_t,
                      std::string_view, double mult, int64_t min_bounces, int64_t max_bounces, double,
                      int64_t, int64_t range) override {
        calls.push_back("bounce");
        last_mult = mult;
        last_min = min_bounces;
        last_max = max_bounces;
        last_range = range;
    }
    void spawn_magma_fault(Character*, Character*, const engine::Dictionary&, int64_t,
                           std::string_view) override {
        calls.push_back("magma");
    }
    void spawn_thorns_chain(Character*, Character*, double thorns) override {
        calls.push_back("thorns");
        last_power = thorns;
    }
    // The battle around the unit: summons come from a factory the test sets, zones exist when it says.
    std::function<Character*()> make_summon;
    bool zones = false;
    double coins = 0.0;
    std::vector<Character*> near;
    double last_lifetime = 0.0;
    void summon_mob(std::string_view name, Character*) override {
        calls.push_back("summon_mob " + std::string(name));
    }
    Character* summon_hero(Character*, std::string_view record, int64_t fleeting) override {
        calls.push_back("summon_hero " + std::string(record) + " " + std::to_string(fleeting));
        return make_summon ? make_summon() : nullptr;
    }
    bool has_zones() const override { return zones; }
    void spawn_zones_random(int64_t count, const engine::Dictionary&, std::string_view effect, Character*,
                            double lifetime) override {
        calls.push_back("zones " + std::to_string(count) + " " + std::string(effect));
        last_lifetime = lifetime;
    }
    void spawn_zone_at(Character*, const engine::Dictionary&, std::string_view effect, Character*, double,
                       double lifetime) override {
        calls.push_back("zone " + std::string(effect));
        last_lifetime = lifetime;
    }
    void spawn_dice(const engine::Dictionary&, Character*) override { calls.push_back("dice"); }
    double collect_coins(Character*) override {
        calls.push_back("collect");
        return coins;
    }
    void nearby_characters(Character*, double distance, std::vector<Character*>& out) override {
        calls.push_back("nearby " + std::to_string(static_cast<int>(distance)));
        out.insert(out.end(), near.begin(), near.end());
    }
};

class TagDirector : public FakeDirector {
public:
    engine::Dictionary resistances;
    int64_t normal_bosses = 0;
    int64_t skeletons = 0;
    int64_t back_heroes = 0, front_heroes = 0;
    bool largest_group = false;
    int64_t shared_classes = 0, unique_heroes = 0;
    engine::Dictionary hero_scope_items;
    RecordingFollowUps follow_ups;

    const engine::Dictionary* adaptive_resistances() const override { return &resistances; }
    int64_t count_normal_bosses() const override { return normal_bosses; }
    int64_t count_active_category(std::string_view, bool, const Character*) const override {
        return skeletons;
    }
    TagFollowUpInterface* tag_follow_ups() override { return &follow_ups; }
    int64_t row_hero_count(int64_t row) const override { return row == 0 ? back_heroes : front_heroes; }
    bool am_in_largest_class_group(std::string_view) const override { return largest_group; }
    int64_t get_shared_classes_count(const Character*) const override { return shared_classes; }
    int64_t get_unique_heroes_count() const override { return unique_heroes; }
    engine::Dictionary scope_item_tags(std::string_view scope) const override {
        return scope == "heroes" ? hero_scope_items : engine::Dictionary();
    }
};

class TagRulesTest : public BattleTest {
protected:
    static constexpr int64_t SEED = 1234;

    void SetUp() override {
        BattleTest::SetUp();
        am->clear_battle();
        tags_director = tree->get_root()->create_child<TagDirector>();
        director = tags_director;
        gm->register_character_manager(tags_director);
        am->register_battle(tags_director, &effects);
        reseed(SEED);
    }

    void reseed(int64_t seed) {
        seed_ = seed;
        RNG::singleton().set_seed(seed);
    }

    // A unit in play with the real rules and a recording icon row.
    Character* real_unit(Character::Kind kind, double health = 100.0, double str = 10.0, double def = 0.0) {
        Character* unit = add_unit(kind, health, str, def);
        unit->tag_manager = std::make_unique<TagCheckManager>(*unit);
        unit->status_row = unit->create_child<RecordingStatusRow>();
        return unit;
    }
    static TagCheckManager& rules(Character* unit) {
        return static_cast<TagCheckManager&>(*unit->tag_manager);
    }
    static RecordingStatusRow* row(Character* unit) {
        return dynamic_cast<RecordingStatusRow*>(unit->get_node_or_null(StatusRowInterface::NODE_NAME));
    }

    // How many numbers the stream gave out since the last reseed (consumes one more of them).
    int64_t draws(RNG::Stream stream = RNG::COMBAT) {
        RNG replay;
        replay.set_seed(seed_);
        const uint32_t next = RNG::singleton().randi(stream);
        for (int64_t i = 0; i < 256; ++i)
            if (replay.randi(stream) == next) return i;
        return -1;
    }
    // The first n numbers a seed's stream gives as reals.
    static std::vector<double> upcoming(int64_t seed, int64_t n, RNG::Stream stream = RNG::COMBAT) {
        RNG replay;
        replay.set_seed(seed);
        std::vector<double> out;
        for (int64_t i = 0; i < n; ++i)
            out.push_back(replay.randf(stream));
        return out;
    }
    // Reseeds with the first seed whose first n combat reals satisfy the test.
    void reseed_where(int64_t n, const std::function<bool(const std::vector<double>&)>& test) {
        for (int64_t seed = 1; seed < 100000; ++seed)
            if (test(upcoming(seed, n))) {
                reseed(seed);
                return;
            }
        FAIL() << "no seed found";
    }

    TagDirector* tags_director = nullptr;
    int64_t seed_ = SEED;
};

inline engine::Dictionary tags(std::initializer_list<std::pair<const char*, engine::Variant>> entries) {
    engine::Dictionary d;
    for (const auto& [k, v] : entries)
        d[engine::StringName(k)] = v;
    return d;
}

inline double num(const engine::Dictionary& d, const char* key) {
    return TagParser::number(d, engine::StringName(key));
}

// A battle statistic and a special statistic of a unit (0 when absent).
inline double stat(const Character* unit, const char* name) {
    return TagParser::number(unit->battle_stats, engine::StringName(name));
}
inline double special(const Character* unit, const char* name) {
    return TagParser::number(unit->battle_stats.get(engine::StringName("special_stats")).as_dictionary(),
                             engine::StringName(name));
}

} // namespace game::testing
