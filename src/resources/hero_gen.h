#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "resources/ability_resource.h"
#include "resources/char_class.h"
#include "resources/keys/stat_keys.h"
#include "resources/record_loader.h"

namespace engine {
class TranslationServer;
} // namespace engine

namespace game {

class RNG;

// Hero generation and the growth formulas shared by hero creation and the live unit's level-ups.
// The formulas are static. Making a hero reads the game state (its class records, the run's skill
// tags) through the sources one generator is made with: the composition root makes the game's one and
// hands it to the game state, through which whoever makes heroes reaches it.
class HeroGen {
public:
    static constexpr double GROWTH_EXP = 0.8;
    static constexpr double SCALE_WEIGHT = 0.25;
    static constexpr double RANDOM_BASE = 1.0;
    static constexpr double EXACT_LEVEL_THRESHOLD = 200.0;
    static constexpr double FLOAT_EPS = 0.000001;

    // Experience curve of the live unit.
    static constexpr double EXP_SCALE = 60.0;
    static constexpr double EXP_POWER = 1.8;
    static constexpr double EXP_SUM_POWER = EXP_POWER + 1.0;
    static constexpr double EXP_CLOSED_FORM_FACTOR = 5.0;
    static constexpr double MIN_EXP_GIVEN = 10.0;
    static constexpr double BOSS_EXP_MULT = 4.0;

    // More levels than this at once are added to a live unit in one closed-form step.
    static constexpr double RUNTIME_EXACT_LEVEL_THRESHOLD = 10.0;

    // Constitution factor of a unit's maximum health, and the waves between which a mob's falls.
    static constexpr double CON_MULT_START = 4.0;
    static constexpr double CON_MULT_END = 1.2;
    static constexpr int64_t CON_MULT_LERP_START_WAVE = 101;
    static constexpr int64_t CON_MULT_LERP_END_WAVE = 300;
    static constexpr double HERO_GEN_CON_MULT = 4.0;

    enum PreferredStat { STR = 0, CON = 1, DEX = 2, MAG = 3, DEF = 4, MDF = 5, NONE = 6 };
    static constexpr int STAT_COUNT = 6;
    static constexpr std::array<const char*, STAT_COUNT> STAT_NAMES = keys::STAT_KEYS;

    // --- growth of one level ---
    static double random_min_for_level(double level);
    static double random_max_for_level(double level);
    static double random_mean_for_level(double level);
    static double scale_gain_for_level(double grade, double level);

    // --- closed forms over many levels ---
    static double random_mean_total(double level);
    static double random_var_total(double level);
    static double random_mean_range(double start_level, double end_level);
    static double random_var_range(double start_level, double end_level);
    static double scaled_growth_total(double grade, double level);
    static double scaled_growth_range(double grade, double start_level, double end_level);

    static constexpr std::array<const char*, 8> ASCENSION_CANDIDATES = {
        "BARBARIAN_CLASS_NAME", "BATTLEMAGE_CLASS_NAME", "BRAWLER_CLASS_NAME",      "CLERIC_CLASS_NAME",
        "ROGUE_CLASS_NAME",     "SAMURAI_CLASS_NAME",    "SWASHBUCKLER_CLASS_NAME", "WIZARD_CLASS_NAME"};
    static constexpr int64_t GRADE_A = 4;
    static constexpr int64_t GRADE_S = 5;
    // One in this many grade-A stats of a new hero becomes S.
    static constexpr int64_t GRADE_UPGRADE_ROLL_MAX = 9;
    static constexpr double BIAS_MIN = 0.9;
    static constexpr double BIAS_MAX = 1.1;
    static constexpr double START_STAT_MIN = 1.0;
    static constexpr double START_STAT_MAX = 10.0;

    // What hero creation needs of the game state.
    struct Sources {
        // The built-in hero classes (random class picks).
        std::function<std::vector<engine::Ref<CharClass>>()> hero_resources;
        // The built-in hero class of that char_name ("KNIGHT_CLASS_NAME"), or null.
        std::function<engine::Ref<CharClass>(const std::string&)> hero_class;
        // Class record by class key.
        std::function<engine::Ref<CharClass>(const std::string&)> get_char_resource;
        // The generated class combining two classes.
        std::function<engine::Ref<CharClass>(const engine::Ref<CharClass>&, const engine::Ref<CharClass>&)>
            build_ascended_charclass;
        // The run's active skill tags (constitution boosts of the health formula).
        std::function<engine::Dictionary()> active_skill_tags;
        // The one action ability combining two abilities (an ascended peasant's two picks of its pool).
        std::function<engine::Ref<AbilityResource>(const engine::Ref<AbilityResource>&,
                                                   const engine::Ref<AbilityResource>&)>
            combine_action_ability;
    };
    // Every hero is drawn from the game's random streams `rng` and named in the language of `texts`
    // (neither owned: whoever holds the generator keeps them alive as long). A generator without
    // sources makes heroes of a given class record only; one made without streams (none handed over)
    // reports the fault as it draws, and draws nothing, and one without texts reports the fault as it
    // names a hero, and leaves the name empty.
    HeroGen() = default;
    explicit HeroGen(RNG& rng);
    HeroGen(RNG& rng, const engine::TranslationServer& texts);
    HeroGen(Sources sources, RNG& rng, const engine::TranslationServer& texts);
    const Sources& sources() const { return sources_; }
    // The texts heroes are named with (their language is the names'), reported missing when none were
    // handed over.
    const engine::TranslationServer* texts() const;

    // --- hero dictionaries ---
    // The field table of a hero dictionary: every key a hero dictionary may hold (the 23 template keys,
    // "texture" and "hero_id") with its kind and the range of its numbers. Where a key is a field of the
    // class record ("base_health", "charge_speed") its range is the record table's. Outside input (a
    // party file) is checked against it with RecordLoader::value_fault.
    static const std::vector<FieldInfo>& dictionary_fields();
    static constexpr double MAX_LEVEL = 1000.0;
    // Far above what a level-1000 hero of any class reaches, and small enough that every sum of them
    // stays finite.
    static constexpr double MAX_HERO_HEALTH = 1.0e9;
    static constexpr double MAX_HERO_STAT = 1.0e9;
    static constexpr double MAX_HERO_EXP = 1.0e18;
    // A spawn point's number (-1: none chosen).
    static constexpr double MAX_SPAWN_INDEX = 99.0;
    // Scaling grades run from F (0) to the grades above S that classes built from two others reach.
    static constexpr int64_t MAX_GRADE = 7;
    // A new hero dictionary (the 23 template keys plus "texture"), levelled to starting_level. Needs a
    // class record unless random or random_ascension is set; an empty dictionary when none can be had.
    engine::Dictionary create_hero(double starting_level, bool random = false,
                                   const engine::Ref<CharClass>& char_class = engine::Ref<CharClass>(),
                                   bool random_ascension = false) const;
    // create_hero written into hero: into its own storage when nobody else holds it, its stats, grades
    // or biases (a shop card's offer replaced by the next), else into a new dictionary. The hero made,
    // and every draw made for it, are those of create_hero.
    void create_hero_into(engine::Dictionary& hero, double starting_level, bool random = false,
                          const engine::Ref<CharClass>& char_class = engine::Ref<CharClass>(),
                          bool random_ascension = false) const;
    // Six multipliers drawn from 0.9..1.1 on STATS, divided by their mean so they average exactly 1.
    static engine::Dictionary roll_stat_biases(RNG& rng);
    // The same draws written into biases, emptied first.
    static void roll_stat_biases_into(RNG& rng, engine::Dictionary& biases);
    static double get_stat_bias(const engine::Dictionary& hero, std::string_view stat);
    // One normal draw on STATS around mean, floored at 0.
    static double fuzzy_roll(RNG& rng, double mean, double deviation);
    // These change the dictionary they are given and return it.
    engine::Dictionary add_levels(engine::Dictionary hero, double levels) const;
    engine::Dictionary add_levels_fuzzy(engine::Dictionary hero, double levels) const;
    engine::Dictionary recalc_health(engine::Dictionary hero) const;

    // --- character type ---
    // A class record's six grades in STAT_NAMES order.
    static std::array<int64_t, STAT_COUNT> class_grades(const CharClass& cls);
    static const char* determine_chara_type(const std::array<int64_t, STAT_COUNT>& grades,
                                            int64_t preferred = NONE);
    static const char* determine_chara_type(const engine::Array& grades, int64_t preferred = NONE);
    static bool compare_chara_type_from_resource(const CharClass& char_class, std::string_view type);
    // The type and noun (both translated) in the word order of locale (the one shown).
    static std::string format_type_text(std::string_view type, std::string_view noun,
                                        std::string_view locale);

    // --- experience ---
    static double get_exp_to_level(double level);
    // Experience a dying unit is worth before the party divisor.
    static double get_exp_given(double enemy_level, double highest_stat, double max_health, bool is_boss);
    // Wave factor F of the experience divisor.
    static double exp_wave_factor(int64_t wave);
    // Divisor D = max(active heroes / 10, 1) x F.
    static double exp_divisor(int64_t active_heroes, int64_t wave);

    struct LevelUp {
        double levels = 0.0;     // levels bought; may hold a fraction when the level did
        double experience = 0.0; // experience left toward the next level
    };
    // Settles experience against the level curve: level by level while the surplus is below five
    // times the next level's cost, otherwise in closed form with two bounded correction loops.
    static LevelUp levels_from_experience(double level, double experience, double exp_required);

    // --- health ---
    // Constitution factor of the live unit: 4.0 for heroes; for mobs it falls from 4.0 at wave 101 to
    // 1.2 at wave 300.
    static double con_health_factor(bool is_hero, int64_t wave);
    // The live unit's maximum health before item and passive adjustments: base health plus the health
    // from constitution (rounded, halves away from zero) times the skill or difficulty multiplier.
    static double base_max_health_for(double base_health, double constitution, bool is_hero, int64_t wave,
                                      double difficulty_mod, const engine::Dictionary& active_skill_tags);

private:
    // The streams, reported missing when none were handed over.
    RNG* streams() const;
    Sources sources_;
    RNG* rng_ = nullptr;
    const engine::TranslationServer* texts_ = nullptr;
};

} // namespace game
