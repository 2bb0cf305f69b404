/*
 * Builds and runs the screen on which two heroes are picked and merged into one. create()
 * assembles the nodes and then the animations; entering the tree starts a coroutine that walks the
 * figures in and opens the choosing. A drop leads, one frame later, to a fresh look at both
 * plinths, which sets the pair flag, the result panel and the ascend button. state_ goes from
 * opening through choosing to closing, with ascending in between when a pair is accepted, and the
 * handlers test it. Heroes are held weakly and looked up again through hero_of(), since they can
 * leave the battle meanwhile. Cancelling and continuing both end in close().
 */
#include "scenes/screens/ascension_screen.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/render/atlas_texture.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/audio_manager_interface.h"
#include "resources/connection_faults.h"
#include "resources/keys/unit_keys.h"
#include "resources/tree_servers.h"
#include "scenes/characters/character.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/ascension_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/ascension_figure.h"
#include "scenes/screens/ascension_input.h"
#include "scenes/screens/ascension_stand_point.h"
#include "services/game_manager.h"

namespace game {

using engine::Vector2;

namespace {

// These names link the animations registered in build_animations() to the play_animation() calls
// and to the tests of the animation now playing.
const engine::StringName SLIDE_IN("slide_in");
const engine::StringName PLINTHS_FALL("plinths_fall");
const engine::StringName SHOW_BUTTON("show_button");
const engine::StringName HIDE_BUTTON("hide_button");
const engine::StringName ASCEND("ascend");
const engine::StringName SLIDE_OUT("slide_out");

// Resting spots of the plinths, 40 to each side of the middle of the 480 wide screen. Both start
// at PLINTH_START_Y, above the top edge, and fall to these.
constexpr Vector2 PLINTH1_AT{200.0f, 100.0f};
constexpr Vector2 PLINTH2_AT{280.0f, 100.0f};
constexpr float PLINTH_START_Y = -40.0f;
// The grid of stand points fits the 480 by 270 screen: the tenth column is at 24 + 9 * 48 = 456
// and the fifth row at 140 + 4 * 26 = 244.
constexpr Vector2 FIRST_POINT_AT{24.0f, 140.0f};
constexpr Vector2 POINT_SPACING{48.0f, 26.0f};

// Hands the label to its parent, which owns it from then on, and returns a borrowed pointer of the
// concrete type, so callers can go on to set members such as fit_mode.
template <class T> T* make_label(engine::Node* parent, std::unique_ptr<T> made, Vector2 at, Vector2 size) {
    T* label = parent->add_child(std::move(made));
    label->set_position(at);
    label->set_custom_minimum_size(size);
    label->set_size(size);
    label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return label;
}

AudioButton* make_button(engine::TranslationServer& texts, engine::Node* parent, const char* name,
                         const char* key, Vector2 at, Vector2 size) {
    auto* button = parent->add_child(std::make_unique<AudioButton>(texts, name));
    button->set_position(at);
    button->set_size(size);
    button->set_key(key);
    return button;
}

// Changes the alpha of the modulate colour alone, so any tint stays and the item's own colour is
// untouched. The flash relies on this: its colour is opaque white throughout, and only this alpha
// hides it.
void set_alpha(engine::CanvasItem* item, float alpha) {
    engine::Color c = item->get_modulate();
    c.a = alpha;
    item->set_modulate(c);
}

} // namespace

// The pause shrinks as the party grows, so that a big party does not take much longer to walk in:
// 10 heroes at 0.05 take 0.5 seconds, 30 at 0.03 take 0.9, and 50 at 0.02 take 1.
double AscensionScreen::pace_for(size_t hero_count) {
    if (hero_count > 30) return 0.02;
    if (hero_count > 20) return 0.03;
    if (hero_count > 10) return 0.04;
    return 0.05;
}

AscensionScreen::AscensionScreen(std::string name) : engine::Node2D(std::move(name)) {
    // Per-frame processing is needed to notice heroes who leave the battle, and input to speed up
    // the ascension with a click.
    set_process(true);
    set_process_input(true);
}

AscensionScreen::~AscensionScreen() = default;

std::unique_ptr<AscensionScreen> AscensionScreen::create(engine::TranslationServer& translations) {
    auto screen = std::make_unique<AscensionScreen>();
    // The scene has to come first, because the animation tracks capture raw pointers to its nodes.
    screen->build_scene(translations);
    screen->build_animations();
    return screen;
}

void AscensionScreen::register_scene(engine::SceneRegistry& registry) {
    // A registry without the game's services has no texts for it: the fault, and the keys shown.
    registry.register_scene(PATH, [] { return create(texts_or_fault(nullptr, "AscensionScreen")); });
}

// Creates the whole node tree and keeps raw pointers to the parts that later code drives; the
// parents own the nodes. The signals are connected at the end, when the buttons they belong to
// exist.
void AscensionScreen::build_scene(engine::TranslationServer& texts) {
    auto* background = add_child(std::make_unique<engine::ColorRect>("Background"));
    background->set_size(Vector2(480.0f, 270.0f));
    background->set_color(engine::Color(0.05f, 0.03f, 0.1f, 0.85f));
    // Decorative controls ignore the mouse, so that they do not catch clicks meant for the figures
    // and buttons.
    background->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);

    // The header takes the width left of the cancel button, which has room for its longest caption.
    header = make_label(this, std::make_unique<LocalizedLabel>(texts, "Header"), Vector2(8.0f, 4.0f),
                        Vector2(372.0f, 16.0f));
    header->fit_mode = LocalizedLabel::NONE;
    header->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    header->set_key(HEADER_KEY);
    cancel_button =
        make_button(texts, this, "CancelButton", CANCEL_KEY, Vector2(386.0f, 3.0f), Vector2(90.0f, 18.0f));

    placement_points = create_child<engine::Node2D>("PlacementPoints");
    for (int i = 0; i < STAND_POINT_COUNT; ++i) {
        // The name is the point's index in decimal; collect_stand_points() parses it back into the
        // id, so a renamed point would lose its number.
        auto* point = placement_points->create_child<AscensionStandPoint>(std::to_string(i));
        // Columns come from the remainder and rows from the quotient: point 23 is in column 3 of
        // row 2, at x 24 + 3 * 48 = 168 and y 140 + 2 * 26 = 192.
        point->set_position(Vector2(FIRST_POINT_AT.x + POINT_SPACING.x * float(i % STAND_POINT_COLUMNS),
                                    FIRST_POINT_AT.y + POINT_SPACING.y * float(i / STAND_POINT_COLUMNS)));
    }
    // Each tuple carries the address of a member pointer, so the loop fills plinth_point1 and
    // plinth_point2 themselves.
    for (auto [point, name, at] : {std::tuple{&plinth_point1, "Plinth1", PLINTH1_AT},
                                   std::tuple{&plinth_point2, "Plinth2", PLINTH2_AT}}) {
        *point = create_child<AscensionStandPoint>(name);
        (*point)->row = 1;
        (*point)->set_position(Vector2(at.x, PLINTH_START_Y));
        // The stone is a child of the point, so it moves along when the fall animation moves the
        // point.
        auto* stone = (*point)->create_child<engine::ColorRect>("Stone");
        stone->set_position(Vector2(-16.0f, 12.0f));
        stone->set_size(Vector2(32.0f, 8.0f));
        stone->set_color(engine::Color(0.55f, 0.55f, 0.6f, 1.0f));
        stone->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    }
    // The entrances lie 24 outside the left and right edges of the screen, so figures placed there
    // start out of view.
    left_entrance = create_child<engine::Node2D>("LeftEntrance");
    left_entrance->set_position(Vector2(-24.0f, 190.0f));
    right_entrance = create_child<engine::Node2D>("RightEntrance");
    right_entrance->set_position(Vector2(504.0f, 190.0f));
    char_holder = create_child<engine::Node2D>("CharHolder");

    ascend_button =
        make_button(texts, this, "AscendButton", ASCEND_KEY, Vector2(210.0f, 118.0f), Vector2(60.0f, 14.0f));
    ascend_button->hide();

    // Two empty nodes mark where the result panel rests: at x 500 it is past the right edge, and
    // at x 362 its width of 112 ends at 474, just inside the screen.
    outcome.result_initial = create_child<engine::Node2D>("ResultInitial");
    outcome.result_initial->set_position(Vector2(500.0f, 30.0f));
    outcome.result_final = create_child<engine::Node2D>("ResultFinal");
    outcome.result_final->set_position(Vector2(362.0f, 30.0f));
    outcome.result_holder = add_child(std::make_unique<engine::Panel>("ResultHolder"));
    outcome.result_holder->set_position(outcome.result_initial->get_position());
    outcome.result_holder->set_size(Vector2(112.0f, 56.0f));
    outcome.result_holder->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    outcome.result_holder->hide();
    outcome.result_char_icon =
        outcome.result_holder->add_child(std::make_unique<engine::TextureRect>("ResultCharIcon"));
    outcome.result_char_icon->set_position(Vector2(4.0f, 4.0f));
    outcome.result_char_icon->set_size(Vector2(32.0f, 32.0f));
    outcome.result_char_icon->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    outcome.result_char_name_label =
        make_label(outcome.result_holder, std::make_unique<LocalizedLabel>(texts, "ResultCharNameLabel"),
                   Vector2(40.0f, 8.0f), Vector2(68.0f, 24.0f));
    outcome.result_char_name_label->fit_mode = LocalizedLabel::NONE;
    glossary_button = make_button(texts, outcome.result_holder, "GlossaryButton", GLOSSARY_KEY,
                                  Vector2(40.0f, 38.0f), Vector2(68.0f, 14.0f));
    // The glossary button takes no clicks until show_result() finds that the pair's class is
    // already discovered.
    glossary_button->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);

    outcome.ascended_sprite = add_child(std::make_unique<engine::TextureRect>("AscendedSprite"));
    // 224 plus half the width of 32 is 240, midway between the plinths.
    outcome.ascended_sprite->set_position(Vector2(224.0f, 56.0f));
    outcome.ascended_sprite->set_size(Vector2(32.0f, 32.0f));
    outcome.ascended_sprite->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    outcome.ascended_sprite->hide();
    outcome.ascended_name = make_label(this, std::make_unique<engine::Label>("AscendedName"),
                                       Vector2(140.0f, 24.0f), Vector2(200.0f, 12.0f));
    outcome.ascended_name->hide();
    outcome.class_name_label = make_label(this, std::make_unique<LocalizedLabel>(texts, "ClassName"),
                                          Vector2(140.0f, 38.0f), Vector2(200.0f, 12.0f));
    outcome.class_name_label->fit_mode = LocalizedLabel::NONE;
    outcome.class_name_label->hide();
    continue_button = make_button(texts, this, "ContinueButton", CONTINUE_KEY, Vector2(200.0f, 118.0f),
                                  Vector2(80.0f, 14.0f));
    continue_button->hide();

    flash = add_child(std::make_unique<engine::ColorRect>("Flash"));
    flash->set_size(Vector2(480.0f, 270.0f));
    flash->set_color(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    flash->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    // The flash covers the whole screen from the start but is fully transparent until the ascend
    // animation raises its alpha.
    set_alpha(flash, 0.0f);

    animater = create_child<engine::AnimationPlayer>("Animater");
    battle_input = create_child<AscensionInput>("BattleInput");
    battle_input->target_layer = FIGURE_INPUT_LAYER;
    // The input node gets the address of the screen's own list, so it sees figures being added and
    // removed without being told.
    battle_input->figures = &ascension_characters;

    ascend_button->pressed.connect(this, [this] { _on_ascend_button_pressed(); });
    continue_button->pressed.connect(this, [this] { _on_continue_button_pressed(); });
    cancel_button->pressed.connect(this, [this] { _on_cancel_pressed(); });
    glossary_button->pressed.connect(this, [this] { _on_glossary_button_pressed(); });
}

// Besides fading and moving things, the method keys here carry game logic: they show and hide
// buttons, play sounds and reveal the new hero. Changing a length or a key time therefore moves
// those effects too.
void AscensionScreen::build_animations() {
    // An animation that fades one item's alpha from one value to another over its whole length.
    auto fade = [](engine::CanvasItem* item, double length, float from, float to) {
        auto anim = engine::make_ref<engine::Animation>(length);
        const int track = anim->add_value_track<float>([item](const float& a) { set_alpha(item, a); }, item);
        anim->value_track_insert_key(track, 0.0, from);
        anim->value_track_insert_key(track, length, to);
        return anim;
    };
    animater->add_animation(SLIDE_IN, fade(this, 0.3, 0.0f, 1.0f));
    animater->add_animation(SLIDE_OUT, fade(this, 0.3, 1.0f, 0.0f));

    auto fall = engine::make_ref<engine::Animation>(0.5);
    for (auto [point, at] : {std::pair{plinth_point1, PLINTH1_AT}, std::pair{plinth_point2, PLINTH2_AT}}) {
        // A plain local copy for the lambda to capture by value, so the track does not depend on
        // the loop's binding.
        AscensionStandPoint* p = point;
        const int track = fall->add_value_track<Vector2>([p](const Vector2& v) { p->set_position(v); }, p);
        fall->value_track_insert_key(track, 0.0, Vector2(at.x, PLINTH_START_Y));
        fall->value_track_insert_key(track, 0.5, at);
    }
    const int fall_calls = fall->add_method_track(this);
    // The landing sound sits on the same moment as the last position keys, when both plinths touch
    // down.
    fall->method_track_insert_key(fall_calls, 0.5, [this] { play_audio(PLINTH_LAND); });
    animater->add_animation(PLINTHS_FALL, fall);

    AudioButton* button = ascend_button;
    auto show = fade(button, 0.2, 0.0f, 1.0f);
    const int show_calls = show->add_method_track(button);
    // The button is shown at time 0, before the fade; without this key the alpha would rise on a
    // hidden button.
    show->method_track_insert_key(show_calls, 0.0, [button] { button->show(); });
    animater->add_animation(SHOW_BUTTON, show);

    auto hide = fade(button, 0.2, 1.0f, 0.0f);
    const int hide_calls = hide->add_method_track(button);
    // Hiding waits for the end of the fade at 0.2, so is_visible() stays true while the button
    // fades out. pair_invalid() has to allow for that.
    hide->method_track_insert_key(hide_calls, 0.2, [button] { button->hide(); });
    animater->add_animation(HIDE_BUTTON, hide);

    auto ascend = engine::make_ref<engine::Animation>(1.5);
    engine::ColorRect* white = flash;
    const int flash_alpha =
        ascend->add_value_track<float>([white](const float& a) { set_alpha(white, a); }, white);
    // The white is full at 0.9 and gone at 1.3. The figures are swapped for the new hero at 1.0,
    // while much of the white still covers the change.
    ascend->value_track_insert_key(flash_alpha, 0.0, 0.0f);
    ascend->value_track_insert_key(flash_alpha, 0.9, 1.0f);
    ascend->value_track_insert_key(flash_alpha, 1.3, 0.0f);
    const int calls = ascend->add_method_track(this);
    // Both choices are withdrawn as soon as the ascension starts; from here the player goes on
    // through the continue button.
    ascend->method_track_insert_key(calls, 0.0, [this] {
        play_audio(ASCENSION);
        ascend_button->hide();
        cancel_button->hide();
    });
    ascend->method_track_insert_key(calls, 1.0, [this] {
        show_ascended_char();
        play_audio(COMBINE_SUCCESS);
    });
    // The button comes 0.2 after the reveal, so the hero it confirms has been settled by
    // show_ascended_char().
    ascend->method_track_insert_key(calls, 1.2, [this] { present_continue_button(); });
    animater->add_animation(ASCEND, ascend);
}

// --- opening ---------------------------------------------------------------------------------------

void AscensionScreen::_enter_tree() {
    engine::Node2D::_enter_tree();
    // With the screen at the global origin, the positions in build_scene() hold wherever the
    // parent node stands.
    set_global_position(Vector2());
    // Must run before open_task(), which pairs heroes with stand points by index, and after the
    // candidates are set, since their number decides which points are open.
    collect_stand_points();
    state_ = State::OPENING;
    if (GameManager* gm = game_manager_) gm->open_window(this);
    start_task(open_task());
}

void AscensionScreen::set_battle(GameManager* game, AudioManagerInterface* audio,
                                 ServiceRef<AscensionHeroSpawner> spawner) {
    // The game and audio pointers are borrowed, so both objects have to outlive the screen.
    // Without audio the sounds are skipped; without a spawner, continuing ends as a cancel.
    game_manager_ = game;
    audio_ = audio;
    spawner_ = std::move(spawner);
}

void AscensionScreen::_exit_tree() {
    // close() has already done this on a normal ending; here it covers a screen taken out of the
    // tree without being closed. close_window therefore has to accept a window that it has already
    // dropped.
    if (GameManager* gm = game_manager_) gm->close_window(this);
    engine::Node2D::_exit_tree();
}

void AscensionScreen::esc_pressed() {
    switch (state_) {
        case State::OPENING:
        case State::CHOOSING:
            _on_cancel_pressed();
            break;
        case State::ASCENDING:
            // The handler itself refuses until the continue button is visible and enabled, so
            // Escape cannot skip the reveal.
            _on_continue_button_pressed();
            break;
        case State::CLOSING:
            break;
    }
}

void AscensionScreen::collect_stand_points() {
    stand_points.clear();
    if (placement_points == nullptr) return;
    // With 22 heroes or fewer, points 0 to 21 are open and the rest disabled; a 23rd hero opens
    // all of them.
    const bool small_party = static_cast<int64_t>(characters.size()) <= SMALL_PARTY_POINTS;
    for (engine::Node* child : placement_points->get_children()) {
        auto* point = dynamic_cast<AscensionStandPoint*>(child);
        if (point == nullptr) continue;
        const std::string& name = point->get_name();
        // from_chars leaves the value alone when the name does not start with a number, so such a
        // point keeps the id -1.
        int64_t id = -1;
        std::from_chars(name.data(), name.data() + name.size(), id);
        point->id = id;
        // The list's size before the push is this point's index, which counts stand points only
        // and not other children.
        point->disable = small_party && static_cast<int64_t>(stand_points.size()) >= SMALL_PARTY_POINTS;
        stand_points.push_back(point);
    }
    drop_points_ = stand_points;
    drop_points_.push_back(plinth_point1);
    drop_points_.push_back(plinth_point2);
}

// Walks the heroes in one at a time. It is suspended between figures, so the battle goes on and
// heroes can vanish in the middle of the loop; close() cancels it if the player leaves early.
engine::Task AscensionScreen::open_task() {
    play_animation(SLIDE_IN.str());
    co_await engine::wait_animation(animater);
    const double pace = pace_for(characters.size());
    // The index ties a hero to a stand point. A hero who is gone leaves its point empty, and
    // heroes beyond the number of points get no figure.
    for (size_t i = 0; i < characters.size() && i < stand_points.size(); ++i) {
        Hero* hero = characters[i].get();
        if (hero == nullptr || hero->is_queued_for_deletion()) continue;
        AscensionStandPoint* home = stand_points[i];
        auto figure = std::make_unique<AscensionFigure>(tree_texts(*this, "AscensionScreen"),
                                                        "Figure" + std::to_string(i));
        figure->position_node = home;
        // The point is claimed while its figure is still at the entrance, not when it arrives.
        home->occupied = true;
        // The raw pointer is taken before add_child() moves the unique_ptr away; the handlers and
        // the figure list use it afterwards.
        AscensionFigure* f = figure.get();
        f->grabbed.connect(this, [this, f] { _on_figure_grabbed(f); });
        f->dropped.connect(this, [this, f] { _on_figure_dropped(f); });
        f->assigned_character = engine::WeakRef<Hero>(hero);
        f->input_layer = FIGURE_INPUT_LAYER;
        f->figures = &ascension_characters;
        f->points = &drop_points_;
        // Points left of x 150 are the columns at 24, 72 and 120, filled from the left; from 168
        // on, figures come from the right.
        engine::Node2D* entrance =
            home->get_position().x < LEFT_ENTRANCE_BELOW_X ? left_entrance : right_entrance;
        f->set_position(entrance->get_position());
        ascension_characters.push_back(f);
        char_holder->add_child(std::move(figure));
        co_await engine::wait_seconds(pace);
    }
    play_animation(PLINTHS_FALL.str());
    // Choosing opens as the plinths begin to fall, not when they land, so a quick drop can ask for
    // another animation during the fall.
    state_ = State::CHOOSING;
}

// Screen animations are started here and not on the player directly, because a new one replaces
// the current one and would leave falling plinths in mid-air.
void AscensionScreen::play_animation(std::string_view name) {
    // The plinths land before anything else plays over their fall.
    if (animater->get_current_animation() == PLINTHS_FALL) {
        // Jumping to the end with an update puts both plinths on their resting spots before the
        // next animation takes over.
        animater->seek(animater->get_current_animation_length(), true);
        play_audio(PLINTH_LAND);
    }
    animater->play(engine::StringName(name));
}

void AscensionScreen::play_audio(int64_t index) {
    if (audio_ != nullptr) audio_->play_ascension_sfx(index);
}

// --- choosing --------------------------------------------------------------------------------------

Hero* AscensionScreen::hero_of(const AscensionFigure* figure) {
    if (figure == nullptr) return nullptr;
    Hero* hero = figure->assigned_character.get();
    // A hero queued for deletion still exists for a while but already counts as gone, so callers
    // need only test for null.
    return hero != nullptr && !hero->is_queued_for_deletion() ? hero : nullptr;
}

bool AscensionScreen::is_peasant(const Hero* hero) {
    // False for null, so an empty plinth counts as no peasant and callers need not test for one
    // first.
    return hero != nullptr && hero->character_class_name == PEASANT_CLASS;
}

// Tells the drop points and the other figures that a drag has begun. The ascend button fades out
// because the drag may break the pair; the check after the drop brings it back if the pair still
// holds.
void AscensionScreen::_on_figure_grabbed(AscensionFigure* figure) {
    for (AscensionStandPoint* p : drop_points_)
        p->hero_grabbed(figure);
    for (AscensionFigure* other : ascension_characters)
        if (other != figure) other->another_hero_carried = true;
    if (ascend_button->is_visible()) play_animation(HIDE_BUTTON.str());
}

void AscensionScreen::_on_figure_dropped(AscensionFigure* figure) {
    for (AscensionStandPoint* p : drop_points_) {
        p->hero_dropped(figure);
        p->left();
    }
    for (AscensionFigure* other : ascension_characters) {
        other->another_hero_carried = false;
        if (other != figure) other->undo_hover();
    }
    // Only the dropped figure is recorded here. Figures that left a plinth or changed places are
    // sorted out by update_plinth_figures() in the drop task.
    if (figure->position_node == plinth_point1) char1 = figure;
    if (figure->position_node == plinth_point2) char2 = figure;
    start_task(drop_task());
}

engine::Task AscensionScreen::drop_task() {
    co_await engine::next_frame();
    // The state is read after the wait, as the screen may have moved on in that frame. Drops made
    // during the opening end here too.
    if (state_ != State::CHOOSING) co_return;
    // The header and the pair check both read char1 and char2, so these have to be refreshed
    // first.
    update_plinth_figures();
    update_header();
    check_pair();
}

void AscensionScreen::update_plinth_figures() {
    // Whoever calls a plinth home now stands on it (swaps between the plinths included).
    char1 = nullptr;
    char2 = nullptr;
    for (AscensionFigure* f : ascension_characters) {
        // A home on the plinth is not enough: the plinth must also be marked occupied for the
        // figure to count.
        if (f->position_node == plinth_point1 && plinth_point1->occupied) char1 = f;
        if (f->position_node == plinth_point2 && plinth_point2->occupied) char2 = f;
    }
}

void AscensionScreen::update_header() {
    // One peasant on either plinth is enough to change the header, even while the other plinth is
    // empty.
    const bool peasant = is_peasant(hero_of(char1)) || is_peasant(hero_of(char2));
    header->set_key(peasant ? PEASANT_HEADER_KEY : HEADER_KEY);
}

// Runs the tests from cheap to costly and stores the outcome only when all have passed. Each
// refusal goes through pair_invalid(), which clears the flag the ascend button depends on.
void AscensionScreen::check_pair() {
    Hero* hero1 = hero_of(char1);
    Hero* hero2 = hero_of(char2);
    if (hero1 == nullptr || hero2 == nullptr || !hero1->hero_resource || !hero2->hero_resource) {
        pair_invalid();
        return;
    }
    // A peasant goes only with another peasant. Two peasants pass this test and are exempt from
    // the next; two other heroes pass here and must then differ in class.
    if (is_peasant(hero1) != is_peasant(hero2)) {
        pair_invalid();
        return;
    }
    if (hero1->character_class_name == hero2->character_class_name && !is_peasant(hero1)) {
        pair_invalid();
        return;
    }
    AscensionManager* const asc = GameManager::ascensions_of(game_manager_, "ascension screen");
    AscensionManager::ClassArray pair{hero1->hero_resource, hero2->hero_resource};
    engine::Ref<CharClass> built =
        asc != nullptr ? asc->build_ascended_charclass(pair) : engine::Ref<CharClass>();
    engine::Dictionary hero_dict =
        asc != nullptr ? AscensionManager::create_ascended_hero(game_manager_->heroes(), built, hero1->level,
                                                                hero2->level)
                       : engine::Dictionary();
    // An empty dictionary stands for every failure above, including a missing ascension manager,
    // for which nothing was built.
    if (hero_dict.is_empty()) {
        pair_invalid();
        return;
    }
    pair_valid_ = true;
    // Has to be set before show_result(), which takes the displayed name from it.
    ascended_resource = built;
    ascended_hero = hero_dict;
    outcome.result_char_icon->set_texture(pair_icon());
    show_result();
    play_animation(SHOW_BUTTON.str());
}

void AscensionScreen::pair_invalid() {
    pair_valid_ = false;
    hide_result();
    // Grabbing a figure has already started the fade-out, and the button stays visible until it
    // ends; without the second test the fade would start over.
    if (ascend_button->is_visible() && animater->get_current_animation() != HIDE_BUTTON)
        play_animation(HIDE_BUTTON.str());
}

engine::Ref<engine::Texture> AscensionScreen::pair_icon() const {
    Hero* hero1 = hero_of(char1);
    Hero* hero2 = hero_of(char2);
    AscensionManager* const asc = GameManager::ascensions_of(game_manager_, "ascension screen");
    if (hero1 == nullptr || hero2 == nullptr || asc == nullptr) return {};
    AscensionManager::ClassArray pair{hero1->hero_resource, hero2->hero_resource};
    engine::Ref<engine::Texture> strip = asc->get_ascension_texture(pair);
    if (!strip) return {};
    // The shorter side gives the frame: a strip of 128 by 32 is cut to the 32 by 32 square at its
    // top left.
    const float side = static_cast<float>(std::min(strip->get_height(), strip->get_width()));
    return engine::AtlasTexture::create(strip, engine::Rect2(0.0f, 0.0f, side, side));
}

void AscensionScreen::show_result() {
    Hero* hero1 = hero_of(char1);
    Hero* hero2 = hero_of(char2);
    AscensionManager* const asc = GameManager::ascensions_of(game_manager_, "ascension screen");
    // The null tests come first so that the glossary is asked only when both heroes and the
    // manager exist.
    discovered_ = hero1 != nullptr && hero2 != nullptr && asc != nullptr &&
                  asc->check_glossary_status(game_manager_, engine::Variant(hero1->character_class_name),
                                             engine::Variant(hero2->character_class_name));
    outcome.result_holder->show();
    result_shown_ = true;
    // Black multiplies the icon's colours to zero but keeps its alpha, so an undiscovered class
    // appears as a silhouette.
    outcome.result_char_icon->set_self_modulate(discovered_ ? engine::Color(1.0f, 1.0f, 1.0f, 1.0f)
                                                            : engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    // The hero's class is known by its pair key; the label shows the class's display name.
    outcome.result_char_name_label->set_key(
        discovered_ && ascended_resource ? ascended_resource->char_name : std::string(UNKNOWN_RESULT_KEY));
    glossary_button->set_mouse_filter(discovered_ ? engine::Control::MOUSE_FILTER_STOP
                                                  : engine::Control::MOUSE_FILTER_IGNORE);
    // The slide starts from wherever the panel is now, so a panel still on its way out turns round
    // without a jump.
    slide_result(outcome.result_final->get_position(), engine::Tween::EASE_OUT);
}

void AscensionScreen::hide_result() {
    // The glossary is locked even when the panel is already away. The slide, however, runs only if
    // the panel was shown, so repeated invalid pairs do not restart it.
    discovered_ = false;
    glossary_button->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    if (!result_shown_) return;
    result_shown_ = false;
    slide_result(outcome.result_initial->get_position(), engine::Tween::EASE_IN);
}

void AscensionScreen::slide_result(Vector2 to, engine::EaseType ease) {
    // An earlier slide is stopped first; otherwise two tweens would pull the panel's position
    // towards different spots.
    if (result_tween_) result_tween_->kill();
    result_tween_ = create_tween();
    result_tween_->tween_property(outcome.result_holder->position_property(), to, RESULT_SLIDE_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(ease);
}

void AscensionScreen::_process(double) {
    // Figures are not removed once the ascension runs, so char1 and char2 keep pointing at listed
    // figures; the continue handler checks the heroes itself.
    if (state_ == State::OPENING || state_ == State::CHOOSING) remove_lost_figures();
}

void AscensionScreen::remove_lost_figures() {
    bool removed = false;
    bool was_carried = false;
    for (auto it = ascension_characters.begin(); it != ascension_characters.end();) {
        AscensionFigure* f = *it;
        if (hero_of(f) != nullptr) {
            ++it;
            continue;
        }
        // The hero left the battle while the screen was open: its figure goes too.
        was_carried = was_carried || f->is_carried();
        // A resting figure gives its point back. For a carried one the home is left as it is, and
        // the drag is wound up below.
        if (f->position_node != nullptr && !f->is_carried()) f->position_node->occupied = false;
        // The figure leaves the list before its deletion is queued, so code walking the list does
        // not meet it again. erase() returns the next valid iterator.
        it = ascension_characters.erase(it);
        f->queue_free();
        removed = true;
    }
    if (!removed) return;
    // The carried figure is gone before its drop, so the drop's cleanup is done here with a null
    // figure: the points are reset and the others are freed from the carried state.
    if (was_carried) {
        for (AscensionStandPoint* p : drop_points_) {
            p->hero_dropped(nullptr);
            p->left();
        }
        for (AscensionFigure* f : ascension_characters)
            f->another_hero_carried = false;
    }
    if (state_ != State::CHOOSING) return;
    // char1 or char2 may be a figure just removed, so both are worked out again before the header
    // and the pair check use them.
    update_plinth_figures();
    update_header();
    check_pair();
}

// --- ascending -------------------------------------------------------------------------------------

void AscensionScreen::_on_ascend_button_pressed() {
    // The heroes are looked up again because one may have gone since the pair was found valid.
    if (state_ != State::CHOOSING || !pair_valid_ || hero_of(char1) == nullptr || hero_of(char2) == nullptr)
        return;
    state_ = State::ASCENDING;
    hide_result();
    for (AscensionFigure* f : ascension_characters) {
        f->undo_hover();
        // Together with the disabled input node, this fixes the pair: the figures on the plinths
        // must not change while the animation uses them.
        f->can_pick_up = false;
    }
    battle_input->disabled = true;
    // Each ascension starts at normal speed; a click during it raises the speed to FAST_SPEED, at
    // which its 1.5 seconds take 0.3.
    animater->set_speed_scale(1.0);
    play_animation(ASCEND.str());
}

void AscensionScreen::_input(const engine::InputEvent& event) {
    // Only the ascension can be hurried; clicks during other animations leave the speed alone.
    if (animater->get_current_animation() != ASCEND) return;
    const auto* button = dynamic_cast<const engine::InputEventMouseButton*>(&event);
    if (button != nullptr && button->button_index == engine::MOUSE_BUTTON_LEFT)
        animater->set_speed_scale(FAST_SPEED);
}

void AscensionScreen::show_ascended_char() {
    Hero* hero1 = hero_of(char1);
    Hero* hero2 = hero_of(char2);
    if (hero1 != nullptr && hero2 != nullptr && game_manager_ != nullptr) {
        // The hero who joins is drawn now, not the one of the preview.
        engine::Dictionary drawn = AscensionManager::create_ascended_hero(
            game_manager_->heroes(), ascended_resource, hero1->level, hero2->level);
        // If no new hero could be drawn, the one from the pair check stays and is the one revealed
        // and later spawned.
        if (!drawn.is_empty()) ascended_hero = drawn;
    }
    for (AscensionFigure* f : {char1, char2})
        if (f != nullptr) f->hide();
    outcome.ascended_sprite->set_texture(pair_icon());
    outcome.ascended_sprite->show();
    outcome.ascended_name->set_text(ascended_hero.get(keys::HERO_NAME, "").as_string());
    outcome.ascended_name->show();
    outcome.class_name_label->set_key(ascended_resource ? ascended_resource->char_name : std::string());
    outcome.class_name_label->show();
}

void AscensionScreen::present_continue_button() {
    // Enabling matters as well as showing, since the continue handler refuses a disabled button.
    continue_button->set_disabled(false);
    continue_button->show();
}

void AscensionScreen::_on_continue_button_pressed() {
    // Escape calls this directly and not through the button, so the button's state is tested here
    // to keep it from acting before the reveal is done.
    if (state_ != State::ASCENDING || continue_button->is_disabled() || !continue_button->is_visible())
        return;
    // Disabled before anything else happens, so that a second press cannot repeat the exchange.
    continue_button->set_disabled(true);
    Hero* hero1 = hero_of(char1);
    Hero* hero2 = hero_of(char2);
    AscensionHeroSpawner* spawner = spawner_.get();
    if (hero1 == nullptr || hero2 == nullptr || ascended_hero.is_empty()) {
        // A hero left the battle during the ascension: nobody is exchanged.
        close(false);
        return;
    }
    if (spawner == nullptr) {
        engine::push_error("Ascension: no battle director to spawn the ascended hero; the heroes stay");
        close(false);
        return;
    }
    // The exchange begins here. The battle is untouched up to this line, so the early returns
    // above leave both heroes in play.
    hero1->leave_play(true);
    spawner->spawn_hero_from_dict(ascended_hero);
    if (GameManager* gm = game_manager_) AscensionManager::take_supply_for_ascended(*gm);
    hero2->leave_play(true);
    close(true);
}

// --- closing ---------------------------------------------------------------------------------------

void AscensionScreen::_on_cancel_pressed() {
    // Only a closing screen refuses. A cancel during the ascension still gets through and
    // exchanges nobody, because the exchange happens in the continue handler.
    if (state_ == State::CLOSING) return;
    close(false);
}

void AscensionScreen::set_candidates(const std::vector<Hero*>& heroes) {
    // Replaces any earlier list and drops nulls. The heroes are stored as weak references, so
    // being offered here does not keep them alive.
    characters.clear();
    for (Hero* h : heroes)
        if (h != nullptr) characters.emplace_back(h);
}

void AscensionScreen::cancel_remotely() {
    _on_cancel_pressed();
}

void AscensionScreen::close(bool completed) {
    // Set first, so that handlers reached from the calls below already find the screen closing and
    // do nothing.
    state_ = State::CLOSING;
    // The window behind takes Escape again as the screen slides away.
    if (GameManager* gm = game_manager_) gm->close_window(this);
    battle_input->disabled = true;
    for (AscensionFigure* f : ascension_characters)
        f->can_pick_up = false;
    // The opening and any pending drop stop here.
    cancel_tasks();
    start_task(close_task(completed));
}

engine::Task AscensionScreen::close_task(bool completed) {
    play_animation(SLIDE_OUT.str());
    co_await engine::wait_animation(animater);
    // A listener may delete the screen while the signal is sent, so afterwards it is reached only
    // through this weak reference. The signal waits for the slide-out, so listeners act when the
    // screen is out of sight.
    engine::WeakRef<AscensionScreen> self(this);
    if (completed) {
        finished.emit();
    } else {
        cancelled.emit();
    }
    if (AscensionScreen* still = self.get()) still->queue_free();
}

void AscensionScreen::_on_glossary_button_pressed() {
    // Undiscovered classes stay secret even if the handler is called directly, and the glossary
    // opens only while heroes are being chosen.
    if (!discovered_ || !ascended_resource || state_ != State::CHOOSING) return;
    if (GameManager* gm = game_manager_) gm->show_glossary(engine::Variant(ascended_resource), false, true);
}

} // namespace game
