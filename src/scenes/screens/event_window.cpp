/*
 * Runs one event from its first line to the changes it makes to the run. Lines are asked of the
 * dialogue resource, which gets this window and can call back into it to add options, queue
 * consequences or test the party. Each further line gets a new box in a scrolling column, moved on
 * by a press, the accept action or a box's timed advance. Pressing an option settles the check and
 * shows the outcome line, after which finish_event adds the button that closes the window. The
 * queued consequences reach the game state only when finished is emitted.
 */
#include "scenes/screens/event_window.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/input/input_event.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "resources/keys/unit_keys.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/dice_holder.h"
#include "scenes/objects/dice_outcome.h"
#include "scenes/objects/event_dice_tray.h"
#include "scenes/objects/localized_label.h"
#include "services/game_manager.h"

namespace game {

using engine::Vector2;

namespace {

const engine::StringName UI_ACCEPT("ui_accept");
constexpr float PICTURE_X = 8.0f;
constexpr float PICTURE_Y = 26.0f;
constexpr float CONTENT_X = PICTURE_X + EventWindow::PICTURE_W + 8.0f;

} // namespace

EventWindow::EventWindow(engine::RandomNumberGenerator& rng, ScreenServices services, std::string name)
    : AdventureWindow(std::move(name), services.game, Vector2(PANEL_X, PANEL_Y), Vector2(PANEL_W, PANEL_H)),
      rng_(rng), services_(std::move(services)) {
    // The services parameter has been moved from by now, so the constructor body reads the
    // services_ member only.
    engine::TranslationServer& texts = services_.translations_for("EventWindow");
    services_.require(ScreenServices::GAME | ScreenServices::AUDIO, "the event window");
    // Only the side and its colour are set here. The names stay Blank until
    // DialogueBox::choose_side fills them, and all boxes share these two sides, which keeps a
    // speaker in place from line to line.
    characters.hero_left.side = "left";
    characters.hero_left.color = DialogueBox::LEFT_COLOR;
    characters.hero_right.side = "right";
    characters.hero_right.color = DialogueBox::RIGHT_COLOR;

    engine::Panel* panel = window();
    title_ = panel->create_child<LocalizedLabel>(texts, "Title");
    title_->set_position(Vector2(8, 4));
    title_->set_size(Vector2(PANEL_W - 16, 16));
    title_->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    title_->set_mouse_filter(MOUSE_FILTER_IGNORE);

    tray_ = panel->add_child(std::make_unique<EventDiceTray>(Vector2(PICTURE_W, PICTURE_H)));
    tray_->set_position(Vector2(PICTURE_X, PICTURE_Y));
    tray_->holder()->set_game_state(services_.game.get());
    tray_->holder()->set_random(GameManager::rng_of(services_.game.get(), "the event window"));
    tray_->set_mouse_filter(MOUSE_FILTER_IGNORE);

    scroll_ = panel->create_child<engine::ScrollContainer>("Scroll");
    scroll_->set_position(Vector2(CONTENT_X, PICTURE_Y));
    scroll_->set_size(Vector2(CONTENT_W, VIEW_H));
    scroll_->set_horizontal_scroll_mode(engine::ScrollContainer::SCROLL_MODE_DISABLED);
    scroll_->set_mouse_filter(MOUSE_FILTER_PASS);
    content_ = scroll_->create_child<engine::VBoxContainer>("Content");
    content_->set_custom_minimum_size(Vector2(CONTENT_W - 4.0f, 0));
    content_->set_mouse_filter(MOUSE_FILTER_PASS);
    content_->add_theme_constant_override("separation", 3);
    // The column grows with each box, option and outcome, and each change of its size starts a
    // scroll towards its end.
    content_->resized.connect(this, [this] { _on_v_box_container_resized(); });

    // The first box: it shows the line at "start"; each later line gets a copy of it.
    dialogue_box =
        content_->create_child<DialogueBox>(services_.translations_for("EventWindow"), "DialogueBox");
    // The box reaches the shared sides, the party and the sound through this pointer, so it has to
    // be set before the first line. Copies take it over.
    dialogue_box->window = this;
    connect_box(dialogue_box);

    // A press anywhere on the window moves the dialogue on (its buttons take their own presses).
    panel->gui_input.connect(this, [this](const engine::InputEvent& e) { _on_window_input(e); });
    // The queued changes are made as the window closes.
    finished.connect(this, [this] { apply_consequences(); });
    set_process_unhandled_input(true);
}

EventWindow::~EventWindow() {
    // The tween's step writes to scroll_ through this window, so it must not outlive it.
    if (scroll_tween) scroll_tween->kill();
}

GameManager* EventWindow::gm() const {
    return services_.game.get();
}

// Needed for the first box and again for each copy, as DialogueBox::copy carries no connections
// over.
void EventWindow::connect_box(DialogueBox* box) {
    box->send_next.connect(this, [this](int64_t seed) { _on_send_next(seed); });
}

// In the order of the column, which need not be the order the boxes were made in: the outcome
// line's box is moved to the end.
std::vector<DialogueBox*> EventWindow::dialogue_boxes() const {
    std::vector<DialogueBox*> out;
    for (engine::Node* child : content_->get_children())
        if (auto* box = dynamic_cast<DialogueBox*>(child); box != nullptr && box->is_visible())
            out.push_back(box);
    return out;
}

void EventWindow::entered_screen() {
    tray_->set_texture(event_texture);
    title_->set_key(Dialogue::display_name(dialogue_resource ? dialogue_resource->resource_path() : ""));
    // Without a dialogue the window goes straight to its finished state, so the player still gets
    // the button that closes it.
    if (!dialogue_resource) {
        engine::push_error("An event window opened without its dialogue");
        finish_event();
        return;
    }
    // Asking for a line can already run calls on this window, such as add_option, so the parts
    // built in the constructor must exist by now.
    const std::optional<DialogueLine> first = dialogue_resource->next_line("start", *this);
    if (first) dialogue_box->set_dialogue_line(*first);
    // Set last: until here presses and the accept action are ignored.
    active = true;
}

// --- Input -------------------------------------------------------------------------------------------

void EventWindow::_on_window_input(const engine::InputEvent& event) {
    const auto* press = event.as<engine::InputEventMouseButton>();
    // The release of the button is dropped as well, or one click would count twice, first
    // finishing the typing and then moving on.
    if (press == nullptr || !press->pressed || press->button_index != engine::MOUSE_BUTTON_LEFT) return;
    if (!active) return;
    handle_click();
    window()->accept_event();
}

void EventWindow::_unhandled_input(const engine::InputEvent& event) {
    if (!active || !event.is_action_pressed(UI_ACCEPT)) return;
    handle_click();
    set_input_as_handled();
}

// The first press on a line that is still typing only shows it in full; the next press asks for
// the line after it.
void EventWindow::handle_click() {
    if (scroll_tween) scroll_tween->kill();
    if (dialogue_box->is_typing)
        dialogue_box->skip_typing();
    else
        next_line(dialogue_box->dialogue_line().next_id);
}

// --- Lines -------------------------------------------------------------------------------------------

void EventWindow::next_line(const std::string& next_id) {
    if (event_finished || dialogue_over_ || !dialogue_resource) return;
    const std::optional<DialogueLine> line = dialogue_resource->next_line(next_id, *this);
    // Past its last line the dialogue is over: asking again would run its closing calls again (the
    // options added twice, the changes queued twice).
    if (!line) {
        dialogue_over_ = true;
        return;
    }
    // Earlier boxes stay in the column as the event's history. The new box joins the tree before
    // it gets its line, because set_dialogue_line looks up texts through the tree and starts a
    // task.
    std::unique_ptr<DialogueBox> copy = dialogue_box->copy();
    DialogueBox* box = content_->add_child(std::move(copy));
    connect_box(box);
    // The option grid and the outcome stay below the lines.
    if (grid != nullptr) content_->move_child(grid, content_->get_child_count() - 1);
    // From here on presses and timed advances refer to the new box. A token still on its way from
    // the old one no longer matches.
    dialogue_box = box;
    box->set_dialogue_line(*line);
    start_task(scroll_to_bottom_later());
}

// The new line changes the column's height only once it has been laid out, so the jump to the end
// waits for SCROLL_DELAY and then for a deferred call. That call holds a weak reference, as the
// window may be gone by then.
engine::Task EventWindow::scroll_to_bottom_later() {
    co_await engine::wait_seconds(SCROLL_DELAY);
    engine::WeakRef<EventWindow> self(this);
    if (engine::SceneTree* tree = get_tree())
        tree->call_deferred(
            [self] {
                if (EventWindow* w = self.get()) {
                    // A tween still running would write its own position over this one at its next
                    // step.
                    if (w->scroll_tween) w->scroll_tween->kill();
                    w->scroll_->set_v_scroll(SCROLL_BOTTOM);
                }
            },
            this);
}

// Lets through only the advance of the line now shown. If a line waits with token 37 and the
// player presses on, the new box has -1 or a token of its own, and the late 37 is dropped.
void EventWindow::_on_send_next(int64_t random_seed) {
    if (dialogue_box == nullptr || dialogue_box->continue_id != random_seed) return;
    next_line(dialogue_box->dialogue_line().next_id);
}

void EventWindow::_on_v_box_container_resized() {
    // Only one tween may drive the scroll. The new one starts from where the old one stopped, so
    // the view doesn't jump.
    if (scroll_tween) scroll_tween->kill();
    const float current = scroll_->get_v_scroll();
    // The scroll value at which the column's end meets the lower edge of the view. It is negative
    // while the column is shorter than the view, and the time below then comes out as 0.
    const float target = content_->get_size().y - VIEW_H;
    // A shrinking column would ask for a negative time: the scroll then takes none.
    const double seconds = std::max(0.0, double(target - current) / double(SCROLL_PIXELS_PER_SECOND));
    scroll_tween = create_tween();
    scroll_tween
        ->tween_method<float>([this](const float& v) { scroll_->set_v_scroll(v); }, current, target, seconds,
                              scroll_)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_OUT);
}

// --- Options and the check ---------------------------------------------------------------------------

void EventWindow::add_option(int64_t option_number, const std::string& option_text, const std::string& type,
                             const std::vector<std::string>& helpers, int64_t minimum) {
    engine::TranslationServer& texts = services_.translations_for("EventWindow");
    // An option is offered once, however often the dialogue passes its call.
    if (options.count(option_number) != 0) return;
    // Kept by number, because get_option_result looks the type and the minimum up again when the
    // button is pressed.
    options[option_number] = Option{option_text, type, helpers, minimum};
    // The grid is made with the first option, so an event without options has none and next_line
    // has to test for it.
    if (grid == nullptr) {
        grid = content_->create_child<engine::GridContainer>("OptionGrid");
        grid->set_columns(2);
        grid->set_mouse_filter(MOUSE_FILTER_PASS);
    }
    auto made = std::make_unique<AudioButton>(texts, "Option" + std::to_string(option_number));
    made->do_not_auto_adjust = true;
    made->set_custom_minimum_size(Vector2(OPTION_MIN_WIDTH, 0));
    made->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    made->add_theme_font_size_override("font_size", OPTION_FONT_SIZE);
    made->set_h_size_flags(SIZE_EXPAND_FILL);
    AudioButton* button = grid->add_child(std::move(made));
    button->set_key(option_text);
    // The helpers are captured by value: the parameter is a reference that may be gone by the time
    // the button is pressed.
    button->pressed.connect(
        this, [this, option_number, helpers] { start_task(get_option_result(option_number, helpers)); });
    buttons.push_back(button);
    content_->move_child(grid, content_->get_child_count() - 1);
}

// Settles the chosen option across several waits: the dice, then the typing of the outcome line.
// The helpers are taken by value so that the coroutine owns them while it is suspended.
engine::Task EventWindow::get_option_result(int64_t option_number, std::vector<std::string> helpers) {
    // One choice: the first option pressed decides the event.
    for (AudioButton* b : buttons)
        b->set_disabled(true);
    const auto found = options.find(option_number);
    if (found == options.end() || !dialogue_resource) co_return;
    // A copy, so that nothing done to the options during the waits can pull it away.
    const Option option = found->second;
    bool success = false;
    if (engine::contains(option.type, "dice_roll")) {
        tray_->roll_dice();
        const int64_t roll = co_await engine::wait_signal(tray_->dice_result);
        // Each party member whose class is among the helpers adds hero_value once, so two heroes
        // of one class add it twice, while a class listed twice adds nothing more.
        int64_t modified = roll;
        std::vector<DiceOutcome::Modifier> modifiers;
        for (const engine::Variant& entry : party_copy()) {
            const engine::Dictionary hero = entry.as_dictionary();
            const std::string hero_class = hero.get(keys::HERO_CLASS).as_string();
            if (std::find(helpers.begin(), helpers.end(), hero_class) == helpers.end()) continue;
            modified += hero_value;
            modifiers.push_back(
                {hero.get(keys::HERO_NAME).as_string(), hero.get(keys::TEXTURE).as_string(), hero_value});
        }
        outcome_ =
            content_->create_child<DiceOutcome>(services_.translations_for("EventWindow"), "DiceOutcome");
        // Gets the bare roll and the modifiers separately, not the sum, so the single bonuses can
        // be shown.
        outcome_->setup_outcome(roll, option.minimum, modifiers);
        content_->move_child(outcome_, content_->get_child_count() - 1);
        // Reaching the minimum is enough: a total of 10 against a minimum of 10 succeeds.
        success = modified >= option.minimum;
    } else if (engine::contains(option.type, "stat_check")) {
        success = rng_.randi_range(0, 1) == 1;
    }
    // A check of neither kind (which a dialogue file cannot hold) fails.
    const std::string title = "option_" + std::to_string(option_number) + (success ? "_success" : "_failed");
    // A failed option 2 asks for "option_2_failed". The resource is asked directly, because the
    // window's own next_line refuses once the dialogue has run out, which may well have happened
    // before an option is pressed.
    const std::optional<DialogueLine> outcome_line = dialogue_resource->next_line(title, *this);
    if (outcome_line) {
        // The outcome line replaces the text of the current box instead of getting a new one. The
        // pointer is held locally so that the wait below stays with this box.
        DialogueBox* box = dialogue_box;
        box->set_dialogue_line(*outcome_line);
        // Puts the line below the option grid and the dice outcome.
        content_->move_child(box, content_->get_child_count() - 1);
        start_task(scroll_to_bottom_later());
        // The button that ends the event appears only after the outcome has been typed out or
        // skipped to its end.
        co_await engine::wait_signal(box->finished_typing);
    }
    finish_event();
}

// Stops the input and the dialogue for good and offers the way out. A second call finds the button
// in place and adds no other.
void EventWindow::finish_event() {
    engine::TranslationServer& texts = services_.translations_for("EventWindow");
    active = false;
    event_finished = true;
    if (continue_ != nullptr) return;
    auto made = std::make_unique<AudioButton>(texts, "ContinueButton");
    made->do_not_auto_adjust = true;
    made->add_theme_font_size_override("font_size", CONTINUE_FONT_SIZE);
    made->set_custom_minimum_size(Vector2(OPTION_MIN_WIDTH, 16));
    made->set_h_size_flags(SIZE_SHRINK_CENTER);
    continue_ = content_->add_child(std::move(made));
    continue_->set_key("Continue");
    continue_->pressed.connect(this, [this] { close_window(); });
    start_task(scroll_to_bottom_later());
}

// Before the event is finished the key does nothing, so the player can't leave without an outcome.
void EventWindow::esc_pressed() {
    if (event_finished) close_window();
}

// --- Consequences and the party ----------------------------------------------------------------------

void EventWindow::consequence(const std::string& type, int64_t amount) {
    // Nothing changes yet: the dialogue can announce a gain or loss while the player is still
    // reading, and it takes effect on closing.
    queued_.emplace_back(type, amount);
}

// Goes through the queue in the order the dialogue filled it. A type not named here is passed
// over, and without a game state the queue stays as it is.
void EventWindow::apply_consequences() {
    GameManager* g = gm();
    if (g == nullptr) return;
    for (const auto& [type, amount] : queued_) {
        if (type == "add_rations") {
            g->change_rations(amount);
        } else if (type == "lose_rations") {
            g->change_rations(-amount);
        } else if (type == "add_fatigue") {
            g->change_fatigue(amount);
        } else if (type == "lose_fatigue") {
            g->change_fatigue(-amount);
        } else if (type == "add_gold") {
            g->change_resource("coins", amount);
        } else if (type == "lose_gold") {
            // The loss is capped at the coins held at that moment: with 5 coins, losing 12 spends
            // 5.
            g->spend_coins(std::min(g->resources().coins, amount));
        }
    }
    // Emptied so that another finished signal can't make the same changes twice.
    queued_.clear();
}

// A deep copy, so callers can shuffle it without reordering the run's own party. It is empty
// without a game state.
engine::Array EventWindow::party_copy() const {
    const GameManager* g = gm();
    return g != nullptr ? g->run().party_array.duplicate(true) : engine::Array();
}

bool EventWindow::has_party_members(const std::vector<std::string>& target_heroes) {
    engine::Array party = party_copy();
    rng_.shuffle(party);
    if (party.size() < 2) return false;
    // Marks members already matched, so one hero can't stand for two entries.
    std::vector<bool> picked(size_t(party.size()), false);
    int64_t count = 0;
    for (const std::string& entry : target_heroes) {
        for (int64_t i = 0; i < party.size(); ++i) {
            if (picked[size_t(i)]) continue;
            if (entry != "any" && party[i].as_dictionary().get(keys::HERO_CLASS).as_string() != entry)
                continue;
            picked[size_t(i)] = true;
            ++count;
            break;
        }
    }
    // The count has to be exactly two: a list with a single entry never passes, and neither does
    // one where three entries find a member.
    return count == 2;
}

} // namespace game
