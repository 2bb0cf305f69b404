// Rowguard entry point: loads the game's texts, registers its scenes, starts the game's services and
// runs the app.
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/store/store_factory.h"
#include "scenes/screens/ascension_screen.h"
#include "scenes/screens/lineup_showcase.h"
#include "scenes/screens/test_gallery.h"
#include "services/audio_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"
#include "services/rng.h"
#include "services/steam_manager.h"

int main(int argc, char** argv) {
    // A bad translation file is reported and skipped; the keys it held show as themselves.
    engine::TranslationServer::singleton().load_folder(
        engine::path::join(engine::path::data_dir(), "translations"));

    engine::SceneRegistry& scenes = engine::SceneRegistry::get_singleton();
    game::TestGallery::register_scene(scenes);
    game::AscensionScreen::register_scene(scenes);
    game::LineupShowcase::register_scene(scenes);

    engine::App app;
    app.set_seed_hook([](uint64_t seed) { game::RNG::singleton().set_seed(static_cast<int64_t>(seed)); });
    std::string store_backend = std::string(engine::StoreFactory::LOCAL);
    app.set_store_hook([&](const std::string& backend) { store_backend = backend; });
    // The services live at the root for the whole run, in this order: the save service first (it
    // writes what is pending as it leaves), then the game state, the sound and the store.
    app.set_tree_hook([&](engine::SceneTree& tree) {
        engine::Node* root = tree.get_root();
        auto* files = root->create_child<game::FileManager>();
        root->add_child(std::make_unique<game::GameManager>(files));
        root->create_child<game::AudioManager>();
        root->add_child(std::make_unique<game::SteamManager>(engine::StoreFactory::create(store_backend)));
    });
    // Until the game has its first screen, it opens on the party and the monsters standing ready.
    app.set_default_scene(game::LineupShowcase::PATH);
    return app.main(argc, argv);
}
