#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/ref_counted.h"
#include "resources/ability_resource.h"
#include "resources/record_enums.h"

namespace game {

// The class record of a hero, mob or boss. Textures are resource paths in the data folder (for a mod
// class, the image's full path).
class CharClass : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "CharClass"; }

    // Character Description
    std::string char_name;
    std::string char_description;
    bool ascension_class = false;
    std::string synergy_name;
    std::string synergy_description;
    std::string syn_from;
    bool flying = false;
    bool is_hero = false;
    bool is_boss = false;
    int64_t char_row = RecordEnums::FRONT_ROW;
    int64_t default_type = RecordEnums::NONE;
    // Abilities
    engine::Ref<AbilityResource> passive;
    engine::Ref<AbilityResource> ability;
    engine::Ref<AbilityResource> synergy_ability;
    engine::Ref<AbilityResource> ultimate;
    double charge_speed = 0.5;
    double ult_speed = 0.1;
    // Special Stats
    engine::Ref<CharClass> evil_version;
    std::string category;
    std::string resistances;
    std::string weaknesses;
    std::vector<engine::Ref<CharClass>> sidekicks;
    int64_t rarity = RecordEnums::COMMON;
    int64_t kills_to_unlock = 500;

    // The class's images: its own, its synergy's, and the head, arms and body a combined hero is put
    // together from.
    struct Art {
        bool emissive = false;
        std::string char_texture;
        engine::Color emissison_color = engine::Color::black();
        std::string syn_texture;
        engine::Color aura_color = engine::Color::white();
        std::string hero_head;
        std::string hero_arms;
        std::string hero_body;
        bool syn_emissive = false;
        engine::Color syn_emissive_color = engine::Color::black();
    };
    Art art;

    // What this class gives a hero combined from it and another: the body to keep, and the name part.
    struct Combination {
        bool prefer_body = false;
        bool prefer_prefix = false;
        std::string prefix;
        std::string suffix;
    };
    Combination combination;

    // Health and the grades by which each stat grows with level.
    struct Growth {
        int64_t base_health = 100;
        int64_t str_scaling = RecordEnums::GRADE_C;
        int64_t con_scaling = RecordEnums::GRADE_C;
        int64_t dex_scaling = RecordEnums::GRADE_C;
        int64_t mag_scaling = RecordEnums::GRADE_C;
        int64_t def_scaling = RecordEnums::GRADE_C;
        int64_t mdf_scaling = RecordEnums::GRADE_C;
        int64_t preferred_stat = RecordEnums::STAT_NONE;
    };
    Growth growth;

    // Kept with a class built from two others: its sources, and the game version and locale it was
    // built under (a cached one from another version or locale is built again).
    struct Saved {
        std::vector<std::string> ascended_from;
        double version = 0.0;
        std::string locale;
    };
    Saved saved;

    // Where a mod class came from: its file and the full paths of its images.
    struct ModSource {
        bool from_mod = false;
        std::string json_path;
        std::string char_texture_path;
        std::string syn_texture_path;
        std::string body_texture_path;
        std::string arms_texture_path;
        std::string head_texture_path;
    };
    ModSource mod;
};

} // namespace game
