#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/task.h"
#include "resources/magic_resource.h"

namespace engine {
class AnimationPlayer;
class Area2D;
class InputEvent;
class Sprite2D;
class Tween;
} // namespace engine

namespace game {

class ZoneManager;

class AudioManagerInterface;

class Character;
class GameManager;
class Hero;
class SpellPanelInterface;

// The armed spell on the battlefield: a circle the size of the spell's area (or a target marker for a
// single-target spell) that follows the pointer. It decides whether the spot is allowed, commits the
// cast (spell_cast, after which the director has the panel pay) and applies the spell to the
// characters it hits. It removes itself when cancelled and a few seconds after it has fired.
class MagicIndicator : public engine::Node2D {
public:
    static constexpr float SIDE_X = 220.0f;
    static constexpr float TOP_BAND_Y = 100.0f;
    static constexpr float CANCEL_MIN_X = 190.0f;
    static constexpr float CANCEL_MAX_X = 290.0f;
    static constexpr float CANCEL_MIN_Y = 250.0f;
    static constexpr float TOUCH_START_X = 240.0f;
    static constexpr float TOUCH_START_Y = 135.0f;
    static constexpr float CIRCLE_ART_RADIUS = 14.0f;
    static constexpr float MARKER_SCALE = 2.5f;
    static constexpr double SHAKE = 0.6;
    static constexpr double FADE_SEC = 0.5;
    static constexpr double GO_AWAY_SEC = 1.0;
    static constexpr double REMOVE_AFTER_SEC = 5.0;
    static constexpr double ZONE_SIZE_DIVISOR = 50.0;
    static constexpr double ZONE_LIFETIME_SEC = 10.0;
    static constexpr double AUTO_VOLUME = 0.5;
    static constexpr int64_t CHAIN_SOUND = 2;
    static constexpr int64_t SIMULACRUM_SOUND = 11;
    static constexpr int64_t ULTIMATE_SOUND = 9;
    static constexpr const char* GLOW = "glow";
    static constexpr const char* CIRCLE_ART = "res://assets/sprites/spells/magic_circle.png";
    static constexpr const char* MARKER_ART = "res://assets/sprites/spells/target_marker.png";
    static constexpr const char* BURST_ART = "res://assets/sprites/spells/spell_burst.png";

    // What the indicator asks of the battle director.
    struct Battle {
        // The hero that stands in as the caster of spells (not on the battlefield).
        std::function<Character*()> magic_standin;
        // Summons a simulacrum from a hero dictionary, with the summoner or none.
        std::function<void(Hero* summoner, const engine::Dictionary& hero_dict)> summon_simulacrum;
    };

    // Parses a spell's tag text: "key:value" pairs, a whole number becomes an integer; a repeated key
    // replaces the earlier one.
    static engine::Dictionary parse_add_tags(const std::string& text);
    // The spell's strength: magic power × multiplier, raised by boost_spells (fractions dropped).
    static int64_t spell_amount(int64_t magic_power, double mag_multiplier,
                                const engine::Dictionary& skill_tags);

    // The zone a lingering spell leaves: size radius / 50 and a 10-second life, both raised by
    // boost_spells, keeping to the spell's sides.
    static engine::Dictionary zone_config(const MagicResource& spell, const engine::Dictionary& skill_tags);

    MagicIndicator();
    ~MagicIndicator() override;
    const char* get_class_name() const override { return "MagicIndicator"; }

    // --- set before entering the tree ---
    engine::Ref<MagicResource> magic_resource;
    double speed_scale = 1.0;
    SpellPanelInterface* magic_panel = nullptr;
    bool auto_magic = false;
    Battle battle;
    // The battle's game state, sound service and zones (from the battle's context, as the director makes
    // the indicator).
    GameManager* game_manager = nullptr;
    AudioManagerInterface* audio = nullptr;
    ZoneManager* zones = nullptr;
    void set_battle(GameManager* game, AudioManagerInterface* sound, ZoneManager* zone_manager);

    // --- state ---
    bool enabled = true;
    bool activated = false;
    int64_t amount = 0;
    engine::Dictionary add_tags;
    bool single_target = false;
    engine::WeakRef<Character> requested_target;
    bool is_clicking = false;

    void target_clicked(Character* who);
    void fire_magic();
    void trigger_effect(Character* with_target = nullptr);
    void play_audio(int64_t index);
    bool in_allowed_space() const;
    static bool allowed_at(const MagicResource& spell, engine::Vector2 at);
    static bool in_cancel_strip(engine::Vector2 at);
    void go_away();
    bool is_going_away() const { return going_away_; }
    engine::AnimationPlayer* animation_player() const { return anim_; }
    engine::Sprite2D* circle() const { return circle_; }
    int64_t effects_applied() const { return effects_applied_; }

    engine::Signal<MagicIndicator*, engine::Ref<MagicResource>> spell_cast;
    engine::Signal<> cleared;

protected:
    void _enter_tree() override;
    void _process(double delta) override;
    void _input(const engine::InputEvent& event) override;

private:
    GameManager* gm() const;
    void build_animations();
    void follow_pointer();
    void apply_to(Character* target);
    void end_effect();
    engine::Task _area_effect();
    engine::Task _remove_after(double seconds);

    engine::Area2D* detect_ = nullptr;
    engine::Sprite2D* circle_ = nullptr;
    engine::Sprite2D* icon_ = nullptr;
    engine::Sprite2D* burst_ = nullptr;
    engine::AnimationPlayer* anim_ = nullptr;
    bool started_ = false;
    bool going_away_ = false;
    bool removal_scheduled_ = false;
    int64_t effects_applied_ = 0;
};

} // namespace game
