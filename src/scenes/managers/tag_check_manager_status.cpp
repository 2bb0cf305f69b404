// The status dictionary and its lifecycle, and the per-second status tick.
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/core/variant.h"
#include "engine/i18n/translation_server.h"
#include "engine/scene/scene_tree.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/status_row_interface.h"
#include "resources/connection_faults.h"
#include "resources/data_catalog.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "resources/tree_servers.h"
#include "scenes/characters/battle_events.h"
#include "scenes/characters/character.h"
#include "scenes/managers/tag_check_manager.h"
#include "scenes/managers/tag_check_manager_names.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// One shared empty dictionary, so skills() and map_mods() can return a reference even where there
// is no game manager to read from.
const Dictionary& empty_dictionary() {
    static const Dictionary empty;
    return empty;
}

// A key that is neither a StringName nor a string gives an empty text, which is_companion_key
// takes for an ordinary status.
std::string_view key_text(const Variant& key) {
    if (const StringName* n = key.get_if<StringName>()) return n->str();
    if (const std::string* s = key.get_if<std::string>()) return *s;
    return {};
}

// The countdown leaves aura counters and the strength companions alone. Companions are told by their
// suffix, so a status whose own name holds "stack" ("armor_break_stack") still runs out.
bool is_companion_key(std::string_view key) {
    // The size test comes first because the sizes are unsigned: without it a key shorter than the
    // suffix would wrap around in the subtraction.
    auto ends_with = [key](std::string_view suffix) {
        return key.size() >= suffix.size() && key.substr(key.size() - suffix.size()) == suffix;
    };
    // "aura" counts anywhere in the name, the two suffixes only at its end. "poison_intensity" is
    // passed over, while "poison" and "armor_break_stack" are counted down.
    return key.find("aura") != std::string_view::npos || ends_with("_intensity") || ends_with("_stacks");
}

// Gives the interned name of a status's companion key. Two suffixes are told apart, "_intensity"
// and everything else, so a third suffix would share the "_stacks" table and get wrong names back.
// The returned reference stays valid because table entries are added but not erased, and an
// unordered_map keeps its elements in place when it grows.
const StringName& suffixed(const StringName& name, std::string_view suffix) {
    // Asked for every status a hit puts on: each thread keeps the names it was last given in front of
    // the shared tables (whose entries stay put for the whole run).
    struct Hit {
        // The name is remembered by the address of its interned entry, so a hit costs one pointer
        // comparison. A null found marks a slot not used yet.
        const void* name = nullptr;
        const StringName* found = nullptr;
    };
    thread_local std::array<Hit, 64> intensity_hits, stacks_hits;
    const bool intensity_suffix = suffix == "_intensity";
    // Each name has one possible slot out of 64, and two names may fall on the same one. The entry
    // is therefore compared before a hit is believed, and on a mismatch the newer name takes the
    // slot over.
    Hit& hit = (intensity_suffix ? intensity_hits : stacks_hits)[(name.hash() >> 4) % 64];
    if (hit.found != nullptr && hit.name == name.entry()) return *hit.found;

    // The lock is reached only when the thread's own slot misses. The tables behind it are shared
    // by all threads, the slots are not.
    static std::mutex mutex;
    static std::unordered_map<StringName, StringName> intensity, stacks;
    std::lock_guard lock(mutex);
    auto& table = intensity_suffix ? intensity : stacks;
    auto found = table.find(name);
    if (found == table.end()) found = table.emplace(name, StringName(name.str() + std::string(suffix))).first;
    hit = {name.entry(), &found->second};
    return found->second;
}

// classify by the interned name: one look-up where the lists would be compared text by text.
TagCheckManager::StatusType class_of(const StringName& name) {
    // Built once, on the first call. It must sort names just as classify does, since add_status
    // goes by this table.
    static const std::unordered_map<StringName, TagCheckManager::StatusType> classes = [] {
        std::unordered_map<StringName, TagCheckManager::StatusType> out;
        // A name in both lists is a buff, as classify has it.
        for (std::string_view b : DataCatalog::buffs)
            out.try_emplace(StringName(b), TagCheckManager::BUFF);
        for (std::string_view d : DataCatalog::debuffs)
            out.try_emplace(StringName(d), TagCheckManager::DEBUFF);
        return out;
    }();
    // A name in neither list is DEFAULT: add_status rolls no resistance for it, and
    // get_modified_length applies no item, aura or skill factor.
    const auto found = classes.find(name);
    return found != classes.end() ? found->second : TagCheckManager::DEFAULT;
}

} // namespace

TagCheckManager::TagCheckManager(Character& parent) : parent_char(&parent) {
    // The list of expired names is cleared and refilled on each countdown, so the room reserved
    // here is used again instead of being allocated every tick.
    expired_.reserve(16);
}

std::unique_ptr<TagCheckManagerInterface> TagCheckManagerFactory::create(Character& unit) const {
    return std::make_unique<TagCheckManager>(unit);
}

const TagCheckManagerFactory& TagCheckManagerFactory::instance() {
    static const TagCheckManagerFactory factory;
    return factory;
}

// May return null, so callers test the result before using it. A missing row is reported only for
// a unit that has a character manager and is inside the tree.
StatusRowInterface* TagCheckManager::status_row() {
    if (parent_char == nullptr) return nullptr;
    // A unit of a battle shows its statuses; one made without its icon row is a fault of its scene.
    if (parent_char->visuals().status_row() == nullptr && parent_char->character_manager != nullptr &&
        parent_char->is_inside_tree() && !missing_row_reported_) {
        // Set before the report so that each manager reports at most once, although the tick may
        // ask for the row several times a second.
        missing_row_reported_ = true;
        ConnectionFaults::missing("status icon row", "the tag rules of a battle unit");
    }
    return parent_char->visuals().status_row();
}

GameManager* TagCheckManager::game() const {
    return parent_char != nullptr ? parent_char->game_state() : nullptr;
}

// Null means that no rolls can be made. The tick and the full targeted pass then stop early, while
// a debuff simply goes unresisted.
RNG* TagCheckManager::random() const {
    if (parent_char == nullptr) {
        ConnectionFaults::missing("random streams", "tag rules without a unit");
        return nullptr;
    }
    return parent_char->random();
}

// Returns a reference, so there is no null to hand back: without a unit the texts come from
// handed_texts instead of the unit's tree.
const engine::TranslationServer& TagCheckManager::breakdown_texts() const {
    if (parent_char == nullptr) return handed_texts(nullptr, "tag rules without a unit");
    return tree_texts(*parent_char, "the stat breakdown");
}

const Dictionary& TagCheckManager::skills() const {
    const GameManager* gm = game();
    return gm != nullptr ? gm->progress().active_skill_tags : empty_dictionary();
}

const Dictionary& TagCheckManager::map_mods() const {
    const GameManager* gm = game();
    return gm != nullptr ? gm->run().active_map_mods : empty_dictionary();
}

// The strength of gain_power is kept under power_intensity, not under a name built with the
// suffix. Code that reads or writes that strength has to use the same key, as the gain_power
// branch of the targeted pass does.
const StringName& TagCheckManager::intensity_key(const StringName& name) {
    const TagRuleNames& n = tag_rule_names();
    if (name == n.gain_power) return n.power_intensity;
    return suffixed(name, "_intensity");
}

const StringName& TagCheckManager::stacks_key(const StringName& name) {
    return suffixed(name, "_stacks");
}

// The buffs are searched first, so a name found in both lists is a BUFF. class_of relies on this
// order.
TagCheckManager::StatusType TagCheckManager::classify(std::string_view name) {
    for (std::string_view b : DataCatalog::buffs)
        if (b == name) return BUFF;
    for (std::string_view d : DataCatalog::debuffs)
        if (d == name) return DEBUFF;
    return DEFAULT;
}

void TagCheckManager::set_status(Dictionary& status, const StringName& name, int64_t length) {
    status[name] = Variant(length);
}

// --- adding, refreshing and removing ------------------------------------------------------------

Dictionary TagCheckManager::add_status_tag(const Dictionary& status, const StringName& name, int64_t length) {
    return add_status(status, name, length);
}

// Puts a status on or refreshes it, and returns the dictionary the caller has to keep. The order
// matters: the resistance roll may leave before anything changes, then the strength counter rises,
// then the length is set, and only then is the icon row told, so that it shows the new counter.
// Needs a unit, as parent_char is used without a test.
Dictionary TagCheckManager::add_status(Dictionary status, const StringName& name, int64_t length) {
    const TagRuleNames& n = tag_rule_names();
    const StatusType type = class_of(name);
    Character& unit = *parent_char;

    // A mob resists a debuff by its side's adaptive resistance; heroes never roll.
    if (type == DEBUFF && unit.is_mob() && unit.character_manager != nullptr) {
        // The roll runs from 1 to 100 and resists at or below the percentage: with 30, the rolls 1
        // to 30 keep the debuff off and 31 to 100 let it through. A value of 0 cannot resist and
        // 100 cannot fail.
        if (const Dictionary* resist = unit.character_manager->adaptive_resistances()) {
            if (const Variant* percent = resist->getptr(name)) {
                RNG* rng = random();
                if (rng != nullptr &&
                    static_cast<double>(rng->randi_range(RNG::COMBAT, 1, 100)) <= TagParser::number(*percent))
                    return status;
            }
        }
    }

    if (name == n.thrill) {
        // The cap is THRILL_CAP plus the value of mod_win_more. mod_thrilling_speed replaces that
        // sum instead of adding to it, so it has to be looked at last.
        int64_t cap = THRILL_CAP;
        if (const Variant* more = skills().getptr(n.mod_win_more))
            cap += static_cast<int64_t>(TagParser::number(*more));
        if (skills().has(n.mod_thrilling_speed)) cap = THRILLING_SPEED_CAP;
        // The first thrill starts at 1 and each further one adds 1 up to the cap: with a cap of 5,
        // a held 4 becomes 5 and a held 5 stays 5.
        const Variant* held = status.getptr(n.thrill_intensity);
        const double next =
            held != nullptr ? std::min(TagParser::number(*held) + 1.0, static_cast<double>(cap)) : 1.0;
        status[n.thrill_intensity] = Variant(static_cast<int64_t>(next));
    } else if (name == n.dueling) {
        // Dueling counts up by one for each application, with no cap, under its intensity key.
        const Variant* held = status.getptr(n.dueling_intensity);
        status[n.dueling_intensity] = Variant(held != nullptr ? held->as_int() + 1 : int64_t{1});
    } else if (name == n.armor_break) {
        // One call adds one stack whatever the length is, which is why the targeted passes call
        // this once for each point of an armor_break tag.
        const Variant* held = status.getptr(n.armor_break_stacks);
        status[n.armor_break_stacks] = Variant(held != nullptr ? held->as_int() + 1 : int64_t{1});
    }

    // A status already held is refreshed from the ticks it has left, a new one starts from the
    // length alone. The two differ in get_modified_length, so presence has to be checked before
    // the value is written.
    if (const Variant* present = status.getptr(name))
        set_status(status, name,
                   get_modified_length(status, length, type, true, TagParser::number(*present)));
    else
        set_status(status, name, get_modified_length(status, length, type, false));

    // assist and debuffed are kept off the icon row. The number on an icon is the given length for
    // simulacrum and fleeting, otherwise the intensity, otherwise the stacks, and 0 when the
    // status has neither.
    if (status_row() != nullptr && name != n.assist && name != n.debuffed) {
        int64_t stack = 0;
        if (name == n.simulacrum || name == n.fleeting)
            stack = length;
        else if (const Variant* v = status.getptr(intensity_key(name)))
            stack = static_cast<int64_t>(TagParser::number(*v));
        else if (const Variant* s = status.getptr(stacks_key(name)))
            stack = static_cast<int64_t>(TagParser::number(*s));
        status_row()->add_or_refresh_tag(name.str(), stack);
    }
    // Statuses feed into the unit's stats, so these are marked to be worked out again.
    unit.growth().set_stats_require_update(true);
    return status;
}

// Turns the length a tag asks for into the ticks that are stored. A negative length passes through
// unchanged, as the countdown leaves such a status in place. Other lengths get the factors for
// their class first, then the refresh rule, and come out as at least 1.
int64_t TagCheckManager::get_modified_length(const Dictionary& status, int64_t pre_length, StatusType type,
                                             bool refresh, double current_length) const {
    const TagRuleNames& n = tag_rule_names();
    if (pre_length < 0) return pre_length;
    double x = static_cast<double>(pre_length);
    // The item counts for a newly added buff, not for a refresh: a length of 4 becomes 4 + 5 = 9.
    // The minimum of 1 matters for a length of 0, where the share would be nothing.
    if (type == BUFF && !refresh && parent_char->item_tags.has(n.item_buff_duration))
        x += std::max(1.0, 1.25 * static_cast<double>(pre_length));
    if (status.has(n.aura_improved_buffs) && type == BUFF)
        x += 1.0;
    else if (status.has(n.aura_reduced_debuff) && type == DEBUFF)
        x *= 0.7;
    // Applied after the aura's 0.7, so the two multiply: a debuff of 5 on a mob becomes 5 × 0.7 ×
    // 2 = 7.
    if (type == DEBUFF && parent_char->is_mob() && skills().has(n.key_longer_debuffs)) x *= 2.0;
    // A refresh adds two thirds of the new length to what is left, up to one and a half times the
    // new length. With x = 6 and 2 ticks left the result is 2 + 4 = 6; with 8 left it would be 12
    // and is held at 9.
    const double cap = 1.5 * x;
    if (refresh) x = std::min(current_length + x / 1.5, cap);
    // Tiny errors of the factors (5 × 0.7 × 2 is 7.000000000000001) must not cost a whole tick.
    return std::max(static_cast<int64_t>(std::ceil(x - 1e-9)), int64_t{1});
}

Dictionary TagCheckManager::remove_status_tag(const Dictionary& status, std::string_view name) {
    return remove_status(status, StringName(name));
}

// Takes a status off together with its intensity, its icon and its effect on the unit. Callers
// have to keep the returned dictionary.
Dictionary TagCheckManager::remove_status(Dictionary status, const StringName& name) {
    const TagRuleNames& n = tag_rule_names();
    Character& unit = *parent_char;
    // These two stand for the unit's own remaining life: taking one off sets the health to 0 and
    // leaves the entry in the dictionary.
    if (name == n.simulacrum || name == n.fleeting) {
        unit.change_health(0.0);
        return status;
    }
    // Erased even when the status itself is not held, so no strength is left over for a later
    // application to build on.
    status.erase(Variant(intensity_key(name)));
    // The side effects run only for a status that is really held. Removing slow from a unit
    // without it therefore leaves the animation speed alone.
    if (status.has(name)) {
        if (name == n.frozen) unit.unfreeze();
        // Puts the speed back to the default whichever of the three ends. Code that replaces one
        // speed status by another must remove the old one first and set the new speed afterwards.
        if (name == n.haste || name == n.super_haste || name == n.slow)
            unit.change_animation_speed(Character::DEFAULT_SPEED_SCALE);
        unit.remove_special_character(name.str());
        if (status_row() != nullptr) status_row()->remove_a_tag(name.str());
        status.erase(Variant(name));
    }
    unit.growth().set_stats_require_update(true);
    return status;
}

// --- intensities and stacks ---------------------------------------------------------------------

Dictionary TagCheckManager::add_intensity_tag(const Dictionary& status, const Dictionary& incoming,
                                              std::string_view name) {
    return add_intensity(status, incoming, StringName(name));
}

Dictionary TagCheckManager::add_intensity(const Dictionary& status_in, const Dictionary& incoming,
                                          const StringName& name) {
    Dictionary status = status_in;
    // The receiver's statuses and the incoming tags keep a strength under the same key, so one
    // name serves both look-ups. A status with no strength yet takes the incoming one, or 1 if the
    // tags carry none.
    const StringName& key = intensity_key(name);
    const Variant* given = incoming.getptr(key);
    const Variant* present = status.getptr(key);
    if (present == nullptr)
        status[key] = given != nullptr ? *given : Variant(int64_t{1});
    else if (given != nullptr && TagParser::number(*given) < TagParser::number(*present))
        status[key] = *given;
    return status;
}

Dictionary TagCheckManager::add_stack_tag(const Dictionary& status_in, const Dictionary& incoming,
                                          std::string_view name) {
    Dictionary status = status_in;
    // The counter lives under the intensity key. A weaker incoming strength adds one to the held
    // one, an equal or stronger one replaces it: a held 3 becomes 4 from an incoming 2, and 5 from
    // an incoming 5.
    const StringName& key = intensity_key(StringName(name));
    const Variant* given = incoming.getptr(key);
    const Variant* present = status.getptr(key);
    if (present == nullptr)
        status[key] = given != nullptr ? *given : Variant(int64_t{1});
    else if (given != nullptr && TagParser::number(*given) < TagParser::number(*present))
        status[key] = Variant(TagParser::number(*present) + 1.0);
    else
        status[key] = given != nullptr ? *given : Variant(int64_t{1});
    return status;
}

double TagCheckManager::get_intensity(const Dictionary& passive, const Dictionary& status,
                                      std::string_view name) const {
    return intensity_of(passive, status, StringName(name));
}

double TagCheckManager::intensity_of(const Dictionary& passive, const Dictionary& status,
                                     const StringName& name) const {
    const StringName& key = intensity_key(name);
    // Strength from passives and from statuses adds up, and the result is at least 1 so that it
    // can be used as a factor: 2 from a status and 1 from a passive give 3, and a status with no
    // recorded strength counts as 1.
    return std::max(TagParser::number(status, key) + TagParser::number(passive, key), 1.0);
}

// --- countdown ----------------------------------------------------------------------------------

Dictionary TagCheckManager::decrement_status_tags(const Dictionary& status_in) {
    const TagRuleNames& n = tag_rule_names();
    Dictionary status = status_in;
    // Works in two passes. The first lowers the numbers in place and notes which statuses ran out,
    // the second removes those. Erasing during the first would shift the indices under the loop.
    expired_.clear();
    const int64_t count = status.size();
    for (int64_t i = 0; i < count; ++i) {
        const Variant& key = status.key_at(i);
        if (is_companion_key(key_text(key))) continue;
        Variant& value = status.value_at(i);
        // Negative lengths belong to statuses without an end, such as shields added with -1, and
        // values that are not whole numbers are no lengths at all.
        if (!value.is_int() || value.as_int() < 0) continue;
        const int64_t left = value.as_int() - 1;
        value = Variant(left);
        const StringName name = key.as_string_name();
        // The icons of these two show the time left, so their number is sent again on each tick.
        if ((name == n.simulacrum || name == n.fleeting) && left > 0 && status_row() != nullptr)
            status_row()->add_or_refresh_tag(name.str(), left);
        // A stored 1 runs out now. Results of 3, 2 and 1 make the icon fade, so a status stored as
        // 4 begins to fade on this tick.
        if (left < 1)
            expired_.push_back(name);
        else if (left <= 3 && status_row() != nullptr)
            status_row()->fade_a_tag(name.str());
    }
    for (const StringName& name : expired_) {
        // Needed here because remove_status returns early for simulacrum and fleeting, before it
        // would erase their intensity.
        status.erase(Variant(intensity_key(name)));
        if (name == n.frozen) parent_char->unfreeze();
        // For an expired simulacrum or fleeting this call ends the unit by setting its health to
        // 0.
        status = remove_status(status, name);
    }
    return status;
}

// --- the per-second tick ------------------------------------------------------------------------

Dictionary TagCheckManager::process_status_tick(const Dictionary& passive, const Dictionary& status_in,
                                                const Dictionary& items, double /*level*/) {
    // The steps read the statuses as they stood at the start of the second and the countdown comes
    // near the end, so a status still acts in the tick in which it runs out: a poison stored as 3
    // deals damage three times.
    const TagRuleNames& n = tag_rule_names();
    Dictionary status = status_in;
    Character& unit = *parent_char;
    RNG* streams = random();
    // Without random streams the whole tick is skipped, the countdown included, and the statuses
    // come back unchanged.
    if (streams == nullptr) return status;
    RNG& rng = *streams;
    const double max = unit.max_health;
    const bool hero = unit.is_hero();

    // 1. Aura regeneration (heroes only).
    if (status.has(n.aura_regen)) {
        // One sixtieth of the maximum each second: 10 for a maximum of 600, or 12.5 with the aura
        // item. The next line limits it to the health that is missing, so no more than that is
        // recorded.
        const double amount = max / 60.0 * (items.has(n.item_auras) ? 1.25 : 1.0);
        const double healing = std::min(amount, max - unit.current_health);
        if (healing > 0.0 && hero) {
            unit.record_heal_received(healing, "Regen", false, &unit, 0);
            unit.heal(healing, 0.0, false, false, true);
        }
    }
    // 2. Regeneration.
    double percent = 0.0;
    // The skill and the status add up before the amount is worked out. A hero with the skill and
    // regen of strength 1 gets 3 percent: 18 of a maximum of 600. A boss gets half its amount.
    if (hero && skills().has(n.key_regen)) percent += 2.0;
    if (holds_tag(passive, status, n.regen)) percent += intensity_of(passive, status, n.regen);
    if (percent > 0.0) {
        const double amount = max * percent / 100.0 * (unit.is_boss ? 0.5 : 1.0);
        // Only asks whether any health is missing. A unit at full health gets neither the healing
        // nor the statistics for it.
        if (std::min(amount, max - unit.current_health) > 0.0) {
            unit.send_special_character_stat(keys::status::REGEN, keys::HEALING_DEALT, amount);
            if (hero) unit.record_heal_received(amount, "Regen", false, &unit, 0);
            unit.heal(amount, 0.0, false, false, true);
        }
    }
    // 3. Storm.
    if (status.has(n.storm) && rng.randf(RNG::COMBAT) < 0.1) {
        // The lightning is shown to a unit in the tree even if it is invulnerable; the test below
        // holds back the damage, not the effect.
        if (unit.is_inside_tree()) {
            EffectServiceInterface* effects = unit.battle_effects("the storm of the tag rules");
            static const StringName storm_fx("ultimate_lightning_storm"), storm_name("Storm");
            if (effects != nullptr)
                effects->spawn_fx(storm_fx, nullptr, &unit, -1, unit.speed_scale, 0, storm_name, 0, false, 0,
                                  false);
        }
        if (!holds_tag(passive, status, n.invulnerable)) {
            const GameManager* gm = game();
            // The strike uses the player's magic power, so without a game manager it deals
            // nothing. A power of 40 with boost_spells at 25 gives 40 × 1.25 = 50.
            double damage = gm != nullptr ? static_cast<double>(gm->resources().magic_power) : 0.0;
            if (gm != nullptr && gm->progress().skill_tags.has(n.boost_spells))
                damage *= 1.0 + TagParser::number(gm->progress().skill_tags, n.boost_spells) / 100.0;
            // Lowers the health directly, with 0 as the floor, instead of going through
            // take_tick_damage as poison and burn do. The floating number is rounded, the health
            // loss is not.
            unit.change_health(std::max(0.0, unit.current_health - damage));
            floating_damage(unit, static_cast<int64_t>(std::llround(damage)));
        }
    }
    // 4. Partial regeneration (credited to the source of "regen", as the rule has it).
    const double partial =
        TagParser::number(status, n.partial_regen) + TagParser::number(passive, n.partial_regen);
    // The roll is made only when there is something to heal, at 15 percent each second. A value of
    // 5 on a maximum of 600 then heals 30, or 15 for a boss.
    if (partial > 0.0 && rng.randf(RNG::COMBAT) < 0.15) {
        const double amount = max * partial / 100.0 * (unit.is_boss ? 0.5 : 1.0);
        unit.send_special_character_stat(keys::status::REGEN, keys::HEALING_DEALT, amount);
        if (hero) unit.record_heal_received(amount, "Regen", false, &unit, 0);
        unit.heal(amount, 0.0, true, false, true);
    }
    // 5. Target weight.
    unit.growth().set_target_chance(1.0);
    // The weight was just set back to 1, so these additions do not pile up from one second to the
    // next. Goading and highlighted together give 1 + 3 + 5 = 9, unassuming alone gives 0.75.
    if (holds_tag(passive, status, n.unassuming))
        unit.growth().set_target_chance(unit.growth().target_chance() - 0.25);
    if (holds_tag(passive, status, n.goading))
        unit.growth().set_target_chance(unit.growth().target_chance() + 3.0);
    if (holds_tag(passive, status, n.big_target))
        unit.growth().set_target_chance(unit.growth().target_chance() + 3.0);
    if (holds_tag(passive, status, n.highlighted))
        unit.growth().set_target_chance(unit.growth().target_chance() + 5.0);
    // 6. Last-ditch haste.
    if (hero && skills().has(n.key_last_ditch_effort) && max > 0.0 && unit.current_health / max < 0.5 &&
        !(status.has(n.haste) && TagParser::number(status, n.haste) > 1.0)) {
        unit.add_forced_status(keys::status::HASTE, 1);
        // The forced haste is taken over from the unit's own dictionary. Up to here the tick has
        // only read its working dictionary, so replacing it loses no change of its own.
        status = unit.status_tags;
    }
    // 7. Defender weight.
    if (unit.chara_type == keys::DEF) {
        // Comes on top of the weight built in step 5: a hero defender with no other tag ends at 1
        // + 2 = 3, or at 11 with the heroic defenders skill.
        if (hero)
            unit.growth().set_target_chance(unit.growth().target_chance() +
                                            (skills().has(n.key_heroic_defenders) ? 10.0 : 2.0));
        else
            unit.growth().set_target_chance(unit.growth().target_chance() + 1.0);
    }
    // 8. Poison.
    static const Dictionary poison_tags{{StringName(keys::status::POISON), int64_t{1}}};
    // The tags name the kind of damage a tick deals, so burn is handed on as fire, not under its
    // own name.
    static const Dictionary fire_tags{{StringName("fire"), int64_t{1}}};
    if (status.has(n.poison)) {
        // A fortieth of the maximum for each point of strength. With a maximum of 800 and strength
        // 2 that is 40. The divisions below combine, so a unit flagged as both boss and final boss
        // takes 40 / 4 / 4 = 2.5.
        double damage = max / 40.0 * intensity_of(passive, status, n.poison);
        if (unit.is_boss) damage /= 4.0;
        if (unit.is_final_boss) damage /= 4.0;
        unit.send_special_character_stat(keys::status::POISON, keys::DAMAGE_DEALT, damage, unit.is_boss,
                                         unit.is_final_boss);
        unit.send_special_character_special_stat(keys::status::POISON, "poison_damage", damage);
        // The source of the poison is named as the last attacker before the damage is dealt, so
        // that it is already in place if this tick kills the unit.
        unit.set_last_attacker(unit.get_special_character(keys::status::POISON));
        take_tick_damage(unit, poison_tags, damage, "Poison");
    }
    // 9. Burn.
    if (status.has(n.burn)) {
        // A fiftieth of the maximum: 20 for a maximum of 1000, 4 for a boss, and 2 for a boss that
        // is also the final boss, each multiplied by the strength afterwards.
        double damage = max / 50.0;
        if (unit.is_boss) damage /= 5.0;
        if (unit.is_final_boss) damage /= 2.0;
        damage *= intensity_of(passive, status, n.burn);
        unit.send_special_character_stat(keys::status::BURN, keys::DAMAGE_DEALT, damage, unit.is_boss,
                                         unit.is_final_boss);
        unit.send_special_character_special_stat(keys::status::BURN, "burn_damage", damage);
        unit.set_last_attacker(unit.get_special_character(keys::status::BURN));
        take_tick_damage(unit, fire_tags, damage, "Burn");
    }
    // 10. Doom.
    if (status.has(n.doom) && unit.current_health > 0.75 * max) unit.change_health(0.75 * max);
    // 11. Countdown.
    if (!status.is_empty()) status = decrement_status_tags(status);
    // 12. Speed on crit may add charge again in the coming second.
    unit.growth().set_speed_capped(false);
    return status;
}

} // namespace game
