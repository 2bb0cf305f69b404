#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref_counted.h"

namespace game {

// One ability: a passive, a main ability, a synergy ability or an ultimate.
class AbilityResource : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "AbilityResource"; }

    std::string ability_name;
    std::string ability_desc;
    std::string ability_tags;
    std::string ability_target_tags;
    std::string ability_animation;
    int64_t ability_sfx = 0;
    // Combined
    std::string alternate_ascended_desc;
    std::string combined_desc;
    bool prefer_prefix = false;
    std::string prefix;
    std::string suffix;
    std::string combined_tags;
    std::string combined_target_tags;
    bool combined_additive = false;
    // Stat Effects
    std::string main_stat;
    std::string second_stat;
    std::string third_stat;

    // A new record with the same field values (records are never changed once loaded).
    engine::Ref<AbilityResource> duplicate() const;
};

} // namespace game
