#pragma once

#include <string_view>

#include "engine/core/color.h"
#include "engine/core/ref_counted.h"
#include "engine/core/variant.h"
#include "engine/render/texture.h"

namespace engine {
class Node;
} // namespace engine

namespace game::stat_colors {

// The colours the reports screens mark their states with.
inline constexpr engine::Color DARK_RED{0.545f, 0.0f, 0.0f, 1.0f};
inline constexpr engine::Color DARK_SLATE_GREY{0.184f, 0.31f, 0.31f, 1.0f};
inline constexpr engine::Color SKY_BLUE{0.529f, 0.808f, 0.922f, 1.0f};
inline constexpr engine::Color LIGHT_GREY{0.827f, 0.827f, 0.827f, 1.0f};
inline constexpr engine::Color LIGHT_GREEN{0.565f, 0.933f, 0.565f, 1.0f};
inline constexpr engine::Color INDIAN_RED{0.804f, 0.361f, 0.361f, 1.0f};
inline constexpr engine::Color PALE_GOLDENROD{0.933f, 0.91f, 0.667f, 1.0f};
inline constexpr engine::Color ORANGE_RED{1.0f, 0.271f, 0.0f, 1.0f};

// The ascended marker: a small sky-blue upward arrow drawn once and shared.
engine::Ref<engine::Texture> ascended_marker();

// A hero's portrait strip from a path read out of a save, a statistics dictionary or a mod: only an
// image file under the game's data folder (a "res://" or data-relative path) or under the mods folder
// is loaded, from the texture cache of node's tree; anything else, or a file that is not there, gives
// null.
engine::Ref<engine::Texture> load_portrait(const engine::Node& node, std::string_view path);
// Whether load_portrait would read the file at path at all.
bool is_safe_portrait_path(std::string_view path);
// A picture given as a texture, or as a path to one (checked like the portraits).
engine::Ref<engine::Texture> texture_of(const engine::Node& node, const engine::Variant& value);

} // namespace game::stat_colors
