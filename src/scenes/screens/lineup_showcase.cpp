/*
 * Builds a still stage of heroes and enemies and keeps them idling. The constructor lays only the
 * ground, since the record loader, tag rules and random streams are filled in afterwards by the
 * maker that register_scene() registers. _ready() then creates the units, and each one is entered
 * in figures_ with the sprite that draws it. From there _process() steers every unit back to idle
 * and copies its animation name to its sprite, while figure_box() measures a sprite's current
 * frame.
 */
#include "scenes/screens/lineup_showcase.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/io/path.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/node2d.h"
#include "engine/nodes2d/polygon2d.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/scene_registry.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/char_class.h"
#include "resources/hero_gen.h"
#include "resources/keys/unit_keys.h"
#include "resources/record_enums.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "resources/strip_frames.h"
#include "resources/tree_servers.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"

namespace game {

using engine::Dictionary;
using engine::Ref;
using engine::StringName;
using engine::Vector2;

namespace {

// Record texture paths are relative to the game's folders; a mod's may be absolute.
std::string resolved(std::string_view path) {
    return engine::path::join(engine::path::RES_PREFIX, path);
}

// The generated hero's values are looked up by StringName, so the plain key is converted first.
engine::Variant field(const Dictionary& d, const char* key) {
    return d.get(engine::Variant(StringName(key)));
}

// The names that count as standing still. A unit in "flying_idle" or "boss_idle" is left alone
// instead of being sent back to idle on each frame.
bool is_idle(const std::string& animation) {
    return animation == "idle" || animation == "flying_idle" || animation == "boss_idle";
}

engine::Polygon2D* add_band(engine::Node* parent, const char* name, float top, float bottom,
                            const engine::Color& color) {
    auto* band = parent->create_child<engine::Polygon2D>(name);
    const float w = static_cast<float>(LineupShowcase::CANVAS_WIDTH);
    // The corners run round the rectangle from the top left, across the full canvas width. The sky
    // covers y = 0 to 56 and the ground 56 to 270, sharing the edge at HORIZON_Y.
    band->set_polygon({Vector2(0, top), Vector2(w, top), Vector2(w, bottom), Vector2(0, bottom)});
    band->set_color(color);
    return band;
}

} // namespace

LineupShowcase::LineupShowcase() : Node("LineupShowcase") {
    build_ground();
    set_process(true);
}

void LineupShowcase::_ready() {
    // Units are set up inside the tree (a mob's definition sets its health and timers there).
    auto* world = create_child<engine::Node2D>("Units");
    build_party(world);
    build_enemies(world);
}

void LineupShowcase::register_scene(engine::SceneRegistry& registry, std::shared_ptr<RecordLoader> records,
                                    TagRulesMaker make_tag_rules, std::shared_ptr<RNG> rng) {
    // The maker holds shared pointers, so the loader and the streams live as long as the
    // registration or any showcase made from it.
    registry.register_scene(PATH, [records, make_tag_rules, rng] {
        auto showcase = std::make_unique<LineupShowcase>();
        // These must be set before the showcase enters the tree, because _ready() reads them while
        // building the units.
        showcase->make_tag_rules_ = make_tag_rules;
        showcase->rng_ = rng;
        showcase->records_ = records;
        return showcase;
    });
}

Ref<engine::SpriteFrames> LineupShowcase::load_unit_frames(engine::TextureCache& textures,
                                                           std::string_view texture_path) {
    return StripFrames::load_unit_frames(textures, texture_path);
}

engine::AnimatedSprite2D* LineupShowcase::attach_sprite(engine::Node2D* holder,
                                                        const std::string& texture_path) {
    engine::TextureCache* textures = tree_textures(*this, "LineupShowcase");
    Ref<engine::SpriteFrames> frames =
        textures != nullptr ? load_unit_frames(*textures, texture_path) : Ref<engine::SpriteFrames>();
    // No texture cache and an unreadable strip end the same way: no sprite node is made and the
    // caller gets null.
    if (!frames) return nullptr;
    auto* sprite = holder->create_child<engine::AnimatedSprite2D>("Sprite");
    sprite->set_sprite_frames(frames);
    return sprite;
}

void LineupShowcase::build_ground() {
    add_band(this, "Sky", 0.0f, HORIZON_Y, SKY_COLOR);
    add_band(this, "Ground", HORIZON_Y, static_cast<float>(CANVAS_HEIGHT), GROUND_COLOR);
}

void LineupShowcase::build_party(engine::Node2D* world) {
    // Each row counts its own slots, and only for heroes that were really made, so a skipped
    // record leaves no gap.
    int front = 0;
    int back = 0;
    // The showcase's heroes are of given classes outside any run: they need nothing of the game state
    // but its random streams, and are named in the tree's language.
    const HeroGen heroes =
        rng_ ? HeroGen(*rng_, tree_texts(*this, "the lineup showcase's heroes")) : HeroGen();
    // Without a loader the party is left out, while the ground is already in place.
    RecordLoader* records = RecordLoader::required(records_.get(), "the lineup showcase's party");
    if (records == nullptr) return;
    for (std::string_view record : HERO_CLASSES) {
        Ref<CharClass> cls = records->load<CharClass>(record);
        if (!cls) continue;
        const Dictionary made = heroes.create_hero(HERO_LEVEL, false, cls);
        // An empty result means no hero was generated, so there are no values to copy.
        if (made.is_empty()) continue;

        auto hero = std::make_unique<Hero>();
        hero->figure_streams = rng_.get();
        // The rules are made for this one hero, so the maker runs once per unit and needs the
        // object to exist first.
        if (make_tag_rules_) hero->tag_manager = make_tag_rules_(*hero);
        hero->hero_resource = cls;
        hero->prebuilt = true;
        hero->hero_name = field(made, keys::HERO_NAME).as_string();
        hero->level = field(made, keys::LEVEL).as_float();
        hero->growth().set_stats(field(made, keys::STATS).as_dictionary());
        hero->growth().set_scaling_array(field(made, keys::SCALING_ARRAY).as_array());
        hero->growth().set_stat_biases(field(made, keys::STAT_BIASES).as_dictionary());
        hero->max_health = field(made, keys::MAX_HEALTH).as_float();
        // Starts at full health.
        hero->current_health = hero->max_health;
        hero->row = field(made, keys::ROW).as_int();
        hero->char_strip = load_texture(*this, resolved(cls->art.char_texture));

        const bool in_front = hero->row == RecordEnums::FRONT_ROW;
        // The counter is read before it goes up: the first hero in a row gets slot 0 at y = 96,
        // the next ones 140, 184 and 228.
        const int slot = in_front ? front++ : back++;
        hero->set_position(Vector2(in_front ? FRONT_ROW_X : BACK_ROW_X, FIRST_SLOT_Y + SLOT_STEP_Y * slot));
        // The tree takes ownership here and hero becomes empty, so everything below goes through
        // the plain pointer.
        Hero* h = world->add_child(std::move(hero));
        engine::AnimatedSprite2D* sprite = attach_sprite(h->sprite_holder, cls->art.char_texture);
        // Recorded even when the sprite is null; _process() and figure_box() both check for that.
        figures_.push_back({std::string(record), engine::WeakRef<Character>(h), sprite});
    }
}

void LineupShowcase::build_enemies(engine::Node2D* world) {
    RecordLoader* records = RecordLoader::required(records_.get(), "the lineup showcase's enemies");
    if (records == nullptr) return;
    for (const Placement& place : ENEMIES) {
        Ref<CharClass> cls = records->load<CharClass>(place.record);
        if (!cls) continue;
        auto mob = std::make_unique<Mob>();
        mob->figure_streams = rng_.get();
        if (make_tag_rules_) mob->tag_manager = make_tag_rules_(*mob);
        mob->mob_resource = cls;
        mob->is_boss = cls->is_boss;
        // The level is set before define_mob() runs, and define_mob() waits until the mob is in
        // the tree.
        mob->growth().set_starting_level(MOB_LEVEL);
        mob->set_position(place.position);
        Mob* m = world->add_child(std::move(mob));
        m->define_mob();
        engine::AnimatedSprite2D* sprite = attach_sprite(m, cls->art.char_texture);
        if (sprite != nullptr) {
            // The scale goes on the sprite alone, so the mob's own transform stays as placed. It
            // is read after define_mob() has run.
            const float scale = static_cast<float>(m->unit_scale);
            sprite->set_scale(Vector2(scale, scale));
        }
        figures_.push_back({std::string(place.record), engine::WeakRef<Character>(m), sprite});
    }
}

// Gives an empty rectangle when there is no sprite, no frame set or no current frame. The box is
// centred on the sprite's position: a 32 x 32 frame at scale 2 and position (316, 96) is 64 x 64
// with its top left corner at (284, 64).
engine::Rect2 LineupShowcase::figure_box(const Figure& figure) const {
    if (figure.sprite == nullptr || !figure.sprite->get_sprite_frames()) return engine::Rect2();
    const Ref<engine::Texture> frame = figure.sprite->get_sprite_frames()->get_frame_texture(
        figure.sprite->get_animation(), figure.sprite->get_frame());
    if (!frame) return engine::Rect2();
    // The global scale is used so that scaling on the parents counts as well.
    const Vector2 scale = figure.sprite->get_global_scale();
    const Vector2 size(static_cast<float>(frame->get_width()) * scale.x,
                       static_cast<float>(frame->get_height()) * scale.y);
    return engine::Rect2(figure.sprite->get_global_position() - size * 0.5f, size);
}

void LineupShowcase::_process(double /*delta*/) {
    // Nobody fights here: whatever a unit's set-up starts (a run in, a boss fall), it stands idle, and
    // its sprite shows the unit's animation.
    for (Figure& figure : figures_) {
        Character* unit = figure.unit.get();
        // The unit is held weakly and may be gone; its entry then stays in the list but is passed
        // over.
        if (unit == nullptr || figure.sprite == nullptr) continue;
        if (!is_idle(unit->get_current_animation())) unit->return_to_idle();
        // Asked again after the check above, since return_to_idle() may have changed the name.
        const StringName animation(unit->get_current_animation());
        const Ref<engine::SpriteFrames>& frames = figure.sprite->get_sprite_frames();
        // A strip without this animation, such as one that only has "default", is left as it is.
        if (!frames || !frames->has_animation(animation)) continue;
        // Calling play() only on a change or after a stop lets a running animation carry on, and
        // starts one again that has ended.
        if (figure.sprite->get_animation() != animation || !figure.sprite->is_playing())
            figure.sprite->play(animation);
    }
}

} // namespace game
