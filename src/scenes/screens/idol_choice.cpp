/*
 * Runs the boss idol choice from the deal to the callback. open() takes over an offer, builds the
 * title, the card anchor and the cancel button, then starts the opening() task, which settles the
 * rerolls and deals the cards one by one. Each card's signals lead to reroll(), which swaps one
 * idol, or to select(), which hands over to the finish_selection() fade. Both endings move their
 * callback out, call close() and only then run it. The state they share is card_paths_, which ties
 * each card to its idol path, and choosing_, which locks the screen once an idol is picked.
 */
#include "scenes/screens/idol_choice.h"

#include <algorithm>

#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "resources/connection_faults.h"
#include "resources/item_resource.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "resources/tree_servers.h"
#include "scenes/objects/idol_card.h"
#include "scenes/objects/localized_label.h"
#include "services/game_manager.h"

namespace game {

namespace {
// Removes one entry equal to value; true when there was one.
bool remove_one(std::vector<std::string>& list, const std::string& value) {
    // Only the first match goes, so a path listed twice survives one removal.
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// A draw on the loot stream, taken out of the list; "" from an empty list.
std::string draw_from(RNG* rng, std::vector<std::string>& list) {
    if (list.empty()) return {};
    if (rng == nullptr) {
        ConnectionFaults::missing("random streams", "the idol choice");
        return {};
    }
    // The stream picks among positions, not paths, so that exactly the drawn entry can be erased.
    // With three entries it chooses from 0, 1 and 2, and the clamp holds the result to 0..2. The
    // list is not empty here, so the upper bound is never negative.
    engine::Array indices;
    for (size_t i = 0; i < list.size(); ++i)
        indices.append(static_cast<int64_t>(i));
    const int64_t pick = std::clamp<int64_t>(rng->pick_random(RNG::LOOT, indices).as_int(), 0,
                                             static_cast<int64_t>(list.size()) - 1);
    std::string out = list[static_cast<size_t>(pick)];
    list.erase(list.begin() + pick);
    return out;
}

// The cards stand between the title and the cancel button.
const engine::Vector2 CENTER(240.0f, 134.0f);
const engine::Vector2 TITLE_AT(90.0f, 16.0f);
const engine::Vector2 CANCEL_SIZE(120.0f, 18.0f);
// Centres the button: 240 - 120 / 2 puts its left edge at x = 180 and its right edge at 300 on the
// 480 wide screen.
const engine::Vector2 CANCEL_AT(240.0f - CANCEL_SIZE.x / 2.0f, 240.0f);
} // namespace

IdolChoice::IdolChoice(std::string name) : engine::CanvasLayer(std::move(name)) {
    set_layer(LAYER);
    set_process_mode(PROCESS_MODE_ALWAYS);
}

// Needs the node in the tree and no choice already open. A refused call hands the kept items and
// rerolls straight back through cancelled and leaves the current state untouched.
void IdolChoice::open(const Offer& offer, Finished finished, Cancelled cancelled) {
    if (is_open() || !is_inside_tree()) {
        // Not shown: the offer stays with the battle.
        if (cancelled) cancelled(offer.reused_items, offer.reused_rerolls);
        return;
    }
    boss_rewards = offer.pool;
    items_to_ignore = offer.items_to_ignore;
    reused_items = offer.reused_items;
    reused_rerolls = offer.reused_rerolls;
    // Holds at zero until opening() has worked out the real count.
    rerolls_remaining = 0;
    finished_ = std::move(finished);
    cancelled_ = std::move(cancelled);
    // close() does not reset this flag, so a screen that once ended in a choice is unlocked again
    // here.
    choosing_ = false;
    card_paths_.clear();
    auto* screen = create_child<engine::Control>("Screen");
    screen->set_size(engine::Vector2(480, 270));
    screen->set_mouse_filter(engine::Control::MOUSE_FILTER_STOP);
    screen_ = engine::WeakRef<engine::Control>(screen);
    auto* bg = screen->create_child<engine::ColorRect>("BG");
    bg->set_color(engine::Color(0.07f, 0.05f, 0.12f, 0.88f));
    bg->set_size(engine::Vector2(480, 270));
    bg->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    bg->set_modulate(engine::Color(1, 1, 1, 0));
    auto* title = screen->create_child<LocalizedLabel>(tree_texts(*this, "IdolChoice"), "TitleLabel");
    title->set_key("IDOL_CHOICE_TITLE");
    title->set_size(engine::Vector2(300, 16));
    // Starts above the top edge (height 16 at y = -20) and slides down with the first card.
    title->set_position(engine::Vector2(90, -20));
    title->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    title->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto* center = screen->create_child<engine::Control>("CenterPoint");
    center->set_position(CENTER);
    center->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    cards_ = engine::WeakRef<engine::Control>(center);
    auto* cancel = screen->create_child<engine::Button>("CancelButton");
    cancel->set_size(CANCEL_SIZE);
    // Starts below the 270 high screen and slides up after the last card. Escape can already
    // cancel before that.
    cancel->set_position(engine::Vector2(CANCEL_AT.x, 290));
    auto* cancel_label = cancel->create_child<LocalizedLabel>(tree_texts(*this, "IdolChoice"), "CancelLabel");
    cancel_label->set_key("IDOL_CHOICE_CANCEL");
    cancel_label->set_size(CANCEL_SIZE);
    cancel_label->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    cancel_label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    cancel->pressed.connect(this, [this] { _on_cancel_button_pressed(); });
    cancel_ = engine::WeakRef<engine::Button>(cancel);

    auto fade = create_tween();
    fade->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
    fade->tween_property(bg->modulate_property(), engine::Color(1, 1, 1, 1), BG_FADE_SEC);
    if (GameManager* gm = game_manager) gm->open_window(this);
    start_task(opening());
}

void IdolChoice::esc_pressed() {
    _on_cancel_button_pressed();
}

// The node can leave the tree without close() having run, so it leaves the window stack here too.
// Neither callback is run on this way out.
void IdolChoice::_exit_tree() {
    if (GameManager* gm = game_manager) gm->close_window(this);
    engine::CanvasLayer::_exit_tree();
}

engine::Task IdolChoice::opening() {
    co_await engine::wait_seconds(REROLLS_AFTER_SEC, engine::Clock::REAL);
    GameManager* gm = game_manager;
    // Zero is a real kept count: a player who spent every reroll and backed out gets none back.
    // Only a negative value, the default being -1, falls through to the skill tree's "reroll"
    // number.
    if (reused_rerolls >= 0)
        rerolls_remaining = reused_rerolls;
    else if (gm != nullptr && gm->progress().skill_tags.has(engine::StringName("reroll")))
        rerolls_remaining = std::max<int64_t>(
            0,
            static_cast<int64_t>(TagParser::number(gm->progress().skill_tags, engine::StringName("reroll"))));
    else
        rerolls_remaining = 0;
    // Filters the pool only; a whole kept offer is dealt without this check.
    for (const std::string& owned : items_to_ignore)
        remove_one(boss_rewards, owned);
    // A kept offer comes back as it was; one that is not whole is set aside for a fresh draw.
    std::vector<std::string>* source = &boss_rewards;
    // Works on a copy, as drawing empties the list. The three kept idols still go through the
    // random draw, so the same idols may come back in a different order.
    std::vector<std::string> kept = reused_items;
    if (static_cast<int64_t>(kept.size()) == TOTAL_REWARDS) source = &kept;
    engine::Control* screen = screen_.get();
    engine::Control* centre = cards_.get();
    // The choice may have been closed during the wait above, in which case there is nothing to
    // deal onto.
    if (screen == nullptr || centre == nullptr) co_return;
    auto* title = dynamic_cast<engine::Control*>(screen->get_node_or_null("TitleLabel"));
    bool title_moved = false;
    engine::TextureCache* textures = tree_textures(*this, "the idol choice");
    for (int64_t i = 0; i < TOTAL_REWARDS; ++i) {
        const std::string path = draw_from(rng, *source);
        // Missing random streams also give an empty path, and leaving at once means that fault is
        // reported a single time.
        if (path.empty()) break; // the pool ran dry: fewer cards
        engine::Ref<ItemResource> record = find_item ? find_item(path) : engine::Ref<ItemResource>();
        auto made = std::make_unique<IdolCard>(tree_texts(*this, "IdolChoice"),
                                               "IdolCard" + std::to_string(i), textures);
        made->item_resource = record;
        made->audio = audio;
        // The card asks for the count instead of holding a copy, so a reroll spent on one card
        // shows on the others too.
        made->rerolls_remaining = [this] { return rerolls_remaining; };
        // Offsets are from the centre point at x = 240: i = 0, 1, 2 gives card centres at -152, 0
        // and +152, which is 88, 240 and 392 on screen. Half the card's size is taken off because
        // a position is its top left corner.
        const engine::Vector2 place(CARD_SPACING * static_cast<float>(i - 1) - IdolCard::WIDTH / 2.0f,
                                    -IdolCard::HEIGHT / 2.0f);
        made->set_position(place + engine::Vector2(0, CARD_RISE));
        IdolCard* card = centre->add_child(std::move(made));
        card_paths_.emplace_back(engine::WeakRef<IdolCard>(card), path);
        card->reroll_request.connect(this, [this, card] { reroll(card); });
        card->selected.connect(this, [this, card] { select(card); });
        auto rise = card->create_tween();
        rise->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
        rise->tween_property(card->position_property(), place, 1.0)
            ->set_trans(engine::Tween::TRANS_ELASTIC)
            ->set_ease(engine::Tween::EASE_OUT);
        // The title moves along with the first card only; if no card is dealt it stays out of
        // view.
        if (!title_moved && title != nullptr) {
            title_moved = true;
            auto move = title->create_tween();
            move->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
            move->tween_property(title->position_property(), TITLE_AT, 1.0);
        }
        co_await engine::wait_seconds(CARD_STAGGER_SEC, engine::Clock::REAL);
    }
    if (engine::Button* cancel = cancel_.get()) {
        auto in = cancel->create_tween();
        in->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
        in->tween_property(cancel->position_property(), CANCEL_AT, 1.0);
    }
}

// Skips cards that are already gone, so the result can be shorter than shown_items().
std::vector<IdolCard*> IdolChoice::item_buttons() const {
    std::vector<IdolCard*> out;
    for (const auto& [card, path] : card_paths_)
        if (IdolCard* c = card.get()) out.push_back(c);
    return out;
}

std::vector<std::string> IdolChoice::shown_items() const {
    std::vector<std::string> out;
    for (const auto& [card, path] : card_paths_)
        out.push_back(path);
    return out;
}

engine::Button* IdolChoice::cancel_button() const {
    return cancel_.get();
}

std::string IdolChoice::path_of(const IdolCard* card) const {
    for (const auto& [c, path] : card_paths_)
        if (c.get() == card) return path;
    return {};
}

// Swaps the idol on one card. With a pool of A to E and A, B, C dealt, D and E remain. Rerolling A
// may give D, which stays in boss_rewards but is held back from later draws while it is on a card.
// Rerolling D then removes it for good and leaves E; after that there are no candidates and
// further rerolls are refused.
void IdolChoice::reroll(IdolCard* card) {
    if (rerolls_remaining <= 0 || choosing_) return;
    std::vector<std::string> candidates = boss_rewards;
    for (const auto& [c, path] : card_paths_)
        remove_one(candidates, path);
    // Nothing left to offer: the card keeps its idol and the reroll is not spent.
    if (candidates.empty()) return;
    --rerolls_remaining;
    for (auto& [c, path] : card_paths_) {
        if (c.get() != card) continue;
        // Matters for a kept offer, whose idols were drawn from the copy and may still be in the
        // pool; without this a rejected idol could return.
        remove_one(boss_rewards, path);
        path = draw_from(rng, candidates);
        card->item_resource = find_item ? find_item(path) : engine::Ref<ItemResource>();
        card->show_item();
    }
}

void IdolChoice::select(IdolCard* card) {
    // One choice per screen: a second select during the fade is ignored.
    if (choosing_) return;
    choosing_ = true;
    for (IdolCard* other : item_buttons())
        if (other != card) other->go_away();
    // The path is looked up now and passed by value, because close() clears card_paths_ before the
    // callback receives it.
    start_task(finish_selection(path_of(card)));
}

engine::Task IdolChoice::finish_selection(std::string path) {
    if (engine::Control* screen = screen_.get()) {
        auto fade = create_tween();
        fade->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
        fade->set_parallel(true);
        if (auto* bg = dynamic_cast<engine::CanvasItem*>(screen->get_node_or_null("BG")))
            fade->tween_property(bg->modulate_property(), engine::Color(1, 1, 1, 0), SELECT_FADE_SEC);
        if (auto* title = dynamic_cast<engine::CanvasItem*>(screen->get_node_or_null("TitleLabel")))
            fade->tween_property(title->modulate_property(), engine::Color(1, 1, 1, 0), SELECT_FADE_SEC);
    }
    // Lasts as long as the fade, so the screen is taken down once it is transparent.
    co_await engine::wait_seconds(SELECT_FADE_SEC, engine::Clock::REAL);
    // Moved out first, as close() empties both callbacks. Running it after close() lets the
    // receiver find the choice closed and open it again.
    Finished done = std::move(finished_);
    close();
    if (done) done(path);
}

void IdolChoice::_on_cancel_button_pressed() {
    if (choosing_ || !is_open()) return;
    Cancelled done = std::move(cancelled_);
    // Taken before close() clears the cards. The paths and the count go back to the caller, who
    // can pass them in again as reused_items and reused_rerolls.
    const std::vector<std::string> shown = shown_items();
    const int64_t left = rerolls_remaining;
    close();
    if (done) done(shown, left);
}

void IdolChoice::close() {
    if (GameManager* gm = game_manager) gm->close_window(this);
    if (engine::Control* screen = screen_.get()) screen->queue_free();
    // queue_free() removes the nodes later, but is_open() reads this reference, so resetting it
    // makes the choice count as closed at once.
    screen_.reset();
    cards_.reset();
    cancel_.reset();
    card_paths_.clear();
    finished_ = nullptr;
    cancelled_ = nullptr;
}

} // namespace game
