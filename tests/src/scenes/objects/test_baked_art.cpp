// The baked art is loaded through the texture cache a node was handed or its own tree's: two trees
// with two caches keep their pictures apart, and a node that has neither is a connection fault.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log_capture.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"
#include "resources/connection_faults.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/cursor_glow.h"
#include "scenes/objects/map_icon.h"

namespace game {
namespace {

// A tree of its own with a texture cache of its own.
struct OwnTree {
    OwnTree() { tree.set_textures(&textures); }
    engine::TextureCache textures;
    engine::SceneTree tree;
};

TEST(BakedArtCache, EachTreesNodesLoadTheirArtIntoThatTreesCache) {
    engine::LogCapture log;
    ConnectionFaults::clear();
    OwnTree first, second;
    auto* first_glow = first.tree.get_root()->add_child(std::make_unique<CursorGlow>(nullptr));
    auto* second_glow = second.tree.get_root()->add_child(std::make_unique<CursorGlow>(nullptr));

    ASSERT_TRUE(first_glow->glow()->get_texture());
    ASSERT_TRUE(second_glow->glow()->get_texture());
    EXPECT_EQ(first_glow->glow()->get_texture().get(), first.textures.cached(CursorGlow::TEXTURE).get());
    EXPECT_EQ(second_glow->glow()->get_texture().get(), second.textures.cached(CursorGlow::TEXTURE).get());
    EXPECT_NE(first_glow->glow()->get_texture().get(), second_glow->glow()->get_texture().get())
        << "one picture per cache";
    EXPECT_NE(first_glow->glow()->get_texture().get(),
              engine::TextureCache::get_singleton().cached(CursorGlow::TEXTURE).get())
        << "the process-wide cache is not asked";
    EXPECT_EQ(ConnectionFaults::count(), 0) << ConnectionFaults::describe();
}

TEST(BakedArtCache, ANodeMadeBeforeItsTreeLoadsThroughTheCacheItWasHanded) {
    engine::LogCapture log;
    ConnectionFaults::clear();
    OwnTree own;
    engine::TextureCache handed;
    // The node map's icons are made, and show their looks, before the chart is in a tree.
    MapIcon icon("MapIcon", &handed);
    icon.set_available(true);
    EXPECT_TRUE(handed.has("res://assets/sprites/node_map/ring_available.png"));
    EXPECT_EQ(own.textures.size(), 0u);
    EXPECT_EQ(ConnectionFaults::count(), 0) << ConnectionFaults::describe();
}

TEST(BakedArtCache, AMissingFileIsQuietAndAMissingCacheIsAFault) {
    engine::LogCapture log;
    ConnectionFaults::clear();
    OwnTree own;
    engine::Node* inside = own.tree.get_root()->add_child(std::make_unique<engine::Node>("Inside"));
    // Some art is optional: a file that is not there is null without a word, and nothing is cached.
    EXPECT_FALSE(baked_texture(*inside, "res://assets/no_such_picture.png"));
    EXPECT_FALSE(baked_texture(&own.textures, "res://assets/no_such_picture.png"));
    EXPECT_EQ(own.textures.size(), 0u);
    EXPECT_EQ(ConnectionFaults::count(), 0) << ConnectionFaults::describe();
    EXPECT_FALSE(log.has_error("no_such_picture"));

    // Without a cache the art is not loaded even where the file is there: each ask is a fault.
    const engine::Node outside("Outside");
    EXPECT_FALSE(baked_texture(outside, CursorGlow::TEXTURE));
    EXPECT_FALSE(baked_texture(static_cast<engine::TextureCache*>(nullptr), CursorGlow::TEXTURE));
    MapIcon unhanded("MapIcon", nullptr);
    unhanded.set_available(true);
    EXPECT_EQ(ConnectionFaults::count(), 3);
    EXPECT_TRUE(
        log.has_error(std::string("Failed connection: ") + CursorGlow::TEXTURE + " found no texture cache"));
    EXPECT_EQ(own.textures.size(), 0u);
    ConnectionFaults::clear();
}

} // namespace
} // namespace game
