/*
 * Paints the battle's units every frame from the director's rosters. The process step advances the
 * animation clocks, drops stale entries and asks for a redraw; the draw step then paints the drop
 * zones, gathers the visible units, sorts them by height on the screen and paints each with its
 * bars. Both steps share the table of playing animations, keyed by unit: drawing stamps an entry
 * with the frame number, processing ages it. Strips are loaded once per texture path and kept.
 * Without a director only a fault is reported.
 */
#include "scenes/screens/battle_figures.h"

#include <algorithm>
#include <vector>

#include "engine/core/rect2.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/scene/scene_tree.h"
#include "resources/connection_faults.h"
#include "resources/strip_frames.h"
#include "resources/tree_servers.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/spawn_node.h"

namespace game {

namespace {

const engine::Color BAR_BACK{0.1f, 0.08f, 0.12f, 0.85f};
const engine::Color CHARGE_COLOR{0.9f, 0.76f, 0.29f, 1.0f};
const engine::Color ULT_COLOR{0.47f, 0.86f, 0.96f, 1.0f};

// A hero's sprite holder can stand apart from the hero's node, so its position wins for both
// sorting and drawing.
engine::Vector2 figure_position(Character& unit) {
    if (auto* hero = dynamic_cast<Hero*>(&unit); hero != nullptr && hero->sprite_holder != nullptr)
        return hero->sprite_holder->get_global_position();
    return unit.get_global_position();
}

} // namespace

BattleFigures::BattleFigures() : engine::Node2D("BattleFigures") {
    // Above the backdrop and the pickups' ground, below the floating texts.
    set_z_index(2);
    set_process(true);
}

// The result is stored even when it is null, so each path is tried once. A unit without frames
// still gets its bars.
engine::Ref<engine::SpriteFrames> BattleFigures::frames_for(const std::string& texture_path) {
    auto found = frames_.find(texture_path);
    if (found != frames_.end()) return found->second;
    engine::TextureCache* textures = tree_textures(*this, "BattleFigures");
    engine::Ref<engine::SpriteFrames> frames = textures != nullptr
                                                   ? StripFrames::load_unit_frames(*textures, texture_path)
                                                   : engine::Ref<engine::SpriteFrames>();
    frames_.emplace(texture_path, frames);
    return frames;
}

void BattleFigures::set_director(CharacterManager* director) {
    director_ = director;
}

// While the tavern is open the flag alone shows the spots, so the countdown is zeroed; closing
// starts it.
void BattleFigures::set_hiring(bool open) {
    hiring_ = open;
    hire_spots_left_ = open ? 0.0 : HIRE_SPOTS_SECONDS;
    // The tree stands still while the tavern is open: the spots are drawn now.
    queue_redraw();
}

void BattleFigures::_process(double delta) {
    // Entries are dropped by the distance to this counter: one last stamped at frame 10 goes at
    // frame 131. The table's keys serve as identity here and are not dereferenced, so a unit that
    // is gone does no harm.
    ++frame_;
    if (hire_spots_left_ > 0.0) hire_spots_left_ = std::max(hire_spots_left_ - delta, 0.0);
    for (auto& [unit, playing] : playing_)
        playing.elapsed += delta;
    // Units that were not drawn for a while have left; their entries go.
    std::erase_if(playing_, [this](const auto& entry) { return frame_ - entry.second.seen_frame > 120; });
    queue_redraw();
}

void BattleFigures::_draw(engine::CanvasDrawer& drawer) {
    // Reset before the early returns, so a frame that draws nothing reports zero.
    drawn_ = 0;
    if (!is_inside_tree()) return;
    CharacterManager* director = director_.get();
    if (director == nullptr) {
        ConnectionFaults::missing("battle director", "the battle's figures");
        return;
    }
    // Units and points give global positions while drawing is relative to this node, hence the
    // subtraction below.
    const engine::Vector2 origin = get_global_position();
    // Under the fighters: the free hero points a carried hero may be put on.
    shown_zones(zones_);
    for (SpawnNode* point : zones_)
        draw_drop_zone(drawer, point->get_global_position() - origin, point->zone_color);
    // Kept between frames, so drawing allocates nothing once the field has been full.
    std::vector<std::pair<Character*, engine::Vector2>>& units = units_;
    units.clear();
    // The position is read once per unit, so sorting and drawing use the same point.
    auto gather = [&units](auto& list) {
        for (Character* unit : list)
            if (unit != nullptr && unit->is_inside_tree() && unit->is_visible_in_tree())
                units.emplace_back(unit, figure_position(*unit));
    };
    // The order of these calls matters on a tie: the sort is stable, so at equal height a mob is
    // painted after, and over, a hero.
    gather(director->heroes());
    gather(director->summons());
    gather(director->mobs());
    // Lower on the screen stands in front.
    std::stable_sort(units.begin(), units.end(),
                     [](const auto& a, const auto& b) { return a.second.y < b.second.y; });
    for (auto& [unit, at] : units)
        draw_unit(drawer, *unit, at - origin);
}

// Fills the caller's vector so its storage can be reused, and empties it even when there is no
// director. A point shows by its own flag or because of hiring, but never when disabled or
// occupied.
void BattleFigures::shown_zones(std::vector<SpawnNode*>& out) const {
    out.clear();
    CharacterManager* director = director_.get();
    if (director == nullptr) return;
    for (const auto* row : {&director->spawn_points().hero_back(), &director->spawn_points().hero_front()})
        for (SpawnNode* point : *row)
            if (point != nullptr && (point->zone_shown || shows_hire_spots()) && !point->disable &&
                !point->occupied)
                out.push_back(point);
}

// With the middle at (100, 50) the fill covers x 94 to 106 and y 47 to 53, and the rim reaches x
// 92 to 108 and y 46 to 54.
void BattleFigures::draw_drop_zone(engine::CanvasDrawer& drawer, engine::Vector2 at, engine::Color color) {
    // A flat pixel ring on the ground where the figure's feet would stand, with a dot in its middle.
    constexpr float HALF_W = 8.0f, HALF_H = 3.0f;
    // The zone colour's own alpha is replaced, not multiplied.
    const engine::Color fill(color.r, color.g, color.b, 0.35f);
    const engine::Color rim(color.r, color.g, color.b, 0.95f);
    drawer.draw_rect(engine::Rect2(at.x - HALF_W + 2.0f, at.y - HALF_H, 2.0f * HALF_W - 4.0f, 2.0f * HALF_H),
                     fill);
    drawer.draw_rect(engine::Rect2(at.x - HALF_W + 2.0f, at.y - HALF_H - 1.0f, 2.0f * HALF_W - 4.0f, 1.0f),
                     rim);
    drawer.draw_rect(engine::Rect2(at.x - HALF_W + 2.0f, at.y + HALF_H, 2.0f * HALF_W - 4.0f, 1.0f), rim);
    drawer.draw_rect(engine::Rect2(at.x - HALF_W, at.y - HALF_H + 1.0f, 1.0f, 2.0f * HALF_H - 2.0f), rim);
    drawer.draw_rect(engine::Rect2(at.x + HALF_W - 1.0f, at.y - HALF_H + 1.0f, 1.0f, 2.0f * HALF_H - 2.0f),
                     rim);
    // Single pixels join the straight edges at the four corners, which rounds the ring.
    drawer.draw_rect(engine::Rect2(at.x - HALF_W + 1.0f, at.y - HALF_H, 1.0f, 1.0f), rim);
    drawer.draw_rect(engine::Rect2(at.x + HALF_W - 2.0f, at.y - HALF_H, 1.0f, 1.0f), rim);
    drawer.draw_rect(engine::Rect2(at.x - HALF_W + 1.0f, at.y + HALF_H - 1.0f, 1.0f, 1.0f), rim);
    drawer.draw_rect(engine::Rect2(at.x + HALF_W - 2.0f, at.y + HALF_H - 1.0f, 1.0f, 1.0f), rim);
    drawer.draw_rect(engine::Rect2(at.x - 1.0f, at.y - 1.0f, 2.0f, 2.0f), rim);
}

void BattleFigures::draw_unit(engine::CanvasDrawer& drawer, Character& unit, engine::Vector2 at) {
    auto* hero = dynamic_cast<Hero*>(&unit);
    auto* mob = dynamic_cast<Mob*>(&unit);
    // The last branch is a temporary, so the whole expression yields a copy that the reference
    // keeps alive to the end of the method. A unit that is neither hero nor mob gets null and is
    // skipped.
    const engine::Ref<CharClass>& cls = hero != nullptr  ? hero->hero_resource
                                        : mob != nullptr ? mob->mob_resource
                                                         : engine::Ref<CharClass>();
    if (!cls) return;
    // A fully faded mob loses its bar too and is not counted.
    if (mob != nullptr && mob->sprite_holder_alpha <= 0.0) return;
    engine::Ref<engine::SpriteFrames> frames = frames_for(cls->art.char_texture);
    // These sizes hold when no frame can be drawn; the health bar is then placed as for a figure
    // 32 pixels high.
    float half = 16.0f, height = 32.0f;
    if (frames) {
        engine::StringName anim(
            unit.presence().current_animation().empty() ? "idle" : unit.presence().current_animation());
        if (!frames->has_animation(anim))
            anim = engine::StringName(frames->has_animation(engine::StringName("idle")) ? "idle" : "default");
        // A new entry has an empty name, so the first sight of a unit starts its animation from
        // zero. The name compared is the one after the fallback, so two missing animations that
        // both become idle do not restart it.
        Playing& playing = playing_[&unit];
        if (playing.animation != anim.str()) {
            playing.animation = anim.str();
            playing.elapsed = 0.0;
        }
        playing.seen_frame = frame_;
        const int count = frames->get_frame_count(anim);
        if (count > 0) {
            const double fps = std::max(frames->get_animation_speed(anim), 1.0);
            // At 0.5 seconds, 10 frames a second and normal speed the index is 5: a looping strip
            // of four shows frame 1, one that does not loop holds frame 3.
            int index = static_cast<int>(playing.elapsed * fps * std::max(unit.speed_scale, 0.25));
            index = frames->get_animation_loop(anim) ? index % count : std::min(index, count - 1);
            engine::Ref<engine::Texture> texture = frames->get_frame_texture(anim, index);
            if (texture) {
                const engine::Vector2 size = texture->get_size();
                half = size.x / 2.0f;
                height = size.y;
                engine::Color tint = unit.visuals().sprite_modulate();
                if (mob != nullptr) tint.a *= static_cast<float>(mob->sprite_holder_alpha);
                // The feet reach 4 pixels below the unit's point: a 32 pixel frame at y 100 spans
                // 72 to 104.
                drawer.draw_texture_rect(texture,
                                         engine::Rect2(at.x - half, at.y - height + 4.0f, size.x, size.y),
                                         tint, mob != nullptr);
            }
        }
    }
    ++drawn_;
    if (!unit.health_display().shown()) return;
    const float width = mob != nullptr && mob->is_boss ? BOSS_BAR_WIDTH : BAR_WIDTH;
    // For that same figure the bar's top is at 68, above the head.
    float y = at.y - height + 4.0f - HEAD_ROOM;
    const float x = at.x - width / 2.0f;
    const float alpha = static_cast<float>(unit.health_display().alpha());
    // The value is a percentage: 45 fills 8.1 of the normal bar's 18 pixels.
    const float health =
        static_cast<float>(std::clamp(unit.health_display().bar_value(), 0.0, 100.0) / 100.0);
    drawer.draw_rect(engine::Rect2(x - 1.0f, y - 1.0f, width + 2.0f, BAR_HEIGHT + 2.0f),
                     engine::Color(BAR_BACK.r, BAR_BACK.g, BAR_BACK.b, BAR_BACK.a * alpha));
    engine::Color fill = unit.health_display().color();
    fill.a *= alpha;
    drawer.draw_rect(engine::Rect2(x, y, width * health, BAR_HEIGHT), fill);
    if (hero == nullptr) return;
    // Under the figure: the charge toward the next ability and the ultimate's charge.
    y = at.y + 5.0f;
    const float charge =
        static_cast<float>(std::clamp(unit.casting().current_charge() / Character::FULL_BAR, 0.0, 1.0));
    const float ult =
        static_cast<float>(std::clamp(unit.casting().current_ult() / Character::FULL_BAR, 0.0, 1.0));
    // One backing holds both lines: each is 1 pixel high with a 1 pixel gap, and a border of 1
    // pixel makes it 5 high.
    drawer.draw_rect(engine::Rect2(x - 1.0f, y - 1.0f, width + 2.0f, 2.0f * BAR_HEIGHT - 1.0f + 2.0f),
                     BAR_BACK);
    if (hero->gauges().charge_shown())
        drawer.draw_rect(engine::Rect2(x, y, width * charge, BAR_HEIGHT - 1.0f), CHARGE_COLOR);
    if (hero->gauges().small_ult_shown() || hero->gauges().large_ult_shown())
        drawer.draw_rect(engine::Rect2(x, y + BAR_HEIGHT, width * ult, BAR_HEIGHT - 1.0f), ULT_COLOR);
}

} // namespace game
