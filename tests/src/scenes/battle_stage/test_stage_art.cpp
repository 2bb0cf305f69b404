// The art the stage and the pickups load is baked by the build: every map's backdrop, the cosmos and
// every pickup by value and kind open as textures of the size they are drawn at.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/io/path.h"
#include "engine/render/texture_cache.h"
#include "scenes/objects/battle_background.h"
#include "scenes/objects/loot_object.h"

namespace game {
namespace {

// Takes a path relative to the resource root. Art that fails to load comes back as a zero size, so
// a missing file fails the caller's size check by name instead of dereferencing a null texture.
engine::Vector2 baked_size(std::string_view asset) {
    engine::Ref<engine::ImageTexture> texture =
        engine::TextureCache::get_singleton().load(engine::path::join(engine::path::RES_PREFIX, asset));
    if (!texture) return engine::Vector2();
    return texture->get_size();
}

TEST(StageArt, EveryBackdropIsAFullCanvas) {
    std::vector<std::string> names(BattleBackground::foregrounds.begin(),
                                   BattleBackground::foregrounds.end());
    // The literals are wrapped because a braced list in a range-for needs one element type; a bare
    // "cosmos" would not match the string views beside it.
    for (std::string_view extra :
         {BattleBackground::debug_art, BattleBackground::TEMPLE_BACKGROUND,
          BattleBackground::FORTRESS_BACKGROUND, std::string_view("cosmos"), std::string_view("glow")})
        names.emplace_back(extra);
    for (const std::string& name : names)
        EXPECT_EQ(baked_size(std::string(BattleBackground::ART_FOLDER) + name + ".png"),
                  engine::Vector2(480, 270))
            << name;
    // These two need not fill the canvas. Differing from the zero size is enough to show that they
    // loaded.
    EXPECT_NE(baked_size(std::string(BattleBackground::ART_FOLDER) + "bat.png"), engine::Vector2());
    EXPECT_NE(baked_size(std::string(BattleBackground::ART_FOLDER) + "lightning_bolt.png"),
              engine::Vector2());
}

TEST(StageArt, EveryPickupHasItsSprite) {
    // These three constants are already complete asset paths, while the lists below hold bare
    // names that still need the folder and ".png".
    std::vector<std::string> paths{std::string(LootObject::BLUEPRINT_ART),
                                   std::string(LootObject::HEALTH_ART), std::string(LootObject::DRAUGHT_ART)};
    // Pointers avoid copying the lists, and both must have the same type for this to compile.
    for (const auto* list : {&LootObject::coin_arts, &LootObject::loot_arts})
        for (std::string_view name : *list)
            paths.push_back(std::string(LootObject::OBJECT_ART) + std::string(name) + ".png");
    for (std::string_view name : LootObject::skill_gem_arts)
        paths.push_back(std::string(LootObject::OBJECT_ART) + std::string(name) + ".png");
    for (const std::string& path : paths)
        EXPECT_EQ(baked_size(path), engine::Vector2(16, 16)) << path;
}

} // namespace
} // namespace game
