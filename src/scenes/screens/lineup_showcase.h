#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/sprite_frames.h"
#include "engine/scene/node.h"
#include "interfaces/tag_rules_factory_interface.h"

namespace engine {
class AnimatedSprite2D;
class Node2D;
class SceneRegistry;
class TextureCache;
} // namespace engine

namespace game {

class Character;
class RNG;
class RecordLoader;

// A look at the placeholder figures: a party of real heroes (made by hero generation from the class
// records) in their front and back rows on the left, a few mobs and a boss from their records on the
// right, on a plain ground. Nothing fights: every unit stands and plays its idle strip. Not part of
// the game's flow.
class LineupShowcase : public engine::Node {
public:
    static constexpr const char* PATH = "scenes/screens/lineup_showcase";
    static constexpr int CANVAS_WIDTH = 480;
    static constexpr int CANVAS_HEIGHT = 270;
    static constexpr float HORIZON_Y = 56.0f;
    static constexpr engine::Color SKY_COLOR = engine::Color::from_rgba8(142, 190, 222);
    static constexpr engine::Color GROUND_COLOR = engine::Color::from_rgba8(128, 150, 104);
    static constexpr double HERO_LEVEL = 5.0;
    static constexpr double MOB_LEVEL = 5.0;

    // Heroes: class records, placed by their row (front nearer the enemies), top to bottom in list
    // order.
    static constexpr std::array<std::string_view, 8> HERO_CLASSES = {
        "resources/heroes/warrior",   "resources/heroes/guardian", "resources/heroes/monk",
        "resources/heroes/barbarian", "resources/heroes/wizard",   "resources/heroes/ranger",
        "resources/heroes/priest",    "resources/heroes/bard"};
    static constexpr float FRONT_ROW_X = 136.0f;
    static constexpr float BACK_ROW_X = 76.0f;
    static constexpr float FIRST_SLOT_Y = 96.0f;
    static constexpr float SLOT_STEP_Y = 44.0f;

    struct Placement {
        std::string_view record;
        engine::Vector2 position;
    };
    // Mobs and the boss at fixed places, facing the party.
    static constexpr std::array<Placement, 6> ENEMIES = {{
        {"resources/mobs/tribes/goblin", {316.0f, 96.0f}},
        {"resources/mobs/undead/skeleton", {316.0f, 140.0f}},
        {"resources/mobs/animals/warg", {316.0f, 184.0f}},
        {"resources/mobs/slimes/green_slime", {316.0f, 228.0f}},
        {"resources/mobs/animals/cave_bat", {372.0f, 118.0f}},
        {"resources/bosses/ogre_chieftain", {420.0f, 180.0f}},
    }};

    // One unit on show and the sprite that plays its strip.
    struct Figure {
        std::string record;
        engine::WeakRef<Character> unit;
        engine::AnimatedSprite2D* sprite = nullptr;
    };

    LineupShowcase();
    const char* get_class_name() const override { return "LineupShowcase"; }

    // The figures are of the class records `records` loads (none: the fault is reported and the
    // stage stays empty), fight by the rules make_tag_rules gives each (none without it), and are drawn
    // from the game's random streams `rng` (none: the fault is reported as they are made).
    static void register_scene(engine::SceneRegistry& registry, std::shared_ptr<RecordLoader> records,
                               TagRulesMaker make_tag_rules = {}, std::shared_ptr<RNG> rng = nullptr);

    // The animation frames of a unit strip ("assets/.../name.png"): the animations its manifest
    // ("name.anim.json" beside it) lists, or the whole strip as "default" when it has none. Null, with
    // an error, when the strip cannot be read. The strip comes from textures.
    static engine::Ref<engine::SpriteFrames> load_unit_frames(engine::TextureCache& textures,
                                                              std::string_view texture_path);

    // Heroes first (in HERO_CLASSES order), then the enemies (in ENEMIES order). A record that does
    // not load is reported and left out.
    const std::vector<Figure>& get_figures() const { return figures_; }
    // The canvas rectangle one figure's current frame covers.
    engine::Rect2 figure_box(const Figure& figure) const;

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    void build_ground();
    void build_party(engine::Node2D* world);
    void build_enemies(engine::Node2D* world);
    engine::AnimatedSprite2D* attach_sprite(engine::Node2D* holder, const std::string& texture_path);

    std::vector<Figure> figures_;
    TagRulesMaker make_tag_rules_;
    std::shared_ptr<RNG> rng_;
    std::shared_ptr<RecordLoader> records_;
};

} // namespace game
