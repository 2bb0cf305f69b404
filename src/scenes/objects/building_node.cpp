/*
 * Runs a map building from setup to payment, upgrade and click. The constructor builds child nodes
 * and animations, and _ready() fills them from the record and applies the owner. Input handlers
 * turn pointer movement and clicks into hover, zoom and the building_clicked signal, while
 * purchase_upgrade() checks, pays and then marks an upgrade as bought. The upgrades array is the
 * shared state: it decides which effects pay, which overlays stay visible and whether the plus
 * button shows. Previews, hover and zoom share one AnimationPlayer, so starting one of them takes
 * over from another.
 */
#include "scenes/objects/building_node.h"

#include "engine/input/input_event.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/timer.h"
#include "engine/scene/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "resources/tree_servers.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/overworld_art.h"
#include "services/game_manager.h"
#include "tile_world/map_data.h"

namespace game {

using engine::Color;
using engine::Dictionary;
using engine::StringName;
using engine::Vector2;

namespace {

const StringName LEFT_MOUSE("left_mouse");
// Indexed by upgrade slot, so the order must match overlays_ and upgrades.
const char* const PREVIEWS[3] = {"preview_1", "preview_2", "preview_3"};
constexpr const char* ZOOM = "zoom";
constexpr const char* ZOOM_OUT = "zoom_out";
constexpr const char* MOUSE_OVER = "mouse_over";
// The only effect keys collect_resource() pays out; an effect under another key is summed but not
// paid.
constexpr const char* RESOURCES[] = {"coins", "wood", "ore"};
// Lives at namespace scope because upgrade_cost() and upgrade_effect() return references, which
// must outlive the call.
const Dictionary EMPTY;

engine::Sprite2D* make_sprite(engine::Node* parent, const char* name) {
    auto* sprite = parent->create_child<engine::Sprite2D>(name);
    sprite->set_centered(true);
    return sprite;
}

engine::Ref<engine::Texture> record_texture(const engine::Node& node, const std::string& path) {
    return path.empty() ? engine::Ref<engine::Texture>() : baked_texture(node, "res://" + path);
}

} // namespace

BuildingNode::BuildingNode(std::string name) : engine::Node2D(std::move(name)) {
    visual_ = create_child<engine::Node2D>("Visual");
    // The pivot sits in the middle of the 16 by 16 cell, at (8, 8), so scaling visual_ grows the
    // building evenly around its centre. The icon, text and button hang on the node itself and
    // keep their size.
    visual_->set_position(Vector2(SIZE * 0.5f, SIZE * 0.5f));
    base_ = make_sprite(visual_, "Base");
    for (size_t i = 0; i < 3; ++i) {
        overlays_[i] = make_sprite(visual_, ("Upgrade" + std::to_string(i + 1)).c_str());
        // Overlays start hidden; a preview or a purchase shows them.
        overlays_[i]->hide();
    }
    ring_ = make_sprite(visual_, "OwnerRing");
    icon_ = make_sprite(this, "ResourceIcon");
    icon_->set_position(Vector2(13, 3));
    text_ = create_child<engine::Label>("FloatingText");
    text_->set_size(Vector2(24, 10));
    text_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    particles_ = create_child<engine::CPUParticles2D>("Sparkle");
    particles_->set_position(Vector2(8, 8));
    particles_->set_one_shot(true);
    particles_->set_amount(14);
    particles_->set_lifetime(0.6);
    particles_->set_spread(180.0f);
    particles_->set_initial_velocity(10.0f, 24.0f);
    particles_->set_color_ramp(Color::from_rgba8(255, 240, 122), Color::from_rgba8(230, 193, 74, 0));
    particles_->set_emitting(false);
    refresh_ = create_child<engine::Timer>("RefreshTimer");
    refresh_->set_one_shot(true);
    anim_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    button_ = create_child<engine::Button>("UpgradeButton");
    button_->set_position(Vector2(10, 0));
    button_->set_size(Vector2(6, 6));
    button_->set_tooltip_text("+");
    button_->hide();
    button_->pressed.connect(this, [this] { _on_upgrade_button_pressed(); });
    // Must come after visual_, the overlays and anim_ exist, since the tracks capture those
    // pointers.
    build_animations();
    set_process_input(true);
    set_process_unhandled_input(true);
}

BuildingNode::~BuildingNode() = default;

void BuildingNode::build_animations() {
    // Builds a scale animation from (time, scale) pairs. The length is the latest key time, found
    // first because the Animation takes it on construction: keys at 0.0 and 0.2 give 0.2 seconds.
    auto scale_of = [this](std::initializer_list<std::pair<double, Vector2>> keys) {
        double length = 0.0;
        for (const auto& k : keys)
            length = std::max(length, k.first);
        auto anim = engine::make_ref<engine::Animation>(length);
        const int track =
            anim->add_value_track<Vector2>([this](const Vector2& s) { visual_->set_scale(s); }, visual_);
        for (const auto& k : keys)
            anim->value_track_insert_key(track, k.first, k.second);
        return anim;
    };
    anim_->add_animation(ZOOM, scale_of({{0.0, Vector2(1, 1)}, {0.2, Vector2(1.25f, 1.25f)}}));
    // Starts at the scale where ZOOM ends, so closing the window continues without a jump.
    anim_->add_animation(ZOOM_OUT, scale_of({{0.0, Vector2(1.25f, 1.25f)}, {0.2, Vector2(1, 1)}}));
    anim_->add_animation(MOUSE_OVER,
                         scale_of({{0.0, Vector2(1, 1)}, {HOVER_BLEND * 2, Vector2(1.1f, 1.1f)}}));
    // Each preview pulses one overlay's alpha from 0.2 to 0.8 and back within a second. First and
    // last key are equal, so the loop has no visible seam.
    for (size_t i = 0; i < 3; ++i) {
        engine::Sprite2D* overlay = overlays_[i];
        auto anim = engine::make_ref<engine::Animation>(1.0);
        anim->set_loop_mode(engine::Animation::LOOP_LINEAR);
        const int track = anim->add_value_track<float>(
            [overlay](const float& a) {
                // The track shows the overlay itself, so playing the preview is enough to bring up
                // a hidden one. It also means the animation must be stopped before the overlay is
                // hidden, or the next update shows it again.
                overlay->show();
                overlay->set_modulate(overlay->get_modulate().with_alpha(a));
            },
            overlay);
        anim->value_track_insert_key(track, 0.0, 0.2f);
        anim->value_track_insert_key(track, 0.5, 0.8f);
        anim->value_track_insert_key(track, 1.0, 0.2f);
        anim_->add_animation(PREVIEWS[i], anim);
    }
}

std::string BuildingNode::resource_of(int64_t type) {
    switch (type) {
        case MapData::TOWN:
        case MapData::TAVERN:
            return "coins";
        case MapData::MINE:
            return "ore";
        case MapData::LUMBERYARD:
            return "wood";
        default:
            return "None";
    }
}

// Reads the settings once, so the record, type, owner and game state have to be set before the
// node enters the tree. Without a record the effects and costs stay empty.
void BuildingNode::_ready() {
    text_->set_position(Vector2(0, 0));
    // Transparent until animate_text() raises it.
    text_->set_modulate(Color(1, 1, 1, 0));
    resource_name = resource_of(building_type);
    ring_->set_texture(baked_texture(*this, OverworldArt::OWNER_RING));
    button_->set_icon(baked_texture(*this, "res://assets/sprites/overworld/buildings/upgrade_plus.png"));
    icon_->set_texture(OverworldArt::resource_icon(resource_name, tree_textures(*this, "BuildingNode")));
    icon_->set_visible(resource_name != "None");
    if (!building_resource) return;
    base_->set_texture(record_texture(*this, building_resource->building_sprite));
    for (int64_t i = 0; i < 3; ++i)
        overlays_[size_t(i)]->set_texture(record_texture(*this, building_resource->upgrade_sprite(i)));
    // The record holds effects and costs as text; they are parsed here once, and later payments
    // and purchases read the dictionaries.
    default_effect = Building::parse_tags(building_resource->default_effect);
    upgrade_one_effect = Building::parse_tags(building_resource->upgrade_one_effect);
    upgrade_two_effect = Building::parse_tags(building_resource->upgrade_two_effect);
    upgrade_three_effect = Building::parse_tags(building_resource->upgrade_three_effect);
    upgrade_one_cost = Building::parse_tags(building_resource->upgrade_one_cost);
    upgrade_two_cost = Building::parse_tags(building_resource->upgrade_two_cost);
    upgrade_three_cost = Building::parse_tags(building_resource->upgrade_three_cost);
    // Run last to apply the preset owner's ring tint, and to start the timer when the player
    // already holds the building.
    change_owner(current_owner);
}

// Slots count from 0, so slot 0 is upgrade one and slot 2 is upgrade three. Any other slot gives
// the empty dictionary.
const Dictionary& BuildingNode::upgrade_cost(int64_t slot) const {
    return slot == 0   ? upgrade_one_cost
           : slot == 1 ? upgrade_two_cost
           : slot == 2 ? upgrade_three_cost
                       : EMPTY;
}

const Dictionary& BuildingNode::upgrade_effect(int64_t slot) const {
    return slot == 0   ? upgrade_one_effect
           : slot == 1 ? upgrade_two_effect
           : slot == 2 ? upgrade_three_effect
                       : EMPTY;
}

void BuildingNode::change_owner(int64_t owner) {
    current_owner = owner;
    ring_->set_modulate(owner == OWNER_PLAYER  ? Color::from_rgba8(90, 220, 90)
                        : owner == OWNER_ENEMY ? Color::from_rgba8(230, 60, 50)
                                               : Color::white());
    // Each call with the player as owner starts the one-shot timer again from the full
    // refresh_timer.
    if (owner == OWNER_PLAYER) refresh_->start(refresh_timer);
    // Hidden at once, because _input() would only do so at the next mouse motion.
    if (owner != OWNER_PLAYER) button_->hide();
}

// Sums amounts key by key. With a default of 2 coins, upgrade one bought for 3 coins and upgrade
// two not bought, the total is 5 coins.
Dictionary BuildingNode::combined_effects() const {
    // The effects of the default and of every bought upgrade; an empty one adds nothing but does not
    // stop the later ones from paying.
    Dictionary total;
    const Dictionary* effects[] = {&default_effect, &upgrade_one_effect, &upgrade_two_effect,
                                   &upgrade_three_effect};
    for (int i = 0; i < 4; ++i) {
        // Index 0 is the default effect and always counts; index i belongs to upgrade slot i - 1.
        if (i > 0 && !upgrades[size_t(i - 1)]) continue;
        effects[i]->for_each([&total](const engine::Variant& key, const engine::Variant& value) {
            if (!value.is_int()) return; // an amount that is not a whole number pays nothing
            total.set(key, total.get(key, int64_t{0}).as_int() + value.as_int());
        });
    }
    return total;
}

// Pays the summed effects and then the building's own resource_value on top. A town with 5 coins
// of effects and a value of 1 makes two changes, 5 and 1.
void BuildingNode::collect_resource() {
    if (current_owner != OWNER_PLAYER || game_manager == nullptr) return;
    const Dictionary total = combined_effects();
    for (const char* resource : RESOURCES)
        if (total.has(resource)) game_manager->change_resource(resource, total.get(resource).as_int());
    game_manager->change_resource(resource_name, resource_value);
    animate_text();
}

// Position and alpha are reset first, since the tween starts from the current values and an
// earlier run leaves the text raised and transparent.
void BuildingNode::animate_text() {
    text_->set_text("+" + std::to_string(resource_value));
    text_->set_position(Vector2(0, 0));
    text_->set_modulate(Color(1, 1, 1, 1));
    engine::Ref<engine::Tween> tween = create_tween();
    tween->set_parallel(true);
    tween->tween_property(text_->position_property(), Vector2(0, -float(TEXT_RISE)), TEXT_SECONDS);
    // The steep ease-in keeps the text readable for most of the rise: halfway through it has lost
    // only about 3% of its alpha.
    tween->tween_property(text_->modulate_property(), Color(1, 1, 1, 0), TEXT_SECONDS)
        ->set_trans(engine::Tween::TRANS_QUINT)
        ->set_ease(engine::Tween::EASE_IN);
}

// Clears away leftovers of a preview. Bought overlays are left alone, and passing -1 matches no
// slot, so every unbought overlay is hidden. Alpha goes back to 1 because the pulse may have
// stopped at any value.
void BuildingNode::hide_unbought_overlays_except(int64_t slot) {
    for (int64_t i = 0; i < 3; ++i) {
        if (i == slot || upgrades[size_t(i)]) continue;
        overlays_[size_t(i)]->hide();
        overlays_[size_t(i)]->set_modulate(overlays_[size_t(i)]->get_modulate().with_alpha(1.0f));
    }
}

// Marks the slot as bought without asking for payment; purchase_upgrade() is the path that pays. A
// slot out of range or already bought is ignored.
void BuildingNode::upgrade_building(int64_t slot) {
    if (slot < 0 || slot > 2 || upgrades[size_t(slot)]) return;
    // A running preview would keep writing the overlay's alpha over the full value set below.
    anim_->pause();
    particles_->set_emitting(true);
    upgrades[size_t(slot)] = true;
    engine::Sprite2D* overlay = overlays_[size_t(slot)];
    overlay->show();
    overlay->set_modulate(overlay->get_modulate().with_alpha(1.0f));
}

// Pausing comes before hiding, so the previous slot's pulse cannot show its overlay again. For a
// bought slot nothing pulses, but the other previews are still cleared.
void BuildingNode::preview_upgrade(int64_t slot) {
    if (slot < 0 || slot > 2) return;
    anim_->pause();
    hide_unbought_overlays_except(slot);
    if (upgrades[size_t(slot)]) return;
    anim_->play(PREVIEWS[slot]);
}

void BuildingNode::zoom_out() {
    hide_unbought_overlays_except(-1);
    anim_->play(ZOOM_OUT);
}

// Each cost is checked on its own, and an amount that is not a whole number makes the upgrade
// unaffordable. An empty cost passes as long as there is a game state.
bool BuildingNode::can_afford(int64_t slot) const {
    if (game_manager == nullptr) return false;
    // for_each has no early exit here, so a failed check is remembered in a flag.
    bool ok = true;
    upgrade_cost(slot).for_each([&](const engine::Variant& key, const engine::Variant& amount) {
        if (!amount.is_int() || !game_manager->check_resource(key.as_string(), amount.as_int())) ok = false;
    });
    return ok;
}

// All costs are checked before the first is spent, so a shortage of ore cannot leave the wood
// already paid. The check also guarantees that game_manager is set and the amounts are integers
// for the loop below.
bool BuildingNode::purchase_upgrade(int64_t slot) {
    if (slot < 0 || slot > 2 || upgrades[size_t(slot)] || !can_afford(slot)) return false;
    upgrade_cost(slot).for_each([this](const engine::Variant& key, const engine::Variant& amount) {
        game_manager->spend_resource(key.as_string(), amount.as_int());
    });
    upgrade_building(slot);
    return true;
}

// Returns after the first unbought slot whether or not it could be paid, so the button never skips
// ahead. With only slot 0 bought, it tries slot 1 and leaves slot 2 alone.
void BuildingNode::_on_upgrade_button_pressed() {
    for (int64_t slot = 0; slot < 3; ++slot) {
        if (upgrades[size_t(slot)]) continue;
        purchase_upgrade(slot);
        return;
    }
}

// Tests the unscaled cell, so the hover zoom does not change the hit area. The far edges are
// excluded: 15.9 is inside, 16.0 is not, and two adjoining cells never both claim a point.
bool BuildingNode::pointer_inside() const {
    const Vector2 p = get_global_mouse_position() - get_global_position();
    return p.x >= 0.0f && p.y >= 0.0f && p.x < SIZE && p.y < SIZE;
}

void BuildingNode::_input(const engine::InputEvent& event) {
    if (dynamic_cast<const engine::InputEventMouseMotion*>(&event) == nullptr) return;
    // Ownership and visibility are part of the test, so a building lost or hidden under the
    // pointer counts as left at the next motion.
    const bool inside = pointer_inside() && current_owner == OWNER_PLAYER && is_visible_in_tree();
    // Acts only on a change; otherwise every motion inside the cell would start the animation
    // again.
    if (inside == hovered_) return;
    hovered_ = inside;
    if (inside) {
        anim_->play(MOUSE_OVER);
    } else if (anim_->get_assigned_animation() != StringName(ZOOM)) {
        anim_->play_backwards(MOUSE_OVER);
    }
    const bool can_buy = !(upgrades[0] && upgrades[1] && upgrades[2]);
    button_->set_visible(inside && can_buy);
}

// Gets only presses that nothing earlier has handled, and marks its own as handled so that the
// click does not reach further nodes.
void BuildingNode::_unhandled_input(const engine::InputEvent& event) {
    if (current_owner != OWNER_PLAYER || !is_visible_in_tree() || !event.is_action_pressed(LEFT_MOUSE))
        return;
    if (!pointer_inside()) return;
    anim_->play(ZOOM);
    set_input_as_handled();
    building_clicked.emit(this);
}

} // namespace game
