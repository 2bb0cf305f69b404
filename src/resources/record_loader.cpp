#include "resources/record_loader.h"

#include <cmath>
#include <optional>
#include <variant>

#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/path.h"
#include "resources/ability_resource.h"
#include "resources/adventure_map.h"
#include "resources/char_class.h"
#include "resources/glossary_resource.h"
#include "resources/item_resource.h"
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

template <class T> struct Field {
    using Ptr = std::variant<std::string T::*, int64_t T::*, double T::*, bool T::*, engine::Color T::*,
                             std::vector<std::string> T::*, engine::Dictionary T::*,
                             engine::Ref<AbilityResource> T::*, engine::Ref<CharClass> T::*,
                             engine::Ref<MagicResource> T::*, std::vector<engine::Ref<CharClass>> T::*,
                             std::vector<engine::Ref<SkillResource>> T::*>;
    const char* name;
    Ptr ptr;
    int64_t min = INT64_MIN; // range of an integer field (enumerations)
    int64_t max = INT64_MAX;
};

template <class T> Field<T> enum_field(const char* name, int64_t T::*ptr, size_t count) {
    return Field<T>{name, ptr, 0, static_cast<int64_t>(count) - 1};
}

// Grades above "A" occur in generated classes; authored ones stay within F..A.
constexpr size_t GRADE_COUNT = 8;

const std::vector<Field<AbilityResource>>& ability_fields() {
    using A = AbilityResource;
    static const std::vector<Field<A>> fields{
        {"ability_name", &A::ability_name},
        {"ability_desc", &A::ability_desc},
        {"ability_tags", &A::ability_tags},
        {"ability_target_tags", &A::ability_target_tags},
        {"ability_animation", &A::ability_animation},
        {"ability_sfx", &A::ability_sfx},
        {"alternate_ascended_desc", &A::alternate_ascended_desc},
        {"combined_desc", &A::combined_desc},
        {"prefer_prefix", &A::prefer_prefix},
        {"prefix", &A::prefix},
        {"suffix", &A::suffix},
        {"combined_tags", &A::combined_tags},
        {"combined_target_tags", &A::combined_target_tags},
        {"combined_additive", &A::combined_additive},
        {"main_stat", &A::main_stat},
        {"second_stat", &A::second_stat},
        {"third_stat", &A::third_stat},
    };
    return fields;
}

const std::vector<Field<CharClass>>& char_class_fields() {
    using C = CharClass;
    using E = RecordEnums;
    static const std::vector<Field<C>> fields{
        {"char_name", &C::char_name},
        {"char_description", &C::char_description},
        {"ascension_class", &C::ascension_class},
        {"synergy_name", &C::synergy_name},
        {"synergy_description", &C::synergy_description},
        {"syn_from", &C::syn_from},
        {"flying", &C::flying},
        {"is_hero", &C::is_hero},
        {"is_boss", &C::is_boss},
        enum_field<C>("char_row", &C::char_row, E::ROW_NAMES.size()),
        enum_field<C>("default_type", &C::default_type, E::ELEMENT_NAMES.size()),
        {"emissive", &C::emissive},
        {"char_texture", &C::char_texture},
        {"emissison_color", &C::emissison_color},
        {"syn_texture", &C::syn_texture},
        {"aura_color", &C::aura_color},
        {"passive", &C::passive},
        {"ability", &C::ability},
        {"synergy_ability", &C::synergy_ability},
        {"ultimate", &C::ultimate},
        {"charge_speed", &C::charge_speed},
        {"ult_speed", &C::ult_speed},
        {"prefer_body", &C::prefer_body},
        {"prefer_prefix", &C::prefer_prefix},
        {"prefix", &C::prefix},
        {"suffix", &C::suffix},
        {"hero_head", &C::hero_head},
        {"hero_arms", &C::hero_arms},
        {"hero_body", &C::hero_body},
        {"syn_emissive", &C::syn_emissive},
        {"syn_emissive_color", &C::syn_emissive_color},
        {"base_health", &C::base_health},
        enum_field<C>("str_scaling", &C::str_scaling, GRADE_COUNT),
        enum_field<C>("con_scaling", &C::con_scaling, GRADE_COUNT),
        enum_field<C>("dex_scaling", &C::dex_scaling, GRADE_COUNT),
        enum_field<C>("mag_scaling", &C::mag_scaling, GRADE_COUNT),
        enum_field<C>("def_scaling", &C::def_scaling, GRADE_COUNT),
        enum_field<C>("mdf_scaling", &C::mdf_scaling, GRADE_COUNT),
        enum_field<C>("preferred_stat", &C::preferred_stat, E::PREFERRED_STAT_NAMES.size()),
        {"evil_version", &C::evil_version},
        {"category", &C::category},
        {"resistances", &C::resistances},
        {"weaknesses", &C::weaknesses},
        {"sidekicks", &C::sidekicks},
        enum_field<C>("rarity", &C::rarity, E::RARITY_NAMES.size()),
        {"kills_to_unlock", &C::kills_to_unlock},
        {"ascended_from", &C::ascended_from},
        {"saved_version", &C::saved_version},
        {"saved_locale", &C::saved_locale},
        {"mod_char", &C::mod_char},
        {"mod_json_path", &C::mod_json_path},
        {"mod_char_texture_path", &C::mod_char_texture_path},
        {"mod_syn_texture_path", &C::mod_syn_texture_path},
        {"mod_body_texture_path", &C::mod_body_texture_path},
        {"mod_arms_texture_path", &C::mod_arms_texture_path},
        {"mod_head_texture_path", &C::mod_head_texture_path},
    };
    return fields;
}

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

std::optional<int64_t> read_int(const engine::Variant& v) {
    if (v.is_int()) return v.as_int();
    if (v.is_float()) {
        const double d = v.as_float();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= static_cast<double>(INT_FIELD_LIMIT)) {
            return static_cast<int64_t>(d);
        }
    }
    return std::nullopt;
}

std::string wrong(const char* field, const char* expected) {
    return std::string("field \"") + field + "\" must be " + expected;
}

} // namespace

RecordLoader& RecordLoader::singleton() {
    static RecordLoader loader;
    return loader;
}

std::string RecordLoader::normalize(std::string_view path) {
    std::string p = engine::strip_edges(path);
    if (engine::path::get_extension(p) == RECORD_EXTENSION) p.resize(p.size() - RECORD_EXTENSION.size() - 1);
    if (engine::begins_with(p, engine::path::RES_PREFIX)) p = p.substr(engine::path::RES_PREFIX.size());
    return p;
}

std::string RecordLoader::file_path(std::string_view path) {
    return engine::path::globalize(std::string(engine::path::RES_PREFIX) + normalize(path) + "." +
                                   std::string(RECORD_EXTENSION));
}

bool RecordLoader::exists(std::string_view path) const {
    return engine::FileSystem::current().exists(file_path(path));
}

std::vector<std::string> RecordLoader::list_records(std::string_view folder, bool recursive) const {
    std::vector<std::string> out;
    const std::string base = normalize(folder);
    const std::string dir = engine::path::globalize(std::string(engine::path::RES_PREFIX) + base);
    std::vector<engine::DirEntry> entries;
    if (engine::FileSystem::current().list_dir(dir, entries) != engine::OK) return out;
    for (const engine::DirEntry& entry : entries) {
        const std::string child = engine::path::join(base, entry.name);
        if (entry.is_dir) {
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

void RecordLoader::clear_cache() {
    std::lock_guard lock(mutex_);
    cache_.clear();
    failed_.clear();
    loading_.clear();
}

template <class T>
bool RecordLoader::fill_fields(T& record, const engine::Dictionary& data, std::string& error) {
    const auto& fields = fields_of<T>();
    for (const engine::Variant& key : data.keys()) {
        bool known = false;
        for (const Field<T>& f : fields)
            known = known || key.as_string() == f.name;
        if (!known) engine::push_warning("Unknown record field \"" + key.as_string() + "\" ignored");
    }
    for (const Field<T>& f : fields) {
        const engine::Variant* value = data.getptr(engine::Variant(f.name));
        if (value == nullptr) continue;
        const engine::Variant& v = *value;
        bool ok = true;
        std::visit(
            [&](auto member) {
                using M = std::remove_reference_t<decltype(record.*member)>;
                if constexpr (std::is_same_v<M, std::string>) {
                    if (!v.is_text())
                        ok = (error = wrong(f.name, "text"), false);
                    else
                        record.*member = v.as_string();
                } else if constexpr (std::is_same_v<M, int64_t>) {
                    const std::optional<int64_t> n = read_int(v);
                    if (!n)
                        ok = (error = wrong(f.name, "a whole number"), false);
                    else if (*n < f.min || *n > f.max)
                        ok = (error = wrong(f.name, "inside its range"), false);
                    else
                        record.*member = *n;
                } else if constexpr (std::is_same_v<M, double>) {
                    if (!v.is_num() || !std::isfinite(v.as_float()))
                        ok = (error = wrong(f.name, "a number"), false);
                    else
                        record.*member = v.as_float();
                } else if constexpr (std::is_same_v<M, bool>) {
                    if (!v.is_bool())
                        ok = (error = wrong(f.name, "true or false"), false);
                    else
                        record.*member = v.as_bool();
                } else if constexpr (std::is_same_v<M, engine::Color>) {
                    const std::optional<engine::Color> c =
                        v.is_text() && engine::begins_with(v.as_string(), "#")
                            ? engine::Color::parse_hex(v.as_string())
                            : std::nullopt;
                    if (!c)
                        ok = (error = wrong(f.name, "a colour \"#rrggbb\" or \"#rrggbbaa\""), false);
                    else
                        record.*member = *c;
                } else if constexpr (std::is_same_v<M, std::vector<std::string>>) {
                    std::vector<std::string> list;
                    if (!v.is_array()) ok = false;
                    for (const engine::Variant& e : v.as_array()) {
                        if (!e.is_text()) ok = false;
                        list.push_back(e.as_string());
                    }
                    if (!ok)
                        error = wrong(f.name, "a list of texts");
                    else
                        record.*member = std::move(list);
                } else if constexpr (std::is_same_v<M, engine::Dictionary>) {
                    if (!v.is_dictionary())
                        ok = (error = wrong(f.name, "an object"), false);
                    else
                        record.*member = v.as_dictionary().duplicate(true);
                } else if constexpr (requires { typename M::value_type; }) {
                    using R =
                        typename std::remove_reference_t<decltype(*std::declval<typename M::value_type>())>;
                    M list;
                    if (!v.is_array()) ok = false;
                    for (const engine::Variant& e : v.as_array()) {
                        if (!e.is_text()) {
                            ok = false;
                            break;
                        }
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
                        record.*member = std::move(list);
                } else {
                    using R = std::remove_reference_t<decltype(*std::declval<M>())>;
                    if (!v.is_text() && !v.is_nil()) {
                        ok = (error = wrong(f.name, "a record path"), false);
                    } else if (v.is_nil() || engine::strip_edges(v.as_string()).empty()) {
                        record.*member = engine::Ref<R>();
                    } else {
                        engine::Ref<R> ref = load<R>(v.as_string());
                        if (!ref)
                            ok = (error = "field \"" + std::string(f.name) +
                                          "\" names a record that cannot be loaded: " + v.as_string(),
                                  false);
                        else
                            record.*member = ref;
                    }
                }
            },
            f.ptr);
        if (!ok) return false;
    }
    return true;
}

bool RecordLoader::fill(AbilityResource& r, const engine::Dictionary& d, std::string& e) {
    return fill_fields(r, d, e);
}
bool RecordLoader::fill(CharClass& r, const engine::Dictionary& d, std::string& e) {
    return fill_fields(r, d, e);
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

template <class T> engine::Ref<T> RecordLoader::load_uncached(const std::string& path) {
    const std::string file = file_path(path);
    std::string text;
    if (engine::FileSystem::read_text(file, text) != engine::OK) {
        engine::push_error("Could not load record " + path + ": cannot read " + file);
        return {};
    }
    engine::JSON::ParseError parse_error;
    const std::optional<engine::Variant> parsed =
        engine::JSON::parse(text, engine::JSON::Numbers::KEEP_INTEGERS, &parse_error);
    if (!parsed || !parsed->is_dictionary()) {
        engine::push_error("Could not load record " + path + ": " +
                           (parsed ? std::string("the file does not hold an object") : parse_error.message));
        return {};
    }
    auto record = engine::make_ref<T>();
    std::string error;
    if (!fill(*record, parsed->as_dictionary(), error)) {
        engine::push_error("Could not load record " + path + ": " + error);
        return {};
    }
    return record;
}

template <class T> engine::Ref<T> RecordLoader::load(std::string_view raw_path) {
    const std::string path = normalize(raw_path);
    std::lock_guard lock(mutex_);
    auto found = cache_.find(path);
    if (found != cache_.end()) {
        engine::Ref<T> typed = found->second.template cast<T>();
        if (!typed) engine::push_error("Record " + path + " is not of class " + T().get_class_name());
        return typed;
    }
    if (failed_.count(path)) return {};
    if (loading_.count(path)) {
        engine::push_error("Could not load record " + path + ": it refers to itself");
        return {};
    }
    loading_.insert(path);
    engine::Ref<T> record = load_uncached<T>(path);
    loading_.erase(path);
    if (!record) {
        failed_.insert(path);
        return {};
    }
    cache_[path] = engine::Ref<engine::RefCounted>(record.get());
    return record;
}

template engine::Ref<AbilityResource> RecordLoader::load<AbilityResource>(std::string_view);
template engine::Ref<CharClass> RecordLoader::load<CharClass>(std::string_view);
template engine::Ref<ItemResource> RecordLoader::load<ItemResource>(std::string_view);
template engine::Ref<MagicResource> RecordLoader::load<MagicResource>(std::string_view);
template engine::Ref<SkillResource> RecordLoader::load<SkillResource>(std::string_view);
template engine::Ref<GlossaryResource> RecordLoader::load<GlossaryResource>(std::string_view);
template engine::Ref<MapMod> RecordLoader::load<MapMod>(std::string_view);
template engine::Ref<MapReward> RecordLoader::load<MapReward>(std::string_view);
template engine::Ref<AdventureMap> RecordLoader::load<AdventureMap>(std::string_view);

} // namespace game
