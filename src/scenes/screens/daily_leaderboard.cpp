/*
 * Builds the daily board window and fills it from the answers of a store client held by weak
 * reference. Entering the tree connects the two answer handlers and starts a short wait, after
 * which the player's rank is requested. The first rank answer then triggers the request for the
 * top places, whose entries replace the rows of the list. The static helpers take their label,
 * list and counters as arguments, so they work without an instance of this screen.
 */
#include "scenes/screens/daily_leaderboard.h"

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/leaderboard_line.h"
#include "scenes/objects/localized_label.h"
#include "services/steam_manager.h"

namespace game {

// The row factory keeps a reference to translations, which therefore has to outlive the screen.
// The pointers to the label, list and loading panel stay null here and are set by create, which is
// why the handlers test them.
DailyLeaderboard::DailyLeaderboard(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    leaderboard_line = [&translations] { return LeaderboardLine::create(translations); };
}

std::unique_ptr<DailyLeaderboard> DailyLeaderboard::create(engine::WeakRef<SteamManager> steam,
                                                           engine::TranslationServer& translations) {
    // A framed window over a dimmed screen: nothing of the screen below shows through or takes a click.
    constexpr engine::Vector2 PANEL_AT(64, 12);
    // The window spans x 64 to 416 and y 12 to 258, centred on the 480 by 270 screen.
    constexpr engine::Vector2 PANEL_SIZE(352, 246);
    auto screen = std::make_unique<DailyLeaderboard>(translations);
    screen->steam_ = std::move(steam);
    screen->set_size(engine::Vector2(480, 270));
    auto* cover = screen->add_child(std::make_unique<engine::ColorRect>("Cover"));
    cover->set_color(engine::Color(0.03f, 0.02f, 0.06f, 0.75f));
    cover->set_size(engine::Vector2(480, 270));
    auto* panel = screen->add_child(std::make_unique<engine::Panel>("Panel"));
    panel->set_position(PANEL_AT);
    panel->set_size(PANEL_SIZE);
    panel->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto* title = screen->add_child(std::make_unique<LocalizedLabel>(translations, "Title"));
    title->set_position(PANEL_AT + engine::Vector2(10, 6));
    // The title ends at x = 74 + 304 = 378, short of the close button, which starts at 390.
    title->set_size(engine::Vector2(PANEL_SIZE.x - 48, 16));
    title->fit_mode = LocalizedLabel::NONE;
    title->set_key(TITLE_KEY);
    auto* rank = screen->add_child(std::make_unique<LocalizedLabel>(translations, "DailyRankLabel"));
    rank->set_position(PANEL_AT + engine::Vector2(10, 22));
    rank->set_size(engine::Vector2(PANEL_SIZE.x - 20, 16));
    rank->set_custom_minimum_size(engine::Vector2(PANEL_SIZE.x - 20, 16));
    rank->fit_mode = LocalizedLabel::NONE;
    screen->daily_rank_label = rank;
    auto* scroll = screen->add_child(std::make_unique<engine::ScrollContainer>("Scroll"));
    scroll->set_position(PANEL_AT + engine::Vector2(16, 42));
    scroll->set_size(engine::Vector2(320, PANEL_SIZE.y - 50));
    auto* list = scroll->add_child(std::make_unique<engine::VBoxContainer>("LeaderboardContents"));
    list->set_h_size_flags(engine::Control::SIZE_EXPAND_FILL);
    screen->leaderboard_contents = list;
    auto* loading = screen->add_child(std::make_unique<engine::Panel>("LoadingLeaderboard"));
    loading->set_position(engine::Vector2(140, 110));
    loading->set_size(engine::Vector2(200, 40));
    auto* loading_text = loading->add_child(std::make_unique<LocalizedLabel>(translations, "LoadingText"));
    loading_text->set_position(engine::Vector2(8, 4));
    loading_text->set_size(engine::Vector2(184, 32));
    loading_text->set_custom_minimum_size(engine::Vector2(184, 32));
    loading_text->fit_mode = LocalizedLabel::NONE;
    loading_text->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    loading_text->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    loading_text->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    loading_text->set_key(LOADING_KEY);
    screen->loading_leaderboard = loading;
    auto* close = screen->add_child(std::make_unique<AudioButton>(translations, "CloseButton"));
    close->set_text("X");
    close->set_position(PANEL_AT + engine::Vector2(PANEL_SIZE.x - 26, 4));
    close->set_size(engine::Vector2(20, 20));
    // The handler needs a plain pointer because the unique_ptr is moved out on return; the object
    // itself stays at the same address.
    DailyLeaderboard* self = screen.get();
    close->pressed.connect(self, [self] { self->_on_close_pressed(); });
    return screen;
}

void DailyLeaderboard::_enter_tree() {
    engine::Control::_enter_tree();
    set_global_position(engine::Vector2());
    if (loading_leaderboard) loading_leaderboard->show();
    if (SteamManager* steam = steam_.get()) {
        // Both answers are connected before the request task starts, so a reply cannot arrive
        // unheard.
        steam->daily_entries_downloaded.connect(
            this, [this](engine::Array entries) { _on_daily_entries_downloaded(entries); });
        steam->daily_player_rank_received.connect(this, [this](bool found, int64_t rank, int64_t score) {
            _on_daily_player_rank_received(found, rank, score);
        });
    }
    start_task(request_after_delay());
}

engine::Task DailyLeaderboard::request_after_delay() {
    co_await engine::wait_seconds(REQUEST_DELAY);
    // Looked up after the wait, not before it, since the client may have gone in the meantime.
    SteamManager* steam = steam_.get();
    if (!steam) co_return;
    steam->request_player_rank_today();
}

void DailyLeaderboard::request_top_after_rank(engine::WeakRef<SteamManager> steam, engine::Node* screen,
                                              bool& top_requested) {
    // Leaving early without a tree does not set top_requested, so a later rank answer can still
    // make the request.
    if (top_requested || screen == nullptr || screen->get_tree() == nullptr) return;
    // Set before the deferred call runs, so a second rank answer within the same frame does not
    // queue another download.
    top_requested = true;
    screen->get_tree()->call_deferred(
        [steam] {
            // The lambda holds a weak reference and checks it again, as the client can disappear
            // before the deferred call runs.
            if (SteamManager* store = steam.get()) store->download_top_today("", TOP_PLACES);
        },
        screen);
}

void DailyLeaderboard::_on_daily_entries_downloaded(const engine::Array& entries) {
    if (loading_leaderboard) loading_leaderboard->hide();
    show_entries(steam_.get(), leaderboard_contents, entries, leaderboard_line, shown_lines_);
}

void DailyLeaderboard::show_entries(const SteamManager* steam, engine::Node* list,
                                    const engine::Array& entries, const LineFactory& line_factory,
                                    int64_t& shown_lines) {
    // Without a list, shown_lines keeps its old value.
    if (!list) return;
    // Each batch replaces the rows of the one before, at once: no row of an older answer stays.
    while (!list->get_children().empty())
        list->remove_child(list->get_children().back());
    shown_lines = 0;
    for (const engine::Variant& value : entries) {
        // An entry that is no dictionary is read as an empty one and still gets a row: rank 0,
        // score 0 and the name "Unknown".
        const engine::Dictionary entry = value.is_dictionary() ? value.as_dictionary() : engine::Dictionary();
        // "global_rank" wins when both keys are present; "rank" is the fallback, and 0 stands in
        // when neither exists.
        const engine::Variant rank_value =
            entry.has("global_rank") ? entry.get("global_rank") : entry.get("rank", int64_t(0));
        const int64_t rank = rank_value.as_int();
        const int64_t score = entry.get("score", int64_t(0)).as_int();
        const int64_t player = entry.get("steam_id", int64_t(0)).as_int();
        std::string name = UNKNOWN_PLAYER;
        // Id 0 keeps "Unknown". A real id whose name cannot be had, because there is no client or
        // the client returns an empty name, becomes "[unknown]".
        if (player != 0) {
            name = steam ? steam->get_player_name(player) : std::string();
            if (name.empty()) name = UNNAMED_PLAYER;
        }
        std::unique_ptr<LeaderboardLine> made = line_factory ? line_factory() : nullptr;
        // A row the factory could not make is skipped without being counted, so the shading of the
        // remaining rows still alternates.
        if (!made) continue;
        made->player_rank = rank;
        made->player_name = name;
        made->wave_reached = score;
        // Counted from 0: the first row is plain, the second shaded, the third plain again.
        made->every_other_line = shown_lines % 2 == 1;
        LeaderboardLine* line = list->add_child(std::move(made));
        // setup() runs after the fields are filled and the row has joined the list.
        line->setup();
        ++shown_lines;
    }
}

void DailyLeaderboard::_on_daily_player_rank_received(bool found, int64_t rank, int64_t score) {
    // Either answer hides the loading panel, whichever comes first.
    if (loading_leaderboard) loading_leaderboard->hide();
    show_rank(steam_.get(), daily_rank_label, found, rank, score, rank_found_);
    // Asked for whether or not a rank was found, so a player without an entry still sees the top
    // places.
    request_top_after_rank(steam_, this, top_requested_);
}

void DailyLeaderboard::show_rank(const SteamManager* steam, LocalizedLabel* label, bool found, int64_t rank,
                                 int64_t score, bool& rank_found) {
    if (!label) return;
    const int64_t count = steam ? steam->current_total_lb_count : 0;
    // Set ahead of the branches, so each of them shows the current count. A count of 0, or no
    // client, drops the suffix.
    label->suffix = count > 0 ? " / " + std::to_string(count) : std::string();
    if (found) {
        // Nothing here clears the flag again, so it holds for as long as the caller keeps it.
        rank_found = true;
        label->set_key(std::to_string(rank));
        engine::print("My rank: " + std::to_string(rank) + " score: " + std::to_string(score));
        return;
    }
    // A top list the player is not among says nothing about the player's own entry.
    if (rank_found) {
        // The key stays as it was, but the suffix may have changed, so the text is built again:
        // "12 / 340" can become "12 / 341".
        label->refresh();
        return;
    }
    label->set_key(NO_RANK);
    engine::print("Player has no entry on today's board.");
}

void DailyLeaderboard::_on_close_pressed() {
    // Queued rather than immediate, because the close button that is signalling is a child of this
    // screen.
    queue_free();
}

} // namespace game
