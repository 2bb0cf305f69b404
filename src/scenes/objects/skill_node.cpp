/*
 * Runs one node of the skill tree: its look, its pointer input and tooltip, its unlocking and
 * refunding, and the lines to its prerequisites. _ready loads the record and subscribes to the
 * prerequisites' signals, so activation spreads outwards from node to node, both for a fresh
 * purchase and when a saved profile is restored. A click is checked and paid for in left_click,
 * after which confirmed_press records the skill, activates the node and plays the effects.
 * Deactivation cascades to dependents and ends with a legality pass over the whole screen. Line
 * rebuilding goes through a static queue shared by the nodes, with one node at a time acting as
 * its processor.
 */
#include "scenes/objects/skill_node.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/io/path.h"
#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/nodes2d/line2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/random/global_rng.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/texture_button.h"
#include "interfaces/skill_screen_interface.h"
#include "resources/connection_faults.h"
#include "resources/record_loader.h"
#include "resources/tree_servers.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/pan_zoom_camera.h"
#include "scenes/objects/skill_node_art.h"
#include "scenes/objects/skill_tooltip.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"
#include "services/steam_manager.h"

namespace game {

using engine::Color;
using engine::Line2D;
using engine::Ref;
using engine::StringName;
using engine::Tween;
using engine::Vector2;
using engine::WeakRef;

// Guards _run_legality_pass against re-entry. It is shared by the nodes, because a pass covers the
// whole screen and not just the node that started it.
bool SkillNode::legality_pass_running_ = false;
// Nodes waiting for rebuild_connections, in order of arrival. The references are weak, so a node
// destroyed while waiting is simply skipped.
std::vector<WeakRef<SkillNode>> SkillNode::connection_rebuild_queue_;
bool SkillNode::connection_rebuild_queue_running_ = false;
// The node whose task is draining the queue. When it leaves the tree, _exit_tree passes the role
// on; otherwise the running flag would stay set and no later request would start a new task.
WeakRef<SkillNode> SkillNode::connection_rebuild_processor_;

namespace {

constexpr float SOCKET_RADIUS = 9.0f;
constexpr float BUTTON_SIZE = 20.0f;
constexpr float LINE_WIDTH = 2.0f;
constexpr float ALPHA = 0.8f;
const Color WEB_GREY(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f);
const StringName ANIM_RESET("RESET");
const StringName ANIM_LOCKED("locked");
const StringName ANIM_ACTIVATE("activate");
const StringName ANIM_GLOW("glow");

Color with_alpha(Color c, float a) {
    c.a = a;
    return c;
}

// Works byte by byte. Taking each byte as unsigned char matters, since std::tolower has undefined
// behaviour for negative values, which the bytes of non-ASCII text can be where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return s;
}

// Picks a random pace for each start of the glow, so that neighbouring nodes do not pulse in step.
// With the two-second loop, 0.2 gives a cycle of 10 seconds and 0.8 one of 2.5 seconds.
double cosmetic_speed() {
    return engine::global_rng().randf_range(0.2, 0.8);
}

} // namespace

SkillNode::SkillNode(Services services, std::string name)
    : engine::Node2D(std::move(name)), services_(std::move(services)) {
    build_parts();
    // The default tooltip factory. It captures a copy of the game service and not this node, and
    // it reads services_ because the parameter has already been moved from. spawn_info accepts an
    // empty factory or a null result and then shows no panel.
    info_scene = [game = services_.game] { return std::make_unique<SkillTooltip>(game); };
}

SkillNode::~SkillNode() = default;

// --- Parts ----------------------------------------------------------------------------------------

void SkillNode::build_parts() {
    // Lines are children of this node, so the lists hold only weak references. They start hidden
    // and without points; rebuild_connections shows and fills them.
    auto line = [this](const char* name, float alpha) {
        auto* l = create_child<Line2D>(name);
        l->set_width(LINE_WIDTH);
        l->set_modulate(Color(1, 1, 1, alpha));
        l->hide();
        return WeakRef<Line2D>(l);
    };
    // Entry 0 of each list is also the template from which rebuild_connections copies width, z
    // index, modulate and child position. It must therefore exist before the first rebuild and is
    // never dropped there.
    parts_.layout_lines.push_back(line("LayoutLine", 0.3f));
    parts_.drawn_lines.push_back(line("DrawnLine", 1.0f));

    parts_.glow_sprite = create_child<SkillNodeArt>("GlowSprite", SOCKET_RADIUS * 1.7f);
    parts_.glow_sprite->set_modulate(Color(1, 1, 1, 0));
    parts_.socket_sprite = create_child<engine::Node2D>("SocketSprite");
    auto* socket = parts_.socket_sprite->create_child<SkillNodeArt>("Socket", SOCKET_RADIUS);
    socket->set_modulate(Color(0.10f, 0.08f, 0.13f, 0.95f));
    parts_.keystone_socket =
        parts_.socket_sprite->create_child<SkillNodeArt>("KeystoneSocket", SOCKET_RADIUS + 2.0f, 2.0f);
    parts_.keystone_socket->set_modulate(Color(0.90f, 0.76f, 0.29f, 1.0f));
    parts_.keystone_socket->hide();
    parts_.progress_sprite =
        parts_.socket_sprite->create_child<SkillNodeArt>("ProgressSprite", SOCKET_RADIUS, 1.5f);
    parts_.progress_circle =
        parts_.socket_sprite->create_child<SkillNodeArt>("ProgressCircle", SOCKET_RADIUS + 3.0f, 1.0f);
    parts_.progress_circle->set_modulate(Color(1, 1, 1, 0));
    parts_.skill_sprite = parts_.socket_sprite->create_child<engine::Sprite2D>("SkillSprite");
    parts_.highlighted = create_child<SkillNodeArt>("Highlighted", SOCKET_RADIUS + 5.0f, 1.5f);
    parts_.highlighted->set_modulate(Color(1.0f, 0.94f, 0.48f, 1.0f));
    parts_.highlighted->hide();

    parts_.particles = create_child<engine::CPUParticles2D>("Particles");
    parts_.particles->set_one_shot(true);
    parts_.particles->set_emitting(false);
    parts_.particles->set_amount(16);
    parts_.particles->set_lifetime(0.5);
    parts_.particles->set_explosiveness(1.0f);
    parts_.particles->set_spread(180.0f);
    parts_.particles->set_initial_velocity(20.0f, 50.0f);
    parts_.keystone_particles = create_child<engine::CPUParticles2D>("KeystoneParticles");
    parts_.keystone_particles->set_emitting(false);
    parts_.keystone_particles->set_amount(6);
    parts_.keystone_particles->set_lifetime(1.2);
    parts_.keystone_particles->set_spread(180.0f);
    parts_.keystone_particles->set_initial_velocity(4.0f, 10.0f);

    parts_.button = create_child<engine::TextureButton>("Button");
    // Centres the button on the node's origin, covering -10 to 10 on both axes. The pivot is the
    // same centre, so the doubled scale for mobile in _ready grows it evenly to 40 by 40.
    parts_.button->set_position(Vector2(-BUTTON_SIZE * 0.5f, -BUTTON_SIZE * 0.5f));
    parts_.button->set_size(Vector2(BUTTON_SIZE, BUTTON_SIZE));
    parts_.button->set_pivot_offset(Vector2(BUTTON_SIZE * 0.5f, BUTTON_SIZE * 0.5f));
    parts_.button->gui_input.connect(this, [this](const engine::InputEvent& e) { on_button_input(e); });
    parts_.button->mouse_entered.connect(this, [this] { pointer_entered(); });
    parts_.button->mouse_exited.connect(this, [this] { pointer_exited(); });

    parts_.animation_player = create_child<engine::AnimationPlayer>("AnimationPlayer");
    build_animations();
}

// Called from the constructor and again from _ready. The key values are computed when inserted, so
// a change of default_scale reaches the activation pulse only through another call.
void SkillNode::build_animations() {
    engine::Node2D* socket = parts_.socket_sprite;
    auto reset = engine::make_ref<engine::Animation>(0.01);
    const int reset_track =
        reset->add_value_track<Color>([socket](const Color& c) { socket->set_modulate(c); }, socket);
    reset->value_track_insert_key(reset_track, 0.0, Color::white());
    parts_.animation_player->add_animation(ANIM_RESET, reset);

    auto locked = engine::make_ref<engine::Animation>(0.3);
    const int locked_track =
        locked->add_value_track<Color>([socket](const Color& c) { socket->set_modulate(c); }, socket);
    locked->value_track_insert_key(locked_track, 0.0, Color::white());
    locked->value_track_insert_key(locked_track, 0.3, Color(0.45f, 0.3f, 0.3f, 0.7f));
    parts_.animation_player->add_animation(ANIM_LOCKED, locked);

    auto activate = engine::make_ref<engine::Animation>(0.4);
    const int pulse =
        activate->add_value_track<Vector2>([socket](const Vector2& s) { socket->set_scale(s); }, socket);
    // The pulse starts 30% too large and settles at the node's resting size: with a default_scale
    // of 1.2 it runs from 1.56 down to 1.2.
    activate->value_track_insert_key(pulse, 0.0, Vector2(1.3f, 1.3f) * default_scale);
    activate->value_track_insert_key(pulse, 0.4, Vector2(1.0f, 1.0f) * default_scale);
    parts_.animation_player->add_animation(ANIM_ACTIVATE, activate);

    SkillNodeArt* glow = parts_.glow_sprite;
    auto glow_anim = engine::make_ref<engine::Animation>(2.0, engine::Animation::LOOP_LINEAR);
    const int glow_track = glow_anim->add_value_track<float>(
        [glow](const float& a) { glow->set_modulate(Color(1, 1, 1, a)); }, glow);
    // First and last key are equal, so the loop has no jump. 0.25 is also the alpha that unlock
    // fades the glow to and that _ready sets for an active node.
    glow_anim->value_track_insert_key(glow_track, 0.0, 0.25f);
    glow_anim->value_track_insert_key(glow_track, 1.0, 0.45f);
    glow_anim->value_track_insert_key(glow_track, 2.0, 0.25f);
    parts_.animation_player->add_animation(ANIM_GLOW, glow_anim);
}

// --- Start ----------------------------------------------------------------------------------------

void SkillNode::_enter_tree() {
    if (GameManager* gm = services_.game.get()) current_system = gm->session().system;
}

void SkillNode::_ready() {
    GameManager* gm = services_.game.get();
    // 1. A finger needs a bigger target.
    if (current_system == "Mobile") parts_.button->set_scale(Vector2(2.0f, 2.0f));
    // 2. The blank record.
    if (!skill_resource) {
        if (RecordLoader* records = GameManager::records_of(gm, "a skill node's blank record"))
            skill_resource = records->load<SkillResource>(BLANK_SKILL_PATH);
        if (!skill_resource) skill_resource = engine::make_ref<SkillResource>();
        blank_skill = true;
    }
    // 3. Texts, translated once (the search reads them).
    const engine::TranslationServer& tr = tree_texts(*this, "SkillNode");
    // The translated texts are stored once, so search compares against what was current here. A
    // later change of language does not reach them.
    skill_name = tr.translate(skill_resource->skill_name);
    skill_desc = LocalizedLabel::replace_placeholders(tr.translate(skill_resource->skill_description),
                                                      skill_resource->skill_amount, LocalizedLabel::UNSET,
                                                      LocalizedLabel::UNSET, LocalizedLabel::UNSET);
    // 4. Colours.
    activated_color = skill_resource->skill_color;
    disabled_color = darker(activated_color, 0.5f);
    // 6. Cost and size (5: a keystone's look).
    skill_cost = skill_cost_override > 0 ? skill_cost_override : skill_resource->unlock_cost;
    default_scale = scale_for_cost(skill_cost, is_keystone);
    if (is_keystone) {
        parts_.keystone_particles->set_color(activated_color);
        parts_.keystone_socket->show();
    }
    parts_.socket_sprite->set_scale(Vector2(default_scale, default_scale));
    build_animations(); // the pulse follows the default scale
    const std::string_view icon = skill_resource->get_skill_icon();
    parts_.skill_sprite->set_texture(
        load_texture(*this, std::string(engine::path::RES_PREFIX) + std::string(icon)));
    // 7. The exclusion partner.
    if (SkillNode* partner = exclusive_with.get(); partner && partner->activated) available = false;
    // 8. The profile.
    if (!blank_skill) {
        // The id comes from the node's name, so renaming a node cuts it off from its saved entry.
        // A saved skill is only marked here; the activation itself happens in update_connection,
        // once a prerequisite is active.
        skill_id = id_from_name(get_name());
        if (gm != nullptr && gm->progress().unlocked_skills.has(skill_id) && available)
            activate_on_ready = true;
    }
    // 9. Alpha.
    activated_color.a = ALPHA;
    disabled_color.a = ALPHA;
    parts_.progress_sprite->set_modulate(with_alpha(activated_color, ALPHA));
    // 10. The look.
    parts_.skill_sprite->set_modulate(activated ? activated_color : disabled_color);
    update_visuals();
    if (!available) parts_.animation_player->play(ANIM_LOCKED);
    // 11. Prerequisites.
    if (!connects_from.empty()) {
        // Rebuilding waits in the queue because line ownership and colours depend on the
        // prerequisites' ids and colours, which their own _ready fills in. Until then
        // line_index_for returns -1, and the calls below update only the unlock state, not the
        // lines.
        queue_connection_rebuild();
        connect_prerequisites();
        parts_.glow_sprite->set_modulate(Color(1, 1, 1, 0));
        // Covers prerequisites that became active before this node subscribed. Those that activate
        // later arrive through skill_activated, so a saved tree is restored whichever of the two
        // becomes ready first.
        for (const WeakRef<SkillNode>& ref : connects_from) {
            SkillNode* prereq = ref.get();
            if (prereq == nullptr) continue;
            if (prereq->activated) {
                update_connection(prereq);
            } else {
                _on_prereq_deactivated(prereq);
            }
        }
    }
    // 12. The root.
    if (activated) {
        parts_.glow_sprite->set_modulate(Color(1, 1, 1, 0.25f));
        play_glow();
        if (is_keystone) parts_.keystone_particles->set_emitting(true);
    }
    set_process(true);
}

// Subscribes to each living prerequisite once. connected_prereqs_ prevents a second subscription
// when a prerequisite is listed twice or the method runs again, which would handle every signal
// twice.
void SkillNode::connect_prerequisites() {
    for (const WeakRef<SkillNode>& ref : connects_from) {
        SkillNode* prereq = ref.get();
        if (prereq == nullptr || connected_prereqs_.count(prereq)) continue;
        connected_prereqs_.insert(prereq);
        prereq->skill_activated.connect(this, [this](SkillNode* who) { update_connection(who); });
        prereq->skill_deactivated.connect(this, [this](SkillNode* who) { _on_prereq_deactivated(who); });
    }
}

void SkillNode::_exit_tree() {
    remove_info_panel();
    // Drops this node's own request first, so the hand-over below cannot pick the node that is
    // leaving.
    std::erase_if(connection_rebuild_queue_, [this](const WeakRef<SkillNode>& n) { return n.get() == this; });
    if (connection_rebuild_processor_.get() != this) return;
    connection_rebuild_queue_running_ = false;
    connection_rebuild_processor_ = WeakRef<SkillNode>();
    // Hands the queue to the first waiting node that is still in the tree. Its entry is removed
    // before the call because queue_connection_rebuild returns early for a node already queued; it
    // then queues itself at the back and, with the running flag cleared, becomes the processor.
    // Dead or detached entries are discarded on the way.
    while (!connection_rebuild_queue_.empty()) {
        SkillNode* next = connection_rebuild_queue_.front().get();
        if (next != nullptr && next->is_inside_tree()) {
            connection_rebuild_queue_.erase(connection_rebuild_queue_.begin());
            next->queue_connection_rebuild();
            return;
        }
        connection_rebuild_queue_.erase(connection_rebuild_queue_.begin());
    }
}

// --- Look -----------------------------------------------------------------------------------------

Color SkillNode::darker(const Color& c, float factor) {
    const float f = 1.0f - std::clamp(factor, 0.0f, 1.0f);
    return Color(c.r * f, c.g * f, c.b * f, c.a);
}

float SkillNode::scale_for_cost(int64_t cost, bool keystone) {
    if (keystone) return KEYSTONE_SCALE;
    if (cost <= 100) return BASE_SCALE;
    // The division is on integers, so size grows in steps of 0.1 per full thousand from 2000 on:
    // 2500 gives BASE_SCALE + 0.1 and 4000 gives BASE_SCALE + 0.3, up to MAX_SCALE. Below 1000 the
    // term is negative and the clamp brings it back to BASE_SCALE.
    return std::clamp(BASE_SCALE + 0.1f * float(cost / 1000 - 1), BASE_SCALE, MAX_SCALE);
}

void SkillNode::update_visuals() {
    parts_.progress_sprite->set_modulate(with_alpha(activated_color, ALPHA));
    if (activated) {
        parts_.skill_sprite->set_modulate(with_alpha(activated_color, ALPHA));
        return;
    }
    const Color target = with_alpha(disabled_color, ALPHA);
    // With nothing to fade, or outside the tree, the colour is set directly. Only a visible change
    // from active to disabled goes on to the tweens.
    if (parts_.skill_sprite->get_modulate() == target || !is_inside_tree()) {
        parts_.skill_sprite->set_modulate(target);
        return;
    }
    Ref<Tween> tween = create_tween();
    tween->set_parallel(true);
    tween->tween_property(parts_.skill_sprite->modulate_property(), target, 0.5)
        ->set_trans(Tween::TRANS_CUBIC);
    tween->tween_property(parts_.glow_sprite->modulate_property(), Color(1, 1, 1, 0), 0.5)
        ->set_trans(Tween::TRANS_CUBIC);
}

void SkillNode::play_glow() {
    parts_.animation_player->play(ANIM_GLOW, cosmetic_speed());
}

void SkillNode::fade_progress(float alpha, double seconds) {
    if (!is_inside_tree()) return;
    Ref<Tween> tween = create_tween();
    tween->tween_property(parts_.progress_circle->modulate_property(), Color(1, 1, 1, alpha), seconds);
}

// --- Queries --------------------------------------------------------------------------------------

int64_t SkillNode::id_from_name(std::string_view name) {
    const std::string_view prefix(NAME_PREFIX);
    if (name.substr(0, prefix.size()) != prefix) return -1;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty()) return -1;
    int64_t id = -1;
    const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (err != std::errc() || end != digits.data() + digits.size() || id < 0) return -1;
    return id;
}

// One active prerequisite is enough, and a node without prerequisites is always supported. The
// check looks one step back only, so two active nodes that list each other support each other;
// _run_legality_pass is what catches such a pair.
bool SkillNode::is_supported() const {
    if (connects_from.empty()) return true;
    return std::any_of(connects_from.begin(), connects_from.end(), [](const WeakRef<SkillNode>& ref) {
        const SkillNode* n = ref.get();
        return n != nullptr && n->activated;
    });
}

bool SkillNode::refuses_unlock() const {
    return (is_keystone && max_keystones_reached) || !available;
}

// Has to run after every change of activated or of a prerequisite's state, since left_click and
// touch_tap trust the stored flag. Price and availability are not part of it.
void SkillNode::recompute_ready() {
    ready_to_unlock = !activated && is_supported();
}

bool SkillNode::can_afford(int64_t cost) const {
    const GameManager* gm = services_.game.get();
    return gm != nullptr && gm->check_resource("skill_points", cost);
}

// Reports a connection fault when the screen is gone and returns null, so callers still have to
// check the result.
SkillScreenInterface* SkillNode::screen() const {
    SkillScreenInterface* holder = screen_.get();
    if (holder == nullptr) ConnectionFaults::missing("skill screen", "skill node");
    return holder;
}

SkillTooltip* SkillNode::get_info_screen() const {
    return dynamic_cast<SkillTooltip*>(info_screen_.get());
}

bool SkillNode::is_highlighted() const {
    return parts_.highlighted->is_visible();
}

bool SkillNode::counts_toward_full_tree() const {
    return !blank_skill && !is_keystone && !ignore_for_full;
}

// --- Pointer --------------------------------------------------------------------------------------

void SkillNode::on_button_input(const engine::InputEvent& event) {
    const auto* mb = event.as<engine::InputEventMouseButton>();
    if (mb == nullptr) return;
    if (current_system == "Mobile") {
        if (mb->button_index != engine::MOUSE_BUTTON_LEFT) return;
        if (mb->pressed) {
            // A press only remembers where the finger went down; the decision falls on release. A
            // finger that travelled TAP_SLOP or more is not a tap, which keeps dragging across a
            // node from opening its panel.
            press_position_ = mb->global_position;
            if (ready_to_unlock && can_afford(skill_cost) && is_supported()) fade_progress(1.0f, 0.25);
            return;
        }
        fade_progress(0.0f, 0.25);
        if (mb->global_position.distance_to(press_position_) < TAP_SLOP) touch_tap();
        return;
    }
    if (!mb->pressed) return;
    if (mb->button_index == engine::MOUSE_BUTTON_LEFT) left_click();
    if (mb->button_index == engine::MOUSE_BUTTON_RIGHT) right_click();
}

// The checks run from refusal to purchase. A refused node does nothing except report a keystone
// over the limit, and an active one ignores the click. A ready and affordable node is paid for and
// confirmed; in the remaining cases, including ready but too expensive, the screen is asked to
// activate the whole path, unless an exclusion partner makes that choice ambiguous.
void SkillNode::left_click() {
    if (refuses_unlock()) {
        if (is_keystone && max_keystones_reached && !activated) tried_to_keysyone.emit();
        return;
    }
    if (activated) return;
    GameManager* gm = services_.game.get();
    if (gm != nullptr && ready_to_unlock && gm->check_resource("skill_points", skill_cost)) {
        // The price is taken first and confirmed_press follows only if that succeeded, because
        // confirmed_press itself never looks at the points.
        if (gm->spend_resource("skill_points", skill_cost)) confirmed_press();
        return;
    }
    if (has_exclusion_partner()) return;
    if (SkillScreenInterface* s = screen()) s->activate_path_to(this);
}

void SkillNode::mobile_unlock() {
    // Goes through the full click, so refusal, readiness and price are checked again at this
    // moment and not taken from the can_unlock value the tooltip was opened with.
    left_click();
}

void SkillNode::right_click() {
    if (activated && !blank_skill) _request_unactivate_chain();
}

// A tap never unlocks by itself: it opens the panel with its unlock box and works out whether
// unlocking is possible. For a node that cannot be bought directly this is the cost of the whole
// path, and a path without a cost counts as impossible.
void SkillNode::touch_tap() {
    bool refused = false;
    if (refuses_unlock()) {
        refused = true;
        if (is_keystone && max_keystones_reached && !activated) tried_to_keysyone.emit();
    }
    bool can_unlock = false;
    if (!refused) {
        if (ready_to_unlock && can_afford(skill_cost)) {
            can_unlock = true;
        } else if (!has_exclusion_partner() && !activated) {
            if (SkillScreenInterface* s = screen()) {
                const std::optional<int64_t> cost = s->check_activation_cost(this);
                can_unlock = cost.has_value() && can_afford(*cost);
            }
        }
    }
    // While a panel is open, further taps neither emit node_clicked nor add a second panel.
    if (get_info_screen() == nullptr) {
        node_clicked.emit(this);
        spawn_info(true, can_unlock);
    }
}

void SkillNode::pointer_entered() {
    mouse_over = true;
}

void SkillNode::pointer_exited() {
    mouse_over = false;
    mouse_duration = 0.0;
    // On mobile the panel stays when the pointer leaves, because it was opened by a tap and not by
    // hovering.
    if (current_system != "Mobile") remove_info_panel();
}

void SkillNode::_process(double delta) {
    // Counts hover time only for a pointer over a node with a real record. Blank nodes have
    // nothing to describe, and on mobile the panel comes from touch_tap.
    if (!mouse_over || blank_skill || current_system == "Mobile") return;
    mouse_duration += delta;
    if (mouse_duration >= HOVER_SECONDS && get_info_screen() == nullptr) spawn_info();
}

// --- Tooltip --------------------------------------------------------------------------------------

void SkillNode::spawn_info(bool with_unlock_box, bool can_unlock) {
    if (with_unlock_box) parts_.highlighted->show();
    if (!info_scene) return;
    std::unique_ptr<SkillTooltip> tip = info_scene();
    if (!tip) return;
    // The panel gets a snapshot of the node's state before it enters the tree. Later changes reach
    // it through its unlock and lock calls.
    tip->skill_resource = skill_resource;
    tip->unlocked = activated;
    tip->cost = skill_cost;
    tip->keystone = is_keystone;
    tip->exclusion_locked = !available;
    tip->show_unlock_box = with_unlock_box;
    tip->can_unlock = can_unlock;
    tip->can_disable = activated;
    tip->skill_node_parent = WeakRef<SkillNode>(this);
    tip->info_panel_left.connect(this, [this] { remove_info_panel(); });
    engine::Node* parent = nullptr;
    if (SkillScreenInterface* s = screen()) {
        parent = s->get_tooltip_parent();
        tip->camera = WeakRef<PanZoomCamera>(s->get_tooltip_camera());
    }
    // Without a screen, or if the screen names no parent, the panel goes beside this node. If
    // there is no parent either, the unique_ptr destroys the panel on return.
    if (parent == nullptr) parent = get_parent();
    if (parent == nullptr) return;
    SkillTooltip* added = parent->add_child(std::move(tip));
    // The parent owns the panel from here on. The weak reference lets get_info_screen return null
    // once the panel has been destroyed.
    info_screen_ = WeakRef<engine::Object>(added);
}

void SkillNode::remove_info_panel() {
    if (SkillTooltip* tip = get_info_screen()) tip->leave();
    info_screen_ = WeakRef<engine::Object>();
    parts_.highlighted->hide();
}

// --- Unlocking ------------------------------------------------------------------------------------

// The unlock's look (the progress ring fades over ring_seconds) and its record in the profile.
void SkillNode::unlock(double ring_seconds) {
    GameManager* gm = services_.game.get();
    // Cleared at once, so a second click cannot take the price again before the node counts as
    // active.
    ready_to_unlock = false;
    if (is_inside_tree()) {
        Ref<Tween> tween = create_tween();
        tween->set_parallel(true);
        tween->tween_property(parts_.progress_circle->modulate_property(), Color(1, 1, 1, 0), ring_seconds)
            ->set_trans(Tween::TRANS_CUBIC);
        tween
            ->tween_property(parts_.progress_sprite->modulate_property(), with_alpha(activated_color, 0.0f),
                             0.5)
            ->set_trans(Tween::TRANS_CUBIC);
        tween->tween_property(parts_.glow_sprite->modulate_property(), Color(1, 1, 1, 0.25f), 0.5)
            ->set_trans(Tween::TRANS_CUBIC);
        tween
            ->tween_property(parts_.socket_sprite->scale_property(), Vector2(default_scale, default_scale),
                             0.5)
            ->set_trans(Tween::TRANS_BACK)
            ->set_ease(Tween::EASE_OUT);
        tween->tween_property(parts_.skill_sprite->modulate_property(), activated_color, 0.5)
            ->set_trans(Tween::TRANS_CUBIC);
        for (const WeakRef<SkillNode>& ref : connects_from) {
            SkillNode* prereq = ref.get();
            // The lookup only compares the pointer, so a null prerequisite is harmless here and
            // gives -1. That is also the result for an edge drawn by the node at its other end.
            const int i = line_index_for(prereq);
            if (prereq == nullptr || !prereq->activated || i < 0) continue;
            tween_point(parts_.drawn_lines[size_t(i)].get(), 1, get_global_position(), 0.5);
        }
    }
    if (SkillTooltip* tip = get_info_screen()) tip->unlock();
    // Blank nodes have no id of their own in the profile and are not recorded.
    if (!blank_skill && gm != nullptr)
        gm->unlock_skill(skill_id, get_name(), skill_resource->skill_effect, 1, skill_resource->skill_amount);
}

// Expects the price to have been settled by the caller. unlock_allowed is false for keystones
// while their limit is reached.
void SkillNode::confirmed_press() {
    if (!unlock_allowed) return;
    GameManager* gm = services_.game.get();
    if (is_keystone) {
        if (gm != nullptr) gm->unlock_achievement(KEY_ACHIEVEMENT, 0);
        if (SteamManager* steam = services_.steam.get()) steam->fire_steam_achievement(KEY_ACHIEVEMENT);
        if (gm != nullptr) gm->screen_shake(KEYSTONE_SHAKE);
    } else if (gm != nullptr) {
        gm->screen_shake(NODE_SHAKE);
    }
    if (AudioManagerInterface* audio = services_.audio.get()) audio->play_skill_sfx();
    // unlock comes before activate: it writes the profile entry, and activate may save the
    // profile. The other way round, that save would miss this skill.
    unlock(0.5);
    parts_.animation_player->play(ANIM_ACTIVATE);
    activate();
    parts_.particles->restart();
    if (is_inside_tree()) start_task(glow_after_activate());
}

engine::Task SkillNode::glow_after_activate() {
    // The pulse and the glow share one player, so the glow waits for the pulse to end. The node
    // may have been deactivated in the meantime, hence the second look at activated.
    co_await engine::wait_signal(parts_.animation_player->animation_finished);
    if (activated) play_glow();
}

// The short form of confirmed_press, without sound, shake or achievement, used when a saved or
// migrated skill is switched on. The particle burst is skipped for nodes restored through
// activate_on_ready.
void SkillNode::quick_confirm(bool save_profile_after) {
    unlock(0.2);
    if (!activate_on_ready) parts_.particles->restart();
    activate(save_profile_after);
    play_glow();
}

void SkillNode::activate(bool save_profile_after) {
    // The exclusion partner is locked before the signal goes out, so handlers already see both
    // nodes in their final state.
    if (SkillNode* partner = exclusive_with.get()) partner->set_available(false);
    activated = true;
    // Reaches the dependents while activated is already true. A dependent marked with
    // activate_on_ready confirms itself inside this call, so one activation can restore a whole
    // branch before the lines below run.
    skill_activated.emit(this);
    update_visuals();
    if (is_keystone) parts_.keystone_particles->set_emitting(true);
    if (save_profile_after)
        if (GameManager* gm = services_.game.get()) gm->save_profile();
}

void SkillNode::set_available(bool value) {
    // Without a change nothing is played, so repeated calls do not restart the lock animation.
    if (available == value) return;
    available = value;
    parts_.animation_player->play(value ? ANIM_RESET : ANIM_LOCKED);
}

// Returns true only if this call switched the node on. Keystones, blank nodes, nodes ignored for
// the full tree and skills already in the profile are left alone. The profile is not saved here,
// so a caller handling many nodes can save once at the end.
bool SkillNode::unlock_from_skill_tree_migration() {
    const GameManager* gm = services_.game.get();
    if (!counts_toward_full_tree() || activated ||
        (gm != nullptr && gm->progress().unlocked_skills.has(skill_id)))
        return false;
    activate_on_ready = true;
    quick_confirm(false);
    return true;
}

// --- Deactivation ---------------------------------------------------------------------------------

void SkillNode::deactivate() {
    if (!activated) return;
    GameManager* gm = services_.game.get();
    // The refund depends on the profile entry, which is removed with it, so a skill is paid back
    // only if it was recorded. The full skill_cost is returned.
    if (!blank_skill && gm != nullptr && gm->progress().unlocked_skills.has(skill_id)) {
        gm->lock_skill(skill_id);
        gm->change_resource("skill_points", skill_cost);
    }
    if (SkillTooltip* tip = get_info_screen()) tip->lock();
    if (SkillNode* partner = exclusive_with.get()) partner->set_available(true);
    // Has to be cleared before the update_connection calls below: with the flag still set and a
    // prerequisite still active, the node would confirm itself again straight away.
    activate_on_ready = false;
    activated = false;
    parts_.keystone_particles->set_emitting(false);
    parts_.animation_player->stop();
    parts_.glow_sprite->set_modulate(Color(1, 1, 1, 0));
    parts_.glow_sprite->set_scale(Vector2(1, 1));
    update_visuals();
    // Draws each coloured line back to the prerequisite it started from, leaving the layout line
    // below it.
    for (size_t i = 0; i < prereq_by_line_index_.size() && i < parts_.drawn_lines.size(); ++i) {
        SkillNode* prereq = prereq_by_line_index_[i].get();
        if (prereq == nullptr) continue;
        tween_point(parts_.drawn_lines[i].get(), 1, prereq->get_global_position(), 0.5);
    }
    recompute_ready();
    // Lights up the layout lines from prerequisites that are still active, since this node can be
    // bought again from there.
    for (const WeakRef<SkillNode>& ref : connects_from)
        if (SkillNode* prereq = ref.get(); prereq && prereq->activated) update_connection(prereq);
    skill_deactivated.emit(this);
    if (skill_resource && skill_resource->skill_name == THE_BEGINNING && is_inside_tree())
        start_task(restart_beginning());
}

engine::Task SkillNode::restart_beginning() {
    // Waiting a frame lets the running cascade and legality pass finish before the profile lists
    // are cleared. Only then is the first node confirmed again, so the tree does not stay without
    // its beginning.
    co_await engine::next_frame();
    if (GameManager* gm = services_.game.get()) {
        gm->progress().skill_tags.clear();
        gm->progress().unlocked_skills.clear();
    }
    confirmed_press();
}

void SkillNode::_request_unactivate_chain() {
    // The cascade follows dependents step by step and the pass then checks the whole screen, which
    // also finds active groups that merely support each other.
    std::set<const SkillNode*> visited;
    _unactivate_cascade(visited);
    _run_legality_pass(screen());
}

void SkillNode::_unactivate_cascade(std::set<const SkillNode*>& visited) {
    // Prerequisites can form loops, so the visited set is what ends the recursion. It is passed by
    // reference and shared by all branches.
    if (visited.count(this)) return;
    visited.insert(this);
    deactivate();
    for (SkillNode* dependent : _get_dependents_of(this)) {
        // Handlers run during these calls and could destroy the dependent, so the weak reference
        // is checked before the pointer is used again.
        const WeakRef<SkillNode> ref(dependent);
        dependent->_on_prereq_deactivated(this);
        if (ref.get() != nullptr && dependent->activated && !_is_node_legal(dependent))
            dependent->_unactivate_cascade(visited);
    }
}

// Dependents are not stored anywhere; each call scans the prerequisites of every node the screen
// lists. The result is empty for a null node, one outside the tree or one without a screen.
std::vector<SkillNode*> SkillNode::_get_dependents_of(const SkillNode* node) {
    std::vector<SkillNode*> out;
    if (node == nullptr || !node->is_inside_tree()) return out;
    const SkillScreenInterface* holder = node->screen();
    if (holder == nullptr) return out;
    std::vector<SkillNode*> peers;
    holder->list_skill_nodes(peers);
    for (SkillNode* s : peers) {
        for (const WeakRef<SkillNode>& ref : s->connects_from) {
            if (ref.get() == node) {
                out.push_back(s);
                // One match is enough, so a node that lists the same prerequisite twice still
                // appears once.
                break;
            }
        }
    }
    return out;
}

// Keeps only active nodes that can be traced back to an active root. Suppose C and D are active,
// list each other and have no other prerequisite: is_supported accepts both, but neither is
// reached from a root, so both are deactivated.
void SkillNode::_run_legality_pass(const SkillScreenInterface* screen) {
    if (legality_pass_running_ || screen == nullptr) return;
    legality_pass_running_ = true;
    std::vector<SkillNode*> listed;
    screen->list_skill_nodes(listed);
    // Copied into weak references because deactivate emits signals, and a handler may destroy
    // nodes that are still to come in the list.
    std::vector<WeakRef<SkillNode>> nodes(listed.begin(), listed.end());
    std::set<const SkillNode*> legal;
    for (const WeakRef<SkillNode>& ref : nodes)
        if (const SkillNode* s = ref.get(); s && s->activated && s->is_root_node()) legal.insert(s);
    bool grew = true;
    // Sweeps until nothing is added, as the list need not be in tree order. For a chain root, A, B
    // listed as B, A, the first sweep adds A, the second B, and the third finds nothing and ends
    // the loop.
    while (grew) {
        grew = false;
        for (const WeakRef<SkillNode>& ref : nodes) {
            const SkillNode* s = ref.get();
            if (s == nullptr || !s->activated || legal.count(s)) continue;
            for (const WeakRef<SkillNode>& p : s->connects_from) {
                const SkillNode* prereq = p.get();
                if (prereq != nullptr && prereq->activated && legal.count(prereq)) {
                    legal.insert(s);
                    grew = true;
                    break;
                }
            }
        }
    }
    // Deactivation waits until the set is complete. Doing it during the sweeps would change the
    // states they read.
    for (const WeakRef<SkillNode>& ref : nodes)
        if (SkillNode* s = ref.get(); s && s->activated && !legal.count(s)) s->deactivate();
    legality_pass_running_ = false;
}

// --- Keystones ------------------------------------------------------------------------------------

void SkillNode::keystones_disabled() {
    if (!is_keystone) return;
    max_keystones_reached = true;
    unlock_allowed = false;
}

void SkillNode::keystones_enable() {
    if (!is_keystone) return;
    max_keystones_reached = false;
    unlock_allowed = true;
}

// --- Connection lines -----------------------------------------------------------------------------

bool SkillNode::_owns_edge(const SkillNode* prereq) const {
    if (prereq == nullptr) return false;
    const bool mutual = std::any_of(prereq->connects_from.begin(), prereq->connects_from.end(),
                                    [this](const WeakRef<SkillNode>& r) { return r.get() == this; });
    if (!mutual) return true;
    if (skill_id >= 0 && prereq->skill_id >= 0) return skill_id < prereq->skill_id;
    if (!is_inside_tree() || !prereq->is_inside_tree()) {
        if (get_name() != prereq->get_name()) return get_name() < prereq->get_name();
        return get_instance_id() < prereq->get_instance_id();
    }
    return get_path() < prereq->get_path();
}

int SkillNode::line_index_for(const SkillNode* prereq) const {
    const auto it = line_index_by_prereq_.find(prereq);
    return it == line_index_by_prereq_.end() ? -1 : it->second;
}

void SkillNode::place_point(Line2D* line, int point, const Vector2& global_point) {
    // The range check also covers a line that has no points yet, which is the case before the
    // first rebuild.
    if (line == nullptr || point < 0 || point >= line->get_point_count()) return;
    line->set_point_position(point, line->to_local(global_point));
}

void SkillNode::tween_point(Line2D* line, int point, const Vector2& global_point, double seconds) {
    if (line == nullptr || point < 0 || point >= line->get_point_count() || !is_inside_tree()) return;
    Ref<Tween> tween = create_tween();
    // The target is converted to the line's space once, at the start, so the tween does not follow
    // a node that moves while it runs.
    tween->tween_property(line->point_property(point), line->to_local(global_point), seconds)
        ->set_trans(Tween::TRANS_CUBIC)
        ->set_ease(Tween::EASE_OUT);
}

// Matches the pool of line pairs to the edges this node owns: it removes broken pairs, adds
// missing ones, hides spare ones and then assigns edge i to pair i. The two lists must stay
// equally long, because one index is used for both.
void SkillNode::rebuild_connections() {
    if (parts_.layout_lines.empty() || parts_.drawn_lines.empty() || !parts_.layout_lines[0].is_valid() ||
        !parts_.drawn_lines[0].is_valid())
        return;
    line_index_by_prereq_.clear();
    prereq_by_line_index_.clear();
    std::vector<SkillNode*> owned;
    for (const WeakRef<SkillNode>& ref : connects_from)
        if (SkillNode* p = ref.get(); p && _owns_edge(p)) owned.push_back(p);
    // Drop broken pairs (never the templates), then even the two lists out.
    for (size_t i = std::max(parts_.layout_lines.size(), parts_.drawn_lines.size()); i-- > 1;) {
        const bool layout_ok = i < parts_.layout_lines.size() && parts_.layout_lines[i].is_valid();
        const bool drawn_ok = i < parts_.drawn_lines.size() && parts_.drawn_lines[i].is_valid();
        if (layout_ok && drawn_ok) continue;
        if (layout_ok) parts_.layout_lines[i]->queue_free();
        if (drawn_ok) parts_.drawn_lines[i]->queue_free();
        if (i < parts_.layout_lines.size()) parts_.layout_lines.erase(parts_.layout_lines.begin() + long(i));
        if (i < parts_.drawn_lines.size()) parts_.drawn_lines.erase(parts_.drawn_lines.begin() + long(i));
    }
    const size_t even = std::min(parts_.layout_lines.size(), parts_.drawn_lines.size());
    parts_.layout_lines.resize(even);
    parts_.drawn_lines.resize(even);
    while (parts_.layout_lines.size() < owned.size()) {
        Line2D* layout_template = parts_.layout_lines[0].get();
        Line2D* drawn_template = parts_.drawn_lines[0].get();
        auto* a = create_child<Line2D>("LayoutLine");
        auto* b = create_child<Line2D>("DrawnLine");
        if (a == nullptr || b == nullptr) {
            engine::push_error("Skill connection line could not be copied.");
            break;
        }
        for (auto [copy, from] : {std::pair{a, layout_template}, std::pair{b, drawn_template}}) {
            copy->set_width(from->get_width());
            copy->set_z_index(from->get_z_index());
            copy->set_modulate(from->get_modulate());
            // Placed directly after its template among the children, which keeps the copies next
            // to it in child order and not behind the button and sprites.
            move_child(copy, from->get_index() + 1);
        }
        parts_.layout_lines.emplace_back(a);
        parts_.drawn_lines.emplace_back(b);
    }
    for (size_t i = 0; i < parts_.layout_lines.size(); ++i) {
        const bool used = i < owned.size();
        // Spare pairs are hidden, not freed, so a later rebuild with more edges can use them
        // again.
        if (Line2D* l = parts_.layout_lines[i].get()) l->set_visible(used);
        if (Line2D* d = parts_.drawn_lines[i].get()) d->set_visible(used);
    }
    if (parts_.layout_lines.size() < owned.size()) {
        engine::push_error("Skill connection line pool is smaller than required.");
        return;
    }
    for (size_t i = 0; i < owned.size(); ++i) {
        Line2D* l = parts_.layout_lines[i].get();
        Line2D* d = parts_.drawn_lines[i].get();
        SkillNode* p = owned[i];
        // Added even when the line turns out to be missing, so positions in this list keep
        // matching positions in the line lists. deactivate relies on that.
        prereq_by_line_index_.emplace_back(p);
        if (l == nullptr || d == nullptr) {
            engine::push_error("Skill connection line {} of {} is missing.", i, get_name());
            continue;
        }
        line_index_by_prereq_[p] = int(i);
        l->set_default_color(p->disabled_color);
        d->set_default_color(p->activated_color);
        l->set_points({l->to_local(p->get_global_position()), l->to_local(get_global_position())});
        // Both ends start at the prerequisite, so the coloured line has no length until
        // update_connection or unlock draws its second point out to this node.
        d->set_points({d->to_local(p->get_global_position()), d->to_local(p->get_global_position())});
    }
    // Runs after all edges are assigned, because update_connection finds its line through the map
    // filled above. It restores the state of edges whose prerequisite was active before the lines
    // existed.
    for (SkillNode* p : owned)
        if (p->activated) update_connection(p);
}

void SkillNode::update_connection(SkillNode* source_skill) {
    if (!activated) {
        // The unlock state is updated before the line lookup, so it also works for edges drawn by
        // the other node and before the first rebuild. A node marked by the profile confirms
        // itself here.
        recompute_ready();
        if (ready_to_unlock && activate_on_ready) quick_confirm();
    }
    const int i = line_index_for(source_skill);
    if (i < 0 || source_skill == nullptr || !is_inside_tree()) return;
    Line2D* l = parts_.layout_lines[size_t(i)].get();
    Line2D* d = parts_.drawn_lines[size_t(i)].get();
    // An active prerequisite raises the layout line to 0.75 alpha, while _on_prereq_deactivated
    // returns it to 0.3. The coloured line grows only if this node is active as well.
    if (l != nullptr) {
        Ref<Tween> tween = create_tween();
        tween->tween_property(l->modulate_property(), Color(1, 1, 1, 0.75f), 0.25);
    }
    if (activated && d != nullptr) {
        place_point(d, 0, source_skill->get_global_position());
        tween_point(d, 1, get_global_position(), 0.25);
    }
}

void SkillNode::_on_prereq_deactivated(SkillNode* prereq) {
    const int i = line_index_for(prereq);
    if (i >= 0 && prereq != nullptr && is_inside_tree()) {
        if (Line2D* l = parts_.layout_lines[size_t(i)].get()) {
            Ref<Tween> tween = create_tween();
            tween->tween_property(l->modulate_property(), Color(1, 1, 1, 0.3f), 0.5);
        }
        // The coloured line collapses at once, without a tween. This also serves as the starting
        // state when _ready finds an inactive prerequisite.
        place_point(parts_.drawn_lines[size_t(i)].get(), 1, prereq->get_global_position());
    }
    // Runs even when there is no line to update. The node may still be ready through another
    // active prerequisite.
    recompute_ready();
}

void SkillNode::queue_connection_rebuild() {
    // A node waits in the queue at most once, so several requests before its turn lead to one
    // rebuild.
    for (const WeakRef<SkillNode>& n : connection_rebuild_queue_)
        if (n.get() == this) return;
    connection_rebuild_queue_.emplace_back(this);
    // Outside the tree the request stays queued but starts no task; a processor that is already
    // running, or the next one, deals with it.
    if (connection_rebuild_queue_running_ || !is_inside_tree()) return;
    connection_rebuild_queue_running_ = true;
    connection_rebuild_processor_ = WeakRef<SkillNode>(this);
    get_tree()->call_deferred(
        [this] {
            // The role may have been handed on between the request and this deferred call, and
            // only the current processor may start the task. Otherwise two tasks would drain the
            // same queue.
            if (connection_rebuild_processor_.get() == this && is_inside_tree())
                start_task(run_rebuild_queue(this));
        },
        this);
}

engine::Task SkillNode::run_rebuild_queue(SkillNode* processor) {
    const WeakRef<SkillNode> self(processor);
    while (true) {
        int served = 0;
        // Spreads the work over frames, so a large tree does not rebuild all its lines in one.
        // Entries for dead or detached nodes use up a slot too.
        while (served < CONNECTION_REBUILDS_PER_FRAME && !connection_rebuild_queue_.empty()) {
            const WeakRef<SkillNode> next = connection_rebuild_queue_.front();
            // Removed before the rebuild, so a node can be queued again while its own request is
            // being served.
            connection_rebuild_queue_.erase(connection_rebuild_queue_.begin());
            ++served;
            if (SkillNode* n = next.get(); n && n->is_inside_tree()) n->rebuild_connections();
        }
        if (connection_rebuild_queue_.empty()) break;
        co_await engine::next_frame();
        // During the wait _exit_tree may have given the queue to another node, whose own task now
        // serves it. This one then ends without touching the shared flags.
        if (connection_rebuild_processor_.get() != self.get()) co_return;
    }
    if (connection_rebuild_processor_.get() == self.get()) {
        connection_rebuild_queue_running_ = false;
        connection_rebuild_processor_ = WeakRef<SkillNode>();
    }
}

// --- Search and saving ----------------------------------------------------------------------------

void SkillNode::search(const std::string& search_text) {
    // An empty text ends the search: the marking goes away and nodes greyed out by an earlier
    // search get their normal colour back.
    if (search_text.empty()) {
        parts_.highlighted->hide();
        set_modulate(Color::white());
        return;
    }
    const std::string needle = lower(search_text);
    // Name and description match on any part, regardless of ASCII case. Keystones also match a
    // text containing "key", such as "keystone". The cost has to match as a whole: "500" finds a
    // cost of 500 but not one of 1500.
    const bool found = lower(skill_name).find(needle) != std::string::npos ||
                       lower(skill_desc).find(needle) != std::string::npos ||
                       (is_keystone && needle.find("key") != std::string::npos) ||
                       search_text == std::to_string(skill_cost);
    if (found) {
        parts_.highlighted->show();
        set_modulate(Color::white());
    } else {
        parts_.highlighted->hide();
        set_modulate(WEB_GREY);
    }
}

// The value under "skill_name" is the record's skill_effect and not the displayed name. A missing
// record gives an empty string and 0.
engine::Dictionary SkillNode::get_saved_skill_data() const {
    return engine::Dictionary{
        {"node_name", get_name()},
        {"skill_name", skill_resource ? skill_resource->skill_effect : std::string()},
        {"levels", int64_t{1}},
        {"value_per_level", skill_resource ? skill_resource->skill_amount : int64_t{0}}};
}

void SkillNode::sync_saved_skill_data() {
    GameManager* gm = services_.game.get();
    // Refreshes an existing entry with the record's current effect and amount. It never adds one,
    // so calling it on a node that is not unlocked changes nothing.
    if (blank_skill || gm == nullptr || !gm->progress().unlocked_skills.has(skill_id)) return;
    gm->update_saved_skill(skill_id, get_name(), skill_resource->skill_effect, 1,
                           skill_resource->skill_amount);
}

} // namespace game
