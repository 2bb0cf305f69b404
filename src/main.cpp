// Rowguard entry point: registers the game's scenes and runs the app.
#include "engine/app/app.h"
#include "engine/scene/scene_registry.h"
#include "scenes/screens/test_gallery.h"

int main(int argc, char** argv) {
    engine::SceneRegistry& scenes = engine::SceneRegistry::get_singleton();
    game::TestGallery::register_scene(scenes);

    engine::App app;
    // The gallery stands in for the first screen until the game has one.
    app.set_default_scene(game::TestGallery::PATH);
    return app.main(argc, argv);
}
