/*
 * A plain data record for a spell, with public fields, start values and no logic of its own,
 * reference-counted so that several holders can share one instance.
 */
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"

namespace game {

// One spell.
class MagicResource : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "MagicResource"; }

    std::string magic_name;
    std::string magic_description;
    std::string magic_icon;
    std::string sample_art;
    std::string magic_animation;
    int64_t magic_audio = -1;
    int64_t mana_cost = 0;
    int64_t radius = 70;
    bool single_target = false;
    bool immediate = false;
    double mag_multiplier = 2.0;
    bool damaging = true;
    bool healing = false;
    bool hits_heroes = false;
    bool hits_mobs = false;
    std::string add_tags;
    // Independent of the two fields below: filling them does not set this flag.
    bool lingering = false;
    engine::Dictionary lingering_tags;
    std::string lingering_effect;
};

} // namespace game
