#pragma once

#include <string>
#include <utility>

#include "engine/core/ref_counted.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/texture.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/service_ref.h"

namespace engine {
class AnimationPlayer;
class SceneRegistry;
class Sprite2D;
class TranslationServer;
} // namespace engine

namespace game {

class LocalizedLabel;

// The short banner a hero shows when it evolves into its synergy class: the new class's name (a
// translation key) and picture pop up beside it with the evolve sound, then the banner frees itself.
// The evolving hero hands both over as the node's "class_name" and "sprite" metadata (a texture or
// a texture path) before it places the banner. The sound is the game's audio service's, handed over
// by whoever makes the banner (the composition root's registration; the plain one has none).
class SynergyEffect : public engine::Node2D {
public:
    static constexpr const char* PATH = "scenes/objects/synergy_effect";
    static constexpr double SHOW_SEC = 1.6;
    static constexpr int64_t EVOLVE_SOUND = 1;

    SynergyEffect(ServiceRef<AudioManagerInterface> audio, engine::TranslationServer& translations);
    const char* get_class_name() const override { return "SynergyEffect"; }
    // Without the game's texts (a registry without its services) a banner reports the fault and shows
    // the class's key.
    static void register_scene(engine::SceneRegistry& registry, ServiceRef<AudioManagerInterface> audio = {},
                               engine::TranslationServer* translations = nullptr);

    std::string new_class_name;
    engine::Ref<engine::Texture> sprite;

    engine::Sprite2D* get_sprite_node() const { return sprite_; }
    LocalizedLabel* get_label() const { return label_; }
    engine::AnimationPlayer* get_anim_player() const { return anim_player_; }

protected:
    void _enter_tree() override;

private:
    engine::Sprite2D* sprite_ = nullptr;
    LocalizedLabel* label_ = nullptr;
    engine::AnimationPlayer* anim_player_ = nullptr;
    ServiceRef<AudioManagerInterface> audio_;
};

} // namespace game
