// Spawning of heroes, summons, mobs and bosses, and departures.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/random/global_rng.h"
#include "engine/scene/timer.h"
#include "interfaces/status_row_interface.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/connection_faults.h"
#include "resources/hero_gen.h"
#include "resources/keys/unit_keys.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "scenes/characters/battle_events.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/battle_units.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/managers/mob_manager.h"
#include "scenes/managers/spawn_node.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// Removes the first match and does nothing if the unit is not in the list. The pointer is only
// compared, never followed.
template <class T> void erase_one(std::vector<T*>& list, const void* unit) {
    auto it = std::find(list.begin(), list.end(), unit);
    if (it != list.end()) list.erase(it);
}

// Returns the usable points in list order and skips null entries. With ignore_limits, occupied
// points are offered as well.
std::vector<SpawnNode*> free_points(const std::vector<SpawnNode*>& list, bool ignore_limits) {
    std::vector<SpawnNode*> out;
    for (SpawnNode* p : list)
        if (p != nullptr && (ignore_limits || !p->occupied)) out.push_back(p);
    return out;
}

// Draws one candidate from the SPAWNING stream, or returns null without drawing when there is no
// candidate or no generator. The upper bound is inclusive, so four candidates give an index from 0
// to 3.
SpawnNode* pick_point(RNG* rng, const std::vector<SpawnNode*>& candidates) {
    if (candidates.empty() || rng == nullptr) return nullptr;
    const int64_t i = rng->randi_range(RNG::SPAWNING, 0, static_cast<int64_t>(candidates.size()) - 1);
    return candidates[static_cast<size_t>(i)];
}

} // namespace

void CharacterManager::_hand_to_unit(Character& unit) {
    // The comparison needs the unit's previous manager, so it has to come before the assignment
    // below. A unit that already belongs to this manager is not linked a second time.
    if (unit.character_manager != this) spells_.link_magic_clicks(unit);
    unit.character_manager = this;
    // Without a factory the unit keeps the tag manager it came with.
    if (services_.make_tag_rules) unit.tag_manager = services_.make_tag_rules(unit);
    unit.casting().set_battle_special_scenes(services_.special_scenes);
    if (StatusRowInterface* row = unit.visuals().status_row()) row->set_icon_stock(services_.status_icons);
}

void CharacterManager::_hand_to_mob(Mob& mob) {
    _hand_to_unit(mob);
    mob.battle = this;
}

// --- heroes --------------------------------------------------------------------------------------

engine::Ref<CharClass> CharacterManager::_class_of_dict(const Dictionary& d, bool hero_placement) {
    GameManager* gm = _gm();
    if (gm == nullptr) return {};
    if (d.get(StringName(keys::IS_ASCENDED), false).as_bool()) {
        // Placing an ascended hero under "starters_only" raises the supply limit by one. Summoning
        // passes hero_placement as false, so a summon leaves the limit alone.
        if (hero_placement && gm->run().active_map_mods.has(StringName("starters_only")))
            gm->change_resource("supply_max", 1);
        engine::Ref<CharClass> first =
            gm->get_char_resource(d.get(StringName(keys::ASCENDED_CLASS1), std::string()).as_string());
        engine::Ref<CharClass> second =
            gm->get_char_resource(d.get(StringName(keys::ASCENDED_CLASS2), std::string()).as_string());
        const HeroGen::Sources& sources = gm->heroes().sources();
        // An ascended class is built from two records. If either cannot be found, or no builder is
        // set, the result is an empty reference, which callers treat as a failure to spawn.
        if (first && second && sources.build_ascended_charclass)
            return sources.build_ascended_charclass(first, second);
        return {};
    }
    return gm->get_char_resource(d.get(StringName(keys::HERO_CLASS), std::string()).as_string());
}

// Looks for a place in three steps: the saved point, a random free point in the preferred row,
// then a random free point in the other row. It returns null when both rows are full and limits
// apply.
SpawnNode* CharacterManager::_choose_hero_point(const Dictionary& d, const CharClass& cls) {
    const int64_t spawn_index = d.get(StringName(keys::SPAWN_INDEX), int64_t{-1}).as_int();
    const std::vector<SpawnNode*>* preferred = nullptr;
    const std::vector<SpawnNode*>* fallback = nullptr;
    // A saved row counts only together with a saved point. With row 0 in the dictionary but no
    // spawn index, a class whose own row is 1 still goes to the front.
    const int64_t row = spawn_index > -1 ? d.get(StringName(keys::ROW), cls.char_row).as_int() : cls.char_row;
    preferred = row == 0 ? &points_.hero_back() : &points_.hero_front();
    fallback = row == 0 ? &points_.hero_front() : &points_.hero_back();
    if (spawn_index > -1) {
        for (SpawnNode* p : *preferred)
            if (p->id == spawn_index) {
                if (ignore_limits_ || !p->occupied) return p;
                // The saved point was found but is taken, so the search goes on to a random one.
                break;
            }
    }
    std::vector<SpawnNode*> candidates = free_points(*preferred, ignore_limits_);
    if (candidates.empty()) candidates = free_points(*fallback, ignore_limits_);
    return pick_point(random(), candidates);
}

// Copies a hero's record onto a fresh unit before it enters the tree. The hero starts at full
// health, and keys absent from the record fall back to defaults such as level 1 and 100 health.
void CharacterManager::_set_hero_fields(Hero& hero, const Dictionary& d, const engine::Ref<CharClass>& cls,
                                        bool simulacrum, bool summon) {
    _hand_to_unit(hero);
    hero.battle_hooks = this;
    hero.is_simulacrum = simulacrum;
    hero.is_summon = summon;
    hero.hero_resource = cls;
    hero.prebuilt = true;
    // The nested dictionaries and the scaling array are duplicated, so the hero's growth in battle
    // does not write back into the caller's record.
    hero.growth().set_stats(d.get(StringName(keys::STATS), Dictionary()).as_dictionary().duplicate());
    hero.growth().set_scaling_array(
        d.get(StringName(keys::SCALING_ARRAY), engine::Array()).as_array().duplicate());
    hero.level = d.get(StringName(keys::LEVEL), 1.0).as_float();
    hero.hero_name = d.get(StringName(keys::HERO_NAME), std::string()).as_string();
    hero.hero_id = d.get(StringName(keys::HERO_ID), std::string()).as_string();
    hero.has_evolved = d.get(StringName(keys::HAS_EVOLVED), false).as_bool();
    hero.max_health = d.get(StringName(keys::MAX_HEALTH), 100.0).as_float();
    hero.current_health = hero.max_health;
    hero.synergy_state().set_syn_experience(d.get(StringName(keys::SYN_EXP), 0.0).as_float());
    hero.synergy_state().set_syn_exp_to_evolve(d.get(StringName(keys::SYN_EXP_TO_EVOLVE), 0.0).as_float());
    // For a summon the record's value is ignored and the unit keeps its own.
    if (!summon) hero.cheated_death = d.get(StringName(keys::CHEATED_DEATH), false).as_bool();
    hero.casting().set_current_ult(d.get(StringName(keys::ULTIMATE_CHARGE), 0.0).as_float());
    hero.growth().set_stat_biases(
        d.get(StringName(keys::STAT_BIASES), Dictionary()).as_dictionary().duplicate());
    if (d.get(StringName(keys::IS_ASCENDED), false).as_bool()) {
        hero.is_ascended = true;
        if (GameManager* gm = _gm()) {
            hero.ascended_class1 =
                gm->get_char_resource(d.get(StringName(keys::ASCENDED_CLASS1), "").as_string());
            hero.ascended_class2 =
                gm->get_char_resource(d.get(StringName(keys::ASCENDED_CLASS2), "").as_string());
        }
    }
}

// Ties the hero and the point to each other. character_left later finds the point through
// position_node to free it again, so the two must be set together. The point must not be null.
void CharacterManager::_place_unit(Hero* hero, SpawnNode* point) {
    hero->point_id = point->id;
    hero->row = point->row;
    hero->change_speed_scale(current_speed_scale_, 1.0);
    hero->set_position(point->get_position());
    hero->position_node = point;
    point->set_occupied(true);
}

// Places a hero of the party, either from a given record or, when the record is empty, from a
// newly created one at the party's average level. The unit joins heroes_, whereas summons go
// through summon_hero into summons_.
void CharacterManager::spawn_hero_from_dict(const Dictionary& given, bool first_time, bool simulacrum) {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    // A simulacrum costs one supply_current, and without it nothing is spawned.
    if (simulacrum && !gm->spend_resource("supply_current", 1)) return;
    Dictionary d = given;
    if (d.is_empty()) {
        // For a newly created hero the supply is only checked here, not spent, and not even
        // checked when limits are ignored.
        if (!ignore_limits_ && !gm->check_resource("supply_current", 1)) return;
        d = gm->heroes().create_hero(get_average_hero_level(), false, {}, true);
        if (d.is_empty()) return;
    }
    engine::Ref<CharClass> cls = _class_of_dict(d, true);
    if (!cls) {
        engine::push_error("spawn_hero_from_dict: no class record for " +
                           d.get(StringName(keys::HERO_CLASS), std::string("UNKNOWN")).as_string());
        return;
    }
    SpawnNode* point = _choose_hero_point(d, *cls);
    if (point == nullptr) {
        // No point was found, so the state of both rows is logged to show why, and no hero is
        // created.
        int64_t back_free = 0, front_free = 0;
        for (SpawnNode* p : points_.hero_back())
            back_free += p->occupied ? 0 : 1;
        for (SpawnNode* p : points_.hero_front())
            front_free += p->occupied ? 0 : 1;
        engine::print("spawn_hero_from_dict failed to find spawn point");
        engine::print("Hero: " + d.get(StringName(keys::HERO_NAME), std::string("UNKNOWN")).as_string());
        engine::print("Hero class: " +
                      d.get(StringName(keys::HERO_CLASS), std::string("UNKNOWN")).as_string());
        engine::print(std::string("Ascended: ") +
                      (d.get(StringName(keys::IS_ASCENDED), false).as_bool() ? "true" : "false"));
        engine::print("Preferred row: " +
                      std::to_string(d.get(StringName(keys::ROW), cls->char_row).as_int()));
        engine::print("Saved spawn index: " +
                      (d.has(StringName(keys::SPAWN_INDEX))
                           ? std::to_string(d.get(StringName(keys::SPAWN_INDEX), -1).as_int())
                           : std::string("NONE")));
        engine::print("Back free points: " + std::to_string(back_free) + " / " +
                      std::to_string(points_.hero_back().size()));
        engine::print("Front free points: " + std::to_string(front_free) + " / " +
                      std::to_string(points_.hero_front().size()));
        engine::print(std::string("Ignore limits: ") + (ignore_limits_ ? "true" : "false"));
        return;
    }
    std::unique_ptr<Hero> made = services_.make_hero ? services_.make_hero() : std::make_unique<BattleHero>();
    // Ownership moves into the tree at add_child, so the plain pointer is kept for the steps after
    // it.
    Hero* hero = made.get();
    _set_hero_fields(*hero, d, cls, simulacrum, false);
    // Only a hero placed for the first time counts as hired; one brought back from a saved party
    // does not raise the number.
    if (!first_time)
        hero->first_summon = false;
    else
        battle_stats.set(StringName("heroes_hired"),
                         battle_stats.get(StringName("heroes_hired"), int64_t{0}).as_int() + 1);
    heroes_.push_back(hero);
    // A unit whose class is not a hero class fights for the party as a mind-controlled one, unless
    // it is a simulacrum.
    if (!cls->is_hero && !simulacrum) hero->presence().set_mind_controlled(true);
    if (gm->run().game_mode == GameManager::BATTLE) {
        // The quest needs both hands in one battle, in either order. If Left Hand comes first, its
        // flag is stored; when Right Hand arrives it finds that flag and the event is reported.
        const bool left = cls->char_name == "Left Hand", right = cls->char_name == "Right Hand";
        if (left || right) {
            special_quest_info_.set(StringName(left ? "left_hand_obtained" : "right_hand_obtained"), true);
            if (special_quest_info_.has(StringName(left ? "right_hand_obtained" : "left_hand_obtained")))
                gm->event_report("special_quest_2", 1.0);
        }
    }
    // The hero is placed before it is added, so it enters the tree already standing on its point.
    _place_unit(hero, point);
    (hero_holder != nullptr ? hero_holder : static_cast<engine::Node*>(this))->add_child(std::move(made));
    if (first_time) hero_hired.emit(hero);
    define_rows();
    // The first hero placed sets the game going; the level clock does not count while game_active
    // is off.
    if (!gm->run().game_active) gm->run().game_active = true;
}

// Seeks a point near the summoner first: the one paired with its own, then the saved index, then
// any free point of the preferred row, then the other row. It returns null when all of these are
// taken.
SpawnNode* CharacterManager::_choose_summon_point(Hero* summoner, const Dictionary& d, const CharClass& cls) {
    GameManager* gm = _gm();
    const bool no_back_row = gm != nullptr && gm->run().active_map_mods.has(StringName("no_back_row"));
    const bool has_index = summoner != nullptr && summoner->active;
    const int64_t row = d.get(StringName(keys::ROW), cls.char_row).as_int();
    std::vector<SpawnNode*> preferred, fallback;
    if (has_index) {
        // Under "no_back_row" both summon rows form one list, so there is nothing left to fall
        // back to.
        if (no_back_row) {
            preferred = points_.summon_back();
            preferred.insert(preferred.end(), points_.summon_front().begin(), points_.summon_front().end());
        } else {
            preferred = row == 0 ? points_.summon_back() : points_.summon_front();
            fallback = row == 0 ? points_.summon_front() : points_.summon_back();
        }
        // The summon point paired with the summoner's point, by its position in the row (under
        // "no_back_row" front ids are raised by 25, so the position is taken from the hero's row).
        int64_t index = summoner->point_id;
        const std::vector<SpawnNode*>& hero_row =
            summoner->row == 0 ? points_.hero_back() : points_.hero_front();
        for (size_t i = 0; i < hero_row.size(); ++i)
            if (hero_row[i] == summoner->position_node) index = static_cast<int64_t>(i);
        // The index can lie outside the list, for instance when the row lengths differ, so it is
        // checked before use. A summoner on the third point of its row has index 2 and gets the
        // third entry of the preferred list if that is free.
        if (index >= 0 && index < static_cast<int64_t>(preferred.size()) &&
            !preferred[static_cast<size_t>(index)]->occupied)
            return preferred[static_cast<size_t>(index)];
        const int64_t spawn_index = d.get(StringName(keys::SPAWN_INDEX), int64_t{-1}).as_int();
        for (SpawnNode* p : preferred)
            if (p->id == spawn_index) {
                if (!p->occupied) return p;
                break;
            }
    } else {
        // Without an active summoner only the class's own row decides; a row in the dictionary is
        // not looked at.
        preferred = cls.char_row == 0 ? points_.summon_back() : points_.summon_front();
        fallback = cls.char_row == 0 ? points_.summon_front() : points_.summon_back();
    }
    // Summons respect occupied points even when ignore_limits_ is set, unlike heroes.
    std::vector<SpawnNode*> candidates = free_points(preferred, false);
    if (candidates.empty()) candidates = free_points(fallback, false);
    return pick_point(random(), candidates);
}

// Creates a temporary ally and returns it, or null when no record, class or free point can be had.
// The tree owns the unit, so the returned pointer is only for reference.
Hero* CharacterManager::summon_hero(Hero* summoner, bool simulacrum,
                                    const engine::Ref<CharClass>& hero_resource, Dictionary d,
                                    int64_t fleeting_duration) {
    if (d.is_empty()) {
        GameManager* gm = _gm();
        if (gm == nullptr) {
            ConnectionFaults::missing("game state", "hero summon");
            return nullptr;
        }
        d = gm->heroes().create_hero(get_average_hero_level(), false, hero_resource, false);
    }
    if (d.is_empty()) return nullptr;
    // A summon follows its active summoner into the same row, whatever row its record or class
    // names. Summoners with personal_summon() keep the summon's own row.
    if (summoner != nullptr && summoner->active && !summoner->relations().personal_summon())
        d.set(StringName(keys::ROW), summoner->row);
    // A class given by the caller wins over the one named in the record.
    engine::Ref<CharClass> cls = hero_resource ? hero_resource : _class_of_dict(d, false);
    if (!cls) return nullptr;
    SpawnNode* point = _choose_summon_point(summoner, d, *cls);
    if (point == nullptr) return nullptr;
    std::unique_ptr<Hero> made;
    // A hero prepared by _prepare_shell is used when there is one, which spares building a unit in
    // the middle of a fight.
    if (!summon_shell_pool_.empty()) {
        made = std::move(summon_shell_pool_.back());
        summon_shell_pool_.pop_back();
    } else {
        made = services_.make_hero ? services_.make_hero() : std::make_unique<BattleHero>();
    }
    Hero* hero = made.get();
    _set_hero_fields(*hero, d, cls, simulacrum, true);
    hero->relations().set_summon_owner(summoner);
    summons_.push_back(hero);
    // Zero or a negative value leaves the unit's own fleeting_duration untouched.
    if (fleeting_duration > 0) hero->fleeting_duration = fleeting_duration;
    _place_unit(hero, point);
    (hero_holder != nullptr ? hero_holder : static_cast<engine::Node*>(this))->add_child(std::move(made));
    _request_summon_rows_refresh();
    return hero;
}

// Returns null when there is no record loader, so callers need to test only the one result.
engine::Ref<CharClass> CharacterManager::load_class(std::string_view path) const {
    RecordLoader* records = RecordLoader::required(services_.records, "the battle director");
    return records != nullptr ? records->load<CharClass>(path) : nullptr;
}

Character* CharacterManager::summon_hero(Hero* owner, std::string_view mob_class_path) {
    engine::Ref<CharClass> cls = load_class(mob_class_path);
    if (!cls) return nullptr;
    // The empty dictionary makes the main overload create a record from the class at the party's
    // average level, and -1 sets no fleeting duration.
    return summon_hero(owner, false, cls, Dictionary(), -1);
}

Character* CharacterManager::summon_on_kill(Character* killer, std::string_view mob_class_path,
                                            int64_t fleeting) {
    engine::Ref<CharClass> cls = load_class(mob_class_path);
    if (!cls) return nullptr;
    // A killer that is not a hero becomes a null summoner, so the summon has no owner and is
    // placed by its class's row.
    return summon_hero(dynamic_cast<Hero*>(killer), false, cls, Dictionary(), fleeting);
}

void CharacterManager::_request_summon_rows_refresh() {
    // Only a flag is set, so any number of summons before the next refresh ask for a single one.
    summon_rows_refresh_queued_ = true;
}

// Adds at most one prepared hero per call, and none while waves may spawn or once the target is
// reached. Filling the pool therefore takes several calls.
void CharacterManager::_prepare_shell() {
    if (waves_.allowed_to_spawn()) return;
    if (static_cast<int64_t>(summon_shell_pool_.size()) >= summon_shell_pool_target_) return;
    summon_shell_pool_.push_back(services_.make_hero ? services_.make_hero()
                                                     : std::make_unique<BattleHero>());
}

HeroSpawnPoint* CharacterManager::get_associated_summon_point(int64_t target_point, int64_t target_row) {
    return points_.associated_summon_point(target_point, target_row);
}

// --- mobs and bosses -------------------------------------------------------------------------------

int64_t CharacterManager::_considered_wave() const {
    // In an adventure the count runs over the whole run, so enemy levels are chosen from the run's
    // progress and not from the wave of this battle alone.
    if (_mode(GameManager::ADVENTURE) && services_.adventure != nullptr)
        return services_.adventure->wave_count();
    return waves_.current_wave();
}

// Spawns one mob and returns whether it did. The class, point, level and special type are settled
// first, because the mob manager needs them all to make the mob.
bool CharacterManager::spawn_mob(const engine::Ref<CharClass>& given, bool summoned, double level) {
    // A swarm has its own cap. At the cap no mob is added, and nothing has been drawn or booked
    // yet.
    const int64_t cap = waves_.wave_type() == Swarm ? SWARM_MOB_CAP : MOB_CAP;
    if (static_cast<int64_t>(mobs_.size()) >= cap) return false;
    GameManager* gm = _gm();
    const double average = get_average_hero_level();
    engine::Ref<CharClass> cls = given;
    RNG* streams = random();
    if (streams == nullptr) return false;
    RNG& rng = *streams;
    if (!cls && _diff() != nullptr) {
        const std::vector<std::string>& boss_names = waves_.boss_names();
        // When bosses have been named for this battle, one of their names is drawn and the enemy
        // is asked for by it; otherwise the wave type decides.
        if (!boss_names.empty()) {
            const int64_t i = rng.randi_range(RNG::SPAWNING, 0, static_cast<int64_t>(boss_names.size()) - 1);
            cls = _diff()->get_enemy(0, 0, boss_names[static_cast<size_t>(i)]);
        } else {
            cls = _diff()->get_enemy(0, waves_.wave_type());
        }
    }
    if (!cls) return false;
    // Points that become due are opened before the candidates are gathered, so this very mob can
    // already use them.
    points_.open_extra_points_if_due();
    thread_local std::vector<SpawnNode*> candidates; // kept room, read only before the mob is made
    // The buffer outlives the call and still holds the points of the last spawn.
    candidates.clear();
    auto consider = [&](const std::vector<SpawnNode*>& list) {
        for (SpawnNode* p : list)
            if (ignore_limits_ || points_.mob_point_free(p->mob_id)) candidates.push_back(p);
    };
    consider(points_.mob_points());
    // The horde points are offered only during a swarm.
    if (waves_.wave_type() == Swarm) consider(points_.horde_points());
    const int64_t wave = _considered_wave();
    if (candidates.empty()) return false;
    SpawnNode* point = pick_point(&rng, candidates);
    points_.book_mob_point(point->mob_id);
    // A negative level asks for one to be chosen; without a difficulty manager it is 1.
    if (level < 0.0)
        level = _diff() != nullptr ? _diff()->get_enemy_level(waves_.wave_type(), false, wave) : 1.0;
    // Mobs are weaker against a low party: an average level of 4 gives 0.4 of their health, and
    // from 10 on they have all of it.
    const double hp_mult = average < 10.0 ? 0.1 * average : 1.0;
    int64_t special = Character::SPC_NONE;
    if (gm != nullptr) {
        const Dictionary& mods = gm->run().active_map_mods;
        auto roll_mod = [&](const char* mod, int64_t type) {
            // The first type that hits wins, so the order of the calls below is also their
            // priority, and later mods draw no number. The value is a percentage: 15 hits when the
            // draw is at most 0.15.
            if (special != Character::SPC_NONE || !mods.has(StringName(mod))) return;
            const double v = mods.get(StringName(mod), 0.0).as_float();
            if (rng.randf(RNG::SPAWNING) <= v * 0.01) special = type;
        };
        // The map's own special type comes before the mods and applies to about half of the mobs.
        // When it hits, the rolls below are skipped.
        if (gm->run().map_special_type != 0 && rng.randf(RNG::SPAWNING) <= 0.5)
            special = gm->run().map_special_type;
        roll_mod("doom_enemies", Character::DOOM);
        roll_mod("freezing_enemies", Character::ICE);
        roll_mod("cursed_enemies", Character::CURSE);
        roll_mod("burning_enemies", Character::FIRE);
    }
    if (services_.mob_manager == nullptr) return false;
    Mob* mob = services_.mob_manager->spawn_mob(cls, point, level, hp_mult, waves_.wave_type() == Tough,
                                                special, summoned, current_speed_scale_);
    if (mob == nullptr) {
        // The point was booked before the mob existed, so the booking is undone when the manager
        // returns none. Otherwise the point would stay taken with nobody on it.
        points_.unbook_last_mob_point();
        return false;
    }
    mobs_.push_back(mob);
    _give_dice_collider(*mob);
    return true;
}

// Creates a boss, final boss or sidekick, sets its level and signals, and adds it to the mobs.
// Unlike spawn_mob it has no cap on the number of mobs, but an ordinary boss needs a free boss
// point.
void CharacterManager::spawn_boss(engine::Ref<CharClass> cls, bool final_boss, double level, bool sidekick,
                                  bool summoned) {
    GameManager* gm = _gm();
    if (gm == nullptr) return;
    const double average = get_average_hero_level();
    if (!cls && _diff() != nullptr) cls = _diff()->get_boss(average);
    if (!cls) return;
    if (gm->run().game_mode == GameManager::BATTLE) {
        // These two bosses start a quest about the kind of heroes used. The party is checked at
        // once, and hero_ready checks again for every hero that becomes ready later.
        if (cls->char_name == "Orc Warchief") {
            special_quest_info_.set(StringName("tracking_hero_type"), true);
            special_quest_info_.set(StringName("used_only_def_heroes"), true);
            check_against_hero_type();
        } else if (cls->char_name == "Cryogorgon") {
            special_quest_info_.set(StringName("tracking_hero_type"), true);
            special_quest_info_.set(StringName("used_only_str_heroes"), true);
            check_against_hero_type();
        }
    }
    waves_.add_boss_name(cls->char_name);
    SpawnNode* point = nullptr;
    // The first free point in list order is taken, with no random draw.
    for (SpawnNode* p : boss_spawns)
        if (p != nullptr && !p->occupied) {
            point = p;
            break;
        }
    // The final boss has a position of its own and can do without a point; any other boss is not
    // spawned without one.
    if (point == nullptr && !final_boss) return;
    if (point != nullptr) point->set_occupied(true);
    const int64_t wave = _considered_wave();
    std::unique_ptr<Mob> made = services_.make_mob ? services_.make_mob() : std::make_unique<BattleMob>();
    Mob* boss = made.get();
    _hand_to_mob(*boss);
    boss->point_id = point != nullptr ? point->id : -1;
    boss->sidekick = sidekick;
    boss->mob_resource = cls;
    boss->is_boss = true;
    if (!final_boss) {
        gm->battle().active_boss = true;
        waves_.count_boss(summoned);
        // A level of zero or more from the caller is used as it is. Otherwise the difficulty
        // manager chooses, and the party's average is the last resort.
        boss->growth().set_starting_level(
            level >= 0.0 ? level : (_diff() != nullptr ? _diff()->get_enemy_level(0, true, wave) : average));
    } else if (gm->run().game_mode == GameManager::BATTLE) {
        waves_.count_boss(false);
        gm->battle().active_boss = true;
        // A final boss in BATTLE mode is far above the party: an average of 30 gives (30 + 50) * 3
        // = 240. The adventure case below uses 1.3 and gives 104.
        boss->growth().set_starting_level((average + 50.0) * 3.0);
        boss->health_display().set_endless(true);
    } else {
        gm->battle().active_final_boss = true;
        boss->growth().set_starting_level((average + 50.0) * 1.3);
        // The phase timer runs only in an adventure.
        final_boss_timer_->start(FINAL_BOSS_FIRST_TIMER_SEC);
    }
    if (final_boss) {
        waves_.set_final_boss(boss);
        boss->is_final_boss = true;
        boss->final_boss_dying.connect(this, [this] { end_flow_.final_boss_dying(); });
    }
    // Music starts for the first ordinary boss only, so a second one joining the fight does not
    // restart it. The count must already include this boss, which is why count_boss runs earlier.
    if (!gm->battle().active_final_boss && waves_.active_normal_bosses() == 1) _boss_music();
    if (cls->is_hero) boss->has_evolved = true;
    // The handler below holds the boss weakly, since it must not keep it alive or reach it after
    // it is freed.
    engine::WeakRef<Mob> weak(boss);
    const bool called_in = summoned && !final_boss;
    auto died = [this, cls, sidekick, called_in, weak] {
        if (called_in) waves_.summoned_boss_gone();
        waves_.boss_died(cls, sidekick, weak.get());
    };
    // Death and flight are reported the same way, so a boss that runs away also leaves the wave's
    // count of bosses.
    boss->character_died.connect(this, died);
    boss->ran_away.connect(this, died);
    points_.book_boss_point(weak, point);
    mobs_.push_back(boss);
    (services_.mob_manager != nullptr ? static_cast<engine::Node*>(services_.mob_manager) : this)
        ->add_child(std::move(made));
    boss->define_mob();
    boss->change_speed_scale(current_speed_scale_, 1.0);
    // The final boss stands at its fixed position even when a boss point was taken for it.
    boss->set_position(final_boss || point == nullptr ? final_boss_spawn : point->get_position());
    _give_dice_collider(*boss);
    // Sidekicks come through this same method, so the test for a single active normal boss also
    // decides whether they bring their own.
    if (!cls->sidekicks.empty() && waves_.active_normal_bosses() == 1 && !final_boss)
        for (const engine::Ref<CharClass>& side : cls->sidekicks)
            spawn_boss(side, false, -1.0, true);
}

void CharacterManager::_boss_music() {
    // The intro clip is a look, not a gameplay draw: the process-wide generator picks it.
    static constexpr std::array<const char*, 4> INTROS{"Boss Intro1", "Boss Intro2", "Boss Intro3",
                                                       "Boss Intro4"};
    // The bounds are inclusive and must match the four entries of INTROS; a change to the list
    // needs a change here.
    const int64_t i = engine::global_rng().randi_range(0, 3);
    if (services_.play_music) services_.play_music(INTROS[static_cast<size_t>(i)]);
}

void CharacterManager::summon_mob(std::string_view summon_name, Character* from_who) {
    struct Entry {
        std::string_view name;
        std::vector<const char*> classes;
        int64_t low, high;
    };
    // Each entry gives the classes to choose from and the inclusive range of how many appear:
    // "worms" brings 4 to 8, each either of two kinds.
    static const std::vector<Entry> TABLE{
        {"skeleton", {"resources/mobs/undead/skeleton"}, 1, 1},
        {"worms", {"resources/mobs/infernal/worms", "resources/mobs/infernal/worm_mass"}, 4, 8},
        {"gobins", {"resources/mobs/tribes/goblin", "resources/mobs/tribes/goblin_skirmisher"}, 6, 10},
        {"frost_ant", {"resources/mobs/animals/frost_ant"}, 3, 5},
        {"wormlord", {"resources/bosses/wormlord"}, 1, 1},
        {"turret", {"resources/mobs/undead/skeleton"}, 1, 1},
    };
    const Entry* entry = nullptr;
    for (const Entry& e : TABLE)
        if (e.name == summon_name) entry = &e;
    // An unknown name summons nothing.
    if (entry == nullptr) return;
    // No further wormlord is called while three normal bosses are active.
    if (entry->name == "wormlord" && waves_.active_normal_bosses() >= 3) return;
    RNG* streams = random();
    if (streams == nullptr) return;
    RNG& rng = *streams;
    // A fixed count uses no random number, so such entries leave the SPAWNING stream untouched at
    // this step.
    const int64_t count =
        entry->low == entry->high ? entry->low : rng.randi_range(RNG::SPAWNING, entry->low, entry->high);
    // The first class settles for the whole batch whether it consists of bosses, so the classes of
    // one entry must be of the same sort. If it cannot be loaded, nothing is summoned.
    engine::Ref<CharClass> first = load_class(entry->classes[0]);
    if (!first) return;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t pick =
            rng.randi_range(RNG::SPAWNING, 0, static_cast<int64_t>(entry->classes.size()) - 1);
        engine::Ref<CharClass> cls = load_class(entry->classes[static_cast<size_t>(pick)]);
        if (!cls) continue;
        // Bosses come as summoned sidekicks whoever called them. Otherwise a hero gets allies with
        // a fleeting duration of 20, and anyone else, or nobody, gets ordinary mobs, which
        // spawn_mob may still refuse at its cap.
        if (first->is_boss)
            spawn_boss(cls, false, -1.0, true, true);
        else if (from_who != nullptr && from_who->is_hero())
            summon_hero(dynamic_cast<Hero*>(from_who), false, cls, Dictionary(), 20);
        else
            spawn_mob(cls, true);
    }
}

// --- departures -------------------------------------------------------------------------------------

void CharacterManager::character_left(Character* unit) {
    if (unit == nullptr) return;
    GameManager* gm = _gm();
    if (unit->is_hero()) {
        auto* hero = static_cast<Hero*>(unit);
        // The point is freed first, so it can be used again as soon as the hero is gone. The cast
        // gives null when the hero stands on no spawn point.
        if (auto* p = dynamic_cast<SpawnNode*>(hero->position_node)) p->set_occupied(false);
        if (std::find(heroes_.begin(), heroes_.end(), hero) != heroes_.end())
            erase_one(heroes_, hero);
        else
            erase_one(summons_, hero);
        mark_nearby_stale(heroes_);
        mark_nearby_stale(summons_);
        // These refreshes read the lists, so they come after the hero has been taken out.
        define_rows();
        // The last hero gone ends the battle once. The game state may have cleared game_active
        // already as that hero fell (its own defeat screen then shows); the battle ends all the same.
        if (gm != nullptr && heroes_.empty() && heroes_entered_ > 0) end_flow_.party_gone();
        ascension_.stop_tracking_if_impossible();
        recalc_class_groups();
        return;
    }
    auto* mob = static_cast<Mob*>(unit);
    mark_nearby_stale(mobs_);
    // A mob no longer in the list was already handled. This keeps a second report of the same
    // departure from counting it twice or releasing its point again.
    if (std::find(mobs_.begin(), mobs_.end(), mob) == mobs_.end()) return;
    // A mob without a class record is listed under its class name instead.
    const std::string& name = mob->mob_resource ? mob->mob_resource->char_name : mob->character_class_name;
    const Variant* known = dead_mobs.getptr(StringName(name));
    Dictionary entry = known ? known->as_dictionary() : Dictionary();
    if (entry.is_empty()) {
        // The first loss of a kind creates its entry with a picture and a count of 1; later ones
        // only raise the count. The results screen is given this table.
        entry.set(StringName("sprite"),
                  mob->mob_resource ? Variant(mob->mob_resource->art.char_texture) : Variant());
        entry.set(StringName("count"), int64_t{1});
        dead_mobs.set(StringName(name), entry);
    } else {
        entry.set(StringName("count"), entry.get(StringName("count"), int64_t{0}).as_int() + 1);
    }
    // Ordinary mobs go back to the mob manager for later use, while a boss only gives up its
    // point.
    if (!mob->is_boss) {
        if (services_.mob_manager != nullptr) services_.mob_manager->mob_available(mob);
        // Only mob points are booked by id; boss points are kept apart (their ids may equal mob ids).
        points_.release_mob_point(mob->point_id);
    } else {
        points_.release_boss_point(mob);
    }
    erase_one(mobs_, mob);
    // Every mob that leaves starts the kill timer again, as does the start of the map.
    kill_timer_->start(KILL_TIMER_SEC);
}

// Counts heroes in until the whole roster has entered, then starts the map. With three heroes the
// third call does it. Once the map runs, a newcomer instead triggers a fresh look at the whole
// party.
void CharacterManager::hero_ready() {
    GameManager* gm = _gm();
    if (special_quest_info_.has(StringName("tracking_hero_type"))) check_against_hero_type();
    if (!map_started) {
        ++heroes_entered_;
        // At least the roster size: a hero that left while the others entered must not hold the map.
        if (heroes_entered_ >= static_cast<int64_t>(heroes_.size())) _map_start();
        return;
    }
    recalc_class_groups();
    mark_nearby_stale(heroes_);
    mark_nearby_stale(summons_);
    // Every hero is checked again, not just the newcomer, because one more class in the party can
    // change the synergies of the others.
    for (Hero* h : heroes_)
        if (h != nullptr) h->check_synergy(heroes_);
    if (ascension_.is_possible()) {
        ascension_.increase(0.0);
        ascension_.set_tracking(true);
    }
    (void)gm;
}

void CharacterManager::_map_start() {
    GameManager* gm = _gm();
    if (gm != nullptr && gm->run().game_mode == GameManager::BATTLE) {
        // In BATTLE mode maps 7 and 11 carry quests about the party. Their flags must be set
        // before the check below, which runs only when tracking is on.
        if (gm->run().current_map == 7) {
            special_quest_info_.set(StringName("tracking_hero_type"), true);
            special_quest_info_.set(StringName("strike_force"), true);
        } else if (gm->run().current_map == 11) {
            special_quest_info_.set(StringName("tracking_hero_type"), true);
            special_quest_info_.set(StringName("force_of_will"), true);
            special_quest_info_.set(StringName("no_ascended"), true);
        }
        if (special_quest_info_.has(StringName("tracking_hero_type"))) check_against_hero_type();
    }
    // From here on hero_ready treats arrivals as reinforcements, and the evaluation tick begins to
    // judge the battle.
    map_started = true;
    kill_timer_->start(KILL_TIMER_SEC);
    mark_nearby_stale(heroes_);
    mark_nearby_stale(summons_);
    for (Hero* h : heroes_) {
        if (h == nullptr) continue;
        h->check_synergy(heroes_);
        h->active = true;
        h->change_speed_scale(current_speed_scale_, h->presence().speed_scale_mult());
    }
    // The first wave is triggered after the loop above, so it meets heroes that are already
    // active.
    waves_.on_spawn_trigger(1.0);
    recalc_class_groups();
    if (ascension_.is_possible()) {
        ascension_.set_tracking(true);
        ascension_.increase(0.0);
    }
    // The party's average level at the start is handed over for adventures only.
    if (gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE && _diff() != nullptr)
        _diff()->set_snapshot(get_average_hero_level());
}

void CharacterManager::mob_ready() {
    mark_nearby_stale(mobs_);
}

void CharacterManager::report_evolved(Hero*) {
    // Evolving can change which class group is largest, so that is worked out before the synergies
    // are checked. The whole roster is gone through, so it does not matter which hero evolved.
    rows_.recalc_largest_class_group(heroes_);
    for (Hero* h : heroes_)
        if (h != nullptr) h->check_synergy(heroes_);
    ascension_.start_tracking_if_possible();
}

} // namespace game
