// Charge speed: the 16 factors, live every frame and with reason lines for the character sheet.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/array.h"
#include "engine/i18n/translation_server.h"
#include "interfaces/battle_director_interface.h"
#include "resources/data_catalog.h"
#include "resources/tag_parser.h"
#include "scenes/characters/character.h"
#include "scenes/managers/tag_check_manager.h"
#include "scenes/managers/tag_check_manager_names.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// One stat entry of a breakdown being built: the value and its reason lines.
struct BreakdownEntry {
    double value;
    Array lines;

    void add_line(const std::string& reason, double delta) {
        const TagRuleNames& n = tag_rule_names();
        if (delta == 0.0) return;
        if (lines.size() > 0) {
            Dictionary last = lines.get(lines.size() - 1).as_dictionary();
            if (last.get(n.reason).as_string() == reason) {
                last[n.delta] = Variant(TagParser::number(last.get(n.delta)) + delta);
                return;
            }
        }
        lines.push_back(
            Variant(Dictionary{{Variant(n.reason), Variant(reason)}, {Variant(n.delta), Variant(delta)}}));
    }
    void apply_mult(double factor, const std::string& reason) {
        const double before = value;
        value *= factor;
        add_line(reason, value - before);
    }
    void apply_set(double to, const std::string& reason) {
        const double before = value;
        value = to;
        add_line(reason, value - before);
    }
};

// Which of the names a dictionary holds, as bits in the names' order. A unit's dictionaries hold a
// handful of entries, so one walk of their keys beats a lookup per name; a large one is looked up.
template <size_t N> uint32_t held_names(const Dictionary& d, const std::array<const StringName*, N>& names) {
    static_assert(N <= 32);
    uint32_t bits = 0;
    if (d.is_empty()) return bits;
    if (static_cast<size_t>(d.size()) > N) {
        for (size_t i = 0; i < N; ++i)
            if (d.has(*names[i])) bits |= 1u << i;
        return bits;
    }
    d.for_each([&](const Variant& key, const Variant&) {
        if (const StringName* name = key.get_if<StringName>()) {
            for (size_t i = 0; i < N; ++i)
                if (*name == *names[i]) bits |= 1u << i;
        } else if (const std::string* text = key.get_if<std::string>()) {
            for (size_t i = 0; i < N; ++i)
                if (*text == names[i]->str()) bits |= 1u << i;
        }
    });
    return bits;
}

std::string tr(const char* key) {
    return engine::tr(key);
}

std::string labelled(const char* head, const char* what) {
    return tr(head) + ": " + tr(what);
}

} // namespace

double TagCheckManager::check_charge_tags(const Dictionary& passive, const Dictionary& status,
                                          const Dictionary& items, double charge_speed, double speed_scale,
                                          Dictionary* breakdown) {
    const TagRuleNames& n = tag_rule_names();
    const Character& unit = *parent_char;
    const Dictionary& ast = skills();
    const bool hero = unit.is_hero();
    const bool sheet = breakdown != nullptr;
    // The factors in order; a live pass multiplies, the sheet's pass also writes a reason line.
    double live = charge_speed * speed_scale;
    // Only the sheet's pass makes a record (a live pass allocates nothing).
    std::optional<BreakdownEntry> entry;
    if (sheet) entry.emplace(BreakdownEntry{charge_speed, Array()});
    auto mult = [&](double factor, auto reason) {
        if (sheet)
            entry->apply_mult(factor, reason());
        else
            live *= factor;
    };
    // The names the factors ask of the statuses and passives, each dictionary read once.
    enum : uint32_t {
        HASTE = 1u << 0,
        SUPER_HASTE = 1u << 1,
        BUFF = 1u << 2,
        SLOW = 1u << 3,
        RELOADING = 1u << 4,
        AMMO = 1u << 5,
        PARRY = 1u << 6,
        AURA_SPEED = 1u << 7,
        STUN = 1u << 8,
        FROZEN = 1u << 9,
    };
    const std::array<const StringName*, 10> names{&n.haste,     &n.super_haste,  &n.buff,       &n.slow,
                                                  &n.reloading, &n.ammo,         &n.parry_stance, &n.aura_speed,
                                                  &n.stun,      &n.frozen};
    const std::array<const StringName*, 6> passive_names{&n.haste, &n.super_haste, &n.buff,
                                                         &n.slow,  &n.reloading,   &n.ammo};
    const uint32_t in_status = held_names(status, names);
    const uint32_t in_passive = held_names(passive, passive_names);
    auto holds = [&](uint32_t bit) { return ((in_status | in_passive) & bit) != 0; };

    // Each name is looked up once: its entry, when present, gives the value.
    const bool skilled = hero && !ast.is_empty();
    if (skilled) {
        if (const Variant* v = ast.getptr(n.action_speed_up))
            mult(1.0 + TagParser::number(*v) * 0.002, [] { return labelled("Skill", "Action Charge Up"); });
        if (const Variant* v = ast.getptr(n.mod_tradeoff))
            mult(1.0 - TagParser::number(*v) * 0.01, [] { return labelled("Skill", "Tradeoff"); });
    }
    if (hero && unit.row == 0 && unit.chara_type != "dex" && unit.character_manager != nullptr &&
        !unit.character_manager->front_row_empty())
        mult(0.9, [] { return tr("In Back Row"); });
    if (skilled) {
        if (unit.chara_type == "dex")
            if (const Variant* v = ast.getptr(n.dex_speed))
                mult(1.0 + TagParser::number(*v) / 100.0, [] { return labelled("Skill", "Nimble"); });
        if (unit.chara_type == "mag")
            if (const Variant* v = ast.getptr(n.mag_speed_boost))
                mult(1.0 + TagParser::number(*v) / 100.0, [] { return labelled("Skill", "Rapid Casting"); });
    }
    if (unit.is_mob()) {
        const GameManager* gm = game();
        const double difficulty = gm != nullptr ? gm->difficulty_mod : 0.0;
        mult(1.0 + std::max((difficulty - 5.0) / 20.0, 0.0), [] { return tr("Difficulty Scaling"); });
    }
    if (in_status & PARRY) mult(0.25, [] { return labelled("Status", "Parry Stance"); });
    if (in_status & AURA_SPEED)
        mult(items.has(n.item_auras) ? 1.125 : 1.1,
             [] { return tr("Status") + ": " + tr("Aura") + " " + tr("Speed"); });
    if (!items.is_empty())
        if (const Variant* v = items.getptr(n.speed_up))
            mult(1.0 + TagParser::number(*v) * 0.05, [] { return labelled("Item", "Boots of Speed"); });
    if (holds(HASTE)) mult(2.0, [] { return tr("Haste"); });
    if (holds(SUPER_HASTE)) mult(5.0, [] { return tr("Super Haste"); });
    if (holds(BUFF)) mult(1.1, [] { return tr("Buff"); });
    if (holds(SLOW)) mult(0.5, [] { return tr("SLOW_STATUS"); });
    if (holds(RELOADING)) mult(0.3, [] { return tr("Reloading"); });
    if ((in_passive & AMMO) && unit.ammunition > 0) {
        const double a = TagParser::number(passive, n.ammo);
        mult(5.0, [&] {
            return tr("Ammo Left") + ": " +
                   DataCatalog::num_to_string(a - static_cast<double>(unit.ammunition) + 1.0);
        });
        if (!sheet) parent_char->change_animation_speed(2.0, -1.0, true);
    }
    if (in_status & (STUN | FROZEN)) {
        if (sheet)
            entry->apply_set(0.0, tr("Stunned or Frozen"));
        else
            live = 0.0;
    }
    if (!sheet) return live;
    (*breakdown)[n.charge_speed] = Variant(Dictionary{{Variant(n.base), Variant(charge_speed)},
                                                      {Variant(n.total), Variant(entry->value)},
                                                      {Variant(n.lines), Variant(entry->lines)}});
    return entry->value;
}

} // namespace game
