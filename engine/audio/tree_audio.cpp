// The scene tree's sound server. It is defined here, beside the server, because the audio module builds
// on the scene module and not the other way round.
#include "engine/audio/audio_server.h"
#include "engine/scene/scene_tree.h"

namespace engine {

AudioServer* SceneTree::audio() const {
    return audio_ ? audio_ : AudioServer::get_singleton();
}

} // namespace engine
