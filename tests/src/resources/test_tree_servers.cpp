// A node reaches the engine's servers through the tree it is in; outside a tree every lookup is a
// connection fault, never a quiet null.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log_capture.h"
#include "engine/i18n/translation_server.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "resources/connection_faults.h"
#include "resources/tree_servers.h"

namespace game {
namespace {

TEST(TreeServers, ANodeInATreeGetsTheServersHandedToThatTree) {
    engine::LogCapture log;
    ConnectionFaults::clear();
    engine::SceneTree tree;
    engine::TextureCache textures;
    engine::TranslationServer texts;
    texts.add_translation("en", "GREETING", "Hello");
    engine::SceneRegistry scenes;
    tree.set_textures(&textures);
    tree.set_translations(&texts);
    tree.set_scene_registry(&scenes);
    engine::Node* node = tree.get_root()->add_child(std::make_unique<engine::Node>("Node"));

    EXPECT_EQ(tree_textures(*node, "a test"), &textures);
    EXPECT_EQ(&tree_texts(*node, "a test"), &texts);
    EXPECT_EQ(tree_texts(*node, "a test").translate("GREETING"), "Hello");
    EXPECT_EQ(tree_scenes(*node, "a test"), &scenes);
    // A file that is not there is the cache's own error, not a connection fault.
    EXPECT_FALSE(load_texture(*node, "res://assets/no_such_picture.png"));
    EXPECT_EQ(textures.size(), 0u);
    EXPECT_EQ(ConnectionFaults::count(), 0) << ConnectionFaults::describe();
}

TEST(TreeServers, ANodeOutsideATreeReportsEachLookupAsAFault) {
    engine::LogCapture log;
    ConnectionFaults::clear();
    const engine::Node outside("Outside");

    EXPECT_EQ(tree_textures(outside, "the outside node"), nullptr);
    EXPECT_FALSE(load_texture(outside, "res://assets/sprites/status/lock.png"));
    EXPECT_EQ(tree_scenes(outside, "the outside node"), nullptr);
    EXPECT_EQ(tree_audio(outside, "the outside node"), nullptr);
    // The texts have an empty stand-in: every key is its own text.
    engine::TranslationServer& texts = tree_texts(outside, "the outside node");
    EXPECT_NE(&texts, &engine::TranslationServer::singleton());
    EXPECT_EQ(texts.translate("Skill"), "Skill");

    EXPECT_EQ(ConnectionFaults::count(), 5);
    EXPECT_TRUE(log.has_error("Failed connection: the outside node found no texture cache"));
    EXPECT_TRUE(
        log.has_error("Failed connection: res://assets/sprites/status/lock.png found no texture cache"));
    EXPECT_TRUE(log.has_error("Failed connection: the outside node found no translations"));
    EXPECT_TRUE(log.has_error("Failed connection: the outside node found no scene registry"));
    EXPECT_TRUE(log.has_error("Failed connection: the outside node found no audio server"));
    ConnectionFaults::clear();
}

} // namespace
} // namespace game
