#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/variant.h"
#include "engine/render/image_texture.h"
#include "resources/ability_resource.h"
#include "resources/char_class.h"
#include "resources/class_key.h"
#include "resources/hero_gen.h"

namespace engine {
class TranslationServer;
} // namespace engine

namespace game {

class GameManager;
class RecordLoader;

// Combines two classes into a generated ascended class: grades, row, glow, speeds, health, merged
// passive and abilities, preferred stat, resistances, aura colour and a sprite strip layered from the
// two classes' body parts. Every pair (a class with itself included) has its class by these rules.
//
// Generated classes are cached on disk, one JSON record a pair in the folder "ascensions" of the user
// folder, with the layered strip beside it as a PNG. A cached class is reused only when it was built
// by the same game version in the same locale. The file names are a safe encoding of the pair key, so
// no class name can reach outside the folder, and a cache file is plain data checked field by field on
// read: anything wrong with it and it is ignored with a warning and built again.
//
// The identity of an ascended class is its pair key (get_ascension_key of the two class keys, also in
// `ascended_from`); its `char_name` is only the translated display name. Main thread only.
class AscensionManager {
public:
    static constexpr std::string_view CACHE_DIR = "user://ascensions";
    static constexpr std::string_view KEY_SEPARATOR = ClassKey::PAIR_SEPARATOR;
    static constexpr std::string_view TEXTURE_KEY_SEPARATOR = "|";
    static constexpr std::string_view INVALID_TEXTURE_KEY = "invalid";
    static constexpr std::string_view CACHE_EXTENSION = ".json";
    static constexpr std::string_view TEXTURE_EXTENSION = ".png";
    // Longer encoded keys are cut and given a hash, keeping file names well inside the platform limit.
    static constexpr size_t MAX_FILE_STEM = 160;

    static constexpr std::string_view PEASANT_CLASS_NAME = "PEASANT_CLASS_NAME";
    static constexpr std::string_view PEASANT_PASSIVE = "PEASANT_PASSIVE";
    static constexpr std::string_view PEASANT_SYNERGY = "PEASANT_SYNERGY";
    static constexpr std::string_view PEASANT_ULTIMATE = "PEASANT_ULTIMATE";
    static constexpr int64_t PEASANT_GRADE_BONUS = 2;
    static constexpr int64_t PEASANT_SFX = -1;
    static constexpr int64_t FRONT_ROW_GRADE_SUM = 5;
    static constexpr int64_t FRONT_ROW_HEALTH = 100;
    static constexpr double HEALTH_MULT = 1.5;
    static constexpr std::string_view DEFAULT_BODY = "assets/sprites/heroes/combined/default_body.png";
    static constexpr std::string_view DEFAULT_ARMS = "assets/sprites/heroes/combined/default_arms.png";
    static constexpr std::string_view DEFAULT_HEAD = "assets/sprites/heroes/combined/default_head.png";

    using ClassArray = std::vector<engine::Ref<CharClass>>;

    // texts: the game's catalogue, whose locale orders an ascended class's name.
    explicit AscensionManager(const engine::TranslationServer& texts,
                              std::string dir = std::string(CACHE_DIR));

    // Points HeroGen's ascended-class builder at `builder` (the composition root's), which the
    // generator keeps alive.
    static void plug_into(HeroGen::Sources& sources, std::shared_ptr<AscensionManager> builder);

    std::string dir;
    bool flip_name_order = false;
    // The game's record loader, which fills the classes read back from the cache (the composition
    // root's, shared with it).
    std::shared_ptr<RecordLoader> records;

    // --- pair order and keys ---
    // Case-insensitive order of two class names (ASCII letters folded), the exact bytes breaking a tie
    // so the order never depends on which name came first: <0, 0 or >0.
    static int compare_names(std::string_view a, std::string_view b);
    static std::string get_ascension_key(std::string_view hero1_name, std::string_view hero2_name);
    // The pair key of the first two records' names (a missing record or name counts as "").
    static std::string make_ascension_key(const ClassArray& char_array);
    // Puts two records into class order in place; false when the array does not hold two records.
    static bool sort_pair(ClassArray& char_array);
    // The cache file and the strip file of a pair key (inside dir whatever the key holds).
    std::string cache_path(std::string_view pair_key) const;
    std::string texture_path(std::string_view pair_key) const;
    // The safe file stem of a pair key: letters, digits and "_" kept, every other byte as "-xx".
    static std::string file_stem(std::string_view pair_key);

    // --- the generated class ---
    // The ascended class of the pair, or null when the array does not hold exactly two records. Puts
    // the array into class order unless a cached class is returned.
    engine::Ref<CharClass> build_ascended_charclass(ClassArray& char_array);
    // The cached class of the pair, or null when there is no valid cache file (a bad file is reported
    // as a warning).
    engine::Ref<CharClass> get_prebuilt(const ClassArray& char_array) const;
    // The hero dictionary of a new hero of the two classes' ascended class, at the higher of the two
    // levels plus one, made by `heroes`; empty when the class cannot be built.
    engine::Dictionary combine_characters(const HeroGen& heroes, const engine::Ref<CharClass>& class_a,
                                          double level_a, const engine::Ref<CharClass>& class_b,
                                          double level_b);
    // The same for an ascended class already built; empty for null.
    static engine::Dictionary create_ascended_hero(const HeroGen& heroes,
                                                   const engine::Ref<CharClass>& ascended, double level_a,
                                                   double level_b);
    // The place the ascended hero takes in the party (its two parents gave theirs back as they left):
    // one supply, counted even when none is free, since the hero stands in the battle all the same.
    static void take_supply_for_ascended(GameManager& gm);
    // Two class records or two class names; true when the glossary holds the pair (unlocked first
    // when unlock_it).
    bool check_glossary_status(GameManager* gm, const engine::Variant& hero1, const engine::Variant& hero2,
                               bool unlock_it = false) const;

    // --- rules ---
    static int64_t _combine_scaling(int64_t sa, int64_t sb);
    static int64_t get_preferred_stat(const CharClass& a, const CharClass& b);
    static int64_t combined_row(const CharClass& a, const CharClass& b, int64_t con_grade, int64_t def_grade);
    static int64_t combined_health(int64_t health_a, int64_t health_b);
    // A combined name from the two sides' name parts, in the current word order.
    std::string combined_name(bool a_prefers_prefix, std::string_view a_prefix, std::string_view a_suffix,
                              bool b_prefers_prefix, std::string_view b_prefix,
                              std::string_view b_suffix) const;
    engine::Ref<AbilityResource> _combine_passive(const engine::Ref<AbilityResource>& pa,
                                                  const engine::Ref<AbilityResource>& pb) const;
    engine::Ref<AbilityResource> combine_action_ability(const engine::Ref<AbilityResource>& aa,
                                                        const engine::Ref<AbilityResource>& bb) const;

    // --- action groups ---
    static std::vector<std::string> _parse_groups(std::string_view text);
    static std::string write_groups(const std::vector<std::string>& groups);
    // The first positive "repeat:" count among the text's tokens, or 0.
    static int64_t repeat_count(std::string_view text);
    static std::string remove_repeat_tokens(std::string_view text);
    static void _apply_additive_to_groups(std::vector<std::string>& groups, std::string_view additive);
    static void _apply_additive_to_targets(std::vector<std::string>& groups, std::string_view additive);

    // --- textures ---
    static std::string texture_key(const ClassArray& char_array);
    // The layered strip of the pair (body, arms, head), built once per pair and process; null when the
    // array does not hold two records or no layer can be read.
    engine::Ref<engine::ImageTexture> get_ascension_texture(ClassArray& char_array);
    // The layering itself: the first non-empty image is the base, the others are drawn over it by alpha
    // at the same origin, clipped to it. Empty when no layer has pixels.
    static engine::Image layer_images(const std::vector<engine::Image>& layers);

    // --- cache records ---
    static engine::Dictionary class_to_dict(const CharClass& record);
    static engine::Dictionary ability_to_dict(const AbilityResource& record);

private:
    void write_cache(const std::string& pair_key, CharClass& record, const engine::Image& strip) const;

    std::unordered_map<std::string, engine::Ref<engine::ImageTexture>> asc_tex_cache_;
    const engine::TranslationServer& texts_;
};

} // namespace game
