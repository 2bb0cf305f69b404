/*
 * Runs one spell from aiming to removal: a circle follows the pointer, a release or a chosen
 * target fires it, and the effect lands on characters or leaves a zone. Entering the tree reads
 * the spell and builds its animations; after that fire_magic or target_clicked leads through
 * trigger_effect and apply_to to end_effect, which schedules the removal. Area spells reach their
 * effect directly when immediate, otherwise through a key in the cast animation. The flags
 * enabled, activated and going_away_ are shared by these steps: the first two shut out further
 * input, the last stops pending effects once the node is fading.
 */
#include "scenes/objects/magic_indicator.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_event.h"
#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/pointer_pickable.h"
#include "interfaces/spell_panel_interface.h"
#include "resources/connection_faults.h"
#include "resources/hero_gen.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/chain_lightning.h"
#include "scenes/objects/zone_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

namespace {
const StringName LEFT_MOUSE("left_mouse");
const StringName RIGHT_MOUSE("right_mouse");

// Strips only spaces and tabs; a text made of nothing else comes back empty.
std::string trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return std::string(s.substr(a, b - a));
}

// Accepts an optional sign followed by digits only; a lone sign fails.
bool whole_number(const std::string& s) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    // At most 17 characters, sign included, fit in 64 bits, so std::stoll cannot throw on an
    // accepted text.
    return s.size() < 18;
}

// The spell's tag dictionary as one text ("burn:3, stun:2"), for the keyword tests.
std::string tag_text(const Dictionary& tags) {
    // Only the keys are joined, so burn:3 and stun:2 give "burn,stun". The tests in apply_to look
    // for substrings and need no values.
    std::string out;
    for (const Variant& key : tags.keys()) {
        if (!out.empty()) out += ",";
        out += key.as_string();
    }
    return out;
}
} // namespace

// Splits on commas, then on the first colon of each part: "burn:3, stun" gives burn = 3 and stun =
// 1. A value that is not a whole number is kept as text. Spaces are trimmed around a part but not
// around its colon, so "burn: 3" stores the text " 3".
Dictionary MagicIndicator::parse_add_tags(const std::string& text) {
    Dictionary out;
    size_t start = 0;
    // The test is <= so that an empty text or a trailing comma yields one last empty part, which
    // is skipped. After the last part start becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = trim(std::string_view(text).substr(start, end - start));
        if (!part.empty()) {
            const size_t colon = part.find(':');
            if (colon == std::string::npos) {
                out.set(StringName(part), int64_t{1});
            } else {
                const std::string key = part.substr(0, colon);
                const std::string value = part.substr(colon + 1);
                if (whole_number(value))
                    out.set(StringName(key), static_cast<int64_t>(std::stoll(value)));
                else
                    out.set(StringName(key), value);
            }
        }
        start = end + 1;
    }
    return out;
}

// The fraction is dropped twice, after the multiplier and again after the boost. Power 7 with
// multiplier 1.5 gives 10.5, cut to 10; a boost_spells of 25 makes that 12.5, cut to 12, where a
// single cut at the end would give 13.
int64_t MagicIndicator::spell_amount(int64_t magic_power, double mag_multiplier,
                                     const Dictionary& skill_tags) {
    auto amount = static_cast<int64_t>(static_cast<double>(magic_power) * mag_multiplier);
    const Variant boost = skill_tags.get(StringName("boost_spells"), Variant());
    if (!boost.is_nil() && boost.is_num())
        amount = static_cast<int64_t>(static_cast<double>(amount) * (1.0 + boost.as_float() / 100.0));
    return amount;
}

// The boost_spells percentage stretches both size and lifetime, so 50 makes the zone 1.5 times as
// large and lets it last 1.5 times as long. A missing or non-numeric boost changes nothing.
Dictionary MagicIndicator::zone_config(const MagicResource& spell, const Dictionary& skill_tags) {
    double size = static_cast<double>(spell.radius) / ZONE_SIZE_DIVISOR;
    double life = ZONE_LIFETIME_SEC;
    const Variant boost = skill_tags.get(StringName("boost_spells"), Variant());
    if (!boost.is_nil() && boost.is_num()) {
        size *= 1.0 + boost.as_float() / 100.0;
        life *= 1.0 + boost.as_float() / 100.0;
    }
    Dictionary config;
    config.set(StringName("size"), size);
    config.set(StringName("lifetime"), life);
    // The zone keeps to the spell's sides (0 mobs only, 1 heroes only, 2 both); any number of
    // characters may be affected.
    const int64_t sides = spell.hits_heroes && spell.hits_mobs ? 2 : spell.hits_heroes ? 1 : 0;
    config.set(StringName("sides"), sides);
    return config;
}

MagicIndicator::MagicIndicator() : engine::Node2D("MagicIndicator") {
    detect_ = create_child<engine::Area2D>("Detection");
    // This radius is a placeholder; _enter_tree replaces the shape with one of the spell's own
    // radius.
    detect_->create_child<engine::CollisionShape2D>("Shape", engine::Shape2D::circle(70.0f));
    // With no layer of its own the area is not found by others; the mask lets it find areas on the
    // pick layer, which _area_effect reads.
    detect_->set_collision_layer(0);
    detect_->set_collision_mask(PointerPickable::PICK_LAYER);
    circle_ = create_child<engine::Sprite2D>("Circle");
    icon_ = create_child<engine::Sprite2D>("Icon");
    burst_ = create_child<engine::Sprite2D>("Burst");
    // Four columns match the four frames the cast animation steps through.
    burst_->set_hframes(4);
    burst_->hide();
    anim_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    set_process(true);
    set_process_input(true);
}

MagicIndicator::~MagicIndicator() = default;

GameManager* MagicIndicator::gm() const {
    return game_manager;
}

// Call this before the node enters the tree, because _enter_tree reads the platform from the game
// state just once. Null is tolerated: without a game the spell's power counts as 0, without audio
// it is silent, and without zones a lingering spell reports the missing connection.
void MagicIndicator::set_battle(GameManager* game, AudioManagerInterface* sound, ZoneManager* zone_manager) {
    game_manager = game;
    audio = sound;
    zones = zone_manager;
}

void MagicIndicator::_enter_tree() {
    engine::Node2D::_enter_tree();
    // The setup runs on the first entry only, so moving the node within the tree does not build
    // the animations again.
    if (started_) return;
    started_ = true;
    circle_->set_texture(baked_texture(*this, CIRCLE_ART));
    burst_->set_texture(baked_texture(*this, BURST_ART));
    GameManager* g = gm();
    if (g != nullptr && g->session().system == "Mobile") set_position(Vector2(TOUCH_START_X, TOUCH_START_Y));
    // Without a spell there is nothing to aim, and the code below reads the resource unchecked, so
    // the node fades out at once.
    if (!magic_resource) {
        go_away();
        return;
    }
    add_tags = parse_add_tags(magic_resource->add_tags);
    const auto radius = static_cast<float>(magic_resource->radius);
    auto* shape = dynamic_cast<engine::CollisionShape2D*>(detect_->get_node("Shape"));
    if (shape != nullptr) shape->set_shape(engine::Shape2D::circle(radius));
    // The circle art is scaled so that its drawn radius equals the detection radius.
    circle_->set_scale(Vector2(radius / CIRCLE_ART_RADIUS, radius / CIRCLE_ART_RADIUS));
    if (!magic_resource->magic_icon.empty())
        icon_->set_texture(baked_texture(*this, "res://" + magic_resource->magic_icon));
    // A single-target spell shows a marker of fixed scale in place of the circle, so its radius is
    // not drawn.
    if (magic_resource->single_target) {
        single_target = true;
        circle_->set_texture(baked_texture(*this, MARKER_ART));
        circle_->set_scale(Vector2(MARKER_SCALE, MARKER_SCALE));
    }
    build_animations();
    anim_->play(StringName(GLOW));
    if (!auto_magic) follow_pointer();
}

// Every spell shows as the same short burst over its circle, tinted by its kind; the moment of impact
// calls trigger_effect and the spell's sound plays as it begins.
void MagicIndicator::build_animations() {
    engine::Ref<engine::Animation> glow(new engine::Animation());
    glow->set_length(1.0);
    glow->set_loop_mode(engine::Animation::LOOP_LINEAR);
    const int pulse = glow->add_value_track<engine::Color>(
        [this](const engine::Color& c) { circle_->set_modulate(c); }, this);
    glow->value_track_insert_key(pulse, 0.0, engine::Color(1, 1, 1, 0.9f));
    glow->value_track_insert_key(pulse, 0.5, engine::Color(1, 1, 1, 0.55f));
    glow->value_track_insert_key(pulse, 1.0, engine::Color(1, 1, 1, 0.9f));
    anim_->add_animation(StringName(GLOW), glow);
    // A spell without an animation name gets only the glow; fire_magic checks has_animation before
    // it plays the cast.
    if (magic_resource->magic_animation.empty()) return;
    const bool calm = magic_resource->healing || !magic_resource->damaging;
    const engine::Color tint =
        calm ? engine::Color(0.6f, 1.0f, 0.7f, 1.0f) : engine::Color(1.0f, 0.8f, 0.5f, 1.0f);
    engine::Ref<engine::Animation> cast(new engine::Animation());
    // The impact comes 0.4 s into the cast, or at once for an immediate spell. Burst frames follow
    // every 0.15 s, so a delayed spell shows them at 0.4, 0.55, 0.7 and 0.85 s and hides the burst
    // at 0.99 s, just inside its length of 1.0 s.
    const double impact = magic_resource->immediate ? 0.0 : 0.4;
    cast->set_length(impact + 0.6);
    const int calls = cast->add_method_track(this);
    for (int f = 0; f < 4; ++f)
        cast->method_track_insert_key(calls, impact + 0.15 * f, [this, f] { burst_->set_frame(f); });
    const int64_t sound = magic_resource->magic_audio;
    // The circle's scale is read when the cast plays, so the burst matches the size set in
    // _enter_tree.
    cast->method_track_insert_key(calls, 0.0, [this, tint] {
        burst_->set_modulate(tint);
        burst_->set_scale(circle_->get_scale() * (single_target ? 0.4f : 1.0f));
        burst_->show();
    });
    // A negative audio index means the spell has no sound.
    if (sound >= 0) cast->method_track_insert_key(calls, 0.0, [this, sound] { play_audio(sound); });
    // An immediate spell gets no impact key because fire_magic calls trigger_effect itself; a key
    // here would apply the effect a second time.
    if (!magic_resource->immediate)
        cast->method_track_insert_key(calls, impact, [this] { trigger_effect(); });
    cast->method_track_insert_key(calls, impact + 0.59, [this] { burst_->hide(); });
    anim_->add_animation(StringName(magic_resource->magic_animation), cast);
}

void MagicIndicator::follow_pointer() {
    set_global_position(get_global_mouse_position());
}

// Outside the PC platform the circle stays put until a left press has set is_clicking. Once fired,
// or when cast automatically, it no longer follows the pointer.
void MagicIndicator::_process(double /*delta*/) {
    if (!enabled || activated || auto_magic) return;
    GameManager* g = gm();
    if (g != nullptr && g->session().system != "PC" && !is_clicking) return;
    follow_pointer();
}

// SIDE_X splits the field: left of it the spell must be able to hit heroes, right of it mobs. A
// point exactly on the line passes both tests, and points above TOP_BAND_Y are refused for all
// spells.
bool MagicIndicator::allowed_at(const MagicResource& spell, Vector2 at) {
    if (at.x < SIDE_X && !spell.hits_heroes) return false;
    if (at.x > SIDE_X && !spell.hits_mobs) return false;
    return at.y >= TOP_BAND_Y;
}

// All bounds are strict, so a point exactly on an edge does not cancel.
bool MagicIndicator::in_cancel_strip(Vector2 at) {
    return at.x > CANCEL_MIN_X && at.x < CANCEL_MAX_X && at.y > CANCEL_MIN_Y;
}

bool MagicIndicator::in_allowed_space() const {
    return magic_resource && allowed_at(*magic_resource, get_global_position());
}

void MagicIndicator::_input(const engine::InputEvent& event) {
    if (!enabled || activated) return;
    if (event.is_action_pressed(LEFT_MOUSE)) {
        is_clicking = true;
        return;
    }
    if (event.is_action_released(LEFT_MOUSE)) {
        // The position is refreshed before the tests, so they judge the point of release and not
        // that of the last frame.
        follow_pointer();
        if (!in_allowed_space() || in_cancel_strip(get_global_position())) {
            go_away();
            return;
        }
        GameManager* g = gm();
        // A single-target spell is not fired by the release; it waits for target_clicked. At game
        // speed 0 the release does nothing and the circle stays.
        if (!single_target && (g == nullptr || g->battle().game_speed > 0)) fire_magic();
        return;
    }
    if (event.is_action_pressed(RIGHT_MOUSE)) {
        // The event is marked as handled first, so the right click that cancels the spell does not
        // travel further.
        if (engine::SceneTree* tree = get_tree()) tree->set_input_as_handled();
        go_away();
    }
}

void MagicIndicator::target_clicked(Character* who) {
    if (!enabled || activated) return;
    GameManager* g = gm();
    if (g != nullptr && g->battle().game_speed == 0) {
        go_away();
        return;
    }
    if (!in_allowed_space()) {
        go_away();
        return;
    }
    // In auto mode the short circuit skips this call and the next line makes it, so the panel is
    // asked once either way. An automatic cast goes on whatever the panel answers; a player's cast
    // needs a panel that agrees.
    const bool paid = auto_magic || (magic_panel != nullptr && magic_panel->try_cast(*magic_resource));
    if (auto_magic && magic_panel != nullptr) (void)magic_panel->try_cast(*magic_resource);
    if (!paid || !single_target) return;
    if (who == nullptr || !who->active) {
        go_away();
        return;
    }
    enabled = false;
    spell_cast.emit(this, magic_resource);
    // The cast must start before trigger_effect, which reaches end_effect in the same call: an
    // immediate spell still showing the glow there would fade out at once.
    if (!magic_resource->magic_animation.empty()) anim_->play(StringName(magic_resource->magic_animation));
    trigger_effect(who);
}

void MagicIndicator::fire_magic() {
    if (going_away_) return;
    GameManager* g = gm();
    if (g != nullptr && g->battle().game_speed == 0) {
        go_away();
        return;
    }
    if (enabled && single_target) {
        // The target is held weakly, so one that has been freed reads as null here and the spell
        // goes on as an area cast.
        if (Character* target = requested_target.get()) {
            target_clicked(target);
            return;
        }
    }
    if (!enabled || activated) return;
    if (!in_allowed_space()) {
        go_away();
        return;
    }
    // The panel is asked even for an automatic cast, but its refusal stops only a player's spell.
    // A refused spell stays enabled and can be tried again.
    bool can = auto_magic;
    if (magic_panel != nullptr) {
        const bool mana = magic_panel->try_cast(*magic_resource);
        can = can || mana;
    }
    if (!can) return;
    // The cast may run faster than built but not slower: a scale of 0.5 is raised to 1, while 2
    // brings the impact at 0.4 s forward to 0.2 s.
    anim_->set_speed_scale(std::max(speed_scale, 1.0));
    spell_cast.emit(this, magic_resource);
    enabled = false;
    activated = true;
    const StringName animation(magic_resource->magic_animation);
    if (magic_resource->immediate) {
        if (anim_->has_animation(animation)) anim_->play(animation);
        trigger_effect();
    } else if (anim_->has_animation(animation)) {
        anim_->play(animation);
    }
}

void MagicIndicator::play_audio(int64_t index) {
    if (audio != nullptr) audio->play_magic_sfx(index, auto_magic ? AUTO_VOLUME : 1.0);
}

// Computes the amount once and keeps it in the field that apply_to reads, so all targets of an
// area spell get the same figure even though they are handled a physics frame later. A
// single-target spell given a target is applied at once; otherwise the overlapping characters are
// gathered.
void MagicIndicator::trigger_effect(Character* with_target) {
    if (!magic_resource || going_away_) return;
    GameManager* g = gm();
    if (!magic_resource->healing && g != nullptr) g->screen_shake(SHAKE);
    amount = spell_amount(g != nullptr ? g->resources().magic_power : 0, magic_resource->mag_multiplier,
                          g != nullptr ? g->progress().skill_tags : Dictionary());
    if (single_target && with_target != nullptr) {
        apply_to(with_target);
        if (!going_away_) end_effect();
        return;
    }
    start_task(_area_effect());
}

engine::Task MagicIndicator::_area_effect() {
    // The circle's overlaps are known once the physics has seen it where it fired.
    co_await engine::next_physics_frame();
    // Weak references are used because applying the spell to one character may free another before
    // its turn.
    std::vector<engine::WeakRef<Character>> targets;
    for (engine::Area2D* area : detect_->get_overlapping_areas()) {
        if (area == nullptr) continue;
        engine::Node* owner = area->get_parent();
        if (auto* unit = dynamic_cast<Character*>(owner)) targets.emplace_back(unit);
    }
    for (const engine::WeakRef<Character>& ref : targets) {
        // Checked before each target because apply_to can call go_away, as it does when mind
        // control is refused; the remaining targets are then left alone and end_effect is not run.
        if (going_away_) co_return;
        if (Character* target = ref.get()) apply_to(target);
    }
    if (!going_away_) end_effect();
}

// Applies the spell to one character after checking side and activity. The three special tags are
// tested independently, so several can act together; they replace the forced statuses at the end,
// but not the healing or damage.
void MagicIndicator::apply_to(Character* target) {
    if (target == nullptr || going_away_) return;
    if (target->is_mob() && !magic_resource->hits_mobs) return;
    if (target->is_hero() && !magic_resource->hits_heroes) return;
    if (!target->active) return;
    GameManager* g = gm();
    const std::string text = tag_text(add_tags);
    bool special = false;
    if (text.find("chain_lightning") != std::string::npos) {
        special = true;
        play_audio(CHAIN_SOUND);
        Dictionary stats;
        stats.set(StringName(keys::STR), int64_t{0});
        // The spell's amount stands in for both DEX and MAG, and the other stats are zero, so the
        // chain's strength comes from the spell and not from the caster, who may be null.
        stats.set(StringName(keys::DEX), amount);
        stats.set(StringName(keys::CON), int64_t{0});
        stats.set(StringName(keys::MAG), amount);
        stats.set(StringName(keys::DEF), int64_t{0});
        stats.set(StringName(keys::MDF), int64_t{0});
        Character* caster = battle.magic_standin ? battle.magic_standin() : nullptr;
        // The handler is looked up on the parent where there is one, since this node is removed
        // soon after the cast.
        engine::Node* parent = get_parent() != nullptr ? get_parent() : this;
        ChainLightning::get_handler(parent)->try_chain(caster, target, stats, 0,
                                                       StringName("Chain Lightning"),
                                                       ChainSettings::for_chain_lightning_spell());
    }
    if (text.find("summon_simulacrum") != std::string::npos) {
        special = true;
        play_audio(SIMULACRUM_SOUND);
        if (battle.summon_simulacrum) {
            // A hero is passed on with its own data. A mob has no hero data, so a hero is created
            // from its resource at the mob's level, which needs the game state.
            if (auto* hero = dynamic_cast<Hero*>(target)) {
                battle.summon_simulacrum(hero, hero->convert_to_dict());
            } else if (auto* mob = dynamic_cast<Mob*>(target); mob != nullptr && mob->mob_resource) {
                if (GameManager* g = gm())
                    battle.summon_simulacrum(nullptr,
                                             g->heroes().create_hero(mob->level, false, mob->mob_resource));
                else
                    ConnectionFaults::missing("game state", "simulacrum spell");
            }
        }
    }
    if (text.find("instant_ultimate") != std::string::npos) {
        special = true;
        play_audio(ULTIMATE_SOUND);
        if (target->is_hero()) {
            target->casting().set_current_ult(100.0);
            target->casting().set_current_charge(100.0);
        }
    }
    const bool mind_control = text.find(keys::status::MIND_CONTROL) != std::string::npos;
    if (mind_control) {
        // Mind control needs a free supply place: 10 of 10 counts as full and refuses it, as does
        // a target that lists it among its resistances. Without a game state the supply test is
        // passed.
        const bool full = g != nullptr && g->resources().supply_current >= g->resources().supply_max;
        if (full || target->resistances.has(StringName(keys::status::MIND_CONTROL))) {
            go_away();
            // Returning here keeps a refused target out of the effect count and gives it no
            // status. When accepted, mind control itself is applied by the status loop below, in
            // place of healing or damage.
            return;
        }
    } else if (magic_resource->healing) {
        target->heal(static_cast<double>(amount));
        target->spawn_text(std::to_string(amount), 3);
    } else if (magic_resource->damaging) {
        // Health stops at 0: a hit of 50 on 30 health leaves 0, while the floating text still
        // shows 50. A spell marked as both healing and damaging only heals.
        target->change_health(std::max(0.0, target->current_health - static_cast<double>(amount)));
        target->spawn_text(std::to_string(amount), 0);
    }
    ++effects_applied_;
    if (special) return;
    for (const Variant& key : add_tags.keys()) {
        const Variant value = add_tags.get(key, Variant());
        // The tag's number is passed with the status, so burn:3 gives 3; a value kept as text
        // counts as 1.
        target->add_forced_status(key.as_string(), value.is_num() ? value.as_int() : 1);
    }
}

// Leaves the lingering zone where the circle stands, then arranges the removal.
void MagicIndicator::end_effect() {
    if (magic_resource->lingering) {
        if (zones == nullptr) ConnectionFaults::missing("zone manager", "a spell's lingering zone");
        if (zones != nullptr) {
            GameManager* g = gm();
            const Dictionary config =
                zone_config(*magic_resource, g != nullptr ? g->progress().skill_tags : Dictionary());
            zones->spawn_zone_at(get_global_position(), magic_resource->lingering_tags, 0,
                                 StringName(magic_resource->lingering_effect), nullptr, config);
        }
    }
    // The glow is still current only when no cast animation was played, so there is no burst to
    // wait for and the fade can begin.
    if (magic_resource->immediate && anim_->get_current_animation() == StringName(GLOW)) {
        go_away();
        return;
    }
    // The flag keeps a repeated call from starting a second removal timer.
    if (!removal_scheduled_) {
        removal_scheduled_ = true;
        start_task(_remove_after(REMOVE_AFTER_SEC));
    }
}

// Can be called repeatedly: input is shut off each time, but the fade and the removal start only
// once.
void MagicIndicator::go_away() {
    enabled = false;
    if (going_away_) return;
    going_away_ = true;
    // Pausing keeps the glow from overwriting the colour being faded, and keeps a cast that has
    // not reached its impact key from triggering.
    anim_->pause();
    engine::Ref<engine::Tween> fade = create_tween();
    // Starting from the current colour keeps the tint, so only the opacity changes.
    engine::Color clear = circle_->get_modulate();
    clear.a = 0.0f;
    fade->set_parallel(true);
    fade->tween_property(circle_->modulate_property(), clear, FADE_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC);
    fade->tween_property(icon_->modulate_property(), engine::Color(1, 1, 1, 0), FADE_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC);
    // Both fades run side by side; switching back makes the callback wait until they have
    // finished.
    fade->set_parallel(false);
    fade->tween_callback([this] { cleared.emit(); }, this);
    start_task(_remove_after(GO_AWAY_SEC));
}

engine::Task MagicIndicator::_remove_after(double seconds) {
    co_await engine::wait_seconds(seconds);
    // The signal goes out before queue_free, so listeners are told while the node still exists.
    cleared.emit();
    queue_free();
}

} // namespace game
