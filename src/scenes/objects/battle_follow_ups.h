#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/tag_follow_up_interface.h"

namespace game {

class DiceHolder;
class LootObject;
class ZoneManager;

// What the tag rules start around a unit, done by the battle's own handlers: chain lightning, the
// magma fault and the thorns chain through pooled chain handlers placed under this node's parent,
// bounces through pooled bounce handlers, zones through the battle's zone manager, the dice on the
// battle's dice table, and the unit's neighbours of its own side, summons through the battle
// director, and coin collection over the coins on the field (the list the director hands the coins
// to as they land). The zone manager and
// the dice table are handed over by the director; a follow-up that finds one missing reports it.
class BattleFollowUps : public engine::Node2D, public TagFollowUpInterface {
public:
    explicit BattleFollowUps(BattleDirectorInterface* director = nullptr);
    const char* get_class_name() const override { return "BattleFollowUps"; }

    // The battle's zone manager and dice table (not owned; they live as long as the battle).
    void set_grounds(ZoneManager* zones, DiceHolder* dice);

    void spawn_chain_lightning(Character* source, Character* first, const engine::Dictionary& stats,
                               int64_t cast_id, std::string_view ability_name, double power) override;
    void spawn_bounce(Character* source, Character* first, const engine::Dictionary& stats,
                      const engine::Dictionary& tags, int64_t cast_id, std::string_view ability_name,
                      double damage_mult, int64_t min_bounces, int64_t max_bounces, double chance,
                      int64_t effect_type, int64_t range) override;
    void spawn_magma_fault(Character* source, Character* first, const engine::Dictionary& stats,
                           int64_t cast_id, std::string_view ability_name) override;
    void spawn_thorns_chain(Character* caster, Character* first, double thorns) override;

    bool has_zones() const override;
    void spawn_zones_random(int64_t count, const engine::Dictionary& tags, std::string_view effect_type,
                            Character* source, double lifetime) override;
    void spawn_zone_at(Character* at, const engine::Dictionary& tags, std::string_view effect_type,
                       Character* source, double size, double lifetime) override;
    void spawn_dice(const engine::Dictionary& stats, Character* source) override;
    void nearby_characters(Character* unit, double distance, std::vector<Character*>& out) override;
    void summon_mob(std::string_view name, Character* source) override;
    Character* summon_hero(Character* summoner, std::string_view class_record,
                           int64_t fleeting_ticks) override;
    double collect_coins(Character* collector) override;

    // The coins lying on the field, in the order they landed (the director hands them over).
    void add_coin(LootObject* coin);
    void remove_coin(const LootObject* coin);
    // The listed coins still in the scene tree, in that order (into out, cleared first).
    void list_coins(std::vector<LootObject*>& out) const;

private:
    engine::Node* handler_parent();

    ZoneManager* zones() const;

    BattleDirectorInterface* director_ =
        nullptr; // the director that made these handlers, which outlives them
    engine::WeakRef<ZoneManager> zones_;
    engine::WeakRef<DiceHolder> dice_;
    std::vector<engine::WeakRef<LootObject>> coins_;
    std::vector<engine::WeakRef<LootObject>> collecting_;
};

} // namespace game
