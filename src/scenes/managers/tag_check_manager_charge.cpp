// Charge speed: the 16 factors, live every frame and with reason lines for the character sheet.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/array.h"
#include "engine/i18n/translation_server.h"
#include "interfaces/battle_director_interface.h"
#include "resources/data_catalog.h"
#include "resources/keys/stat_keys.h"
#include "resources/tag_parser.h"
#include "scenes/characters/character.h"
#include "scenes/managers/tag_check_manager.h"
#include "scenes/managers/tag_check_manager_names.h"
#include "scenes/managers/tag_name_set.h"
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

    // Records how much one reason changed the value. A reason equal to that of the last line is
    // added to that line: +10 followed by +5 for the same reason leaves one line of 15. Only the
    // last line is compared, so a reason that returns after a different one gets a new line.
    void add_line(const std::string& reason, double delta) {
        const TagRuleNames& n = tag_rule_names();
        // A step that changes nothing leaves no line, such as a factor of 1.0 or a factor on a
        // value that is already zero.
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
    // The line holds the change in the value, not the factor: 200 times 1.1 is written as 20. The
    // deltas therefore add up to the total minus the base, apart from rounding.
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

// The statuses and passives the factors ask about (the passives can carry the first six).
enum ChargeName : uint32_t {
    // The numbers are bit positions in the scan masks and indexes into its values, so this order
    // must match the list in make_charge_tables.
    CHARGE_HASTE,
    CHARGE_SUPER_HASTE,
    CHARGE_BUFF,
    CHARGE_SLOW,
    CHARGE_RELOADING,
    CHARGE_AMMO,
    // PASSIVE_MASK is cut off at this name: at 6 it gives 64 - 1 = 63, the six lowest bits. The
    // names above count from either dictionary, this one and those below only as a status.
    CHARGE_PARRY,
    CHARGE_AURA_SPEED,
    CHARGE_STUN,
    CHARGE_FROZEN
};
constexpr uint32_t CHARGE_NAMES = 10;
static_assert(CHARGE_NAMES == TagCheckManager::ChargeScan::NAMES);
constexpr uint32_t PASSIVE_MASK = (1u << CHARGE_PARRY) - 1;
// The items they ask about.
enum ChargeItem : uint32_t { CHARGE_ITEM_AURAS, CHARGE_SPEED_UP };

struct ChargeTables {
    NameSet<CHARGE_NAMES> names;
    NameSet<2> items;
};

// The names are given by address in enum order; two swapped entries would still compile and make
// each factor answer to the other's name.
ChargeTables make_charge_tables() {
    const TagRuleNames& n = tag_rule_names();
    return ChargeTables{NameSet<CHARGE_NAMES>({&n.haste, &n.super_haste, &n.buff, &n.slow, &n.reloading,
                                               &n.ammo, &n.parry_stance, &n.aura_speed, &n.stun, &n.frozen}),
                        NameSet<2>({&n.item_auras, &n.speed_up})};
}

using Texts = engine::TranslationServer;

std::string tr(const Texts& texts, const char* key) {
    return texts.translate(key);
}

std::string labelled(const Texts& texts, const char* head, const char* what) {
    return tr(texts, head) + ": " + tr(texts, what);
}

// A live pass only multiplies: the reasons are never made.
struct LiveCharge {
    static constexpr bool SHEET = false;
    double value;
    // The reason is a callable that is dropped uncalled, so no translation or string building
    // happens here.
    template <class Reason> void mult(double factor, Reason&&) { value *= factor; }
    template <class Reason> void set(double to, Reason&&) { value = to; }
};

// The sheet's pass also writes a reason line for every factor, in the sheet's catalogue.
struct SheetCharge {
    static constexpr bool SHEET = true;
    BreakdownEntry entry;
    const Texts& texts;
    template <class Reason> void mult(double factor, Reason&& reason) {
        entry.apply_mult(factor, reason(texts));
    }
    template <class Reason> void set(double to, Reason&& reason) { entry.apply_set(to, reason(texts)); }
};

// The factors in their order, for both passes.
// Walks the status, passive and item dictionaries again only when one of them has gained or lost an
// entry since the last walk (their values are read where they are, so a value assigned meanwhile counts).
const TagCheckManager::ChargeScan& scan_charge_names(TagCheckManager::ChargeScan& scan,
                                                     const Dictionary& passive, const Dictionary& status,
                                                     const Dictionary& items) {
    // The scan keeps pointers to the values, not copies. They hold only while the entries stay
    // put, which is what an unchanged layout version stands for. All three versions must match, as
    // one result covers the three dictionaries.
    const uint64_t status_version = status.layout_version(), passive_version = passive.layout_version(),
                   item_version = items.layout_version();
    if (status_version == scan.status_version && passive_version == scan.passive_version &&
        item_version == scan.item_version)
        return scan;
    static const ChargeTables tables = make_charge_tables();
    // Each dictionary is walked once (their sizes asked first, so that the three are fetched at once).
    const int64_t status_size = status.size(), passive_size = passive.size(), item_count = items.size();
    // The status and passive walks fill the same values array. The passive walk has to come
    // second: when both dictionaries hold the ammo name, the pointer left must be the passive's,
    // the one the ammo step reads.
    scan.in_status = tables.names.scan(status, status_size, scan.values);
    scan.in_passive = tables.names.scan(passive, passive_size, scan.values) & PASSIVE_MASK;
    scan.in_items = tables.items.scan(items, item_count, scan.item_values);
    scan.status_version = status_version;
    scan.passive_version = passive_version;
    scan.item_version = item_version;
    return scan;
}

// The product is the same in any order, but the sheet's deltas are not: from 100, haste then slow
// reads +100 and -100, while slow then haste would read -50 and +50. The set to zero comes last so
// that it wipes out all the factors.
template <class Pass>
void charge_factors(Character& unit, const TagCheckManager::ChargeScan& scan, const GameManager* gm,
                    Pass& pass) {
    const TagRuleNames& n = tag_rule_names();
    // The skills are looked up by name.
    const bool hero = unit.is_hero();
    const uint32_t in_status = scan.in_status, in_passive = scan.in_passive, in_items = scan.in_items;
    // Ammo is read from the passives alone; as a status it gives no pointer here and no factor
    // below.
    const Variant* ammo = (in_passive & (1u << CHARGE_AMMO)) != 0 ? scan.values[CHARGE_AMMO] : nullptr;
    const Variant* const* item_values = scan.item_values;
    // A name held both as status and as passive counts once, because the masks are merged before
    // the test.
    auto holds = [&](uint32_t name) { return ((in_status | in_passive) & (1u << name)) != 0; };
    auto has_status = [&](uint32_t name) { return (in_status & (1u << name)) != 0; };
    const std::string_view type = unit.chara_type;
    const bool dex = type == std::string_view(keys::DEX);
    // The skills, from the game state fetched once for the whole pass.
    const Dictionary* skills = hero && gm != nullptr ? &gm->progress().active_skill_tags : nullptr;
    const bool skilled = skills != nullptr && !skills->is_empty();

    if (skilled) {
        if (const Variant* v = skills->getptr(n.action_speed_up))
            pass.mult(1.0 + TagParser::number(*v) * 0.002,
                      [](const Texts& t) { return labelled(t, "Skill", "Action Charge Up"); });
        if (const Variant* v = skills->getptr(n.mod_tradeoff))
            pass.mult(1.0 - TagParser::number(*v) * 0.01,
                      [](const Texts& t) { return labelled(t, "Skill", "Tradeoff"); });
    }
    if (hero && unit.row == 0 && !dex && unit.character_manager != nullptr &&
        !unit.character_manager->front_row_empty())
        pass.mult(0.9, [](const Texts& t) { return tr(t, "In Back Row"); });
    if (skilled) {
        // Each type skill counts only for a hero of its own type, at 1 percent per point: 25 gives
        // 1.25.
        if (dex)
            if (const Variant* v = skills->getptr(n.dex_speed))
                pass.mult(1.0 + TagParser::number(*v) / 100.0,
                          [](const Texts& t) { return labelled(t, "Skill", "Nimble"); });
        if (type == std::string_view(keys::MAG))
            if (const Variant* v = skills->getptr(n.mag_speed_boost))
                pass.mult(1.0 + TagParser::number(*v) / 100.0,
                          [](const Texts& t) { return labelled(t, "Skill", "Rapid Casting"); });
    }
    if (unit.is_mob()) {
        const double difficulty = gm != nullptr ? gm->run().difficulty_mod : 0.0;
        // Starts above difficulty 5: 15 gives 1 + 10 / 20 = 1.5, while 5 or less gives 1.0 and no
        // sheet line.
        pass.mult(1.0 + std::max((difficulty - 5.0) / 20.0, 0.0),
                  [](const Texts& t) { return tr(t, "Difficulty Scaling"); });
    }
    if (has_status(CHARGE_PARRY))
        pass.mult(0.25, [](const Texts& t) { return labelled(t, "Status", "Parry Stance"); });
    if (has_status(CHARGE_AURA_SPEED))
        pass.mult((in_items & (1u << CHARGE_ITEM_AURAS)) != 0 ? 1.125 : 1.1, [](const Texts& t) {
            return tr(t, "Status") + ": " + tr(t, "Aura") + " " + tr(t, "Speed");
        });
    if (const Variant* v = (in_items & (1u << CHARGE_SPEED_UP)) != 0 ? item_values[CHARGE_SPEED_UP] : nullptr)
        pass.mult(1.0 + TagParser::number(*v) * 0.05,
                  [](const Texts& t) { return labelled(t, "Item", "Boots of Speed"); });
    // The steps from here to reloading are independent and stack: haste and super haste together
    // give 10 times the speed.
    if (holds(CHARGE_HASTE)) pass.mult(2.0, [](const Texts& t) { return tr(t, "Haste"); });
    if (holds(CHARGE_SUPER_HASTE)) pass.mult(5.0, [](const Texts& t) { return tr(t, "Super Haste"); });
    if (holds(CHARGE_BUFF)) pass.mult(1.1, [](const Texts& t) { return tr(t, "Buff"); });
    if (holds(CHARGE_SLOW)) pass.mult(0.5, [](const Texts& t) { return tr(t, "SLOW_STATUS"); });
    if (holds(CHARGE_RELOADING)) pass.mult(0.3, [](const Texts& t) { return tr(t, "Reloading"); });
    if (ammo != nullptr && unit.growth().ammunition() > 0) {
        const double magazine = TagParser::number(*ammo);
        // A magazine of 6 with an ammunition count of 2 shows 6 - 2 + 1 = 5, and a count of 1
        // shows the full 6. The lambda may refer to locals because it is called inside mult or not
        // at all.
        pass.mult(5.0, [&](const Texts& t) {
            return tr(t, "Ammo Left") + ": " +
                   DataCatalog::num_to_string(
                       magazine - static_cast<double>(unit.growth().ammunition()) + 1.0, unit.number_style());
        });
        // Only the live pass touches the unit; filling the sheet must not change its animation.
        if (!Pass::SHEET) unit.change_animation_speed(2.0, -1.0, true);
    }
    if (has_status(CHARGE_STUN) || has_status(CHARGE_FROZEN))
        pass.set(0.0, [](const Texts& t) { return tr(t, "Stunned or Frozen"); });
}

} // namespace

// A null breakdown asks for the live speed alone, any other pointer for the sheet's entry as well.
// Both ways share the cached scan and the same factors. The manager's parent_char has to be set
// before the call.
double TagCheckManager::check_charge_tags(const Dictionary& passive, const Dictionary& status,
                                          const Dictionary& items, double charge_speed, double speed_scale,
                                          Dictionary* breakdown) {
    if (breakdown == nullptr) {
        // The speed scale is part of the live value only; the sheet starts from the bare charge
        // speed, so its base and total leave the scale out.
        LiveCharge pass{charge_speed * speed_scale};
        charge_factors(*parent_char, scan_charge_names(charge_scan_, passive, status, items), game(), pass);
        return pass.value;
    }
    const TagRuleNames& n = tag_rule_names();
    SheetCharge pass{BreakdownEntry{charge_speed, Array()}, breakdown_texts()};
    charge_factors(*parent_char, scan_charge_names(charge_scan_, passive, status, items), game(), pass);
    (*breakdown)[n.charge_speed] = Variant(Dictionary{{Variant(n.base), Variant(charge_speed)},
                                                      {Variant(n.total), Variant(pass.entry.value)},
                                                      {Variant(n.lines), Variant(pass.entry.lines)}});
    return pass.entry.value;
}

} // namespace game
