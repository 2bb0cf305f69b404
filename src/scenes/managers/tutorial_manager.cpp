/*
 * Runs the battle's lessons one at a time: trigger_tutorial picks the first lesson whose subject
 * is there and whose flag is unset, and continue_tutorial lays out the current step with its text,
 * panel and pointer. The OK button and the timeout both end in close, which moves a two-part
 * lesson to its second half or fades the lesson out. The two parts are told apart by
 * awaiting_continue, which continue_tutorial sets and close reads, while tutorial_active blocks a
 * new lesson until the current one closes. Listeners of tutorial_event get false when a lesson
 * starts and true once its fade-out has finished.
 */
#include "scenes/managers/tutorial_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/color.h"
#include "engine/i18n/translation_server.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/nodes2d/line2d.h"
#include "engine/random/global_rng.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/task.h"
#include "engine/scene/timer.h"
#include "engine/ui/check_box.h"
#include "engine/ui/panel.h"
#include "interfaces/hud_interface.h"
#include "interfaces/scene_groups.h"
#include "resources/connection_faults.h"
#include "resources/keys/profile_keys.h"
#include "resources/tree_servers.h"
#include "scenes/characters/character.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stage_settings.h"
#include "services/game_manager.h"

namespace game {

namespace {

using engine::Color;
using engine::StringName;
using engine::Vector2;

constexpr Vector2 PANEL_SIZE{200.0f, 86.0f};
// The line ends here, measured from the panel's top left corner: x 0 is its left edge and y 43 is
// half of the panel's height of 86. A change to the panel's height needs this changed with it.
constexpr Vector2 LINE_MARKER{0.0f, 43.0f};
// The lesson texts run to four or five lines of the panel.
constexpr int64_t TEXT_FONT_SIZE = 8;
constexpr double FADE_SEC = 0.3;

// The ring drawn around the subject of a lesson.
class TutorialCircle : public engine::Node2D {
public:
    TutorialCircle() : engine::Node2D("Circle") {}

protected:
    void _draw(engine::CanvasDrawer& drawer) override {
        // Drawn round the node's own origin, so setting the node's position centres the ring on
        // the subject.
        drawer.draw_circle(Vector2(), TutorialManager::CIRCLE_RADIUS, Color(1.0f, 0.85f, 0.3f, 1.0f), false,
                           2.0f);
    }
};

// fn is taken by value so that it lives in the coroutine while it waits; a reference to the
// caller's function could be gone by the next frame.
engine::Task after_one_frame(std::function<void()> fn) {
    co_await engine::next_frame();
    fn();
}

// The lessons in the order they are offered: subject, flag, first step.
enum class Subject { READY, AURA, SYNERGY, NONE, PICKUP, MAGIC, BOSS };
// first_step is an index into text_lines and a case of continue_tutorial, so the steps there and
// this table have to change together.
struct Lesson {
    Subject subject;
    std::string_view flag;
    int64_t first_step;
};
// Order is priority. Subject::NONE counts as present at all times, so the pick-up, magic and boss
// lessons below it wait until the MOVE_CHARACTERS flag is set, while the three above it can come
// before it.
constexpr std::array<Lesson, 7> LESSONS{{{Subject::READY, keys::tutorial::SYNERGY_READY, 10},
                                         {Subject::AURA, keys::tutorial::AURAS, 5},
                                         {Subject::SYNERGY, keys::tutorial::SYNERGY, 2},
                                         {Subject::NONE, keys::tutorial::MOVE_CHARACTERS, 0},
                                         {Subject::PICKUP, keys::tutorial::PICK_UPS, 7},
                                         {Subject::MAGIC, keys::tutorial::MAGIC, 8},
                                         {Subject::BOSS, keys::tutorial::BOSS_ATTACK, 11}}};

} // namespace

TutorialManager::TutorialManager(std::string name) : engine::Node2D(std::move(name)) {
    add_to_group(StringName(GROUP));
    // Names count from 1 and steps from 0: step 0 shows "TUTORIAL1" and step 10 shows
    // "TUTORIAL11".
    for (int64_t i = 1; i <= STEPS; ++i)
        text_lines.push_back("TUTORIAL" + std::to_string(i));
    // The boss bars stack under the top band from x 140 to 340: the boxes stand below their stack.
    window_positions = {Vector2(270, 104), Vector2(270, 150), Vector2(140, 150)};
    set_z_index(95);
    // The children are made here rather than on entering the tree, so the other methods can use
    // their pointers from construction on.
    build();
    hide();
}

TutorialManager::~TutorialManager() = default;

void TutorialManager::build() {
    circle_ = add_child(std::make_unique<TutorialCircle>());
    line_ = create_child<engine::Line2D>("Line");
    // Two points are put in at once because move_circle, animate_line and _process change points 0
    // and 1 by index and add none.
    line_->set_points({Vector2(), Vector2()});
    line_->set_width(1.0f);
    line_->set_default_color(Color(1.0f, 0.85f, 0.3f, 1.0f));
    line_connector_ = create_child<engine::Node2D>("LineConnector");
    panel_ = create_child<engine::Panel>("TutorialPanel");
    panel_->set_size(PANEL_SIZE);
    text_ = panel_->create_child<LocalizedLabel>("TutorialText");
    text_->set_position(Vector2(6, 4));
    // Leaves the bottom row free: the text takes y 4 to 62 of the panel, the button and the skip
    // box y 66 to 82. Across, the box ends at x 94 and the button starts at x 138.
    text_->set_size(Vector2(PANEL_SIZE.x - 12.0f, PANEL_SIZE.y - 28.0f));
    text_->add_theme_font_size_override("font_size", static_cast<int>(TEXT_FONT_SIZE));
    text_->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    ok_button_ = panel_->create_child<AudioButton>("OKButton");
    ok_button_->set_position(Vector2(PANEL_SIZE.x - 62.0f, PANEL_SIZE.y - 20.0f));
    ok_button_->set_size(Vector2(56, 16));
    // "Continue" and "Ok!" both show at the panel's text size.
    ok_button_->fit_mode = AudioButton::NONE;
    ok_button_->add_theme_font_size_override("font_size", static_cast<int>(TEXT_FONT_SIZE));
    ok_button_->pressed.connect(this, [this] { _on_ok_button_pressed(); });
    skip_box_ = panel_->create_child<engine::CheckBox>("SkipCheckBox");
    skip_box_->set_position(Vector2(4, PANEL_SIZE.y - 20.0f));
    skip_box_->set_size(Vector2(90, 16));
    skip_box_->add_theme_font_size_override("font_size", static_cast<int>(TEXT_FONT_SIZE));
    write_texts_on_entering(*skip_box_, [box = skip_box_](const engine::TranslationServer& texts) {
        box->set_text(texts.translate("Skip Tutorials"));
    });
    skip_box_->toggled.connect(this, [this](bool on) { _on_skip_checkbox_toggled(on); });
    auto marker = [this](const char* name, Vector2 at) {
        auto* m = create_child<engine::Node2D>(name);
        m->set_position(at);
        return m;
    };
    magic_marker_ = marker("MagicMarker", Vector2(240, 250));
    mana_marker_ = marker("ManaMarker", Vector2(160, 262));
    left_marker_ = marker("LeftMarker", Vector2(20, 60));
    aura_panel_marker_ = marker("AuraPanelMarker", Vector2(270, 100));
    step4_marker_ = marker("Step4Marker", Vector2(240, 20));
    timeout_ = create_child<engine::Timer>("Timeout");
    // One-shot, since continue_tutorial starts it afresh at each step; a repeating timer could
    // close again during the fade-out.
    timeout_->set_one_shot(true);
    timeout_->set_wait_time(TIMEOUT_SEC);
    timeout_->timeout.connect(this, [this] { _on_timeout_timeout(); });
    animation_player_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    for (const auto& [name, from, to] :
         {std::tuple{"fade_in", 0.0f, 1.0f}, std::tuple{"fade_out", 1.0f, 0.0f}}) {
        auto anim = engine::Ref<engine::Animation>(new engine::Animation());
        anim->set_length(FADE_SEC);
        // The track sets the manager's own modulate, so panel, ring and line fade together as its
        // children.
        const int track =
            anim->add_value_track<float>([this](const float& a) { set_modulate(Color(1, 1, 1, a)); }, this);
        anim->value_track_insert_key(track, 0.0, from);
        anim->value_track_insert_key(track, FADE_SEC, to);
        animation_player_->add_animation(StringName(name), anim);
    }
    animation_player_->animation_finished.connect(this, [this](const StringName& name) {
        // The end of "fade_in" comes through here too and must not hide the lesson that has just
        // appeared.
        if (name != StringName("fade_out")) return;
        tutorial_event.emit(true);
        hide();
    });
}

void TutorialManager::set_game_manager(GameManager* gm) {
    game_manager_ = gm;
    // With no game manager the dictionary is empty, so flag_set reads each lesson as not yet
    // shown.
    tutorial_dict = gm != nullptr ? gm->progress().tutorial : engine::Dictionary();
}

void TutorialManager::_enter_tree() {
    engine::Node2D::_enter_tree();
    handed_game_manager(game_manager_, "TutorialManager");
    set_process(true);
}

void TutorialManager::_process(double /*delta*/) {
    // The connector is what the tween moves; the line's far end follows it here while the glide
    // runs. Points are relative to the line's node, hence the subtraction.
    if (line_active) line_->set_point_position(1, line_connector_->get_position() - line_->get_position());
}

// A missing key and a key holding false both count as unset.
bool TutorialManager::flag_set(std::string_view key) const {
    const engine::Variant k{StringName(key)};
    return tutorial_dict.has(k) && tutorial_dict.get(k, false).as_bool();
}

void TutorialManager::set_item_scene(engine::Node2D* pickup) {
    item_scene = pickup;
}

void TutorialManager::trigger_tutorial() {
    // Safe to call again while a lesson runs: nothing changes and the subjects stay set for a
    // later call.
    if (tutorial_active) return;
    for (const Lesson& lesson : LESSONS) {
        bool present = false;
        switch (lesson.subject) {
            case Subject::READY:
                present = synergy_hero_ready.is_valid();
                break;
            case Subject::AURA:
                present = aura_hero.is_valid();
                break;
            case Subject::SYNERGY:
                present = synergy_hero.is_valid();
                break;
            case Subject::NONE:
                present = true;
                break;
            case Subject::PICKUP:
                present = item_scene.is_valid();
                break;
            case Subject::MAGIC:
                present = has_magic;
                break;
            case Subject::BOSS:
                present = boss_attack.is_valid();
                break;
        }
        // A lesson already shown is passed over even when its subject is present, so the search
        // goes on to lower priorities. If none fits, the call ends without an event.
        if (!present || flag_set(lesson.flag)) continue;
        tutorial_active = true;
        tutorial_event.emit(false);
        tutorial_progress = lesson.first_step;
        continue_tutorial();
        // Marks the lesson when it opens, not when it closes, so the next call moves on to another
        // one.
        tutorial_dict.set(engine::Variant(StringName(lesson.flag)), true);
        return;
    }
}

// The subjects are held weakly because units and pick-ups can go during a battle; one that is gone
// yields the fallback, which continue_tutorial gives as the ring's present place.
Vector2 TutorialManager::position_of(const engine::WeakRef<engine::Node2D>& subject, Vector2 fallback) {
    const engine::Node2D* node = subject.get();
    // Where the player sees it on the canvas (the lessons stand on the canvas, the field moves with
    // the camera).
    return node != nullptr ? node->get_global_transform_with_canvas().get_origin() : fallback;
}

Vector2 TutorialManager::random_window_position() const {
    if (window_positions.empty()) return Vector2(270, 104);
    // The range includes both ends, so three positions draw an index from 0 to 2. The empty list
    // is handled above, where last would be -1.
    const auto last = static_cast<int64_t>(window_positions.size()) - 1;
    return window_positions[static_cast<size_t>(engine::global_rng().randi_range(0, last))];
}

Vector2 TutorialManager::line_marker_position() const {
    return panel_->get_position() + LINE_MARKER;
}

// Shows the step in tutorial_progress and settles whether another follows. Steps 0, 2, 5 and 8 set
// awaiting_continue, so close goes on to 1, 3, 6 and 9; steps 7, 10 and 11 are whole lessons by
// themselves.
void TutorialManager::continue_tutorial() {
    show();
    // The previous lesson's close left the button disabled.
    ok_button_->set_disabled(false);
    timeout_->start();
    // Read before anything moves: a step whose subject is gone keeps the ring where it stands.
    const Vector2 here = circle_->get_position();
    switch (tutorial_progress) {
        case 0: {
            // The director's first hero.
            engine::Node2D* hero = nullptr;
            if (BattleDirectorInterface* director = director_.get()) {
                // heroes_ is a working list, emptied before and after use so that no hero pointers
                // stay in it between steps.
                heroes_.clear();
                director->list_side(true, heroes_);
                if (!heroes_.empty()) hero = heroes_.front();
                heroes_.clear();
            } else {
                ConnectionFaults::missing("battle director", "battle tutorial");
            }
            place_step(random_window_position(), true,
                       position_of(engine::WeakRef<engine::Node2D>(hero), here));
            awaiting_continue = true;
            break;
        }
        case 2:
            place_step(random_window_position(), true, position_of(synergy_hero, here));
            awaiting_continue = true;
            break;
        case 4:
            place_step(random_window_position(), true, step4_marker_->get_position());
            break;
        case 5:
            place_step(aura_panel_marker_->get_position(), true, position_of(aura_hero, here));
            awaiting_continue = true;
            break;
        case 7:
            place_step(left_marker_->get_position(), true, position_of(item_scene, here));
            awaiting_continue = false;
            break;
        case 8:
            place_step(left_marker_->get_position(), true, magic_marker_->get_position());
            awaiting_continue = true;
            break;
        case 9:
            // The second half of the magic lesson: the panel stays where it is and just the
            // pointer moves, from the magic marker to the mana marker, with no new fade-in.
            move_circle(mana_marker_->get_position(), line_marker_position());
            awaiting_continue = false;
            break;
        case 10:
            place_step(random_window_position(), true, position_of(synergy_hero_ready, here));
            awaiting_continue = false;
            break;
        case 11:
            place_step(random_window_position(), true, position_of(boss_attack, here));
            awaiting_continue = false;
            break;
        default: // the second halves 1, 3 and 6 keep the panel and the pointer
            awaiting_continue = false;
            break;
    }
    set_tutorial_text(tutorial_progress);
    // Has to follow the switch, which decides awaiting_continue for this step.
    ok_button_->set_key(awaiting_continue ? "Continue" : "Ok!");
}

// Places the panel at once, but the pointer and the fade-in a frame later when in the tree. The
// pointer's target is fixed at the call, while the line's end is read from the panel when the
// pointer is placed.
void TutorialManager::place_step(Vector2 panel_position, bool place_panel, Vector2 pointer) {
    if (place_panel) move_panel(panel_position);
    // Each placed step takes a new number, and a waiting call with an older one does nothing. Two
    // steps placed within one frame thus move the pointer once, for the later step.
    const uint64_t generation = ++step_generation_;
    auto point = [this, generation, pointer] {
        if (generation != step_generation_) return;
        move_circle(pointer, line_marker_position());
        animation_player_->play(StringName("fade_in"));
    };
    if (is_inside_tree())
        start_task(after_one_frame(point));
    else
        point();
}

void TutorialManager::set_tutorial_text(int64_t step) {
    // A step outside the list leaves the text as it was.
    if (step < 0 || step >= static_cast<int64_t>(text_lines.size())) return;
    std::string key = text_lines[static_cast<size_t>(step)];
    const bool mobile = game_manager_ != nullptr && game_manager_->session().system == "Mobile";
    // Lines listed in mobile_lines have a wording of their own on mobile: "TUTORIAL1" would become
    // "TUTORIAL1-M". Other lines keep the common key.
    if (mobile && std::find(mobile_lines.begin(), mobile_lines.end(), key) != mobile_lines.end()) key += "-M";
    text_->set_key(key);
}

void TutorialManager::move_panel(Vector2 position) {
    // The whole panel stays on the canvas and below the HUD's top band, so its first line is read.
    constexpr float MARGIN = 2.0f, CANVAS_W = 480.0f, CANVAS_H = 270.0f;
    const float top = HudInterface::TOP_BAND_BOTTOM + MARGIN;
    // x is held from 2 to 278 (480 - 200 - 2) and y goes down to at most 182 (270 - 86 - 2).
    // std::clamp needs its low bound no higher than its high one, so the top band plus margin must
    // not pass 182.
    position.x = std::clamp(position.x, MARGIN, CANVAS_W - PANEL_SIZE.x - MARGIN);
    position.y = std::clamp(position.y, top, CANVAS_H - PANEL_SIZE.y - MARGIN);
    panel_->set_position(position);
}

// Puts the ring on target and starts the line at the ring's edge on the side facing origin. For a
// target of (100, 100) and an origin of (100, 200) the direction is (0, 1), so the line starts
// CIRCLE_RADIUS below the centre.
void TutorialManager::move_circle(Vector2 target, Vector2 origin) {
    circle_->set_position(target);
    line_->set_position(target);
    const Vector2 toward = origin - target;
    const float length = toward.length();
    // With target and origin at the same point there is no direction to take, and dividing by the
    // zero length would give NaN; the line then leaves to the right.
    const Vector2 direction = length > 0.0f ? toward / length : Vector2(1, 0);
    line_->set_point_position(0, direction * CIRCLE_RADIUS);
    // Both ends start at the same point, so the line has no length until the connector glides away
    // from the ring.
    line_->set_point_position(1, direction * CIRCLE_RADIUS);
    line_connector_->set_position(target + direction * CIRCLE_RADIUS);
    line_target = origin;
    animate_line();
}

void TutorialManager::animate_line() {
    line_active = true;
    // An earlier glide still running would pull the connector towards its old target and end the
    // new one's line_active early.
    if (line_tween_) line_tween_->kill();
    // Outside the tree no tween is made, so the line is drawn to its end at once.
    if (!is_inside_tree()) {
        line_connector_->set_position(line_target);
        line_->set_point_position(1, line_target - line_->get_position());
        line_active = false;
        return;
    }
    line_tween_ = create_tween();
    line_tween_->tween_property(line_connector_->position_property(), line_target, LINE_GLIDE_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_OUT);
    line_tween_->tween_callback(
        [this] {
            // Sets the far end once more at the glide's end: with line_active off, _process no
            // longer follows the connector and the line could stop short.
            line_->set_point_position(1, line_connector_->get_position() - line_->get_position());
            line_active = false;
        },
        this);
}

// Ends the current step, for the button and the timeout alike. In the first half of a lesson this
// opens the second half and returns, so the skip box is not looked at until the lesson's last
// step.
void TutorialManager::close(bool look_at_skip) {
    timeout_->stop();
    if (awaiting_continue) {
        tutorial_progress += 1;
        continue_tutorial();
        return;
    }
    ok_button_->set_disabled(true);
    animation_player_->play(StringName("fade_out"));
    // Cleared as the fade-out starts, before tutorial_event reports the end, so trigger_tutorial
    // can already open another lesson during the fade.
    tutorial_active = false;
    // Skipping sets each flag the dictionary holds and writes the result to the profile; without a
    // game manager the flags change here alone and nothing is saved.
    if (look_at_skip && skip) {
        for (const engine::Variant& key : tutorial_dict.keys())
            tutorial_dict.set(key, true);
        if (game_manager_ != nullptr) {
            game_manager_->progress().tutorial = tutorial_dict;
            game_manager_->save_profile();
        }
    }
}

void TutorialManager::_on_ok_button_pressed() {
    close(true);
}

void TutorialManager::_on_timeout_timeout() {
    // Running out of time does not count as agreeing to skip: a ticked box is left unread here.
    close(false);
}

void TutorialManager::_on_skip_checkbox_toggled(bool on) {
    // Just remembered; it takes effect when the button closes a lesson's last step, so the player
    // can untick it before then.
    skip = on;
}

} // namespace game
