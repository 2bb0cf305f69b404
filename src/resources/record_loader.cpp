/*
 * Turns record files into typed objects and back, driven by one field table per record type. load
 * answers from the cache where it can; otherwise it reads and parses the file and lets fill_fields
 * set the members that the table names. A field that refers to another record calls load again, so
 * one call may load a whole tree. The same tables feed the field descriptions, which value_fault
 * checks against, and to_dictionary. A new member of a record needs one table entry, while a new
 * member type needs new std::visit branches. The caches are changed under one mutex.
 */
#include "resources/record_loader.h"
#include "resources/tag_registry.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include <fmt/format.h>

#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/path.h"
#include "resources/ability_resource.h"
#include "resources/adventure_building.h"
#include "resources/adventure_map.h"
#include "resources/building.h"
#include "resources/char_class.h"
#include "resources/connection_faults.h"
#include "resources/glossary_resource.h"
#include "resources/item_resource.h"
#include "resources/item_shop.h"
#include "resources/magic_resource.h"
#include "resources/map_mod.h"
#include "resources/map_reward.h"
#include "resources/record_enums.h"
#include "resources/skill_resource.h"

namespace game {

namespace {

// Whole numbers inside this range are accepted for integer fields (no record needs more, and it keeps
// every later conversion defined).
constexpr int64_t INT_FIELD_LIMIT = int64_t{1} << 53;

// Where a field of a T record lives: a member of T, or a member of one of T's parts (a CharClass's
// art.char_texture), reached through an accessor.
template <class T, class M> struct Member {
    // The constructors set one of the two pointers and leave the other null; the call operator
    // tests direct first, so in_part is followed just when no plain member was given.
    M T::*direct = nullptr;
    M& (*in_part)(T&) = nullptr;

    Member(M T::*member) : direct(member) {} // implicit, so a table entry may name the member itself
    explicit Member(M& (*accessor)(T&)) : in_part(accessor) {}
    M& operator()(T& record) const { return direct != nullptr ? record.*direct : in_part(record); }
    // The const form borrows the other one, because in_part takes a T& only. The cast writes
    // nothing: the accessors made by part() just return a reference, and the result is const again
    // before a caller sees it.
    const M& operator()(const T& record) const { return (*this)(const_cast<T&>(record)); }
};

// Takes a pointer to member apart into the record type and the member's own type. The primary
// template has no body, so giving part() anything but such a pointer stops the build.
template <class> struct MemberOf;
template <class T, class M> struct MemberOf<M T::*> {
    using Record = T;
    using Type = M;
};

// The field Leaf of the part Part of a record: part<&CharClass::art, &CharClass::Art::char_texture>().
template <auto Part, auto Leaf> auto part() {
    using T = typename MemberOf<decltype(Part)>::Record;
    using M = typename MemberOf<decltype(Leaf)>::Type;
    // Part and Leaf are template arguments, so the lambda captures nothing and the unary + can
    // turn it into the plain function pointer that Member stores. Each pair of arguments yields
    // its own function.
    return Member<T, M>(+[](T& record) -> M& { return (record.*Part).*Leaf; });
}

// One row of a field table. Rows are filled by position ({name, ptr} or {name, ptr, min, max}), so
// the members must keep this order. The alternative held by ptr follows from the C++ type of the
// record's member and decides how the value is read, checked and written; a member type outside
// the list does not compile. A new alternative also needs a look at kind_of, write_fields and
// fill_fields, whose last branches would otherwise take it.
template <class T> struct Field {
    using Ptr = std::variant<Member<T, std::string>, Member<T, int64_t>, Member<T, double>, Member<T, bool>,
                             Member<T, engine::Color>, Member<T, std::vector<std::string>>,
                             Member<T, engine::Dictionary>, Member<T, engine::Ref<AbilityResource>>,
                             Member<T, engine::Ref<CharClass>>, Member<T, engine::Ref<MagicResource>>,
                             Member<T, std::vector<engine::Ref<CharClass>>>,
                             Member<T, std::vector<engine::Ref<SkillResource>>>>;
    // Kept as a bare pointer, so the text must live as long as the static tables; the entries use
    // string literals.
    const char* name;
    Ptr ptr;
    // Both ends are allowed values. The two extremes stand for no limit, and describe turns them
    // into infinities.
    int64_t min = INT64_MIN; // range of an integer field (enumerations)
    int64_t max = INT64_MAX;
    double low = -HUGE_VAL; // range of a fractional field
    double high = HUGE_VAL;
    bool texture = false;          // a text field holding an asset path
    // Stays null for a field that is not wrapped in modded; describe then reports an empty key
    // together with ModForm::NONE.
    const char* mod_key = nullptr; // key of a hero mod file
    ModForm mod = ModForm::NONE;
};

// Builders for the tables: a field a mod file may set (under its own key when it differs), a range
// of numbers, an asset path.
template <class T> Field<T> modded(Field<T> f, ModForm form = ModForm::PLAIN, const char* key = nullptr) {
    // Example: hero_head is given the key "head_texture", so a mod file uses that key while record
    // files go on using "hero_head". Without a key of its own, as for "flying", both names are the
    // same.
    f.mod = form;
    f.mod_key = key != nullptr ? key : f.name;
    return f;
}
// Like the other builders, this takes the row by value and returns the changed copy, so they nest:
// the ability_sfx entry gets its range first and its mod key around that.
template <class T> Field<T> whole_range(Field<T> f, int64_t min, int64_t max) {
    f.min = min;
    f.max = max;
    return f;
}
template <class T> Field<T> real_range(Field<T> f, double low, double high) {
    f.low = low;
    f.high = high;
    return f;
}
template <class T> Field<T> texture(Field<T> f) {
    f.texture = true;
    return f;
}

// Allows the indexes of a table with count entries: the two row names give 0 to 1. A count of 0
// would give the range 0 to -1, which no value meets.
template <class T> Field<T> enum_field(const char* name, Member<T, int64_t> ptr, size_t count) {
    return Field<T>{name, ptr, 0, static_cast<int64_t>(count) - 1};
}

// Grades above "A" occur in generated classes; authored ones stay within F..A.
constexpr size_t GRADE_COUNT = 8;

// Ability sounds are entries of the ability sound table (-1: none).
constexpr int64_t ABILITY_SFX_MAX = 34;

// The table is a function-local static: built once, on the first call, and unchanged afterwards,
// so references to it stay valid. Its order is the order in which fill_fields checks the fields
// and write_fields sets them; the other tables work the same way. Here each entry is open to mods
// under its own name.
const std::vector<Field<AbilityResource>>& ability_fields() {
    using A = AbilityResource;
    using F = Field<A>;
    static const std::vector<Field<A>> fields{
        modded(F{"ability_name", &A::ability_name}),
        modded(F{"ability_desc", &A::ability_desc}),
        modded(F{"ability_tags", &A::ability_tags}),
        modded(F{"ability_target_tags", &A::ability_target_tags}),
        modded(F{"ability_animation", &A::ability_animation}),
        modded(whole_range(F{"ability_sfx", &A::ability_sfx}, -1, ABILITY_SFX_MAX)),
        modded(F{"alternate_ascended_desc", &A::alternate_ascended_desc}),
        modded(F{"combined_desc", &A::combined_desc}),
        modded(F{"prefer_prefix", &A::prefer_prefix}),
        modded(F{"prefix", &A::prefix}),
        modded(F{"suffix", &A::suffix}),
        modded(F{"combined_tags", &A::combined_tags}),
        modded(F{"combined_target_tags", &A::combined_target_tags}),
        modded(F{"combined_additive", &A::combined_additive}),
        modded(F{"main_stat", &A::main_stat}),
        modded(F{"second_stat", &A::second_stat}),
        modded(F{"third_stat", &A::third_stat}),
    };
    return fields;
}

// Ranges of the class numbers: the span the game's own hero, mob and boss records use (health 20 to
// 500, charge 0.25 to 0.8, ultimate charge 0.04 to 0.15, unlock kills 1 to 500), with room for classes
// built from two others (1.5 times the mean health) and for a little more in mods.
constexpr int64_t BASE_HEALTH_MIN = 10;
// Two classes of 500 health combine to 1.5 * 500 = 750, which still fits below this limit.
constexpr int64_t BASE_HEALTH_MAX = 1000;
constexpr double CHARGE_SPEED_MIN = 0.2;
// Both ends of the fractional ranges are accepted. A value outside is not clamped: it makes the
// whole record fail.
constexpr double CHARGE_SPEED_MAX = 1.0;
constexpr double ULT_SPEED_MIN = 0.02;
constexpr double ULT_SPEED_MAX = 0.2;
// The table pairs this with a lower end of 0, so 0 is accepted as well.
constexpr int64_t KILLS_TO_UNLOCK_MAX = 1000;

// Entries wrapped in modded carry a mod key and a form; bare ones such as is_boss, rarity or
// mod_json_path have neither. Members inside the parts art, growth, combination, saved and mod are
// reached through part(), yet their keys stay flat: "base_health", not "growth.base_health". The
// six scaling fields take 0 to 7, three more than the grades F to A named in RecordEnums.
const std::vector<Field<CharClass>>& char_class_fields() {
    using C = CharClass;
    using E = RecordEnums;
    using F = Field<C>;
    using M = ModForm;
    // The first text of an entry is the key used in record files. Renaming it turns the old key
    // into an unknown field, which is ignored with a warning, so the member would quietly keep its
    // default until the files are changed too.
    static const std::vector<Field<C>> fields{
        modded(F{"char_name", &C::char_name}),
        modded(F{"char_description", &C::char_description}),
        {"ascension_class", &C::ascension_class},
        modded(F{"synergy_name", &C::synergy_name}),
        modded(F{"synergy_description", &C::synergy_description}),
        modded(F{"syn_from", &C::syn_from}),
        modded(F{"flying", &C::flying}),
        {"is_hero", &C::is_hero},
        {"is_boss", &C::is_boss},
        modded(enum_field<C>("char_row", &C::char_row, E::ROW_NAMES.size()), M::ROW_NAME),
        enum_field<C>("default_type", &C::default_type, E::ELEMENT_NAMES.size()),
        modded(F{"emissive", part<&C::art, &C::Art::emissive>()}),
        modded(texture(F{"char_texture", part<&C::art, &C::Art::char_texture>()}), M::IMAGE),
        modded(F{"emissison_color", part<&C::art, &C::Art::emissison_color>()}, M::COLOUR, "emission_color"),
        modded(texture(F{"syn_texture", part<&C::art, &C::Art::syn_texture>()}), M::IMAGE),
        modded(F{"aura_color", part<&C::art, &C::Art::aura_color>()}, M::COLOUR),
        modded(F{"passive", &C::passive}, M::ABILITY),
        modded(F{"ability", &C::ability}, M::ABILITY),
        modded(F{"synergy_ability", &C::synergy_ability}, M::ABILITY),
        modded(F{"ultimate", &C::ultimate}, M::ABILITY),
        modded(real_range(F{"charge_speed", &C::charge_speed}, CHARGE_SPEED_MIN, CHARGE_SPEED_MAX)),
        modded(real_range(F{"ult_speed", &C::ult_speed}, ULT_SPEED_MIN, ULT_SPEED_MAX)),
        modded(F{"prefer_body", part<&C::combination, &C::Combination::prefer_body>()}),
        modded(F{"prefer_prefix", part<&C::combination, &C::Combination::prefer_prefix>()}),
        modded(F{"prefix", part<&C::combination, &C::Combination::prefix>()}),
        modded(F{"suffix", part<&C::combination, &C::Combination::suffix>()}),
        modded(texture(F{"hero_head", part<&C::art, &C::Art::hero_head>()}), M::IMAGE, "head_texture"),
        modded(texture(F{"hero_arms", part<&C::art, &C::Art::hero_arms>()}), M::IMAGE, "arms_texture"),
        modded(texture(F{"hero_body", part<&C::art, &C::Art::hero_body>()}), M::IMAGE, "body_texture"),
        modded(F{"syn_emissive", part<&C::art, &C::Art::syn_emissive>()}),
        modded(F{"syn_emissive_color", part<&C::art, &C::Art::syn_emissive_color>()}, M::COLOUR),
        modded(whole_range(F{"base_health", part<&C::growth, &C::Growth::base_health>()}, BASE_HEALTH_MIN,
                           BASE_HEALTH_MAX)),
        modded(enum_field<C>("str_scaling", part<&C::growth, &C::Growth::str_scaling>(), GRADE_COUNT),
               M::GRADE_NAME),
        modded(enum_field<C>("con_scaling", part<&C::growth, &C::Growth::con_scaling>(), GRADE_COUNT),
               M::GRADE_NAME),
        modded(enum_field<C>("dex_scaling", part<&C::growth, &C::Growth::dex_scaling>(), GRADE_COUNT),
               M::GRADE_NAME),
        modded(enum_field<C>("mag_scaling", part<&C::growth, &C::Growth::mag_scaling>(), GRADE_COUNT),
               M::GRADE_NAME),
        modded(enum_field<C>("def_scaling", part<&C::growth, &C::Growth::def_scaling>(), GRADE_COUNT),
               M::GRADE_NAME),
        modded(enum_field<C>("mdf_scaling", part<&C::growth, &C::Growth::mdf_scaling>(), GRADE_COUNT),
               M::GRADE_NAME),
        modded(enum_field<C>("preferred_stat", part<&C::growth, &C::Growth::preferred_stat>(),
                             E::PREFERRED_STAT_NAMES.size()),
               M::STAT_NAME),
        {"evil_version", &C::evil_version},
        {"category", &C::category},
        modded(F{"resistances", &C::resistances}),
        modded(F{"weaknesses", &C::weaknesses}),
        {"sidekicks", &C::sidekicks},
        enum_field<C>("rarity", &C::rarity, E::RARITY_NAMES.size()),
        whole_range(F{"kills_to_unlock", &C::kills_to_unlock}, 0, KILLS_TO_UNLOCK_MAX),
        {"ascended_from", part<&C::saved, &C::Saved::ascended_from>()},
        {"saved_version", part<&C::saved, &C::Saved::version>()},
        {"saved_locale", part<&C::saved, &C::Saved::locale>()},
        {"mod_char", part<&C::mod, &C::ModSource::from_mod>()},
        {"mod_json_path", part<&C::mod, &C::ModSource::json_path>()},
        {"mod_char_texture_path", part<&C::mod, &C::ModSource::char_texture_path>()},
        {"mod_syn_texture_path", part<&C::mod, &C::ModSource::syn_texture_path>()},
        {"mod_body_texture_path", part<&C::mod, &C::ModSource::body_texture_path>()},
        {"mod_arms_texture_path", part<&C::mod, &C::ModSource::arms_texture_path>()},
        {"mod_head_texture_path", part<&C::mod, &C::ModSource::head_texture_path>()},
    };
    return fields;
}

// rarity is the one bounded entry, 0 to 3. For the others the check is on the kind of value alone.
const std::vector<Field<ItemResource>>& item_fields() {
    using I = ItemResource;
    static const std::vector<Field<I>> fields{
        {"item_name", &I::item_name},
        {"item_texture", &I::item_texture},
        {"item_description", &I::item_description},
        {"item_impact", &I::item_impact},
        {"item_impact_secondary", &I::item_impact_secondary},
        {"item_impact_tertiary", &I::item_impact_tertiary},
        {"base_price", &I::base_price},
        {"passive_tags", &I::passive_tags},
        {"target_tags", &I::target_tags},
        {"consumable", &I::consumable},
        {"item_spell", &I::item_spell},
        {"associated_spell", &I::associated_spell},
        {"buy_once", &I::buy_once},
        {"boss_item", &I::boss_item},
        enum_field<I>("rarity", &I::rarity, RecordEnums::RARITY_NAMES.size()),
    };
    return fields;
}

// No entry has a range, so a number is checked only for being whole or finite. A limit is added by
// wrapping an entry in whole_range or real_range, as the class table does.
const std::vector<Field<MagicResource>>& magic_fields() {
    using M = MagicResource;
    static const std::vector<Field<M>> fields{
        {"magic_name", &M::magic_name},
        {"magic_description", &M::magic_description},
        {"magic_icon", &M::magic_icon},
        {"sample_art", &M::sample_art},
        {"magic_animation", &M::magic_animation},
        {"magic_audio", &M::magic_audio},
        {"mana_cost", &M::mana_cost},
        {"radius", &M::radius},
        {"single_target", &M::single_target},
        {"immediate", &M::immediate},
        {"mag_multiplier", &M::mag_multiplier},
        {"damaging", &M::damaging},
        {"healing", &M::healing},
        {"hits_heroes", &M::hits_heroes},
        {"hits_mobs", &M::hits_mobs},
        {"add_tags", &M::add_tags},
        {"lingering", &M::lingering},
        {"lingering_tags", &M::lingering_tags},
        {"lingering_effect", &M::lingering_effect},
    };
    return fields;
}

// skill_type covers the twelve names of RecordEnums, 0 to 11. A file with 12 is refused with:
// field "skill_type" must be inside its range (0 to 11).
const std::vector<Field<SkillResource>>& skill_fields() {
    using S = SkillResource;
    static const std::vector<Field<S>> fields{
        {"skill_name", &S::skill_name},
        enum_field<S>("skill_type", &S::skill_type, RecordEnums::SKILL_TYPE_NAMES.size()),
        {"skill_color", &S::skill_color},
        {"skill_description", &S::skill_description},
        {"hero_unlock", &S::hero_unlock},
        {"skill_effect", &S::skill_effect},
        {"incompatible", &S::incompatible},
        {"skill_amount", &S::skill_amount},
        {"unlock_cost", &S::unlock_cost},
        {"special_art", &S::special_art},
        {"keystone", &S::keystone},
        {"stackable", &S::stackable},
        {"mod_skills", &S::mod_skills},
        {"modifies", &S::modifies},
    };
    return fields;
}

const std::vector<Field<GlossaryResource>>& glossary_fields() {
    using G = GlossaryResource;
    static const std::vector<Field<G>> fields{
        {"glossary_name", &G::glossary_name},     {"glossary_icon", &G::glossary_icon},
        {"special_image", &G::special_image},     {"glossary_desc", &G::glossary_desc},
        {"associated_tags", &G::associated_tags},
    };
    return fields;
}

// Keys need to be unique within one table only: "stackable" is also a key of skills, but each
// record type looks up its own table.
const std::vector<Field<MapMod>>& map_mod_fields() {
    using M = MapMod;
    static const std::vector<Field<M>> fields{
        {"mod_name", &M::mod_name},
        {"mod_description", &M::mod_description},
        {"beneficial", &M::beneficial},
        {"mod_tag", &M::mod_tag},
        {"default_value", &M::default_value},
        {"mod_cost", &M::mod_cost},
        {"reward_mod", &M::reward_mod},
        {"stackable", &M::stackable},
        {"exclusive_with", &M::exclusive_with},
        {"mod_icon", &M::mod_icon},
    };
    return fields;
}

// associated_type is given a count of 6, so it takes 0 to 5.
const std::vector<Field<AdventureMap>>& adventure_map_fields() {
    using M = AdventureMap;
    static const std::vector<Field<M>> fields{
        {"map_name", &M::map_name},
        {"map_texture", &M::map_texture},
        {"battle_map_texture", &M::battle_map_texture},
        {"map_id", &M::map_id},
        {"base_difficulty", &M::base_difficulty},
        {"bottom_color", &M::bottom_color},
        {"mob_list", &M::mob_list},
        {"boss_list", &M::boss_list},
        enum_field<M>("associated_type", &M::associated_type, 6),
        {"quests", &M::quests},
    };
    return fields;
}

const std::vector<Field<MapReward>>& map_reward_fields() {
    using R = MapReward;
    static const std::vector<Field<R>> fields{
        {"reward_name", &R::reward_name},
        {"reward_desc", &R::reward_desc},
        {"reward_id", &R::reward_id},
        {"reward_default_amount", &R::reward_default_amount},
        {"this_reward_amount", &R::this_reward_amount},
        {"multi_pick", &R::multi_pick},
        {"reward_tag", &R::reward_tag},
        {"after_screen_desc", &R::after_screen_desc},
        {"priority", &R::priority},
        {"reward_value", &R::reward_value},
    };
    return fields;
}

// The range of tile_target comes from the count that AdventureBuilding declares, so raising that
// count widens what is accepted without a change here. building_impact takes 0 to 1000000.
const std::vector<Field<AdventureBuilding>>& adventure_building_fields() {
    using B = AdventureBuilding;
    static const std::vector<Field<B>> fields{
        {"building_name", &B::building_name},
        texture(Field<B>{"building_sprite", &B::building_sprite}),
        {"building_cost", &B::building_cost},
        {"build_effect", &B::build_effect},
        {"destroy_effect", &B::destroy_effect},
        {"turn_effect", &B::turn_effect},
        {"turn_yield", &B::turn_yield},
        {"unlocks_heros", &B::unlocks_heros},
        {"unlock_tag", &B::unlock_tag},
        {"building_description", &B::building_description},
        whole_range(Field<B>{"building_impact", &B::building_impact}, 0, 1000000),
        enum_field<B>("tile_target", &B::tile_target, B::TILE_TARGET_COUNT),
    };
    return fields;
}

// The strategy map's buildings: a tile type of the world's tile types (0 to 17), texts, pictures and tag
// texts.
const std::vector<Field<Building>>& building_fields() {
    using B = Building;
    using F = Field<B>;
    // A file may leave out the entries of upgrades it does not have: a missing key is no fault and
    // leaves the member as the constructor of Building set it.
    static const std::vector<Field<B>> fields{
        whole_range(F{"associated_map_type", &B::associated_map_type}, 0, 17),
        {"building_name", &B::building_name},
        texture(F{"building_sprite", &B::building_sprite}),
        {"default_effect", &B::default_effect},
        {"building_description", &B::building_description},
        {"first_time_capture_effect", &B::first_time_capture_effect},
        {"upgrade_one_name", &B::upgrade_one_name},
        texture(F{"upgrade_one_sprite", &B::upgrade_one_sprite}),
        {"upgrade_one_description", &B::upgrade_one_description},
        {"upgrade_one_cost", &B::upgrade_one_cost},
        {"upgrade_one_effect", &B::upgrade_one_effect},
        {"upgrade_two_name", &B::upgrade_two_name},
        texture(F{"upgrade_two_sprite", &B::upgrade_two_sprite}),
        {"upgrade_two_description", &B::upgrade_two_description},
        {"upgrade_two_cost", &B::upgrade_two_cost},
        {"upgrade_two_effect", &B::upgrade_two_effect},
        {"upgrade_three_name", &B::upgrade_three_name},
        texture(F{"upgrade_three_sprite", &B::upgrade_three_sprite}),
        {"upgrade_three_description", &B::upgrade_three_description},
        {"upgrade_three_cost", &B::upgrade_three_cost},
        {"upgrade_three_effect", &B::upgrade_three_effect},
    };
    return fields;
}

// wave_size begins at 1, so a wave of 0 is refused when the record is loaded, while
// additional_difficulty may be 0. specific_biome admits -1 besides 0 to 11.
const std::vector<Field<OverworldRoamer>>& roamer_fields() {
    using R = OverworldRoamer;
    using F = Field<R>;
    static const std::vector<Field<R>> fields{
        {"roamer_name", &R::roamer_name},
        texture(F{"roamer_texture", &R::roamer_texture}),
        whole_range(F{"wave_size", &R::wave_size}, 1, 100),
        whole_range(F{"additional_difficulty", &R::additional_difficulty}, 0, 100),
        whole_range(F{"specific_biome", &R::specific_biome}, -1, 11),
        {"buffs", &R::buffs},
        {"debuffs", &R::debuffs},
    };
    return fields;
}

// The node map's shops: texts, the keeper's picture, the stock's item paths and a price factor.
const std::vector<Field<ItemShop>>& item_shop_fields() {
    using S = ItemShop;
    using F = Field<S>;
    // price_mult takes 0 to 100, both included. The reader asks for a finite number and not for a
    // fraction, so a file may write 2 as well as 2.0.
    static const std::vector<Field<S>> fields{
        {"shop_name", &S::shop_name},
        texture(F{"shopkeep", &S::shopkeep}),
        {"intro_text", &S::intro_text},
        {"purchase_text", &S::purchase_text},
        {"sell_menu_text", &S::sell_menu_text},
        {"sold_item_text", &S::sold_item_text},
        {"available_items", &S::available_items},
        real_range(F{"price_mult", &S::price_mult}, 0.0, 100.0),
    };
    return fields;
}

// Leads from a record type to its table, so that the templates below need only T. The general
// template is declared but never defined: a record type without a specialisation cannot be built.
// The specialisations are told apart by their return type, since the function has no parameters. A
// new record type needs a table, a specialisation here, a fill overload and the explicit
// instantiations further down.
template <class T> const std::vector<Field<T>>& fields_of();
template <> const std::vector<Field<AbilityResource>>& fields_of() {
    return ability_fields();
}
template <> const std::vector<Field<CharClass>>& fields_of() {
    return char_class_fields();
}
template <> const std::vector<Field<ItemResource>>& fields_of() {
    return item_fields();
}
template <> const std::vector<Field<MagicResource>>& fields_of() {
    return magic_fields();
}
template <> const std::vector<Field<SkillResource>>& fields_of() {
    return skill_fields();
}
template <> const std::vector<Field<GlossaryResource>>& fields_of() {
    return glossary_fields();
}
template <> const std::vector<Field<MapMod>>& fields_of() {
    return map_mod_fields();
}
template <> const std::vector<Field<AdventureMap>>& fields_of() {
    return adventure_map_fields();
}
template <> const std::vector<Field<MapReward>>& fields_of() {
    return map_reward_fields();
}
template <> const std::vector<Field<AdventureBuilding>>& fields_of() {
    return adventure_building_fields();
}
template <> const std::vector<Field<Building>>& fields_of() {
    return building_fields();
}
template <> const std::vector<Field<OverworldRoamer>>& fields_of() {
    return roamer_fields();
}
template <> const std::vector<Field<ItemShop>>& fields_of() {
    return item_shop_fields();
}

// Accepts an integer as it is, and a fractional value when it is whole: 3.0 gives 3, while 2.5,
// infinity and NaN give nothing. Ranges are the caller's business.
std::optional<int64_t> read_int(const engine::Variant& v) {
    if (v.is_int()) return v.as_int();
    if (v.is_float()) {
        const double d = v.as_float();
        // The size test must come before the cast, because converting a double that does not fit
        // into int64_t is undefined. Up to 2 to the power of 53 a double holds each whole number
        // exactly, so the cast loses nothing either.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= static_cast<double>(INT_FIELD_LIMIT)) {
            return static_cast<int64_t>(d);
        }
    }
    return std::nullopt;
}

// Gives the common shape of the messages: wrong("flying", "true or false") reads: field "flying"
// must be true or false.
std::string wrong(const char* field, const char* expected) {
    return std::string("field \"") + field + "\" must be " + expected;
}

// The format keeps six significant digits and drops trailing zeros: 0.25 stays "0.25", 1000000
// becomes "1e+06" and a missing limit shows as "inf". Use it for messages, not for values that are
// read back.
std::string field_number_text(double v) {
    return fmt::format("{:g}", v);
}

// Derives the kind from the type of the member alone. No record is needed: declval stands inside
// decltype and is never run.
template <class T> FieldKind kind_of(const Field<T>& f) {
    return std::visit(
        [&](auto member) {
            using M = std::remove_reference_t<decltype(member(std::declval<T&>()))>;
            // The order of the tests matters. std::string and the list of texts also have a
            // value_type, so they must be caught before the general test for one, or they would be
            // reported as lists of records. Whatever reaches the last branch counts as a single
            // record reference.
            if constexpr (std::is_same_v<M, std::string>) {
                return f.texture ? FieldKind::TEXTURE : FieldKind::TEXT;
            } else if constexpr (std::is_same_v<M, int64_t>) {
                return FieldKind::INT;
            } else if constexpr (std::is_same_v<M, double>) {
                return FieldKind::REAL;
            } else if constexpr (std::is_same_v<M, bool>) {
                return FieldKind::BOOL;
            } else if constexpr (std::is_same_v<M, engine::Color>) {
                return FieldKind::COLOUR;
            } else if constexpr (std::is_same_v<M, std::vector<std::string>>) {
                return FieldKind::TEXT_LIST;
            } else if constexpr (std::is_same_v<M, engine::Dictionary>) {
                return FieldKind::OBJECT;
            } else if constexpr (requires { typename M::value_type; }) {
                return FieldKind::RECORD_LIST;
            } else {
                return FieldKind::RECORD;
            }
        },
        f.ptr);
}

// Makes the public description of a table, in table order, with the C++ member types reduced to a
// FieldKind.
template <class T> std::vector<FieldInfo> describe(const std::vector<Field<T>>& table) {
    std::vector<FieldInfo> out;
    for (const Field<T>& f : table) {
        FieldInfo info;
        info.name = f.name;
        info.kind = kind_of(f);
        if (info.kind == FieldKind::INT) {
            // The limits become doubles, and an extreme that means no limit becomes an infinity.
            // Comparing against them then needs no special case, and a message shows "-inf" or
            // "inf" instead of a 19-digit number.
            info.min = f.min == INT64_MIN ? -HUGE_VAL : static_cast<double>(f.min);
            info.max = f.max == INT64_MAX ? HUGE_VAL : static_cast<double>(f.max);
        } else {
            info.min = f.low;
            info.max = f.high;
        }
        // The null test is needed because building a string_view from a null pointer is undefined.
        info.mod_key = f.mod_key != nullptr ? std::string_view(f.mod_key) : std::string_view();
        info.mod_form = f.mod;
        out.push_back(info);
    }
    return out;
}

// Writes each field of the table, defaults included, so records of one type give the same keys
// every time. Only abilities are followed: they are nested as whole objects, while other record
// references become an empty text and lists of them an empty list. The result is therefore no full
// copy. fill_fields reads an empty text as no record, and it refuses a nested ability object, so
// whoever reads such a dictionary back has to take the abilities out and handle them first.
template <class T> engine::Dictionary write_fields(const T& record) {
    engine::Dictionary d;
    for (const Field<T>& f : fields_of<T>()) {
        std::visit(
            [&](auto member) {
                using M = std::remove_cvref_t<decltype(member(record))>;
                const M& value = member(record);
                if constexpr (std::is_same_v<M, engine::Color>) {
                    // The "#" is needed for reading back, since fill_fields takes a colour text
                    // only when it begins with one. The argument true keeps the alpha part, so a
                    // half transparent colour survives.
                    d.set(f.name, fmt::format("#{}", value.to_html(true)));
                } else if constexpr (std::is_same_v<M, std::vector<std::string>>) {
                    engine::Array list;
                    for (const std::string& e : value)
                        list.push_back(engine::Variant(e));
                    d.set(f.name, list);
                } else if constexpr (std::is_same_v<M, engine::Dictionary>) {
                    // A deep copy, so a change to the written dictionary does not reach the
                    // record.
                    d.set(f.name, value.duplicate(true));
                } else if constexpr (std::is_same_v<M, engine::Ref<AbilityResource>>) {
                    // An absent ability becomes nil, which fill_fields reads as no record. A
                    // present one goes through this same template with its own table.
                    d.set(f.name, value ? engine::Variant(write_fields(*value)) : engine::Variant());
                } else if constexpr (requires { typename M::value_type; } &&
                                     !std::is_same_v<M, std::string>) {
                    // Lists of texts have been caught further up, so what arrives here is a list
                    // of records. std::string has a value_type too and is excluded by the
                    // condition, so that it falls through to the last branch.
                    d.set(f.name, engine::Array());
                } else if constexpr (requires { value.get(); }) {
                    d.set(f.name, "");
                } else {
                    d.set(f.name, value);
                }
            },
            f.ptr);
    }
    return d;
}

} // namespace

// Hands back the pointer it was given, null included, so the check can be wrapped around a use or
// an assignment. A null is reported under the name in where, and the caller still has to cope with
// it.
RecordLoader* RecordLoader::required(RecordLoader* loader, std::string_view where) {
    if (loader == nullptr) ConnectionFaults::missing("record loader", where);
    return loader;
}

std::string RecordLoader::normalize(std::string_view path) {
    std::string p = engine::strip_edges(path);
    // The extra 1 removes the dot. The spaces must be gone by now, because a trailing one would be
    // taken for part of the extension and the comparison would fail.
    if (engine::path::get_extension(p) == RECORD_EXTENSION) p.resize(p.size() - RECORD_EXTENSION.size() - 1);
    if (engine::begins_with(p, engine::path::RES_PREFIX)) p = p.substr(engine::path::RES_PREFIX.size());
    return p;
}

// Normalises the path itself, so callers may pass a raw path or a cache key. The prefix and
// extension that normalize removed are put back here in one fixed form.
std::string RecordLoader::file_path(std::string_view path) {
    return engine::path::globalize(std::string(engine::path::RES_PREFIX) + normalize(path) + "." +
                                   std::string(RECORD_EXTENSION));
}

// Looks for the file only. A record that exists may still fail to load because of its content.
bool RecordLoader::exists(std::string_view path) const {
    return engine::FileSystem::current().exists(file_path(path));
}

// Returns paths in normalised form, ready to be passed to load, in the order in which list_dir
// gives the entries. With recursive, the records of a sub-folder stand where that folder stood in
// the listing. Nothing is opened, so a listed record may still be refused later.
std::vector<std::string> RecordLoader::list_records(std::string_view folder, bool recursive) const {
    std::vector<std::string> out;
    const std::string base = normalize(folder);
    const std::string dir = engine::path::globalize(std::string(engine::path::RES_PREFIX) + base);
    std::vector<engine::DirEntry> entries;
    // A folder that cannot be read gives an empty list without a message, so the caller cannot
    // tell it from an empty folder.
    if (engine::FileSystem::current().list_dir(dir, entries) != engine::OK) return out;
    for (const engine::DirEntry& entry : entries) {
        const std::string child = engine::path::join(base, entry.name);
        if (entry.is_dir) {
            // Folders whose names begin with a dot are passed over, and with them everything
            // below.
            if (recursive && !engine::begins_with(entry.name, ".")) {
                std::vector<std::string> inner = list_records(child, true);
                out.insert(out.end(), inner.begin(), inner.end());
            }
        } else if (engine::to_lower(engine::path::get_extension(entry.name)) == RECORD_EXTENSION) {
            out.push_back(normalize(child));
        }
    }
    return out;
}

// Forgets failures too, so a path that was refused is read again at its next load. Records already
// handed out live on through their holders' Refs, but a later load of the same path makes a new
// object, so old and new no longer compare equal by address.
void RecordLoader::clear_cache() {
    std::lock_guard lock(mutex_);
    cache_.clear();
    failed_.clear();
    loading_.clear();
    kept_.clear();
}

// Sets members from data and returns false at the first bad field, with error naming it. A key
// missing from data leaves its member alone, so defaults survive. Fields are taken in table order,
// and those ahead of the bad one have already been written by then: after false the record is half
// filled and should be dropped, as load_uncached does.
template <class T>
bool RecordLoader::fill_fields(T& record, const engine::Dictionary& data, std::string& error,
                               std::string_view source) {
    const auto& fields = fields_of<T>();
    // This pass only warns. An extra key does not stop the record from loading, but a misspelt one
    // shows up here instead of silently leaving a default in place.
    for (const engine::Variant& key : data.keys()) {
        const std::string name = key.as_string();
        const bool known =
            std::any_of(fields.begin(), fields.end(), [&name](const Field<T>& f) { return name == f.name; });
        if (!known) {
            engine::push_warning("Unknown record field \"" + name + "\"" +
                                 (source.empty() ? std::string() : " in " + std::string(source)) +
                                 " ignored");
        }
    }
    for (const Field<T>& f : fields) {
        const engine::Variant* value = data.getptr(engine::Variant(f.name));
        if (value == nullptr) continue;
        const engine::Variant& v = *value;
        // The lambda below cannot leave the loop around it, so each branch reports through ok, and
        // the test after the visit ends the work. The form ok = (error = ..., false) stores the
        // message first and then yields false.
        bool ok = true;
        std::visit(
            [&](auto member) {
                using M = std::remove_reference_t<decltype(member(record))>;
                if constexpr (std::is_same_v<M, std::string>) {
                    if (!v.is_text())
                        ok = (error = wrong(f.name, "text"), false);
                    else
                        member(record) = v.as_string();
                } else if constexpr (std::is_same_v<M, int64_t>) {
                    // Both 3 and 3.0 pass, while 2.5 and the text "3" are refused. The range is
                    // tested on the converted number, and the member is written only after both
                    // tests.
                    const std::optional<int64_t> n = read_int(v);
                    if (!n)
                        ok = (error = wrong(f.name, "a whole number"), false);
                    else if (*n < f.min || *n > f.max)
                        ok = (error = wrong(f.name, "inside its range") +
                                      fmt::format(" ({} to {})", f.min, f.max),
                              false);
                    else
                        member(record) = *n;
                } else if constexpr (std::is_same_v<M, double>) {
                    // The finite test cannot be left to the range. NaN is neither below the low
                    // end nor above the high end, so it would count as inside, and an infinity
                    // fits the default limits.
                    if (!v.is_num() || !std::isfinite(v.as_float()))
                        ok = (error = wrong(f.name, "a number"), false);
                    else if (v.as_float() < f.low || v.as_float() > f.high)
                        ok = (error = wrong(f.name, "inside its range") + " (" + field_number_text(f.low) +
                                      " to " + field_number_text(f.high) + ")",
                              false);
                    else
                        member(record) = v.as_float();
                } else if constexpr (std::is_same_v<M, bool>) {
                    // Numbers do not stand in for truth values: 0 and 1 are refused.
                    if (!v.is_bool())
                        ok = (error = wrong(f.name, "true or false"), false);
                    else
                        member(record) = v.as_bool();
                } else if constexpr (std::is_same_v<M, engine::Color>) {
                    // Record files hold colour texts; a colour value comes from a mod file's reader.
                    const std::optional<engine::Color> c =
                        v.get_type() == engine::Variant::COLOR ? std::optional<engine::Color>(v.as_color())
                        : v.is_text() && engine::begins_with(v.as_string(), "#")
                            ? engine::Color::parse_hex(v.as_string())
                            : std::nullopt;
                    // c is empty for a text without a leading "#", for one that parse_hex cannot
                    // read, and for a value that is neither text nor colour.
                    if (!c)
                        ok = (error = wrong(f.name, "a colour \"#rrggbb\" or \"#rrggbbaa\""), false);
                    else
                        member(record) = *c;
                } else if constexpr (std::is_same_v<M, std::vector<std::string>>) {
                    // The list is gathered aside and moved in at the end, so a bad entry leaves
                    // the record's former list whole. One entry that is not text refuses the whole
                    // list.
                    std::vector<std::string> list;
                    if (!v.is_array()) ok = false;
                    for (const engine::Variant& e : v.as_array()) {
                        if (!e.is_text()) ok = false;
                        list.push_back(e.as_string());
                    }
                    if (!ok)
                        error = wrong(f.name, "a list of texts");
                    else
                        member(record) = std::move(list);
                } else if constexpr (std::is_same_v<M, engine::Dictionary>) {
                    // Only the outer shape is checked; what the entries hold is not looked at
                    // here. The deep copy keeps the record apart from data, which the caller may
                    // go on changing.
                    if (!v.is_dictionary())
                        ok = (error = wrong(f.name, "an object"), false);
                    else
                        member(record) = v.as_dictionary().duplicate(true);
                } else if constexpr (requires { typename M::value_type; }) {
                    using R =
                        typename std::remove_reference_t<decltype(*std::declval<typename M::value_type>())>;
                    // One path that cannot be loaded refuses the list, and with it the record, so
                    // a stored list has as many entries as the file gave. A blank entry is not
                    // read as "none" here, unlike in a single reference: it is passed to load like
                    // any other path.
                    M list;
                    if (!v.is_array()) ok = false;
                    for (const engine::Variant& e : v.as_array()) {
                        if (!e.is_text()) {
                            ok = false;
                            break;
                        }
                        // During a load this calls load again while the outer call still holds
                        // mutex_, so the mutex must be of a kind that its own thread can lock a
                        // second time. A plain std::mutex would not do.
                        engine::Ref<R> ref = load<R>(e.as_string());
                        if (!ref) {
                            ok = false;
                            break;
                        }
                        list.push_back(ref);
                    }
                    if (!ok)
                        error = wrong(f.name, "a list of loadable record paths");
                    else
                        member(record) = std::move(list);
                } else {
                    using R = std::remove_reference_t<decltype(*std::declval<M>())>;
                    // Three cases follow: nil or blank text means no record, other text is a path
                    // to load, and a value of another kind is a fault.
                    if (!v.is_text() && !v.is_nil()) {
                        ok = (error = wrong(f.name, "a record path"), false);
                    } else if (v.is_nil() || engine::strip_edges(v.as_string()).empty()) {
                        // Empties the member even when it held a record before, so a dictionary
                        // can take a reference away. Leaving the key out keeps the reference
                        // instead.
                        member(record) = engine::Ref<R>();
                    } else {
                        // The nested load reports its own cause the first time. A path that has
                        // failed before gives null without a new message, so the error set below
                        // is then what tells which field asked for it.
                        engine::Ref<R> ref = load<R>(v.as_string());
                        if (!ref)
                            ok = (error = "field \"" + std::string(f.name) +
                                          "\" names a record that cannot be loaded: " + v.as_string(),
                                  false);
                        else
                            member(record) = ref;
                    }
                }
            },
            f.ptr);
        if (!ok) return false;
    }
    return true;
}

// Built once per record type on first use and then shared, so the reference, and pointers that
// find_field returns into it, stay valid until the program ends.
template <class T> const std::vector<FieldInfo>& RecordLoader::fields() {
    static const std::vector<FieldInfo> infos = describe(fields_of<T>());
    return infos;
}
// The body of fields is in this source file, so other files can use only the types instantiated
// here; naming another one fails when the program is linked.
template const std::vector<FieldInfo>& RecordLoader::fields<AbilityResource>();
template const std::vector<FieldInfo>& RecordLoader::fields<CharClass>();
template const std::vector<FieldInfo>& RecordLoader::fields<ItemResource>();
template const std::vector<FieldInfo>& RecordLoader::fields<MagicResource>();
template const std::vector<FieldInfo>& RecordLoader::fields<SkillResource>();
template const std::vector<FieldInfo>& RecordLoader::fields<GlossaryResource>();
template const std::vector<FieldInfo>& RecordLoader::fields<MapMod>();
template const std::vector<FieldInfo>& RecordLoader::fields<MapReward>();
template const std::vector<FieldInfo>& RecordLoader::fields<AdventureBuilding>();
template const std::vector<FieldInfo>& RecordLoader::fields<Building>();
template const std::vector<FieldInfo>& RecordLoader::fields<OverworldRoamer>();
template const std::vector<FieldInfo>& RecordLoader::fields<ItemShop>();

// Returns a pointer into the vector it was given, so the result must not outlive that vector.
// Names are compared exactly, by the record's name and not by the mod key; null means no such
// field.
const FieldInfo* RecordLoader::find_field(const std::vector<FieldInfo>& fields, std::string_view name) {
    for (const FieldInfo& f : fields) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

// Judges one value against a field description without touching a record. An empty text means no
// fault was found; otherwise the answer is the end of a sentence, such as "must be a number from
// 0.2 to 1", for the caller to put the field's name in front.
std::string RecordLoader::value_fault(const FieldInfo& field, const engine::Variant& value) {
    const auto range = [&field] {
        return field_number_text(field.min) + " to " + field_number_text(field.max);
    };
    // Serves whole and fractional fields alike, as describe has turned both kinds of limit into
    // doubles. NaN and infinities are refused even where the field has no limits.
    const auto number_fits = [&field](const engine::Variant& v) {
        return v.is_num() && std::isfinite(v.as_float()) && v.as_float() >= field.min &&
               v.as_float() <= field.max;
    };
    switch (field.kind) {
        case FieldKind::INT:
            // Stricter than fill_fields: the value must be held as an integer, so a fractional 3.0
            // is refused here although a record file may contain it.
            if (!value.is_int() || !number_fits(value)) return "must be a whole number from " + range();
            return {};
        case FieldKind::REAL:
            if (!number_fits(value)) return "must be a number from " + range();
            return {};
        case FieldKind::BOOL:
            return value.is_bool() ? std::string() : std::string("must be true or false");
        case FieldKind::TEXT:
        case FieldKind::TEXTURE:
            return value.is_text() ? std::string() : std::string("must be text");
        case FieldKind::OBJECT: {
            if (value.is_dictionary()) {
                // Each entry must fit the field's fractional range, which has no ends unless the
                // table sets them. The search stops at the first entry that does not fit and names
                // its key.
                for (const auto& [key, entry] : value.as_dictionary())
                    if (!number_fits(entry))
                        return "must hold numbers from " + range() + " (\"" + key.as_string() +
                               "\" does not)";
                return {};
            }
            if (value.is_array()) {
                for (const engine::Variant& entry : value.as_array())
                    if (!number_fits(entry)) return "must hold numbers from " + range();
                return {};
            }
            return "must be a dictionary or a list of numbers";
        }
        // Colours, lists of texts and record references end here unjudged, so an empty answer for
        // them says nothing about the value.
        default:
            return {};
    }
}

// The abilities of the class are nested in the same form that the overload for abilities gives.
engine::Dictionary RecordLoader::to_dictionary(const CharClass& record) {
    return write_fields(record);
}

engine::Dictionary RecordLoader::to_dictionary(const AbilityResource& record) {
    return write_fields(record);
}

// The fill overloads are the way in to fill_fields for callers that already hold a dictionary.
// They bypass the cache for the record itself, while records it refers to still come through load.
// This one and the next also take the source that the unknown-field warning names.
bool RecordLoader::fill(AbilityResource& r, const engine::Dictionary& d, std::string& e,
                        std::string_view source) {
    return fill_fields(r, d, e, source);
}
bool RecordLoader::fill(CharClass& r, const engine::Dictionary& d, std::string& e, std::string_view source) {
    return fill_fields(r, d, e, source);
}
bool RecordLoader::fill(ItemResource& r, const engine::Dictionary& d, std::string& e) {
    return fill_fields(r, d, e);
}
bool RecordLoader::fill(MagicResource& r, const engine::Dictionary& d, std::string& e) {
    return fill_fields(r, d, e);
}
bool RecordLoader::fill(SkillResource& r, const engine::Dictionary& d, std::string& e) {
    return fill_fields(r, d, e);
}
bool RecordLoader::fill(GlossaryResource& r, const engine::Dictionary& d, std::string& e) {
    return fill_fields(r, d, e);
}
bool RecordLoader::fill(MapMod& r, const engine::Dictionary& d, std::string& e) {
    return fill_fields(r, d, e);
}
bool RecordLoader::fill(AdventureMap& r, const engine::Dictionary& d, std::string& e) {
    return fill_fields(r, d, e);
}
bool RecordLoader::fill(MapReward& r, const engine::Dictionary& d, std::string& e) {
    return fill_fields(r, d, e);
}
bool RecordLoader::fill(AdventureBuilding& r, const engine::Dictionary& d, std::string& e) {
    return fill_fields(r, d, e);
}
bool RecordLoader::fill(Building& r, const engine::Dictionary& d, std::string& e) {
    return fill_fields(r, d, e);
}
bool RecordLoader::fill(OverworldRoamer& r, const engine::Dictionary& d, std::string& e) {
    return fill_fields(r, d, e);
}
bool RecordLoader::fill(ItemShop& r, const engine::Dictionary& d, std::string& e) {
    return fill_fields(r, d, e);
}

// Shared by load_uncached and read_text_list. path is used for messages alone; file is what gets
// opened. Each failure is reported here, so callers just pass the empty result on without a second
// message.
std::optional<engine::Variant> RecordLoader::read_object(const std::string& path, const std::string& file) {
    std::string text;
    if (engine::FileSystem::read_text(file, text) != engine::OK) {
        engine::push_error("Could not load record " + path + ": cannot read " + file);
        return std::nullopt;
    }
    engine::JSON::ParseError parse_error;
    std::optional<engine::Variant> parsed =
        engine::JSON::parse(text, engine::JSON::Numbers::KEEP_INTEGERS, &parse_error);
    // A file can be valid JSON and still be refused, for example when its top level is a list.
    // parsed then holds a value, which is how the message below tells this case from a syntax
    // error.
    if (!parsed || !parsed->is_dictionary()) {
        engine::push_error("Could not load record " + path + ": " +
                           (parsed ? std::string("the file does not hold an object") : parse_error.message));
        return std::nullopt;
    }
    return parsed;
}

// Reads one list of texts without building the record, so the other fields are not checked and the
// records they name are not loaded. It neither consults nor fills the cache, and opens the file on
// each call. A missing field gives an empty list; an unreadable file or a value of the wrong kind
// gives nothing, so callers can tell the two apart.
std::optional<std::vector<std::string>> RecordLoader::read_text_list(std::string_view raw_path,
                                                                     std::string_view field) const {
    const std::string path = normalize(raw_path);
    const std::string file = file_path(path);
    const std::optional<engine::Variant> parsed = read_object(path, file);
    if (!parsed) return std::nullopt;
    std::vector<std::string> out;
    const engine::Variant* value = parsed->as_dictionary().getptr(engine::Variant(std::string(field)));
    if (value == nullptr) return out;
    bool texts = value->is_array();
    if (texts) {
        // When a later entry is not text, out already holds the ones before it. The test after the
        // loop returns nothing at all, so that partial list never reaches the caller.
        for (const engine::Variant& entry : value->as_array()) {
            if (!entry.is_text()) {
                texts = false;
                break;
            }
            out.push_back(entry.as_string());
        }
    }
    if (!texts) {
        engine::push_error("Could not load record " + path + " (" + file + "): \"" + std::string(field) +
                           "\" must be a list of texts");
        return std::nullopt;
    }
    return out;
}

// Expects a normalised path and is called from load, which holds the lock and has marked the path
// as being loaded. Null means failure, reported either by read_object or here.
template <class T> engine::Ref<T> RecordLoader::load_uncached(const std::string& path) {
    const std::string file = file_path(path);
    const std::optional<engine::Variant> parsed = read_object(path, file);
    if (!parsed) return {};
    auto record = engine::make_ref<T>();
    std::string error;
    // A half-filled record is dropped with its last Ref here and never enters the cache.
    if (!fill_fields(*record, parsed->as_dictionary(), error, file)) {
        engine::push_error("Could not load record " + path + " (" + file + "): " + error);
        return {};
    }
    // Compiled in only for record types that TagRegistry has a check_record for; the others skip
    // it. It runs after filling because it needs the finished fields, and its outcome does not
    // stop the load.
    if constexpr (requires { TagRegistry::check_record(*record, path); })
        TagRegistry::check_record(*record, path);
    return record;
}

// Returns the one shared object for a path, so a change made through one Ref is seen by all
// holders. The key is the path without the type: the type of the first successful load decides,
// and asking for another one later gives null with an error. The lock is held through the whole
// load, nested records included, so a second thread waits instead of reading the same file twice.
template <class T> engine::Ref<T> RecordLoader::load(std::string_view raw_path) {
    const std::string path = normalize(raw_path);
    std::lock_guard lock(mutex_);
    auto found = cache_.find(path);
    if (found != cache_.end()) {
        engine::Ref<T> typed = found->second.template cast<T>();
        if (!typed) engine::push_error("Record " + path + " is not of class " + T().get_class_name());
        return typed;
    }
    // A path that failed stays failed until clear_cache. This return is silent because the cause
    // was reported the first time, which keeps a bad record from being read and logged again on
    // each request.
    if (failed_.count(path)) return {};
    // Catches circles. If A names B and B names A, loading A marks A, then B, and the second
    // request for A ends here with null. B fails because its field cannot be loaded, then A fails
    // for the same reason, and both paths land in failed_. Without this test the calls would nest
    // without end.
    if (loading_.count(path)) {
        engine::push_error("Could not load record " + path + ": it refers to itself");
        return {};
    }
    loading_.insert(path);
    engine::Ref<T> record = load_uncached<T>(path);
    // Taken out whatever the outcome, so that loading_ holds just the chain of records being read
    // at this moment.
    loading_.erase(path);
    if (!record) {
        failed_.insert(path);
        return {};
    }
    // Stored under the common base class so that one map serves all record types, which is why a
    // hit above has to be cast back. It is stored only when complete, so the cache never holds a
    // record that is still being filled.
    cache_[path] = engine::Ref<engine::RefCounted>(record.get());
    return record;
}

// As with fields, a record type can be loaded from other source files only when it has a line
// here.
template engine::Ref<AbilityResource> RecordLoader::load<AbilityResource>(std::string_view);
template engine::Ref<CharClass> RecordLoader::load<CharClass>(std::string_view);
template engine::Ref<ItemResource> RecordLoader::load<ItemResource>(std::string_view);
template engine::Ref<MagicResource> RecordLoader::load<MagicResource>(std::string_view);
template engine::Ref<SkillResource> RecordLoader::load<SkillResource>(std::string_view);
template engine::Ref<GlossaryResource> RecordLoader::load<GlossaryResource>(std::string_view);
template engine::Ref<MapMod> RecordLoader::load<MapMod>(std::string_view);
template engine::Ref<MapReward> RecordLoader::load<MapReward>(std::string_view);
template engine::Ref<AdventureMap> RecordLoader::load<AdventureMap>(std::string_view);
template engine::Ref<AdventureBuilding> RecordLoader::load<AdventureBuilding>(std::string_view);
template engine::Ref<Building> RecordLoader::load<Building>(std::string_view);
template engine::Ref<OverworldRoamer> RecordLoader::load<OverworldRoamer>(std::string_view);
template engine::Ref<ItemShop> RecordLoader::load<ItemShop>(std::string_view);

} // namespace game
