/*
 * Draws the battle stage and changes it from map to map. The constructor builds the layers,
 * emitters and animations, mostly hidden, and entering the tree gives them their textures. A map
 * change sets current_map, switches off features of other maps, and a frame later
 * change_background switches on those of the new one. One timer drives the recurring effects of
 * some maps, each timeout scheduling the next, while the animation player runs the transition,
 * bats, lightning and flashes. The game manager's settings scale the strength and pace of these
 * effects.
 */
#include "scenes/objects/battle_background.h"

#include <algorithm>

#include "engine/core/color.h"
#include "engine/io/path.h"
#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/random/global_rng.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/task.h"
#include "engine/scene/timer.h"
#include "interfaces/audio_manager_interface.h"
#include "resources/keys/setting_keys.h"
#include "resources/tree_servers.h"
#include "scenes/objects/stage_settings.h"
#include "services/game_manager.h"

namespace game {

namespace {

using engine::Color;
using engine::StringName;
using engine::Vector2;

constexpr double TRANSITION_SEC = 2.0;
constexpr double TOUR_SEC = 1.5;
constexpr double STRIKE_SEC = 0.4;
constexpr double BAT_SEC = 2.5;
constexpr double FLASH_SPEED = 0.2;

double uniform(double low, double high) {
    return engine::global_rng().randf_range(low, high);
}

engine::Ref<engine::Texture> art(const engine::Node& node, std::string_view image) {
    const std::string path = engine::path::join(
        engine::path::RES_PREFIX, std::string(BattleBackground::ART_FOLDER) + std::string(image) + ".png");
    return engine::Ref<engine::Texture>(load_texture(node, path));
}

// With centring off, the sprite's position is its top left corner, so pictures left at the origin
// line up with each other. The z index, not the order of creation, decides what covers what across
// the layers from -40 to 47.
engine::Sprite2D* full_screen_sprite(engine::Node* parent, const char* name, int z) {
    auto* sprite = parent->create_child<engine::Sprite2D>(name);
    sprite->set_centered(false);
    sprite->set_z_index(z);
    return sprite;
}

// An emitter starts hidden and idle, so whoever needs it must both show it and start it, as
// set_feature does. The one size serves as both ends of the scale range, which gives particles of
// equal size.
engine::CPUParticles2D* emitter(engine::Node* parent, const char* name, Vector2 at, const Color& color,
                                int amount, double lifetime, Vector2 direction, float spread, float v_min,
                                float v_max, Vector2 gravity, float size) {
    auto* e = parent->create_child<engine::CPUParticles2D>(name);
    e->set_position(at);
    e->set_color(color);
    e->set_amount(amount);
    e->set_lifetime(lifetime);
    e->set_direction(direction);
    e->set_spread(spread);
    e->set_initial_velocity(v_min, v_max);
    e->set_gravity(gravity);
    e->set_scale_amount(size, size);
    e->set_emitting(false);
    e->hide();
    return e;
}

// The function is taken by value because it must outlive the caller while the task waits for the
// next frame; a reference could be left pointing at a closure that is gone.
engine::Task after_one_frame(std::function<void()> fn) {
    co_await engine::next_frame();
    fn();
}

} // namespace

// The parts are built here rather than on entering the tree, so set_game_manager and the map
// changes can use their pointers beforehand. Textures have to wait for the tree.
BattleBackground::BattleBackground(std::string name) : engine::Node2D(std::move(name)) {
    add_to_group(StringName(GROUP));
    build();
}

BattleBackground::~BattleBackground() {
    // Both callbacks reach into this object, so they are cut off before its members go.
    settings_changed_.disconnect();
    screen_flash_.disconnect();
}

void BattleBackground::build() {
    background_sprite_ = full_screen_sprite(this, "Background", -40);
    cosmos_ = full_screen_sprite(this, "Cosmos", -39);
    // Fully transparent rather than hidden: the fade of map 6 and the warble work on this alpha.
    cosmos_->set_self_modulate(Color(1, 1, 1, 0));

    // The asset groups: holders of the map's standing props, drawn over or under the foreground.
    auto group = [this](Feature f, const char* name, int z) {
        auto* holder = create_child<engine::Node2D>(name);
        holder->set_z_index(z);
        holder->hide();
        // Holders, the glow sprite and emitters share this table; set_feature and feature_on tell
        // them apart by type. They use an entry without a null check, so a feature needs its item
        // here before it is switched.
        features_[f] = holder;
    };
    group(FORTRESS_BACKGROUND_ASSETS, "FortressBackground", -38);
    foreground_sprite_ = full_screen_sprite(this, "Foreground", -30);
    group(CANYON_ASSETS, "CanyonAssets", -28);
    group(CAVE_ASSETS, "CaveAssets", -28);
    group(TEMPLE_ASSETS, "TempleAssets", -28);
    group(FORTRESS_MIDGROUND, "FortressMidground", -28);
    group(FIREFLIES, "Fireflies", -27);
    group(TEMPLE_FG_ASSETS, "TempleForegroundAssets", 40);
    group(FIRE_FG_ASSETS, "FireForegroundAssets", 40);
    // The burning forest's glow: the foreground's warm flicker.
    auto* glow = full_screen_sprite(this, "ForegroundGlow", -29);
    glow->set_self_modulate(Color(1.0f, 0.45f, 0.1f, 0.18f));
    glow->hide();
    features_[FG_SHADER] = glow;

    // The forest's fireflies: small glowing points that drift, each at its own pace.
    for (int i = 0; i < 6; ++i) {
        // The flies stand 80 apart from x 40 to 440, their heights cycling through 120, 140 and
        // 160; the fifth one, with i = 4, is at (360, 140).
        auto* fly =
            emitter(features_[FIREFLIES], "Firefly", Vector2(40.0f + 80.0f * i, 120.0f + 20.0f * (i % 3)),
                    Color(1.0f, 0.95f, 0.45f, 0.9f), 3, 5.0, Vector2(0, -1), 180.0f, 2.0f, 6.0f,
                    Vector2(0, -0.5f), 1.0f);
        // These emitters run from the start, since their parent holder decides whether they are
        // seen. FIREFLIES therefore switches the holder and not the emitters.
        fly->show();
        fly->set_emitting(true);
        if (engine::global_rng().randf() < 0.5) fly->set_color(Color(0.7f, 1.0f, 0.5f, 0.9f));
        fly->set_speed_scale(uniform(0.5, 0.9));
        // Each emitter is moved ahead by up to one particle lifetime of 5 seconds, so the flies do
        // not all begin their cycle together.
        fly->advance(uniform(0.0, 5.0));
    }

    auto put = [this](Feature f, engine::CPUParticles2D* e) { features_[f] = e; };
    put(DUST, emitter(this, "Dust", Vector2(0, 200), Color(0.85f, 0.7f, 0.5f, 0.5f), 40, 6.0,
                      Vector2(1, -0.1f), 20.0f, 40.0f, 90.0f, Vector2(0, 2), 2.0f));
    put(DIRT, emitter(this, "Dirt", Vector2(0, 240), Color(0.55f, 0.4f, 0.25f, 0.7f), 25, 4.0, Vector2(1, 0),
                      15.0f, 60.0f, 120.0f, Vector2(0, 10), 1.0f));
    put(WATER_DRIP, emitter(this, "WaterDrip", Vector2(240, 0), Color(0.6f, 0.8f, 1.0f, 0.8f), 12, 1.5,
                            Vector2(0, 1), 80.0f, 5.0f, 20.0f, Vector2(0, 200), 1.0f));
    put(BG_RAIN, emitter(this, "BackgroundRain", Vector2(240, -20), Color(0.6f, 0.7f, 0.9f, 0.6f), 120, 1.2,
                         Vector2(0.15f, 1), 40.0f, 250.0f, 320.0f, Vector2(0, 0), 1.0f));
    put(FG_RAIN, emitter(this, "ForegroundRain", Vector2(240, -20), Color(0.75f, 0.85f, 1.0f, 0.8f), 80, 0.9,
                         Vector2(0.2f, 1), 40.0f, 350.0f, 420.0f, Vector2(0, 0), 2.0f));
    put(SMOKE_1, emitter(this, "Smoke1", Vector2(90, 150), Color(0.3f, 0.3f, 0.32f, 0.5f), 20, 5.0,
                         Vector2(0.2f, -1), 20.0f, 8.0f, 18.0f, Vector2(2, -2), 4.0f));
    put(SMOKE_2, emitter(this, "Smoke2", Vector2(400, 140), Color(0.25f, 0.25f, 0.27f, 0.5f), 20, 5.0,
                         Vector2(-0.2f, -1), 20.0f, 8.0f, 18.0f, Vector2(-2, -2), 4.0f));
    put(EMBERS_LEFT, emitter(this, "EmbersLeft", Vector2(30, 270), Color(1.0f, 0.55f, 0.1f, 0.9f), 24, 3.0,
                             Vector2(0.3f, -1), 25.0f, 20.0f, 50.0f, Vector2(0, -3), 1.0f));
    put(EMBERS_RIGHT, emitter(this, "EmbersRight", Vector2(450, 270), Color(1.0f, 0.45f, 0.1f, 0.9f), 24, 3.0,
                              Vector2(-0.3f, -1), 25.0f, 20.0f, 50.0f, Vector2(0, -3), 1.0f));
    put(ASHES, emitter(this, "Ashes", Vector2(240, -10), Color(0.75f, 0.75f, 0.72f, 0.7f), 40, 8.0,
                       Vector2(0.3f, 1), 60.0f, 8.0f, 20.0f, Vector2(1, 3), 1.0f));

    bats_ = create_child<engine::Node2D>("Bats");
    bats_->set_z_index(-26);
    for (int i = 0; i < 3; ++i) {
        auto* bat = bats_->create_child<engine::Sprite2D>("Bat" + std::to_string(i + 1));
        // The bats wait left of the stage. Their animations set the position themselves, so these
        // values hold only until the first flight.
        bat->set_position(Vector2(-20.0f, 60.0f + 25.0f * i));
        bat->hide();
    }
    for (int i = 0; i < LIGHTNING_SPAWNS; ++i)
        lightning_spawns_.emplace_back(70.0f + 110.0f * i, 40.0f + 10.0f * (i % 2));
    bolt_ = create_child<engine::Sprite2D>("Bolt");
    bolt_->set_z_index(-27);
    bolt_->hide();

    // Above the foreground props at 40, so the haze can cover them during a transition, and below
    // the flashes at 46 and the bursts at 47.
    hazy_foreground_ = full_screen_sprite(this, "HazyForeground", 45);
    hazy_foreground_->set_self_modulate(Color(1, 1, 1, 0));
    auto flash = [this](const char* name) {
        auto* overlay = create_child<engine::Node2D>(name);
        overlay->set_z_index(46);
        overlay->hide();
        return overlay;
    };
    temple_flash_ = flash("TempleFlash");
    ruined_temple_flash_ = flash("RuinedTempleFlash");
    transition_particles_ =
        emitter(this, "TransitionParticles", Vector2(240, 135), Color(1.0f, 1.0f, 1.0f, 0.8f), 80, 1.5,
                Vector2(1, 0), 180.0f, 60.0f, 160.0f, Vector2(0, 0), 2.0f);
    boss_explosion_ = emitter(this, "BossExplosion", Vector2(360, 135), Color(1.0f, 0.9f, 0.6f, 1.0f), 150,
                              1.0, Vector2(1, 0), 180.0f, 80.0f, 260.0f, Vector2(0, 0), 3.0f);
    for (auto* e : {transition_particles_, boss_explosion_})
        e->set_z_index(47);

    effect_timer_ = create_child<engine::Timer>("EffectTimer");
    // One shot, so a recurring effect goes on only while its timeout handler schedules another
    // round.
    effect_timer_->set_one_shot(true);
    effect_timer_->set_clock(engine::Clock::ENGINE);
    effect_timer_->timeout.connect(this, [this] { _on_effect_timer_timeout(); });
    animation_player_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    // Comes last because the animations capture nodes made above; the flash overlays in particular
    // are captured as plain pointers at this moment.
    build_animations();
}

void BattleBackground::build_animations() {
    auto make = [this](const char* name, double length) {
        auto anim = engine::Ref<engine::Animation>(new engine::Animation());
        anim->set_length(length);
        // The player gets the animation before it has tracks; the same object is then filled in
        // through the returned reference.
        animation_player_->add_animation(StringName(name), anim);
        return anim;
    };
    // RESET puts every animated value back.
    auto reset = make("RESET", 0.0);
    const int reset_calls = reset->add_method_track(this);
    reset->method_track_insert_key(reset_calls, 0.0, [this] {
        hazy_foreground_->set_self_modulate(Color(1, 1, 1, 0));
        bolt_->hide();
        for (engine::Node* bat : bats_->get_children())
            if (auto* b = dynamic_cast<engine::Sprite2D*>(bat)) b->hide();
        set_modulate(Color::white());
    });
    // The transition: the old art fades through a haze while the particles swirl; the swap happens in
    // the middle.
    auto transition = make("transition", TRANSITION_SEC);
    const int haze = transition->add_value_track<float>(
        [this](const float& a) { hazy_foreground_->set_self_modulate(Color(1, 1, 1, a)); }, this);
    transition->value_track_insert_key(haze, 0.0, 0.0f);
    // The haze is at full strength after 1 second of the 2, the same moment at which the swap key
    // fires, so the old foreground covers the change beneath it.
    transition->value_track_insert_key(haze, TRANSITION_SEC * 0.5, 1.0f);
    transition->value_track_insert_key(haze, TRANSITION_SEC, 0.0f);
    const int swap = transition->add_method_track(this);
    transition->method_track_insert_key(swap, TRANSITION_SEC * 0.5, [this] { transition_switch(); });
    transition->method_track_insert_key(swap, TRANSITION_SEC,
                                        [this] { transition_particles_->set_emitting(false); });
    // The final boss's tour: the whole stage flickers.
    auto tour = make("final_boss_tour", TOUR_SEC);
    const int flicker =
        tour->add_value_track<float>([this](const float& v) { set_modulate(Color(v, v, v, 1.0f)); }, this);
    // The stage jumps to double brightness and settles back to its normal colours over 1.5
    // seconds.
    tour->value_track_insert_key(flicker, 0.0, 2.0f);
    tour->value_track_insert_key(flicker, TOUR_SEC, 1.0f);
    auto cosmos = make("cosmos", 4.0);
    const int drift =
        cosmos->add_value_track<Vector2>([this](const Vector2& p) { cosmos_->set_position(p); }, this);
    cosmos->value_track_insert_key(drift, 0.0, Vector2(0, 0));
    cosmos->value_track_insert_key(drift, 4.0, Vector2(0, 0));
    // Bats cross the cave from one side to the other.
    for (int i = 0; i < 3; ++i) {
        auto bat = make(("bat" + std::to_string(i + 1)).c_str(), BAT_SEC);
        const int fly = bat->add_value_track<Vector2>(
            [this, i](const Vector2& p) {
                // The bat is found by its index among the children, so the Bats node must keep its
                // three sprites first and in order.
                if (auto* b = dynamic_cast<engine::Sprite2D*>(bats_->get_child(i))) {
                    b->show();
                    b->set_position(p);
                }
            },
            this);
        const float y = 50.0f + 30.0f * i;
        // The flight rises towards the middle and ends a little lower than it began. The second
        // bat, with i = 1, goes from (-20, 80) through (240, 55) to (500, 90).
        bat->value_track_insert_key(fly, 0.0, Vector2(-20.0f, y));
        bat->value_track_insert_key(fly, BAT_SEC * 0.5, Vector2(240.0f, y - 25.0f));
        bat->value_track_insert_key(fly, BAT_SEC, Vector2(500.0f, y + 10.0f));
    }
    for (const char* name : {"thunderstrike", "thunderstrike_temple_ruined"}) {
        auto strike = make(name, STRIKE_SEC);
        // The two strikes differ only in the overlay they light. The overlay shows for the first
        // 0.2 seconds and the bolt for the full 0.4.
        engine::Node2D* overlay =
            std::string_view(name) == "thunderstrike" ? temple_flash_ : ruined_temple_flash_;
        const int calls = strike->add_method_track(this);
        strike->method_track_insert_key(calls, 0.0, [this, overlay] {
            bolt_->show();
            overlay->show();
        });
        strike->method_track_insert_key(calls, STRIKE_SEC * 0.5, [overlay] { overlay->hide(); });
        strike->method_track_insert_key(calls, STRIKE_SEC, [this] { bolt_->hide(); });
    }
    animation_player_->animation_finished.connect(this, [this](const StringName& name) {
        // Releases the timer that transition_switch paused, so the new map's first effect starts
        // counting once the haze is gone.
        if (name == StringName("transition")) effect_timer_->set_paused(false);
    });
}

void BattleBackground::set_game_manager(GameManager* gm) {
    // Old connections go first; otherwise handing over the same manager twice would run each
    // callback twice, and a former manager could still flash this stage.
    settings_changed_.disconnect();
    screen_flash_.disconnect();
    game_manager_ = gm;
    // With no manager the last settings applied stay in force.
    if (gm == nullptr) return;
    settings_changed_ = gm->settings_changed.connect(this, [this] { new_settings(); });
    screen_flash_ = gm->screen_flash.connect(this, [this](bool last) { screen_flash(last); });
    // The signal reports later changes, so the present values are read here.
    new_settings();
}

void BattleBackground::_enter_tree() {
    engine::Node2D::_enter_tree();
    // The pictures come from the tree's texture cache: the fixed ones, and the map's chosen before.
    cosmos_->set_texture(art(*this, "cosmos"));
    // The plain casts here and for the bats rely on build having made these items as sprites.
    static_cast<engine::Sprite2D*>(features_[FG_SHADER])->set_texture(art(*this, "glow"));
    for (engine::Node* bat : bats_->get_children())
        static_cast<engine::Sprite2D*>(bat)->set_texture(art(*this, "bat"));
    bolt_->set_texture(art(*this, "lightning_bolt"));
    // A map chosen outside the tree left its picture names here through show_art; an empty name
    // means that none was chosen.
    if (!background_.empty()) background_sprite_->set_texture(art(*this, background_));
    if (!foreground_.empty()) foreground_sprite_->set_texture(art(*this, foreground_));
    if (handed_game_manager(game_manager_, "BattleBackground") != nullptr) new_settings();
}

void BattleBackground::_exit_tree() {
    engine::Node2D::_exit_tree();
}

void BattleBackground::new_settings() {
    map_effect_mult = setting_number(game_manager_, keys::setting::REDUCE_BG_EFFECTS, MISSING_SETTING);
    // The value is used directly as an alpha, so despite the key's name a larger number means
    // stronger effects.
    const auto flash = static_cast<float>(map_effect_mult);
    temple_flash_->set_self_modulate(Color(1, 1, 1, flash));
    ruined_temple_flash_->set_self_modulate(Color(1, 1, 1, flash));
    // Rain is part of the map's look and keeps some strength: a setting of 0 gives the flashes
    // alpha 0 but the rain 0.3, while 0.5 gives both 0.5.
    const float rain = std::clamp(flash, 0.3f, 1.0f);
    features_[BG_RAIN]->set_self_modulate(Color(1, 1, 1, rain));
    features_[FG_RAIN]->set_self_modulate(Color(1, 1, 1, rain));
}

float BattleBackground::rain_alpha() const {
    return features_[BG_RAIN]->get_self_modulate().a;
}

float BattleBackground::temple_flash_alpha() const {
    return temple_flash_->get_self_modulate().a;
}

void BattleBackground::set_feature(Feature feature, bool on) {
    engine::CanvasItem* item = features_[feature];
    item->set_visible(on);
    if (auto* e = dynamic_cast<engine::CPUParticles2D*>(item)) {
        // An emitter that is already running is not restarted, so asking for the same feature
        // twice does not make its particles jump back to the beginning.
        if (on && !e->is_emitting()) e->restart();
        e->set_emitting(on);
    }
}

bool BattleBackground::feature_on(Feature feature) const {
    const engine::CanvasItem* item = features_[feature];
    // For an emitter the answer is whether it emits, not whether it is visible.
    if (const auto* e = dynamic_cast<const engine::CPUParticles2D*>(item)) return e->is_emitting();
    return item->is_visible();
}

float BattleBackground::cosmos_alpha() const {
    return cosmos_->get_self_modulate().a;
}

bool BattleBackground::transition_particles_on() const {
    return transition_particles_->is_emitting();
}

bool BattleBackground::boss_explosion_on() const {
    return boss_explosion_->is_emitting();
}

double BattleBackground::ambient_divisor() const {
    // Waits are divided by this value, so a weaker setting makes effects rarer, at most by a
    // factor of two. A setting of 0.5 or more gives 1; 0.3 gives 0.6, which turns 5 seconds into
    // about 8.3; 0.25 and below give 0.5.
    return std::clamp(2.0 * map_effect_mult, 0.5, 1.0);
}

void BattleBackground::schedule(double seconds) {
    effect_timer_->start(seconds);
}

// The name is stored in keep whether or not the picture can be loaded now, so the background and
// foreground survive until the tree's texture cache is at hand.
void BattleBackground::show_art(engine::Sprite2D* sprite, std::string_view image, std::string& keep) {
    keep = std::string(image);
    // Outside the tree the name is kept, and entering the tree shows it.
    if (is_inside_tree()) sprite->set_texture(art(*this, image));
}

void BattleBackground::switch_after_a_frame(int64_t map, bool teleport) {
    // Each request takes a new number, and the delayed change runs only if its number is still the
    // latest. Asking for map 2 and then map 3 within one frame gives two tasks, of which the first
    // finds a newer number and does nothing.
    const uint64_t generation = ++switch_generation_;
    auto change = [this, map, teleport, generation] {
        if (generation != switch_generation_) return;
        change_background(map);
        if (teleport) {
            animation_player_->play(StringName("RESET"));
            animation_player_->play(StringName("final_boss_tour"));
        }
    };
    // Outside the tree the change is made at once instead of waiting for a frame.
    if (is_inside_tree())
        start_task(after_one_frame(change));
    else
        change();
}

void BattleBackground::set_background(int64_t map) {
    current_map = map;
    // The features of other maps go off now and the new ones come on with change_background, a
    // frame later when in the tree.
    disable_other_feature(map);
    switch_after_a_frame(map, false);
}

void BattleBackground::teleport_background(int64_t map) {
    current_map = map;
    disable_other_feature(map);
    if (audio != nullptr) audio->play_map_sfx(2);
    switch_after_a_frame(map, true);
}

// Starts the swirl ahead of transition_background. The last key of the transition animation stops
// the emission again.
void BattleBackground::prepare_for_transition() {
    transition_particles_->show();
    transition_particles_->set_emitting(true);
}

void BattleBackground::transition_background(int64_t map) {
    current_map = map;
    // The haze takes over the old foreground picture. This has to happen before the swap, since
    // show_art then replaces the texture on the foreground sprite.
    hazy_foreground_->set_texture(foreground_sprite_->get_texture());
    animation_player_->play(StringName("RESET"));
    // Queued behind RESET, so the transition begins from cleared values, and the second RESET
    // tidies up after it. The old map's features stay on until the swap key calls
    // transition_switch.
    animation_player_->queue(StringName("transition"));
    animation_player_->queue(StringName("RESET"));
}

void BattleBackground::transition_switch() {
    disable_other_feature(current_map);
    // The timer may be started again by the new map; it waits until the transition has ended.
    effect_timer_->set_paused(true);
    switch_after_a_frame(current_map, false);
}

// Each row names a map and the features to switch off when another map is chosen. Features shared
// between maps stand in several rows, so one that the new map needs may go off as well: for map 2,
// the row of map 8 clears CANYON_ASSETS. change_background must follow to switch it on again.
void BattleBackground::disable_other_feature(int64_t map) {
    // A pending effect of the old map must not fire under the new one, because the timeout handler
    // goes by current_map.
    effect_timer_->stop();
    auto off_unless = [this, map](int64_t owner, std::initializer_list<Feature> features) {
        if (map == owner) return;
        for (Feature f : features)
            set_feature(f, false);
    };
    off_unless(1, {FIREFLIES});
    off_unless(2, {CANYON_ASSETS, DUST, DIRT});
    off_unless(3, {CAVE_ASSETS, WATER_DRIP});
    off_unless(4, {TEMPLE_ASSETS, TEMPLE_FG_ASSETS, BG_RAIN});
    off_unless(5, {FORTRESS_MIDGROUND, FIRE_FG_ASSETS, SMOKE_1, SMOKE_2, EMBERS_LEFT, EMBERS_RIGHT});
    off_unless(7, {FG_SHADER, EMBERS_LEFT, EMBERS_RIGHT});
    off_unless(8, {FIRE_FG_ASSETS, CANYON_ASSETS, ASHES});
    off_unless(9, {CAVE_ASSETS, WATER_DRIP});
    off_unless(10, {TEMPLE_ASSETS, TEMPLE_FG_ASSETS, FG_RAIN});
}

void BattleBackground::change_background(int64_t map) {
    // Index 0, negative numbers and numbers past the table show the debug picture instead.
    const bool known = map > 0 && map < static_cast<int64_t>(foregrounds.size());
    show_art(foreground_sprite_, known ? foregrounds[static_cast<size_t>(map)] : debug_art, foreground_);
    const double m = ambient_divisor();
    // At a setting of 0 no recurring effect is scheduled, while the standing props and emitters
    // still come on.
    const bool ambient = map_effect_mult > 0.0;
    auto on = [this](std::initializer_list<Feature> features) {
        for (Feature f : features)
            set_feature(f, true);
    };
    switch (map) {
        case 1:
            on({FIREFLIES});
            break;
        case 2:
            on({CANYON_ASSETS});
            // The first dust comes after 8 to 15 seconds at full pace, and after 16 to 30 at the
            // slowest.
            if (ambient) schedule(uniform(8.0, 15.0) / m);
            break;
        case 3:
            on({CAVE_ASSETS});
            if (ambient) schedule(uniform(5.0, 10.0) / m);
            break;
        case 4:
            on({TEMPLE_ASSETS, TEMPLE_FG_ASSETS, BG_RAIN});
            show_art(background_sprite_, TEMPLE_BACKGROUND, background_);
            if (ambient) schedule(5.0 / m);
            break;
        case 5:
            on({FORTRESS_MIDGROUND, FORTRESS_BACKGROUND_ASSETS, FIRE_FG_ASSETS, SMOKE_1, SMOKE_2, EMBERS_LEFT,
                EMBERS_RIGHT});
            show_art(background_sprite_, FORTRESS_BACKGROUND, background_);
            break;
        case 6: {
            cosmos_->set_self_modulate(Color(1, 1, 1, 0));
            // An earlier fade still running would drive the same alpha as the new one, so it is
            // ended first.
            if (cosmos_tween_) cosmos_tween_->kill();
            cosmos_tween_ = create_tween();
            cosmos_tween_
                ->tween_property(cosmos_->self_modulate_property(), Color(1, 1, 1, 1), COSMOS_FADE_SEC)
                ->set_trans(engine::Tween::TRANS_SINE)
                ->set_ease(engine::Tween::EASE_OUT);
            // Queued rather than played, so it does not cut off a transition that is under way.
            animation_player_->queue(StringName("cosmos"));
            break;
        }
        case 7:
            on({FIRE_FG_ASSETS, FG_SHADER, EMBERS_LEFT, EMBERS_RIGHT});
            break;
        case 8:
            on({CANYON_ASSETS, ASHES});
            break;
        case 9:
            on({CAVE_ASSETS, WATER_DRIP});
            break;
        case 10:
            on({TEMPLE_ASSETS, TEMPLE_FG_ASSETS, FG_RAIN, BG_RAIN});
            show_art(background_sprite_, TEMPLE_BACKGROUND, background_);
            if (ambient) schedule(5.0 / m);
            break;
        case 11:
            // Map 11 has no row of its own in disable_other_feature. Its four features stand in
            // the rows of maps 2, 5 and 8, which clear them when the stage moves on to a map that
            // does not use them.
            on({FORTRESS_MIDGROUND, SMOKE_2, CANYON_ASSETS, ASHES});
            show_art(background_sprite_, FORTRESS_BACKGROUND, background_);
            break;
        default:
            break;
    }
}

// The timer can still fire in the first half of a transition, before the swap stops it. Playing at
// once would then break off the transition and lose its swap, so the animation waits in the queue.
void BattleBackground::play_map_animation(std::string_view name) {
    const StringName anim{name};
    if (animation_player_->get_current_animation() == StringName("transition"))
        animation_player_->queue(anim);
    else
        animation_player_->play(anim);
}

void BattleBackground::_on_effect_timer_timeout() {
    // If the setting has dropped to 0 since the last round, this effect still plays but no further
    // one is scheduled. The chain starts again with the next change_background.
    const bool ambient = map_effect_mult > 0.0;
    const double m = ambient_divisor();
    switch (current_map) {
        case 2: {
            // Dust and dirt are toggled together, with the dust's state deciding for both.
            const bool now_on = !feature_on(DUST);
            set_feature(DUST, now_on);
            set_feature(DIRT, now_on);
            // A gust lasts 5 to 10 seconds and the calm after it 10 to 20. These waits are not
            // stretched by the divisor.
            if (ambient) schedule(now_on ? uniform(5.0, 10.0) : uniform(10.0, 20.0));
            break;
        }
        case 3: {
            if (audio != nullptr) audio->play_map_sfx(1);
            static constexpr std::array<std::string_view, 3> bats{"bat1", "bat2", "bat3"};
            play_map_animation(bats[static_cast<size_t>(engine::global_rng().randi_range(0, 2))]);
            if (ambient) schedule(uniform(5.0, 25.0) / m);
            break;
        }
        case 4:
        case 10: {
            if (audio != nullptr) audio->play_map_sfx(0);
            const auto spot = static_cast<size_t>(engine::global_rng().randi_range(0, LIGHTNING_SPAWNS - 1));
            // Place and mirroring are chosen before the animation, whose first key shows the bolt.
            bolt_->set_position(lightning_spawns_[spot]);
            bolt_->set_flip_h(engine::global_rng().randf() < 0.5);
            play_map_animation(current_map == 4 ? "thunderstrike" : "thunderstrike_temple_ruined");
            if (ambient) schedule(uniform(2.0, 15.0) / m);
            break;
        }
        default:
            break;
    }
}

void BattleBackground::screen_flash(bool last_one) {
    if (audio != nullptr) audio->play_boss_sfx(5);
    if (last_one) {
        // Ends a running warble and makes the cosmos transparent before the last flash.
        stop_warble();
        // At a speed of 0.2 the 1.5 second flicker lasts 7.5 seconds. The scale belongs to the
        // whole player, not to this one animation.
        animation_player_->set_speed_scale(FLASH_SPEED);
        boss_explosion_->show();
        boss_explosion_->set_emitting(true);
    }
    animation_player_->play(StringName("final_boss_tour"));
}

void BattleBackground::start_warble(int64_t cycles, double amplitude, double duration) {
    // Must come before the flag and the new tween are set, since stop_warble clears both. A warble
    // that ran to its end also leaves its tween here and passes through this step.
    if (warble_tween_) stop_warble();
    warbling = true;
    warble_tween_ = create_tween();
    const auto high = static_cast<float>(amplitude);
    // A cycle is one swing to the amplitude and one back to 0.5, each taking the given duration: 3
    // cycles of 0.5 seconds last 3 seconds. The cosmos is left at alpha 0.5, not transparent. With
    // 0 cycles just the closing callback remains.
    for (int64_t i = 0; i < cycles; ++i) {
        warble_tween_->tween_property(cosmos_->self_modulate_property(), Color(1, 1, 1, high), duration)
            ->set_trans(engine::Tween::TRANS_SINE)
            ->set_ease(engine::Tween::EASE_IN_OUT);
        warble_tween_->tween_property(cosmos_->self_modulate_property(), Color(1, 1, 1, 0.5f), duration)
            ->set_trans(engine::Tween::TRANS_SINE)
            ->set_ease(engine::Tween::EASE_IN_OUT);
    }
    warble_tween_->tween_callback([this] { warbling = false; }, this);
}

void BattleBackground::stop_warble() {
    if (warble_tween_) warble_tween_->kill();
    warble_tween_ = engine::Ref<engine::Tween>();
    // A killed tween does not reach its closing callback, so the flag is cleared here.
    warbling = false;
    cosmos_->set_self_modulate(Color(1, 1, 1, 0));
}

} // namespace game
