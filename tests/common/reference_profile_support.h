#pragma once

// The reference profiles' recipes (tests/profiles), as the tests read them.

#include <gtest/gtest.h>

#include <string>

#include "build_config.h"
#include "reference_profiles.h"

namespace game {

inline ProfileRecipe reference_recipe(const std::string& name) {
    ProfileRecipe recipe;
    std::string error;
    EXPECT_TRUE(ProfileRecipe::load(std::string(ROWGUARD_SOURCE_DIR) + "/tests/profiles/" + name + ".json",
                                    recipe, error))
        << error;
    return recipe;
}

} // namespace game
