#pragma once

#include <string>
#include <utility>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/service_ref.h"
#include "resources/skill_resource.h"

namespace engine {
class ColorRect;
class TextureRect;
class TranslationServer;
class Tween;
} // namespace engine

namespace game {

class AdventureManager;
class AudioButton;
class LocalizedLabel;

// A skill card of the reward screen: the skill's name, its effect with its amount and its type icon,
// on its own colour. Taking it grants the skill to the adventure.
class SkillChoice : public engine::Control {
public:
    static constexpr float WIDTH = 256.0f;
    static constexpr float HEIGHT = 60.0f;
    static constexpr const char* NODE_IMAGE = "res://assets/sprites/adventure/skill_node.png";
    static constexpr const char* KEYSTONE_IMAGE = "res://assets/sprites/adventure/skill_keystone.png";

    // `audio`: the service the pick sounds through (none: silent).
    SkillChoice(AdventureManager* adventure, ServiceRef<AudioManagerInterface> audio,
                engine::TranslationServer& translations, std::string name = "SkillChoice");
    const char* get_class_name() const override { return "SkillChoice"; }

    engine::Ref<SkillResource> skill_resource;
    engine::Signal<> skill_picked;

    // Plays the card's leaving.
    void go_away();
    void _on_button_pressed();
    bool taken() const { return taken_; }

    AudioButton* button = nullptr;
    engine::ColorRect* background = nullptr;
    engine::TextureRect* node_image = nullptr;
    engine::TextureRect* type_icon = nullptr;
    LocalizedLabel* name_label = nullptr;
    LocalizedLabel* description_label = nullptr;
    engine::Control* particles = nullptr;

protected:
    void _enter_tree() override;

private:
    AdventureManager* adventure_;
    ServiceRef<AudioManagerInterface> audio_;
    engine::Ref<engine::Tween> tween_;
    bool shown_ = false;
    bool taken_ = false;
};

} // namespace game
