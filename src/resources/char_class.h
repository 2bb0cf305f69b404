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
    // Visuals
    int64_t default_type = RecordEnums::NONE;
    bool emissive = false;
    std::string char_texture;
    engine::Color emissison_color = engine::Color::black();
    std::string syn_texture;
    engine::Color aura_color = engine::Color::white();
    // Abilities
    engine::Ref<AbilityResource> passive;
    engine::Ref<AbilityResource> ability;
    engine::Ref<AbilityResource> synergy_ability;
    engine::Ref<AbilityResource> ultimate;
    double charge_speed = 0.5;
    double ult_speed = 0.1;
    // Combination
    bool prefer_body = false;
    bool prefer_prefix = false;
    std::string prefix;
    std::string suffix;
    std::string hero_head;
    std::string hero_arms;
    std::string hero_body;
    bool syn_emissive = false;
    engine::Color syn_emissive_color = engine::Color::black();
    // Stat Scaling
    int64_t base_health = 100;
    int64_t str_scaling = RecordEnums::GRADE_C;
    int64_t con_scaling = RecordEnums::GRADE_C;
    int64_t dex_scaling = RecordEnums::GRADE_C;
    int64_t mag_scaling = RecordEnums::GRADE_C;
    int64_t def_scaling = RecordEnums::GRADE_C;
    int64_t mdf_scaling = RecordEnums::GRADE_C;
    int64_t preferred_stat = RecordEnums::STAT_NONE;
    // Special Stats
    engine::Ref<CharClass> evil_version;
    std::string category;
    std::string resistances;
    std::string weaknesses;
    std::vector<engine::Ref<CharClass>> sidekicks;
    int64_t rarity = RecordEnums::COMMON;
    int64_t kills_to_unlock = 500;
    // Save Data
    std::vector<std::string> ascended_from;
    double saved_version = 0.0;
    std::string saved_locale;
    // Mod Data
    bool mod_char = false;
    std::string mod_json_path;
    std::string mod_char_texture_path;
    std::string mod_syn_texture_path;
    std::string mod_body_texture_path;
    std::string mod_arms_texture_path;
    std::string mod_head_texture_path;
};

} // namespace game
