#pragma once

// Units with the real tag rules in a battle of fakes: the fake director, answering what the rules read of
// the battle as each test sets it and recording the follow-up hits, a status icon row that records, and
// a replay of the combat stream that tells how many numbers the rules drew.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/units_test_support.h"
#include "interfaces/status_row_interface.h"
#include "interfaces/tag_follow_up_interface.h"
#include "resources/keys/unit_keys.h"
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
    void set_icon_stock(StatusIconStock* /*stock*/) override {}
};

class TagRulesTest : public BattleTest {
protected:
    static constexpr int64_t SEED = 1234;

    void SetUp() override {
        BattleTest::SetUp();
        am->clear_battle();
        tags_director = tree->get_root()->create_child<FakeDirector>();
        tags_director->follows_up = true;
        tags_director->game = gm;
        tags_director->abilities = am;
        director = tags_director;
        gm->register_character_manager(tags_director);
        am->register_battle(tags_director, &effects);
        reseed(SEED);
    }

    void reseed(int64_t seed) {
        seed_ = seed;
        tags_director->streams.set_seed(seed);
    }

    // A unit in play with the real rules and a recording icon row.
    Character* real_unit(Character::Kind kind, double health = 100.0, double str = 10.0, double def = 0.0) {
        Character* unit = add_unit(kind, health, str, def);
        unit->tag_manager = std::make_unique<TagCheckManager>(*unit);
        unit->visuals().set_status_row(unit->create_child<RecordingStatusRow>());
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
        const uint32_t next = tags_director->streams.randi(stream);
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

    FakeDirector* tags_director = nullptr;
    int64_t seed_ = SEED;
};

inline engine::Dictionary tags(std::initializer_list<std::pair<std::string_view, engine::Variant>> entries) {
    engine::Dictionary d;
    for (const auto& [k, v] : entries)
        d[engine::StringName(k)] = v;
    return d;
}

inline double num(const engine::Dictionary& d, std::string_view key) {
    return TagParser::number(d, engine::StringName(key));
}

// A battle statistic and a special statistic of a unit (0 when absent).
inline double stat(const Character* unit, std::string_view name) {
    return TagParser::number(unit->battle_stats, engine::StringName(name));
}
inline double special(const Character* unit, std::string_view name) {
    return TagParser::number(unit->battle_stats.get(engine::StringName(keys::SPECIAL_STATS)).as_dictionary(),
                             engine::StringName(name));
}

// A unit's tag dictionary holding entries, under interned names or (as_text) plain-text keys, after
// `fillers` unrelated entries: a look-up must find a tag however it is stored and among many others.
inline engine::Dictionary held_tags(const std::vector<std::pair<std::string_view, int64_t>>& entries,
                                    bool as_text, int fillers) {
    engine::Dictionary d;
    for (int i = 0; i < fillers; ++i)
        d[engine::StringName("unrelated_tag_" + std::to_string(i))] = engine::Variant(int64_t{1});
    for (const auto& [key, value] : entries)
        d.set(as_text ? engine::Variant(std::string(key)) : engine::Variant(engine::StringName(key)),
              engine::Variant(value));
    return d;
}

} // namespace game::testing
