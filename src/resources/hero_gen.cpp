/*
 * Creates heroes as dictionaries and holds the growth maths that levels them. create_hero_into
 * resets the dictionary to the template, settles the class, rolls name, starting stats, grades and
 * biases, and then hands over to add_levels. Small level counts are played out draw by draw, while
 * large or fractional ones take a closed-form mean with normal noise; both routes finish in
 * recalc_health. Rolls come from named streams of one generator, so the order of draws is part of
 * the result for a given seed. The experience, type and base health functions work from their
 * arguments alone.
 */
#include "resources/hero_gen.h"

#include "resources/class_key.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "engine/i18n/translation_server.h"
#include "resources/connection_faults.h"
#include "resources/data_catalog.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"

namespace game {

namespace {

// 0.5 x (10^-0.8 + 5^-0.8): the mean gain's growth coefficient.
double growth_c1() {
    // A level's gain lies between RANDOM_BASE + ((level - 1) / 10)^0.8 and RANDOM_BASE + ((level -
    // 1) / 5)^0.8. Taking (level - 1)^0.8 out of the mean of the two leaves about 0.5 x (0.158 +
    // 0.276) = 0.217.
    static const double c1 =
        0.5 * (std::pow(10.0, -HeroGen::GROWTH_EXP) + std::pow(5.0, -HeroGen::GROWTH_EXP));
    return c1;
}

// (5^-0.8 - 10^-0.8)^2 / 12: the variance coefficient of a uniform draw between the two bounds.
double growth_c2() {
    // A uniform draw of width w has variance w^2 / 12. The width here is about 0.117 x (level -
    // 1)^0.8, which leaves about 0.00115 once the level is taken out.
    static const double d = std::pow(5.0, -HeroGen::GROWTH_EXP) - std::pow(10.0, -HeroGen::GROWTH_EXP);
    static const double c2 = d * d / 12.0;
    return c2;
}

// This order is the shared index of the grades, biases and stats: class_grades fills its array in
// it and the STATS draws follow it. Changing it in one place would pair values with the wrong
// stat.
const engine::StringName& stat_key(size_t i) {
    static const std::array<engine::StringName, HeroGen::STAT_COUNT> keys = {
        engine::StringName(game::keys::STR), engine::StringName(game::keys::CON),
        engine::StringName(game::keys::DEX), engine::StringName(game::keys::MAG),
        engine::StringName(game::keys::DEF), engine::StringName(game::keys::MDF)};
    return keys[i];
}

std::array<int64_t, HeroGen::STAT_COUNT> grades_of(const engine::Array& grades) {
    std::array<int64_t, HeroGen::STAT_COUNT> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = grades.get(static_cast<int64_t>(i)).as_int();
    return out;
}

// The hero's "stats" dictionary (made when missing) and its grade array.
engine::Dictionary hero_stats(engine::Dictionary& hero) {
    // The returned handle shares its storage with the hero's own value, which is why callers can
    // set stats through it without storing the dictionary back.
    engine::Variant& v = hero[engine::StringName(keys::STATS)];
    if (!v.is_dictionary()) v = engine::Dictionary();
    return v.as_dictionary();
}

double hero_number(const engine::Dictionary& hero, const char* key, double fallback) {
    const engine::Variant* v = hero.getptr(engine::StringName(key));
    return v && v->is_num() ? v->as_float() : fallback;
}

void add_to_stat(engine::Dictionary& stats, size_t i, double gain) {
    const engine::StringName& key = stat_key(i);
    stats.set(key, stats.get(key, engine::Variant(0.0)).as_float() + gain);
}

// Exact levels, one after another: each level the level rises by 1, then six uniform gains are drawn
// on STATS in stat order. The grades and the biases stay as they are while a hero levels, and the level
// and the stats are carried from level to level and written back once, as the same sums.
void apply_exact_levels(RNG& rng, engine::Dictionary& hero, int64_t count) {
    // The early return leaves the hero untouched when add_levels passes a count of 0, as it does
    // for a purely fractional level gain.
    if (count <= 0) return;
    const auto grades = grades_of(hero.get(engine::StringName(keys::SCALING_ARRAY)).as_array());
    std::array<double, HeroGen::STAT_COUNT> bias{};
    for (size_t i = 0; i < HeroGen::STAT_COUNT; ++i)
        bias[i] = HeroGen::get_stat_bias(hero, stat_key(i).str());
    engine::Dictionary stats = hero_stats(hero);
    std::array<double, HeroGen::STAT_COUNT> stat{};
    for (size_t i = 0; i < HeroGen::STAT_COUNT; ++i)
        stat[i] = stats.get(stat_key(i), engine::Variant(0.0)).as_float();
    double level = hero_number(hero, keys::LEVEL, 0.0);
    for (int64_t n = 0; n < count; ++n) {
        // The level rises before the bounds are taken, so the step from 0 to 1 uses those of level
        // 1. Both equal RANDOM_BASE there, which makes the first gain the same on any roll.
        level += 1.0;
        const double lo = HeroGen::random_min_for_level(level);
        const double hi = HeroGen::random_max_for_level(level);
        // The level's mean gain, as random_mean_for_level gives it.
        const double mean = 0.5 * (lo + hi);
        for (size_t i = 0; i < HeroGen::STAT_COUNT; ++i) {
            // One number is drawn per stat and level, whatever the grade, so n levels use 6n
            // numbers. Skipping a draw would shift the rolls that follow on this stream.
            const double draw = rng.randf_range(RNG::STATS, lo, hi);
            const double scale = static_cast<double>(grades[i]) * (1.0 + HeroGen::SCALE_WEIGHT * mean);
            // The bias scales the random part and the grade part together. A draw of 2, a scale of
            // 6 and a bias of 1.1 add 8.8.
            stat[i] += (draw + scale) * bias[i];
        }
    }
    hero.set(engine::StringName(keys::LEVEL), level);
    for (size_t i = 0; i < HeroGen::STAT_COUNT; ++i)
        stats.set(stat_key(i), stat[i]);
}

// The keys of a hero create_hero makes, in order: the template's, then the texture.
constexpr std::string_view TEXTURE_KEY = keys::TEXTURE;

// start_hero writes values by position, so storage is reused only if the template's keys stand at
// their own indices with the texture last. A hero with an added, removed or reordered key fails
// the test and gets a new dictionary.
bool has_made_hero_layout(const engine::Dictionary& hero) {
    if (hero.size() != static_cast<int64_t>(keys::HERO_DICT_KEYS.size()) + 1) return false;
    for (int64_t i = 0; i < hero.size(); ++i) {
        const engine::Variant& key = hero.key_at(i);
        const std::string_view expected = i < static_cast<int64_t>(keys::HERO_DICT_KEYS.size())
                                              ? keys::HERO_DICT_KEYS[static_cast<size_t>(i)].key
                                              : TEXTURE_KEY;
        const std::string* text = key.get_if<std::string>();
        const engine::StringName* name = key.get_if<engine::StringName>();
        // A key may be held as plain text or as a StringName, and both are compared by their text.
        // A key of another type fails.
        if (text != nullptr ? *text != expected : name == nullptr || name->str() != expected) return false;
    }
    return true;
}

void empty_keeping_storage(engine::Dictionary& d) {
    d.clear_keeping_storage();
}
void empty_keeping_storage(engine::Array& a) {
    a.clear(); // an array keeps its room when cleared
}

// A container value of an earlier hero that only that hero held, emptied for the new one; else a new one.
template <class Container> void empty_or_renew(engine::Variant& value) {
    // A count of 1 means that this value is the sole holder. Emptying a container that a copy of
    // the earlier hero still shares would wipe the copy's data as well.
    Container* held = value.get_if<Container>();
    if (held != nullptr && held->reference_count() == 1)
        empty_keeping_storage(*held);
    else
        value = engine::Variant(Container());
}

// Text written into a text value's own storage.
void put_text(engine::Variant& value, std::string_view text) {
    if (std::string* held = value.get_if<std::string>())
        held->assign(text);
    else
        value = engine::Variant(text);
}

void put_text(engine::Dictionary& hero, const engine::StringName& key, std::string_view text) {
    if (engine::Variant* value = hero.getptr(key))
        put_text(*value, text);
    else
        hero.set(key, engine::Variant(text));
}

// The text value of key, made an empty text first when it is none.
std::string& text_of(engine::Dictionary& hero, const engine::StringName& key) {
    engine::Variant& value = hero[key];
    if (value.get_if<std::string>() == nullptr) value = engine::Variant(std::string());
    return *value.get_if<std::string>();
}

// The template hero: a new dictionary, or the storage of an earlier made hero that nobody else holds,
// written back to the template's values in the template's order.
void start_hero(engine::Dictionary& hero) {
    // When someone else still holds the dictionary, assigning a new one moves just this handle and
    // leaves their hero as it was.
    if (hero.reference_count() != 1 || !has_made_hero_layout(hero)) {
        hero = DataCatalog::default_hero_dict();
        return;
    }
    for (size_t i = 0; i < keys::HERO_DICT_KEYS.size(); ++i) {
        const keys::KeyValue& entry = keys::HERO_DICT_KEYS[i];
        engine::Variant& value = hero.value_at(static_cast<int64_t>(i));
        // An entry with a make function is sent to the default case whatever its type says, so
        // that its value comes from start_value and not from a plain reset.
        switch (entry.make != nullptr ? keys::ValueType::NONE : entry.type) {
            case keys::ValueType::TEXT:
                put_text(value, entry.text);
                break;
            case keys::ValueType::DICTIONARY:
                empty_or_renew<engine::Dictionary>(value);
                break;
            case keys::ValueType::ARRAY:
                empty_or_renew<engine::Array>(value);
                break;
            default:
                value = entry.start_value();
                break;
        }
    }
    // "texture" comes after the template's keys; create_hero writes it again before it returns.
    put_text(hero.value_at(static_cast<int64_t>(keys::HERO_DICT_KEYS.size())), "");
}

} // namespace

HeroGen::HeroGen(RNG& rng) : rng_(&rng) {}

HeroGen::HeroGen(RNG& rng, const engine::TranslationServer& texts) : rng_(&rng), texts_(&texts) {}

HeroGen::HeroGen(Sources sources, RNG& rng, const engine::TranslationServer& texts)
    : sources_(std::move(sources)), rng_(&rng), texts_(&texts) {}

// The null is reported and then passed on, so callers must test for it. create_hero_into leaves an
// empty hero, while the level functions return theirs without adding levels.
RNG* HeroGen::streams() const {
    if (rng_ == nullptr) ConnectionFaults::missing("random streams", "hero generator");
    return rng_;
}

const engine::TranslationServer* HeroGen::texts() const {
    if (texts_ == nullptr) ConnectionFaults::missing("translations", "hero generator");
    return texts_;
}

const std::vector<FieldInfo>& HeroGen::dictionary_fields() {
    static const std::vector<FieldInfo> fields = [] {
        const std::vector<FieldInfo>& record = RecordLoader::fields<CharClass>();
        const auto from_record = [&record](std::string_view name) {
            // Taking the record's own entry keeps the limits of CharClass and the hero dictionary
            // the same. The name must be a field of CharClass, because the result is dereferenced
            // directly.
            FieldInfo f = *RecordLoader::find_field(record, name);
            f.kind = FieldKind::REAL; // stored as a number in the dictionary
            f.mod_key = {};
            f.mod_form = ModForm::NONE;
            return f;
        };
        using K = FieldKind;
        const auto field = [](std::string_view name, FieldKind kind, double min = 0.0, double max = 0.0) {
            FieldInfo f;
            f.name = name;
            f.kind = kind;
            f.min = min;
            f.max = max;
            return f;
        };
        return std::vector<FieldInfo>{
            field(keys::HERO_NAME, K::TEXT),
            field(keys::HERO_ID, K::TEXT),
            field(keys::BASE_CLASS, K::TEXT),
            field(keys::HERO_CLASS, K::TEXT),
            field("texture", K::TEXTURE),
            field(keys::LEVEL, K::REAL, 1.0, MAX_LEVEL),
            field(keys::STAT_BIASES, K::OBJECT, 0.0, 10.0),
            field(keys::SCALING_ARRAY, K::OBJECT, 0.0, static_cast<double>(MAX_GRADE)),
            field(keys::STATS, K::OBJECT, 0.0, MAX_HERO_STAT),
            field(keys::MAX_HEALTH, K::REAL, 1.0, MAX_HERO_HEALTH),
            from_record("base_health"),
            field(keys::CURRENT_EXP, K::REAL, 0.0, MAX_HERO_EXP),
            field(keys::EXP_REQUIRED, K::REAL, 0.0, MAX_HERO_EXP),
            from_record("charge_speed"),
            field(keys::SYN_EXP, K::REAL, 0.0, MAX_HERO_EXP),
            field(keys::SYN_EXP_TO_EVOLVE, K::REAL, 0.0, MAX_HERO_EXP),
            field(keys::HAS_EVOLVED, K::BOOL),
            field(keys::SYNERGY_CLASS, K::TEXT),
            field(keys::IS_ASCENDED, K::BOOL),
            field(keys::ASCENDED_CLASS1, K::TEXT),
            field(keys::ASCENDED_CLASS2, K::TEXT),
            field(keys::CHEATED_DEATH, K::BOOL),
            field(keys::ULTIMATE_CHARGE, K::REAL, 0.0, 100.0),
            field(keys::SPAWN_INDEX, K::INT, -1.0, MAX_SPAWN_INDEX),
            field(keys::ROW, K::INT, -1.0, 1.0),
        };
    }();
    return fields;
}

engine::Dictionary HeroGen::create_hero(double starting_level, bool random,
                                        const engine::Ref<CharClass>& char_class,
                                        bool random_ascension) const {
    engine::Dictionary hero;
    create_hero_into(hero, starting_level, random, char_class, random_ascension);
    return hero;
}

// Draws run in a fixed order: class pick and shuffle on SHOP, the name, then on STATS the starting
// stats, grade upgrades, biases and level gains. Moving a step changes later rolls for the same
// seed. Without streams or without a class the hero ends up empty, so callers can tell failure by
// that.
void HeroGen::create_hero_into(engine::Dictionary& hero, double starting_level, bool random,
                               const engine::Ref<CharClass>& char_class, bool random_ascension) const {
    const Sources& src = sources_;
    RNG* streams_in_use = streams();
    if (streams_in_use == nullptr) {
        hero.clear();
        return;
    }
    RNG& rng = *streams_in_use;
    start_hero(hero);
    engine::Ref<CharClass> cls = char_class;

    // The random pick replaces the caller's class. If random_ascension is set as well, the pick
    // still uses its SHOP draw before the ascended class replaces it in turn.
    if (random && src.hero_resources) {
        engine::Array pool;
        for (const engine::Ref<CharClass>& c : src.hero_resources())
            pool.push_back(engine::Variant(c));
        cls = rng.pick_random(RNG::SHOP, pool).as_ref<CharClass>();
    }
    if (random_ascension && src.get_char_resource && src.build_ascended_charclass) {
        engine::Array keys;
        for (const char* key : ASCENSION_CANDIDATES)
            keys.push_back(engine::Variant(key));
        // Taking the first two keys of a shuffled list gives two different classes without a
        // second roll that might repeat the first, as long as the candidates are distinct.
        rng.shuffle(RNG::SHOP, keys);
        const std::string key1 = keys.get(0).as_string();
        const std::string key2 = keys.get(1).as_string();
        const engine::Ref<CharClass> first = src.get_char_resource(key1);
        const engine::Ref<CharClass> second = src.get_char_resource(key2);
        cls = src.build_ascended_charclass(first, second);
        hero.set(engine::StringName(keys::IS_ASCENDED), true);
        hero.set(engine::StringName(keys::ASCENDED_CLASS1), key1);
        hero.set(engine::StringName(keys::ASCENDED_CLASS2), key2);
    }
    if (!cls) {
        engine::push_error("HeroGen: create_hero needs a class record");
        hero = engine::Dictionary();
        return;
    }
    // This covers ascended classes handed in by the caller as well as one built above. The pair
    // saved in the record wins over the shuffled keys, and a missing half becomes empty text.
    if (cls->ascension_class) {
        hero.set(engine::StringName(keys::IS_ASCENDED), true);
        hero.set(engine::StringName(keys::ASCENDED_CLASS1),
                 cls->saved.ascended_from.size() > 0 ? cls->saved.ascended_from[0] : "");
        hero.set(engine::StringName(keys::ASCENDED_CLASS2),
                 cls->saved.ascended_from.size() > 1 ? cls->saved.ascended_from[1] : "");
    }
    // Read back from the hero because either branch above may have set it. It goes to the name
    // generator and later bars the grade upgrade.
    const bool is_ascended = hero.get(engine::StringName(keys::IS_ASCENDED)).as_bool();

    // The name comes before any stat draw.
    thread_local std::string name; // kept room: the name is copied into the hero's own text
    const engine::TranslationServer* names_in = texts();
    if (names_in != nullptr)
        rng.generate_character_name_into(name, *names_in, cls->char_name, is_ascended, !cls->is_hero);
    else
        name.clear();
    hero.set(engine::StringName(keys::ROW), cls->char_row);
    // Levels are added from 0, so the gains of level 1 count too. A starting level of 5 means the
    // rolled starting stats plus the gains of levels 1 to 5.
    hero.set(engine::StringName(keys::LEVEL), 0.0);

    // The template's empty stats, grades and biases are filled where they stand.
    engine::Dictionary stats = hero.get(engine::StringName(keys::STATS)).as_dictionary();
    stats.reserve(static_cast<int64_t>(STAT_COUNT));
    // Rounding up makes the starting stats whole numbers, so a draw of 3.2 becomes 4. The level
    // gains added later are not rounded.
    for (size_t i = 0; i < STAT_COUNT; ++i)
        stats.set(stat_key(i), std::ceil(rng.randf_range(RNG::STATS, START_STAT_MIN, START_STAT_MAX)));

    put_text(hero, engine::StringName(keys::HERO_NAME), name);
    // The class's identity, not its display name: an ascended hero is known by its pair key.
    std::string& class_key = text_of(hero, engine::StringName(keys::BASE_CLASS));
    // The key is built in the BASE_CLASS text itself and then copied to HERO_CLASS, so a new hero
    // starts with both equal.
    ClassKey::write(*cls, class_key);
    put_text(hero, engine::StringName(keys::HERO_CLASS), class_key);
    hero.set(engine::StringName(keys::BASE_HEALTH), static_cast<double>(cls->growth.base_health));
    // This is the final value for a starting level of 0 or less, since add_levels then returns
    // before recalc_health. Otherwise it is overwritten with the constitution part included.
    hero.set(engine::StringName(keys::MAX_HEALTH), static_cast<double>(cls->growth.base_health));
    put_text(hero, engine::StringName(keys::TEXTURE), cls->art.char_texture);

    // The handle shares the hero's storage, and push_back appends. It relies on start_hero having
    // emptied the array: grades left from an earlier hero would come first and be the ones
    // grades_of reads.
    engine::Array grades = hero.get(engine::StringName(keys::SCALING_ARRAY)).as_array();
    grades.reserve(static_cast<int64_t>(STAT_COUNT));
    for (int64_t grade : class_grades(*cls)) {
        // The tests run left to right, so a number is drawn just for an A grade of a hero that is
        // not ascended. A roll of 0 lifts it to S in the local copy, and the class record keeps
        // its A.
        if (!is_ascended && grade == GRADE_A && rng.randi_range(RNG::STATS, 0, GRADE_UPGRADE_ROLL_MAX) == 0)
            grade = GRADE_S;
        grades.push_back(engine::Variant(grade));
    }
    hero.set(engine::StringName(keys::CHARGE_SPEED), cls->charge_speed);
    put_text(hero, engine::StringName(keys::SYNERGY_CLASS), cls->syn_from);
    engine::Dictionary biases = hero.get(engine::StringName(keys::STAT_BIASES)).as_dictionary();
    // The biases must stand before add_levels runs, because it multiplies the gains by them. With
    // none in place get_stat_bias would return 1 and the hero would grow unbiased.
    roll_stat_biases_into(rng, biases);
    hero = add_levels(hero, starting_level);
}

engine::Dictionary HeroGen::roll_stat_biases(RNG& rng) {
    engine::Dictionary biases;
    roll_stat_biases_into(rng, biases);
    return biases;
}

void HeroGen::roll_stat_biases_into(RNG& rng, engine::Dictionary& biases) {
    std::array<double, STAT_COUNT> draws{};
    double sum = 0.0;
    for (double& d : draws) {
        d = rng.randf_range(RNG::STATS, BIAS_MIN, BIAS_MAX);
        sum += d;
    }
    // Dividing by the mean makes the six biases average 1, so they move growth between stats
    // without changing the total weight. Draws that sum to 6.6 have a mean of 1.1, and a draw of
    // 1.32 becomes a bias of 1.2.
    const double mean = sum / static_cast<double>(STAT_COUNT);
    biases.clear_keeping_storage();
    biases.reserve(static_cast<int64_t>(STAT_COUNT));
    for (size_t i = 0; i < STAT_COUNT; ++i)
        biases.set(stat_key(i), draws[i] / mean);
}

double HeroGen::get_stat_bias(const engine::Dictionary& hero, std::string_view stat) {
    const engine::Variant* biases = hero.getptr(engine::StringName(keys::STAT_BIASES));
    if (!biases || !biases->is_dictionary()) return 1.0;
    const engine::Variant* v = biases->as_dictionary().getptr(engine::StringName(stat));
    return v && v->is_num() ? v->as_float() : 1.0;
}

double HeroGen::fuzzy_roll(RNG& rng, double mean, double deviation) {
    // The cut at 0 stops a low normal draw from taking stat points away.
    return std::max(0.0, mean + rng.randfn(RNG::STATS, 0.0, deviation));
}

engine::Dictionary HeroGen::add_levels(engine::Dictionary hero, double levels) const {
    // The negated test also catches a level count that is not a number, along with 0 and negative
    // counts. The hero comes back unchanged, with its health not recalculated.
    if (!(levels > 0.0)) return hero;
    if (levels > EXACT_LEVEL_THRESHOLD) return add_levels_fuzzy(hero, levels);
    RNG* rng = streams();
    if (rng == nullptr) return hero;
    // A count less than FLOAT_EPS below a whole number is taken as that number. The leftover is
    // then slightly negative and no fractional step follows. A count of 2.5 within the threshold
    // gives two exact levels and a fuzzy step of 0.5.
    const double whole = std::floor(levels + FLOAT_EPS);
    const double leftover = levels - whole;
    apply_exact_levels(*rng, hero, static_cast<int64_t>(whole));
    if (leftover > FLOAT_EPS) return add_levels_fuzzy(hero, leftover);
    return recalc_health(hero);
}

// Adds the levels in one step. The grade part comes from the closed form, and one normal draw per
// stat stands in for the sum of the uniform draws. Six draws are used whatever the count, against
// six per level on the exact route.
engine::Dictionary HeroGen::add_levels_fuzzy(engine::Dictionary hero, double levels) const {
    if (!(levels > 0.0)) return hero;
    RNG* rng = streams();
    if (rng == nullptr) return hero;
    const double a = hero_number(hero, keys::LEVEL, 0.0);
    const double b = a + levels;
    hero.set(engine::StringName(keys::LEVEL), b);
    const double mean = random_mean_range(a, b);
    // Variances of independent draws add up but deviations do not, so the root is taken after the
    // range has been summed.
    const double deviation = std::sqrt(random_var_range(a, b));
    const auto grades = grades_of(hero.get(engine::StringName(keys::SCALING_ARRAY)).as_array());
    engine::Dictionary stats = hero_stats(hero);
    for (size_t i = 0; i < STAT_COUNT; ++i) {
        const double gain =
            (scaled_growth_range(static_cast<double>(grades[i]), a, b) + fuzzy_roll(*rng, mean, deviation)) *
            get_stat_bias(hero, stat_key(i).str());
        add_to_stat(stats, i, gain);
    }
    return recalc_health(hero);
}

// Health is worked out afresh from the base value, so repeated calls do not stack. The two
// percentage tags are added, not multiplied: 20 and 10 give k = 1.3. Without a tag source k stays
// 1.
engine::Dictionary HeroGen::recalc_health(engine::Dictionary hero) const {
    const engine::Dictionary active =
        sources_.active_skill_tags ? sources_.active_skill_tags() : engine::Dictionary();
    double k = 1.0;
    static const engine::StringName boost_con("boost_con");
    static const engine::StringName building_str_con("building_str_con");
    if (const engine::Variant* v = active.getptr(boost_con)) k += v->as_float() / 100.0;
    if (const engine::Variant* v = active.getptr(building_str_con)) k += v->as_float() / 100.0;
    const double con = hero_stats(hero).get(stat_key(CON), engine::Variant(0.0)).as_float();
    hero.set(engine::StringName(keys::MAX_HEALTH),
             hero_number(hero, keys::BASE_HEALTH, 100.0) + HERO_GEN_CON_MULT * con * k);
    return hero;
}

double HeroGen::random_min_for_level(double level) {
    // The max keeps the base of pow from going negative, which would give not a number with a
    // fractional exponent. At level 11 this bound is RANDOM_BASE + 1 and the upper one RANDOM_BASE
    // + 1.74.
    return RANDOM_BASE + std::pow(std::max(level - 1.0, 0.0) / 10.0, GROWTH_EXP);
}

double HeroGen::random_max_for_level(double level) {
    return RANDOM_BASE + std::pow(std::max(level - 1.0, 0.0) / 5.0, GROWTH_EXP);
}

double HeroGen::random_mean_for_level(double level) {
    return 0.5 * (random_min_for_level(level) + random_max_for_level(level));
}

double HeroGen::scale_gain_for_level(double grade, double level) {
    return grade * (1.0 + SCALE_WEIGHT * random_mean_for_level(level));
}

// Replaces the sum over levels with an integral: l for the constant part, plus the growth term,
// where (x - 1)^0.8 integrates to (l - 1)^1.8 / 1.8. Level 11 gives 11 + 0.217 x 63.1 / 1.8, about
// 18.6. Growth starts above level 1, so lower levels return just l.
double HeroGen::random_mean_total(double level) {
    const double l = std::max(level, 0.0);
    if (l <= 1.0) return l;
    const double p = 1.0 + GROWTH_EXP;
    return l + growth_c1() * std::pow(l - 1.0, p) / p;
}

double HeroGen::random_var_total(double level) {
    const double l = std::max(level, 0.0);
    if (l <= 1.0) return 0.0;
    // Variance goes with the square of the width, so the exponent doubles to 1.6 and integrates to
    // 2.6. Level 11 gives about 0.00115 x 398 / 2.6 = 0.176, a deviation of about 0.42.
    const double p = 1.0 + 2.0 * GROWTH_EXP;
    return growth_c2() * std::pow(l - 1.0, p) / p;
}

double HeroGen::random_mean_range(double start_level, double end_level) {
    // Because this is a difference of totals, neighbouring ranges add up: 0 to 5 and 5 to 10
    // together give the mean of 0 to 10.
    return random_mean_total(end_level) - random_mean_total(start_level);
}

double HeroGen::random_var_range(double start_level, double end_level) {
    // Kept from going below 0 because add_levels_fuzzy takes the square root of it.
    return std::max(0.0, random_var_total(end_level) - random_var_total(start_level));
}

double HeroGen::scaled_growth_total(double grade, double level) {
    // The sum of scale_gain_for_level over the levels: the 1 in its bracket adds up to the level,
    // and the mean gains add up to random_mean_total.
    return grade * (std::max(level, 0.0) + SCALE_WEIGHT * random_mean_total(level));
}

double HeroGen::scaled_growth_range(double grade, double start_level, double end_level) {
    return scaled_growth_total(grade, end_level) - scaled_growth_total(grade, start_level);
}

const char* HeroGen::determine_chara_type(const std::array<int64_t, STAT_COUNT>& grades, int64_t preferred) {
    // Constitution (index 1) never decides the type; magic defence counts as defence.
    static constexpr std::array<int, 5> indices = {0, 2, 3, 4, 5};
    static constexpr std::array<const char*, STAT_COUNT> names = {keys::STR, "",        keys::DEX,
                                                                  keys::MAG, keys::DEF, keys::DEF};
    const char* type = "none";
    int64_t best = 0;
    for (int i : indices) {
        const int64_t g = grades[static_cast<size_t>(i)];
        // On a tie the earlier stat stays unless the later one is preferred. With 3 for both
        // strength and dexterity and a preferred index of 2, strength sets best to 3 and dexterity
        // then takes the type. A preferred stat with a lower grade does not win. Since best starts
        // at 0, a preferred stat can also take the type when the grades are all 0, where the
        // result would otherwise be "none".
        if (g == best && i == preferred) {
            type = names[static_cast<size_t>(i)];
        } else if (g > best) {
            type = names[static_cast<size_t>(i)];
            best = g;
        }
    }
    return type;
}

std::array<int64_t, HeroGen::STAT_COUNT> HeroGen::class_grades(const CharClass& c) {
    return {c.growth.str_scaling, c.growth.con_scaling, c.growth.dex_scaling,
            c.growth.mag_scaling, c.growth.def_scaling, c.growth.mdf_scaling};
}

const char* HeroGen::determine_chara_type(const engine::Array& grades, int64_t preferred) {
    return determine_chara_type(grades_of(grades), preferred);
}

bool HeroGen::compare_chara_type_from_resource(const CharClass& char_class, std::string_view type) {
    return type == determine_chara_type(class_grades(char_class), char_class.growth.preferred_stat);
}

std::string HeroGen::format_type_text(std::string_view type, std::string_view noun, std::string_view locale) {
    const std::string current(locale);
    // Locales match by their language part, so "es_ES" and "es_419" both read as Spanish.
    const std::string language = engine::TranslationServer::language_of(current);
    // French goes by language, but Portuguese by its full code, so other Portuguese locales fall
    // through to the flip list or to the type-first form.
    if (language == "fr" || current == "pt_BR") return std::string(noun) + " de " + std::string(type);
    for (std::string_view flip : DataCatalog::flip_languages)
        if (language == flip) return std::string(noun) + " " + std::string(type);
    return std::string(type) + " " + std::string(noun);
}

// The argument is the level being reached, not the one held, so levels_from_experience passes t +
// 1. Reaching level 10 costs 60 x 10^1.8, about 3786.
double HeroGen::get_exp_to_level(double level) {
    return EXP_SCALE * std::pow(level, EXP_POWER);
}

double HeroGen::get_exp_given(double enemy_level, double highest_stat, double max_health, bool is_boss) {
    // A level 10 enemy with a highest stat of 50 and 200 health gives about 757 + 100 + 100 = 957.
    // The boss factor multiplies the whole sum, and the minimum is applied last.
    const double base =
        EXP_SCALE * std::pow(enemy_level, EXP_POWER) / 5.0 + 2.0 * highest_stat + 0.5 * max_health;
    return std::max(base * (is_boss ? BOSS_EXP_MULT : 1.0), MIN_EXP_GIVEN);
}

double HeroGen::exp_wave_factor(int64_t wave) {
    // This bound is inclusive and the later ones are not: wave 100 still gives 1.0, while wave 150
    // already gives 1.4.
    if (wave <= 100) return 1.0;
    if (wave < 150) return 1.2;
    if (wave < 200) return 1.4;
    if (wave < 250) return 1.6;
    if (wave < 300) return 1.8;
    if (wave < 350) return 2.0;
    return 2.5;
}

double HeroGen::exp_divisor(int64_t active_heroes, int64_t wave) {
    // Up to ten active heroes leave the first factor at 1. Fifteen heroes on wave 120 give 1.5 x
    // 1.2 = 1.8.
    return std::max(static_cast<double>(active_heroes) / 10.0, 1.0) * exp_wave_factor(wave);
}

HeroGen::LevelUp HeroGen::levels_from_experience(double level, double experience, double exp_required) {
    LevelUp out{0.0, experience};
    // Too little experience, or a value that is not a number, gives 0 levels and hands the
    // experience back unchanged.
    if (!(experience >= exp_required)) return out;
    if (experience < EXP_CLOSED_FORM_FACTOR * exp_required) {
        // Small surplus: one level at a time. Costs grow with the level, so this ends within a few steps.
        double t = level;
        double cost = exp_required;
        // The first cost is the caller's exp_required, and later ones come from the formula. From
        // level 1 with a requirement of 208.9, 700 experience pays 208.9 and 433.5, giving 2
        // levels and 57.6 left over. The test for a positive cost ends the loop where subtracting
        // would no longer use anything up.
        while (experience >= cost && cost > 0.0) {
            experience -= cost;
            t += 1.0;
            cost = get_exp_to_level(t + 1.0);
        }
        out.levels = t - level;
        out.experience = experience;
        return out;
    }
    // Large surplus: invert the integral S(x) = 60 x^2.8 / 2.8, then correct by whole levels.
    const auto sum_to = [](double x) { return EXP_SCALE * std::pow(x, EXP_SUM_POWER) / EXP_SUM_POWER; };
    const double a = level;
    // The next level costs get_exp_to_level(a + 1), so the integral is measured from a + 1. In
    // this branch exp_required has done its work by choosing the branch and is not charged.
    const double start = sum_to(a + 1.0);
    const double target = start + experience;
    // Solves S(n) = target for n and rounds down. Reaching level e is matched with S(e + 1), so
    // the estimate is n - 1, raised to the starting level if it falls below it.
    const double n = std::floor(std::pow(target * EXP_SUM_POWER / EXP_SCALE, 1.0 / EXP_SUM_POWER));
    double e = n - 1.0;
    if (e < a) e = a;
    experience -= sum_to(e + 1.0) - start;
    double t = e;
    // If the estimate charged more than was held, levels are handed back at their own cost until
    // the balance is no longer negative, but not below the starting level. The next loop does the
    // opposite and buys levels the remainder still covers.
    while (experience < 0.0 && t > a) {
        experience += get_exp_to_level(t + 1.0);
        t -= 1.0;
    }
    while (experience >= get_exp_to_level(t + 1.0) && get_exp_to_level(t + 1.0) > 0.0) {
        experience -= get_exp_to_level(t + 1.0);
        t += 1.0;
    }
    out.levels = t - a;
    out.experience = experience;
    return out;
}

double HeroGen::con_health_factor(bool is_hero, int64_t wave) {
    if (is_hero) return CON_MULT_START;
    // Heroes keep the starting factor on any wave. For others it moves on a straight line between
    // the two waves and is held at the end values outside them, so the midpoint wave gives the
    // mean of both factors.
    const double t = std::clamp(static_cast<double>(wave - CON_MULT_LERP_START_WAVE) /
                                    static_cast<double>(CON_MULT_LERP_END_WAVE - CON_MULT_LERP_START_WAVE),
                                0.0, 1.0);
    return CON_MULT_START + (CON_MULT_END - CON_MULT_START) * t;
}

double HeroGen::base_max_health_for(double base_health, double constitution, bool is_hero, int64_t wave,
                                    double difficulty_mod, const engine::Dictionary& active_skill_tags) {
    // Rounding comes before the multiplier, so m scales a whole number and the final health can
    // still have a fraction.
    const double from_con = std::round(constitution * con_health_factor(is_hero, wave));
    double m = 1.0;
    if (is_hero) {
        static const engine::StringName boost_con("boost_con");
        static const engine::StringName def_mastery("def_mastery");
        static const engine::StringName building_str_con("building_str_con");
        if (const engine::Variant* v = active_skill_tags.getptr(boost_con)) {
            m = 1.0 + v->as_float() / 100.0;
            // The mastery tag counts only together with boost_con and multiplies the boosted
            // factor, while building_str_con is added afterwards. A boost of 20 with mastery gives
            // 1.2 x 1.5 = 1.8, and a building value of 10 makes it 1.9. Swapping the steps would
            // scale the building bonus too.
            if (active_skill_tags.has(def_mastery)) m *= 1.5;
        }
        if (const engine::Variant* v = active_skill_tags.getptr(building_str_con)) m += v->as_float() / 100.0;
    } else {
        // Difficulty raises this factor only once 0.15 x (difficulty - 1) passes 1, a little above
        // 7.6. Difficulty 5 still gives 1, and difficulty 11 gives 1.5.
        m = std::max(0.15 * (difficulty_mod - 1.0), 1.0);
    }
    return base_health + from_con * m;
}

} // namespace game
