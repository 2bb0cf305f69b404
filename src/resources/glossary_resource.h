#pragma once

#include <string>
#include <vector>

#include "engine/core/ref_counted.h"

namespace game {

// One glossary entry for a status or a game mechanic.
class GlossaryResource : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "GlossaryResource"; }

    std::string glossary_name;
    std::string glossary_icon;
    std::string special_image;
    std::string glossary_desc;
    std::vector<std::string> associated_tags;
};

} // namespace game
