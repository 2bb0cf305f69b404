/*
 * Shows a class name and a picture in one timed animation and then deletes itself. The constructor
 * builds the child nodes and the "pop" animation, and entering the tree reads the metadata, plays
 * the sound and starts the animation. Metadata or fields must therefore be set before the node is
 * placed; later changes are not read while the animation runs.
 */
#include "scenes/objects/synergy_effect.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/variant.h"
#include "engine/io/path.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_registry.h"
#include "resources/tree_servers.h"
#include "scenes/objects/localized_label.h"

namespace game {

using engine::StringName;
using engine::Vector2;

SynergyEffect::SynergyEffect(ServiceRef<AudioManagerInterface> audio, engine::TranslationServer& translations)
    : engine::Node2D("SynergyEffect"), audio_(std::move(audio)) {
    sprite_ = create_child<engine::Sprite2D>("Sprite");
    sprite_->set_position(Vector2(0.0f, -26.0f));
    label_ = create_child<LocalizedLabel>(translations, "ClassName");
    label_->set_position(Vector2(-40.0f, -52.0f));
    label_->set_size(Vector2(80.0f, 12.0f));
    anim_player_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    set_z_index(30);

    // Pops in, rises a little, then fades.
    auto pop = engine::make_ref<engine::Animation>(SHOW_SEC);
    // The scale starts at a fifth, overshoots to 1.2 at 0.15 seconds and settles at 1.0 by 0.3.
    const int grow = pop->add_value_track<double>(
        [this](const double& s) { set_scale(Vector2(static_cast<float>(s), static_cast<float>(s))); }, this);
    pop->value_track_insert_key<double>(grow, 0.0, 0.2);
    pop->value_track_insert_key<double>(grow, 0.15, 1.2);
    pop->value_track_insert_key<double>(grow, 0.3, 1.0);
    // Only the alpha is written, so a tint given to the banner survives. It stays opaque until 1.2
    // seconds (1.6 less 0.4) and reaches zero at 1.6.
    const int fade = pop->add_value_track<double>(
        [this](const double& a) {
            engine::Color c = get_modulate();
            c.a = static_cast<float>(a);
            set_modulate(c);
        },
        this);
    pop->value_track_insert_key<double>(fade, 0.0, 1.0);
    pop->value_track_insert_key<double>(fade, SHOW_SEC - 0.4, 1.0);
    pop->value_track_insert_key<double>(fade, SHOW_SEC, 0.0);
    anim_player_->add_animation(StringName("pop"), pop);
    // The end of the animation is what removes the banner, so a banner that never enters the tree
    // must be freed by its holder.
    anim_player_->animation_finished.connect(this, [this](StringName) { queue_free(); });
}

void SynergyEffect::register_scene(engine::SceneRegistry& registry, ServiceRef<AudioManagerInterface> audio,
                                   engine::TranslationServer* translations) {
    // The factory runs later, once for each banner made, and holds the translations as a plain
    // pointer, which must stay valid as long as the registration is used.
    registry.register_scene(PATH, [audio, translations] {
        return std::make_unique<SynergyEffect>(audio, texts_or_fault(translations, "SynergyEffect"));
    });
}

void SynergyEffect::_enter_tree() {
    // Entering the tree again during the animation neither restarts it nor repeats the sound.
    if (anim_player_->is_playing()) return;
    // A name or picture set directly on the fields wins over the metadata.
    if (has_meta(StringName("class_name")) && new_class_name.empty())
        new_class_name = get_meta(StringName("class_name")).as_string();
    if (!sprite && has_meta(StringName("sprite"))) {
        const engine::Variant given = get_meta(StringName("sprite"));
        if (auto* tex = given.as_object<engine::Texture>())
            sprite = engine::Ref<engine::Texture>(tex);
        else if (given.is_text()) {
            // A class record names its art inside the game's files ("assets/..."); other paths stand.
            const std::string path = given.as_string();
            const bool in_game_files =
                !path.empty() && path.front() != '/' && path.find("://") == std::string::npos;
            sprite = load_texture(*this,
                                  in_game_files ? engine::path::join(engine::path::RES_PREFIX, path) : path);
        }
    }
    // Without an audio service the banner plays silently.
    if (AudioManagerInterface* audio = audio_.get()) audio->play_synergy_sfx(EVOLVE_SOUND);
    if (sprite) {
        sprite_->set_texture(sprite);
        // A unit's strip: its first square frame.
        const int h = std::max(sprite->get_height(), 1);
        // A strip 192 wide and 32 high gives 6 frames. A picture narrower than it is high would
        // give 0, so at least one frame is kept; the height is held to 1 or more to avoid dividing
        // by zero.
        sprite_->set_hframes(std::max(1, sprite->get_width() / h));
    }
    label_->set_key(new_class_name);
    anim_player_->play(StringName("pop"));
}

} // namespace game
