/*
 * Starts the follow-up effects of the tag rules by passing each request on to the object that
 * carries it out. Chains and bounces go to handlers fetched for this node's parent, zones and dice
 * to the two objects given in set_grounds, and summons to the director from the constructor. The
 * zone manager, the dice holder and the coins are held through weak references, so each use looks
 * the object up again and has to cope with one that is gone. The coin list is built by add_coin
 * and remove_coin, and collect_coins walks a copy of it.
 */
#include "scenes/objects/battle_follow_ups.h"

#include "engine/core/string_name.h"
#include "engine/scene/scene_tree.h"
#include "interfaces/scene_groups.h"
#include "resources/connection_faults.h"
#include "resources/keys/stat_keys.h"
#include "scenes/characters/character.h"
#include "scenes/objects/area_units.h"
#include "scenes/objects/bounce_attack.h"
#include "scenes/objects/chain_lightning.h"
#include "scenes/objects/dice_holder.h"
#include "scenes/objects/dice_rolling.h"
#include "scenes/objects/loot_object.h"
#include "scenes/objects/zone_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;

namespace {

// A value of zero or less leaves its key out instead of storing it. So zone_config(5.0) holds only
// the lifetime, zone_config(0.0, 2.0) only the size, and zone_config(0.0) is empty.
Dictionary zone_config(double lifetime, double size = 0.0) {
    Dictionary config;
    if (lifetime > 0.0) config[StringName("lifetime")] = lifetime;
    if (size > 0.0) config[StringName("size")] = size;
    return config;
}

} // namespace

BattleFollowUps::BattleFollowUps(BattleDirectorInterface* director)
    : engine::Node2D("BattleFollowUps"), director_(director) {}

void BattleFollowUps::set_grounds(ZoneManager* zones, DiceHolder* dice) {
    zones_ = zones;
    dice_ = dice;
}

// A null result has already been reported here, so callers just test for null and stay silent
// themselves.
ZoneManager* BattleFollowUps::zones() const {
    ZoneManager* found = zones_.get();
    if (found == nullptr) ConnectionFaults::missing("zone manager", "the tag rules' follow-ups");
    return found;
}

void BattleFollowUps::summon_mob(std::string_view name, Character* source) {
    if (director_ != nullptr) director_->summon_mob(name, source);
}

// Without a director the result is null, so callers must be ready for no hero.
Character* BattleFollowUps::summon_hero(Character* summoner, std::string_view class_record,
                                        int64_t fleeting_ticks) {
    return director_ != nullptr ? director_->summon_on_kill(summoner, class_record, fleeting_ticks) : nullptr;
}

void BattleFollowUps::add_coin(LootObject* coin) {
    if (coin == nullptr) return;
    // Removing the coin first keeps it listed once: adding A to the list A, B gives B, A, so a
    // coin added again counts as the latest to land.
    remove_coin(coin);
    coins_.emplace_back(coin);
}

void BattleFollowUps::remove_coin(const LootObject* coin) {
    // References to coins that no longer exist are swept out along the way, which keeps the list
    // from growing with dead entries. A null coin therefore removes just those.
    std::erase_if(coins_, [coin](const engine::WeakRef<LootObject>& ref) {
        const LootObject* known = ref.get();
        return known == nullptr || known == coin;
    });
}

// Coins that are still referenced but outside the tree are skipped here, yet they stay on the
// list.
void BattleFollowUps::list_coins(std::vector<LootObject*>& out) const {
    out.clear();
    for (const engine::WeakRef<LootObject>& ref : coins_)
        if (LootObject* coin = ref.get(); coin != nullptr && coin->is_inside_tree()) out.push_back(coin);
}

double BattleFollowUps::collect_coins(Character* /*collector*/) {
    if (!is_inside_tree()) return 0.0;
    double found = 0.0;
    // Picking a coin up takes it off the list: walk a copy (kept, so a collection makes nothing).
    collecting_.assign(coins_.begin(), coins_.end());
    for (const engine::WeakRef<LootObject>& ref : collecting_) {
        LootObject* coin = ref.get();
        // The copy may name coins that were freed, taken out of the tree or picked up since it was
        // made, perhaps by an earlier pick_up in this same loop. Testing each one just before use
        // keeps a coin from being counted twice.
        if (coin == nullptr || !coin->is_inside_tree() || coin->current_item != LootObject::COIN ||
            coin->picked_up)
            continue;
        // The value is read before pick_up, because the coin may change once it is collected.
        // Coins worth 3 and 5 return 8.0.
        found += static_cast<double>(coin->value);
        coin->pick_up();
    }
    // Clearing drops the references but keeps the vector's capacity, so the next collection can
    // reuse the memory.
    collecting_.clear();
    return found;
}

// Handlers are looked up beside this node rather than below it. A node without a parent stands in
// for it itself, so the result is never null.
engine::Node* BattleFollowUps::handler_parent() {
    engine::Node* parent = get_parent();
    return parent != nullptr ? parent : this;
}

void BattleFollowUps::spawn_chain_lightning(Character* source, Character* first, const Dictionary& stats,
                                            int64_t cast_id, std::string_view ability_name, double power) {
    ChainLightning::get_handler(handler_parent())
        ->try_chain(source, first, stats, cast_id, StringName(ability_name),
                    ChainSettings::for_chain_lightning_tag(power));
}

void BattleFollowUps::spawn_bounce(Character* source, Character* first, const Dictionary& stats,
                                   const Dictionary& tags, int64_t cast_id, std::string_view ability_name,
                                   double damage_mult, int64_t min_bounces, int64_t max_bounces,
                                   double chance, int64_t effect_type, int64_t range) {
    BounceSettings settings;
    settings.damage_mult = damage_mult;
    settings.min_bounces = min_bounces;
    settings.max_bounces = max_bounces;
    settings.chance = chance;
    settings.effect_type = effect_type;
    settings.range = range;
    BounceAttack::get_handler(handler_parent())
        ->try_bounce(source, first, stats, tags, cast_id, StringName(ability_name), settings);
}

void BattleFollowUps::spawn_magma_fault(Character* source, Character* first, const Dictionary& stats,
                                        int64_t cast_id, std::string_view ability_name) {
    ChainLightning::get_handler(handler_parent())
        ->try_chain(source, first, stats, cast_id, StringName(ability_name),
                    ChainSettings::for_magma_fault());
}

// The chain gets stats made up on the spot instead of the caster's own: thorns of 12 gives 12 for
// STR and DEX and 0 for the other four. No cast id reaches this method, so 0 is passed.
void BattleFollowUps::spawn_thorns_chain(Character* caster, Character* first, double thorns) {
    const Dictionary stats{{StringName(keys::STR), thorns}, {StringName(keys::DEX), thorns},
                           {StringName(keys::CON), 0.0},    {StringName(keys::MAG), 0.0},
                           {StringName(keys::DEF), 0.0},    {StringName(keys::MDF), 0.0}};
    ChainLightning::get_handler(handler_parent())
        ->try_chain(caster, first, stats, 0, StringName("Thorns"), ChainSettings::for_prickly_thorns());
}

// The question goes through the reporting lookup, so asking while the manager is missing also
// files a report.
bool BattleFollowUps::has_zones() const {
    return zones() != nullptr;
}

void BattleFollowUps::spawn_zones_random(int64_t count, const Dictionary& tags, std::string_view effect_type,
                                         Character* source, double lifetime) {
    // The this-> is needed: the local variable hides the method of the same name from the moment
    // it is declared, even inside its own initialiser.
    if (ZoneManager* zones = this->zones())
        zones->spawn_zones_random(count, tags, 0, StringName(effect_type), source, zone_config(lifetime));
}

void BattleFollowUps::spawn_zone_at(Character* at, const Dictionary& tags, std::string_view effect_type,
                                    Character* source, double size, double lifetime) {
    // The position comes from this character, so without one there is nowhere to place the zone.
    // This is checked before the zone lookup, so a null character causes no missing-manager
    // report.
    if (at == nullptr) return;
    if (ZoneManager* zones = this->zones())
        zones->spawn_zone_at(at->get_global_position(), tags, 0, StringName(effect_type), source,
                             zone_config(lifetime, size));
}

void BattleFollowUps::spawn_dice(const Dictionary& stats, Character* source) {
    DiceHolder* dice = dice_.get();
    if (dice == nullptr) {
        ConnectionFaults::missing("dice table", "the tag rules' gamble");
        return;
    }
    dice->get_table()->spawn_dice(stats, source);
}

// Results are appended to out, unlike list_coins, which clears it first. A caller can gather the
// neighbours of several units in one vector, but must clear it to start afresh. The side searched
// is the unit's own: heroes for a hero, mobs for anything else.
void BattleFollowUps::nearby_characters(Character* unit, double distance, std::vector<Character*>& out) {
    if (unit == nullptr) return;
    const AreaUnits::Side side = unit->is_hero() ? AreaUnits::Side::HEROES : AreaUnits::Side::MOBS;
    const std::vector<Character*> found =
        AreaUnits::near(*unit, unit->get_global_position(), distance, side, unit);
    out.insert(out.end(), found.begin(), found.end());
}

} // namespace game
