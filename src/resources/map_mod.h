/*
 * Holds the plain data of one adventure map modifier; the public fields carry no checks, so
 * whoever fills them must keep tags, amounts and exclusions consistent.
 */
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref_counted.h"

namespace game {

// One adventure map modifier.
class MapMod : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "MapMod"; }

    std::string mod_name;
    std::string mod_description;
    bool beneficial = false;
    std::string mod_tag;
    int64_t default_value = 0;
    int64_t mod_cost = 0;
    int64_t reward_mod = 0;
    bool stackable = true;
    std::string exclusive_with;
    std::string mod_icon;
};

} // namespace game
