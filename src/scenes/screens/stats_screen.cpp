/*
 * Builds the end-of-battle statistics window in code, fills it once from the dictionaries handed
 * to it, then plays its entrance. The node tree is built before the screen enters a scene, with
 * pointers to the widgets kept in parts_; entering the tree writes the numbers, removes the
 * adventure parts that don't apply and starts run_entry as a task. From there an ordinary run
 * drops in hero icons one by one, while a daily run shows the leaderboard and takes its rows from
 * Steam signals. Result data therefore has to be assigned between create and adding the screen to
 * the tree. Continue emits stats_finished and frees the screen.
 */
#include "scenes/screens/stats_screen.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "engine/scene/tween.h"
#include "engine/ui/check_box.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/tab_container.h"
#include "engine/ui/v_box_container.h"
#include "resources/data_catalog.h"
#include "resources/keys/unit_keys.h"
#include "resources/record_loader.h"
#include "resources/tree_servers.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/leaderboard_line.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/map_widgets.h"
#include "scenes/objects/special_stat.h"
#include "scenes/objects/stat_line.h"
#include "scenes/objects/stats_hero_icon.h"
#include "scenes/objects/stats_top_bar.h"
#include "scenes/objects/unlock_line.h"
#include "scenes/screens/daily_leaderboard.h"
#include "scenes/screens/damage_history.h"
#include "scenes/screens/stat_portrait.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"
#include "services/steam_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

namespace {

// Position and size centre the window on the 480 by 270 canvas: 8 + 464 + 8 = 480 across and 6 +
// 258 + 6 = 270 down. WINDOW_REST is also where the entrance slide ends, so moving it moves both.
constexpr Vector2 WINDOW_REST(8, 6);
constexpr Vector2 WINDOW_SIZE(464, 258);

// Adds a translated label and returns a pointer that the parent owns. An empty key leaves the text
// unset, which suits labels whose content is filled in later or cells that only take up space.
LocalizedLabel* caption(engine::TranslationServer& texts, engine::Node* parent, const char* name,
                        const std::string& key, float width = 80) {
    auto* l = parent->add_child(std::make_unique<LocalizedLabel>(texts, name));
    l->fit_mode = LocalizedLabel::NONE;
    l->add_theme_font_size_override("font_size", 8);
    l->set_custom_minimum_size(Vector2(width, 9));
    if (!key.empty()) l->set_key(key);
    return l;
}

// Plain counterpart of caption for numbers, which need no translation key. It has the same font
// size and the same height of 9, so both halves of a row line up.
engine::Label* value(engine::Node* parent, const char* name, float width = 60) {
    auto* l = parent->add_child(std::make_unique<engine::Label>(name));
    l->add_theme_font_size_override("font_size", 8);
    l->set_custom_minimum_size(Vector2(width, 9));
    return l;
}

// A "caption value" row of a results panel; returns the value label.
engine::Label* result_row(engine::TranslationServer& texts, engine::Node* grid, const char* name,
                          const char* key, LocalizedLabel** caption_out = nullptr) {
    // Exactly two children go into the grid per call, caption first. The results grids have two
    // columns, so adding a single child between rows would shift each later caption into the value
    // column.
    LocalizedLabel* c = caption(texts, grid, (std::string(name) + "Caption").c_str(), key);
    if (caption_out != nullptr) *caption_out = c;
    return value(grid, name);
}

// Missing or mistyped entries in a results dictionary show as 0 instead of failing, since anything
// that isn't a number is replaced before the conversion.
std::string whole(const Variant& v) {
    return std::to_string(v.is_num() ? v.as_int() : int64_t{0});
}

} // namespace

// Processing goes on while the tree is paused, because _process drives the mob icons and the
// window's buttons have to react even if the battle behind it is stopped.
StatsScreen::StatsScreen(std::string name) : engine::Control(std::move(name)) {
    set_process_mode(PROCESS_MODE_ALWAYS);
    set_process(true);
}

// Checks the needed services first, since build already asks services_ for translations. The
// caller owns the result and can still set its data fields; nothing reads them until _enter_tree.
std::unique_ptr<StatsScreen> StatsScreen::create(ScreenServices services) {
    auto s = std::make_unique<StatsScreen>();
    services.require(ScreenServices::GAME | ScreenServices::AUDIO | ScreenServices::STEAM,
                     "the statistics screen");
    s->services_ = std::move(services);
    s->build();
    return s;
}

// The order of the build calls matters: the tabs get their indices from the order they are added
// in, and the connections at the end use the toggle and the button that build_bottom_row creates.
// The list headers are connected last, once both lists exist.
void StatsScreen::build() {
    set_size(Vector2(480, 270));
    set_mouse_filter(MOUSE_FILTER_STOP);
    auto* bg = add_child(std::make_unique<engine::ColorRect>("Background"));
    bg->set_color(engine::Color(0, 0, 0, 1));
    // Starts fully transparent; run_entry fades the modulate to an alpha of 0.5, which leaves the
    // black backdrop half see-through.
    bg->set_modulate(engine::Color(1, 1, 1, 0));
    bg->set_size(Vector2(480, 270));
    parts_.background = bg;
    auto* frame = add_child(std::make_unique<engine::Panel>("Window"));
    frame->set_position(WINDOW_REST);
    frame->set_size(WINDOW_SIZE);
    parts_.window = frame;
    auto* tab_container = frame->add_child(std::make_unique<engine::TabContainer>("Tabs"));
    // The tabs end at 4 + 232 = 236 inside the window, just above the bottom row, which starts at
    // 238. Making them taller would cover that row.
    tab_container->set_position(Vector2(4, 4));
    tab_container->set_size(Vector2(456, 232));
    parts_.tabs = tab_container;
    build_results_tab();
    build_adventure_tabs();
    build_bottom_row();
    parts_.compact_toggle->toggled.connect(this, [this](bool on) { _on_compact_toggled(on); });
    parts_.continue_button->pressed.connect(this, [this] { _on_continue_pressed(); });
    lists.connect_headers(this);
}

// Creates the first tab, with the numbers on the left and the icons, board and unlocks stacked on
// the right. The board and the unlock box are both built here but stay hidden until run_entry or
// add_unlocks needs them.
void StatsScreen::build_results_tab() {
    engine::TranslationServer& texts = services_.translations_for("StatsScreen");
    // Tab 0: the results, the party (or the board) and the unlocks.
    auto* results_tab = parts_.tabs->add_child(std::make_unique<engine::HBoxContainer>("Results"));
    results_tab->add_theme_constant_override("separation", 8);
    auto* results = results_tab->add_child(std::make_unique<engine::GridContainer>("ResultsPanel"));
    results->set_columns(2);
    // The failure text is the default. fill_results replaces it only when the results report
    // success, so a missing flag reads as a failed map.
    parts_.battle.result_label = caption(texts, results, "ResultLabel", "Map Failed", 80);
    parts_.battle.result_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    parts_.battle.map_label = caption(texts, results, "MapLabel", "", 60);
    parts_.battle.kills_label = result_row(texts, results, "Kills", "Total Kills:");
    parts_.battle.damage_label = result_row(texts, results, "Damage", "Total Damage:");
    // The label has to receive the mouse for its tooltip to appear; fill_results puts the exact
    // number there, while the label shows the shortened one. The coins label is set up the same
    // way.
    parts_.battle.damage_label->set_mouse_filter(MOUSE_FILTER_STOP);
    // The captions of this row and the next are kept because fill_results gives them other keys in
    // adventure mode. Captions of the other rows never change, so no pointer to them is stored.
    parts_.battle.wave_label =
        result_row(texts, results, "Wave", "Wave Reached:", &parts_.battle.wave_caption);
    parts_.battle.items_label =
        result_row(texts, results, "Items", "Items Bought:", &parts_.battle.items_caption);
    parts_.battle.level_label = result_row(texts, results, "Level", "Highest Level:");
    parts_.battle.coins_label = result_row(texts, results, "Coins", "Coins Collected:");
    parts_.battle.coins_label->set_mouse_filter(MOUSE_FILTER_STOP);
    parts_.battle.gems_label = result_row(texts, results, "Gems", "Skill Gems:");
    caption(texts, results, "MVPCaption", "MVP:");
    parts_.battle.mvp_label = caption(texts, results, "MVPName", "", MVP_NAME_WIDTH);
    // A long hero name wraps in its column rather than widening the window past the canvas.
    parts_.battle.mvp_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    // A fixed 16 by 16 holder for the picture. Together with the texture's own size being ignored,
    // it keeps a large portrait from stretching the grid row.
    auto* mvp_frame = results->add_child(std::make_unique<engine::Control>("MVPFrame"));
    mvp_frame->set_custom_minimum_size(Vector2(16, 16));
    parts_.battle.mvp_icon = mvp_frame->add_child(std::make_unique<CharIcon>("MVPIcon"));
    parts_.battle.mvp_icon->set_size(Vector2(16, 16));
    parts_.battle.mvp_icon->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    auto* mvp_numbers = results->add_child(std::make_unique<engine::HBoxContainer>("MVPNumbers"));
    caption(texts, mvp_numbers, "MVPKillsCaption", "K", 8);
    parts_.battle.mvp_kills_label = value(mvp_numbers, "MVPKills", 20);
    caption(texts, mvp_numbers, "MVPAssistsCaption", "A", 8);
    parts_.battle.mvp_assists_label = value(mvp_numbers, "MVPAssists", 20);

    auto* right = results_tab->add_child(std::make_unique<engine::VBoxContainer>("Right"));
    right->set_h_size_flags(SIZE_EXPAND_FILL);
    // A plain holder: icons dropping in re-lay only their own grid, not the whole window.
    auto* icon_holder = right->add_child(std::make_unique<engine::Control>("HeroIconHolder"));
    icon_holder->set_custom_minimum_size(Vector2(250, 108));
    icon_holder->set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto* icons = icon_holder->add_child(std::make_unique<engine::GridContainer>("HeroIcons"));
    // Wraps the icons after 14 in a row, so the 15th starts a second line.
    icons->set_columns(14);
    parts_.hero_icons = icons;
    build_board(right);
    build_unlocks(right);
}

// Builds the daily leaderboard, which takes the place of the hero icons in a daily run. The box
// and its loading indicator are hidden separately: run_entry shows both, and the first Steam
// answer hides only the indicator.
void StatsScreen::build_board(engine::Control* right) {
    engine::TranslationServer& texts = services_.translations_for("StatsScreen");
    auto* board = right->add_child(std::make_unique<engine::VBoxContainer>("LeaderboardBox"));
    board->hide();
    parts_.leaderboard_box = board;
    auto* board_head = board->add_child(std::make_unique<engine::HBoxContainer>("BoardHead"));
    caption(texts, board_head, "BoardTitle", DailyLeaderboard::TITLE_KEY, 110);
    parts_.rank_label = caption(texts, board_head, "RankLabel", "", 90);
    auto* loading = board->add_child(std::make_unique<engine::Panel>("LoadingIndicator"));
    loading->set_custom_minimum_size(Vector2(120, 12));
    caption(texts, loading, "LoadingText", DailyLeaderboard::LOADING_KEY, 110);
    loading->hide();
    parts_.loading_indicator = loading;
    auto* board_scroll = board->add_child(std::make_unique<engine::ScrollContainer>("BoardScroll"));
    board_scroll->set_custom_minimum_size(Vector2(250, 110));
    parts_.leaderboard_rows = board_scroll->add_child(std::make_unique<engine::VBoxContainer>("BoardRows"));
    parts_.leaderboard_rows->set_h_size_flags(SIZE_EXPAND_FILL);
}

// Hidden by default so that a battle without unlocks shows no empty title; add_unlocks reveals it.
void StatsScreen::build_unlocks(engine::Control* right) {
    engine::TranslationServer& texts = services_.translations_for("StatsScreen");
    auto* unlocks = right->add_child(std::make_unique<engine::VBoxContainer>("UnlockBox"));
    caption(texts, unlocks, "UnlockTitle", "Unlocked!", 100);
    parts_.unlock_rows = unlocks->add_child(std::make_unique<engine::VBoxContainer>("UnlockRows"));
    unlocks->hide();
    parts_.unlock_box = unlocks;
}

// Adds tabs 1 to 3 behind the results tab, so it has to run after build_results_tab. The titles
// and ADVENTURE_RESULTS_TAB and ADVENTURE_LIST_TAB address tabs by position, so inserting a tab in
// between would put titles and disabled states on the wrong pages.
void StatsScreen::build_adventure_tabs() {
    engine::TranslationServer& texts = services_.translations_for("StatsScreen");
    // Tabs 1 and 3: the battle list and the adventure list; tab 2: the adventure's results.
    parts_.battle_list = lists.add_list(parts_.tabs, "Battle", 0);
    auto* adv_tab = parts_.tabs->add_child(std::make_unique<engine::VBoxContainer>("AdventureResultsTab"));
    auto* adv = adv_tab->add_child(std::make_unique<engine::GridContainer>("AdventureResults"));
    adv->set_columns(2);
    parts_.adventure_results = adv;
    parts_.adventure.header = caption(texts, adv, "AdventureHeader", "", 120);
    // Fills the second cell beside the header. Without it the waves caption would land next to the
    // header and each following pair would be split over two rows.
    caption(texts, adv, "AdventureSpacer", "", 40);
    parts_.adventure.waves_label = result_row(texts, adv, "AdvWaves", "Waves Cleared:");
    parts_.adventure.kills_label = result_row(texts, adv, "AdvKills", "Total Kills:");
    parts_.adventure.damage_label = result_row(texts, adv, "AdvDamage", "Total Damage:");
    parts_.adventure.damage_label->set_mouse_filter(MOUSE_FILTER_STOP);
    parts_.adventure.items_label = result_row(texts, adv, "AdvItems", "Items Acquired:");
    parts_.adventure.level_label = result_row(texts, adv, "AdvLevel", "Highest Level:");
    parts_.adventure.coins_label = result_row(texts, adv, "AdvCoins", "Coins Collected:");
    parts_.adventure.coins_label->set_mouse_filter(MOUSE_FILTER_STOP);
    parts_.adventure.gems_label = result_row(texts, adv, "AdvGems", "Skill Gems:");
    caption(texts, adv, "AdvMVPCaption", "MVP:");
    parts_.adventure.mvp_label = caption(texts, adv, "AdvMVPName", "", MVP_NAME_WIDTH);
    parts_.adventure.mvp_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    auto* adv_frame = adv->add_child(std::make_unique<engine::Control>("AdvMVPFrame"));
    adv_frame->set_custom_minimum_size(Vector2(16, 16));
    parts_.adventure.mvp_icon = adv_frame->add_child(std::make_unique<CharIcon>("AdvMVPIcon"));
    parts_.adventure.mvp_icon->set_size(Vector2(16, 16));
    parts_.adventure.mvp_icon->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    auto* adv_numbers = adv->add_child(std::make_unique<engine::HBoxContainer>("AdvMVPNumbers"));
    caption(texts, adv_numbers, "AdvMVPKillsCaption", "K", 8);
    parts_.adventure.mvp_kills_label = value(adv_numbers, "AdvMVPKills", 20);
    caption(texts, adv_numbers, "AdvMVPAssistsCaption", "A", 8);
    parts_.adventure.mvp_assists_label = value(adv_numbers, "AdvMVPAssists", 20);
    parts_.map_history = adv_tab->add_child(std::make_unique<engine::VBoxContainer>("MapHistory"));
    // The last argument is the index within lists, not the tab number: this list is number 1 there
    // but sits in tab 3, and the battle list is number 0 in tab 1.
    parts_.adventure_list = lists.add_list(parts_.tabs, "Adventure", 1);
    parts_.tabs->set_tab_title(0, texts.translate("Results"));
    parts_.tabs->set_tab_title(1, texts.translate("Heroes"));
    parts_.tabs->set_tab_title(ADVENTURE_RESULTS_TAB, texts.translate("Adventure"));
    parts_.tabs->set_tab_title(ADVENTURE_LIST_TAB, texts.translate("Adventure Heroes"));
}

// Adds the row below the tabs and the timer that paces the hero icons. It needs parts_.window, so
// the window must already exist.
void StatsScreen::build_bottom_row() {
    engine::TranslationServer& texts = services_.translations_for("StatsScreen");
    // The bottom row.
    auto* bottom = parts_.window->add_child(std::make_unique<engine::HBoxContainer>("Bottom"));
    bottom->set_position(Vector2(8, 238));
    bottom->set_size(Vector2(448, 16));
    bottom->add_theme_constant_override("separation", 8);
    auto* turbo = caption(texts, bottom, "TurboMarker", "TURBO", 40);
    turbo->add_theme_color_override("font_color", engine::Color(1.0f, 0.55f, 0.1f, 1.0f));
    turbo->hide();
    parts_.turbo_marker = turbo;
    auto* compact = bottom->add_child(std::make_unique<engine::CheckBox>("CompactToggle"));
    compact->set_text(services_.translations_for("the statistics screen").translate("Compact Lines"));
    compact->add_theme_font_size_override("font_size", 8);
    compact->set_toggle_mode(true);
    parts_.compact_toggle = compact;
    auto* spacer = bottom->add_child(std::make_unique<engine::Control>("Spacer"));
    // The expanding spacer takes up the free width and so pushes the Continue button to the right
    // edge, whether or not the turbo marker is visible.
    spacer->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* cont = bottom->add_child(std::make_unique<AudioButton>(texts, "ContinueButton"));
    cont->fit_mode = AudioButton::NONE;
    cont->add_theme_font_size_override("font_size", 8);
    cont->set_custom_minimum_size(Vector2(70, 16));
    cont->set_key("Continue");
    parts_.continue_button = cont;
    parts_.hero_timer = add_child(std::make_unique<engine::Timer>("HeroTimer"));
    parts_.hero_timer->set_wait_time(HERO_TICK);
    // Runs on real time like the waits in run_entry, so slow motion doesn't stretch the gap
    // between icons.
    parts_.hero_timer->set_clock(engine::Clock::REAL);
}

// The factory keeps its own copy of the services, so it can make a screen long after this call
// returns. Releasing and rewrapping the pointer hands the ownership over as a plain Node.
void StatsScreen::register_scene(engine::SceneRegistry& registry, ScreenServices services) {
    registry.register_scene(PATH,
                            [services] { return std::unique_ptr<engine::Node>(create(services).release()); });
}

// Serves as the clock of add_dead_mobs, which waits for this signal after each mob icon and thus
// adds at most one per frame.
void StatsScreen::_process(double) {
    show_next_mob.emit();
}

// Does the one-time setup from the data assigned beforehand. Filling comes before the parts are
// removed or disabled, and the entrance task starts last, when the widgets it animates are in
// their starting state.
void StatsScreen::_enter_tree() {
    engine::Control::_enter_tree();
    // A node can enter the tree more than once. Without this guard a second entry would add each
    // stat line and unlock again and start another entrance.
    if (entered_) return;
    entered_ = true;
    GameManager* gm = services_.game.get();
    const bool adventure = gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE;
    // Stats supplied by the caller take precedence; the run's most recent battle is only a
    // fallback for an empty array. The array is duplicated so that this screen holds its own list
    // rather than the run's.
    if (battle_stats_array.size() == 0 && gm != nullptr)
        battle_stats_array = gm->run().recent_battle_stats.duplicate(false);
    if (adventure) adventure_stats_array = gm->run().adventure_stats.duplicate(false);
    fill_results();
    // Three cases follow. With final adventure stats, tab 2 is filled. In an adventure without
    // them, tab 2 is disabled but the adventure heroes in tab 3 stay reachable. Outside an
    // adventure without them, both tabs are disabled.
    if (final_adventure_stats) {
        fill_adventure_results();
    } else {
        // The pointers are cleared along with the nodes, because queue_free deletes later and a
        // kept pointer would then dangle.
        if (parts_.adventure_results != nullptr) {
            parts_.adventure_results->queue_free();
            parts_.adventure_results = nullptr;
        }
        if (parts_.map_history != nullptr) {
            parts_.map_history->queue_free();
            parts_.map_history = nullptr;
        }
        parts_.tabs->set_tab_disabled(ADVENTURE_RESULTS_TAB, true);
        if (!adventure) parts_.tabs->set_tab_disabled(ADVENTURE_LIST_TAB, true);
    }
    // Sets the start of the slide, SLIDE_DISTANCE below the resting place. It must happen before
    // run_entry creates the tween, which moves the window from wherever it is then.
    parts_.window->set_position(WINDOW_REST + Vector2(0, SLIDE_DISTANCE));
    const bool compact = gm != nullptr && gm->settings().get(StringName(SETTING), false).as_bool();
    // Sets the box without emitting toggled, which would run _on_compact_toggled and write the
    // value just read back into the settings. The lines added below read the same setting
    // themselves.
    parts_.compact_toggle->set_pressed_no_signal(compact);
    add_stats_to_container(battle_stats_array, parts_.battle_list, 0);
    if (adventure) {
        add_stats_to_container(adventure_stats_array, parts_.adventure_list, 1);
    } else if (parts_.adventure_list != nullptr) {
        parts_.adventure_list->queue_free();
        parts_.adventure_list = nullptr;
        // The lists helper holds its own pointer to this container, so it is cleared too;
        // otherwise it would point at a freed node.
        lists.lists[1].content = nullptr;
    }
    if (gm != nullptr && gm->run().turbo_mode) parts_.turbo_marker->show();
    add_unlocks();
    start_task(run_entry());
}

// Plays the entrance as a coroutine. The slide and the fade run on their own while this waits,
// then the function either asks Steam for the daily rank or adds the icons, never both.
engine::Task StatsScreen::run_entry() {
    engine::Ref<engine::Tween> slide = create_tween();
    slide->set_clock(engine::Clock::REAL);
    // Lets the slide and the fade run at the same time; in sequence the backdrop would begin to
    // darken only after the window had arrived.
    slide->set_parallel(true);
    slide
        ->tween_property(static_cast<engine::Control*>(parts_.window)->position_property(), WINDOW_REST,
                         SLIDE_SECONDS)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_OUT);
    slide->tween_property(parts_.background->modulate_property(), engine::Color(1, 1, 1, 0.5f), SLIDE_SECONDS)
        ->set_trans(engine::Tween::TRANS_CUBIC);
    GameManager* gm = services_.game.get();
    SteamManager* steam = services_.steam.get();
    const bool daily = gm != nullptr && gm->run().daily_run;
    if (daily) {
        parts_.loading_indicator->show();
        parts_.hero_icons->hide();
        parts_.leaderboard_box->show();
        if (steam != nullptr) {
            // Connected before the request below is sent, so an answer can't arrive without a
            // listener.
            steam->daily_entries_downloaded.connect(
                this, [this](engine::Array entries) { got_lb_entries(entries); });
            steam->daily_player_rank_received.connect(this, [this](bool found, int64_t rank, int64_t score) {
                got_player_rank(found, rank, score);
            });
        }
    }
    // Real time: neither a pause nor the slow motion of a last hero's fall holds the screen up.
    co_await engine::wait_seconds(ICONS_DELAY, engine::Clock::REAL);
    if (daily) {
        // The top places follow once the player's own entry is in (got_player_rank).
        if (SteamManager* s = services_.steam.get()) s->request_player_rank_today();
        // A daily run ends here: its icon grid is hidden, so neither hero nor mob icons are
        // created. The remaining steps are driven by the two Steam signals.
        co_return;
    }
    co_await add_hero_icons();
    // Awaited in sequence, so the mobs start only after the last hero icon is in and follow the
    // heroes in the same grid.
    if (SHOW_MOBS) co_await add_dead_mobs();
}

// Adds one icon per hero, paced by the timer up to ANIMATED_ICONS and all at once after that, so a
// large party doesn't keep the player waiting. Entries that aren't dictionaries are passed over
// but still count towards the limit, as count comes from the index.
engine::Task StatsScreen::add_hero_icons() {
    parts_.hero_timer->start();
    for (int64_t i = 0; i < battle_stats_array.size(); ++i) {
        if (!battle_stats_array[i].is_dictionary()) continue;
        const Dictionary stats = battle_stats_array[i].as_dictionary();
        const int64_t count = i + 1;
        auto icon = std::make_unique<StatsHeroIcon>();
        icon->audio = ServiceRef<AudioManagerInterface>(services_.audio.get());
        icon->hero_texture = stat_portrait(*this, services_.game.get(), stats);
        const int64_t alive = stats.get(StringName(keys::ALIVE), int64_t{0}).as_int();
        // The alive entry holds a state rather than a yes or no: death and leaving through
        // ascension are separate values, and a missing entry is read as 0.
        icon->dead = alive == StatLine::DIED;
        icon->left_via_ascension = alive == StatLine::ASCENDED;
        icon->set_tooltip_text(
            stats.get(StringName(keys::HERO_NAME), std::string()).as_string() + "\n---\n" +
            services_.translations_for("the statistics screen")
                .translate(stats.get(StringName(keys::CHARACTER_CLASS), std::string()).as_string()));
        // The two comparisons differ on purpose at the limit. If it were 3, icons 1 and 2 would
        // each be followed by a timer tick, icon 3 would still animate but without a wait after
        // it, and icons from 4 on would skip the animation.
        icon->skip = count > ANIMATED_ICONS;
        parts_.hero_icons->add_child(std::move(icon));
        if (count < ANIMATED_ICONS) co_await engine::wait_signal(parts_.hero_timer->timeout);
    }
    parts_.hero_timer->stop();
}

// Adds one icon for each killed mob, not for each kind, so an entry with a count of 12 gives 12
// icons. A count of 0 adds none.
engine::Task StatsScreen::add_dead_mobs() {
    for (const auto& [name, entry] : dead_mobs) {
        const Dictionary d = entry.as_dictionary();
        const int64_t count = d.get(StringName("count"), int64_t{0}).as_int();
        for (int64_t k = 0; k < count; ++k) {
            auto icon = std::make_unique<StatsHeroIcon>();
            icon->audio = ServiceRef<AudioManagerInterface>(services_.audio.get());
            icon->mob = true;
            icon->hero_texture = texture_of(*this, d.get(StringName("sprite")));
            icon->set_tooltip_text(name.as_string());
            // Plays the sound for every fifth mob only. The counter runs on across kinds: starting
            // from 0, with 3 mobs of one kind and 4 of the next, sounds fall on the very first mob
            // and on the third of the second kind, which has number 5.
            icon->play_sound = mob_counter % 5 == 0;
            ++mob_counter;
            parts_.hero_icons->add_child(std::move(icon));
            co_await engine::wait_signal(show_next_mob);
        }
    }
}

// Copies the battle's results into the first tab. Each lookup has a default, so a partly filled
// dictionary still gives a complete panel with zeros and empty names.
void StatsScreen::fill_results() {
    const Dictionary& r = results_stats;
    GameManager* gm = services_.game.get();
    const bool adventure = gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE;
    if (r.get(StringName("success"), false).as_bool()) parts_.battle.result_label->set_key("Map Completed!");
    parts_.battle.map_label->set_key(r.get(StringName("map_name"), std::string()).as_string());
    parts_.battle.kills_label->set_text(whole(r.get(StringName("kills"), int64_t{0})));
    const double damage = r.get(StringName("damage_dealt"), 0.0).as_float();
    parts_.battle.damage_label->set_text(
        DataCatalog::num_to_string(damage, GameManager::number_style_of(services_.game.get())));
    parts_.battle.damage_label->set_tooltip_text(exact_number(damage));
    parts_.battle.wave_label->set_text(whole(r.get(StringName("wave_reached"), int64_t{0})));
    // In an adventure the same two rows change meaning: the wave row keeps its wave_reached value
    // under a new caption, while the items row shows heroes_lost instead of item_bought.
    if (adventure) {
        parts_.battle.wave_caption->set_key("Waves Cleared:");
        parts_.battle.items_caption->set_key("Heroes Lost:");
        parts_.battle.items_label->set_text(whole(r.get(StringName("heroes_lost"), int64_t{0})));
    } else {
        parts_.battle.items_label->set_text(whole(r.get(StringName("item_bought"), int64_t{0})));
    }
    parts_.battle.level_label->set_text(
        DataCatalog::num_to_string(r.get(StringName("highest_hero_level"), 0.0).as_float(),
                                   GameManager::number_style_of(services_.game.get())));
    const double coins = r.get(StringName("coins_collected"), 0.0).as_float();
    parts_.battle.coins_label->set_text(
        DataCatalog::num_to_string(coins, GameManager::number_style_of(services_.game.get())));
    parts_.battle.coins_label->set_tooltip_text(exact_number(coins));
    parts_.battle.gems_label->set_text(whole(r.get(StringName("skill_gems_collected"), int64_t{0})));
    parts_.battle.mvp_label->set_name(r.get(StringName("mvp"), std::string()).as_string());
    // Without a picture the icon is left as built. cut works on the texture just set, so the order
    // of the two calls matters.
    if (auto tex = texture_of(*this, r.get(StringName("mvp_icon")))) {
        parts_.battle.mvp_icon->set_texture(tex);
        parts_.battle.mvp_icon->cut();
    }
    parts_.battle.mvp_kills_label->set_text(whole(r.get(StringName("mvp_kills"), int64_t{0})));
    parts_.battle.mvp_assists_label->set_text(whole(r.get(StringName("mvp_assists"), int64_t{0})));
}

// Picks the hero with the highest sum of kills and assists, each weighing the same. With 5 + 2, 3
// + 4 and 8 + 0, the second ties at 7 and changes nothing, and the third wins with 8. Returns an
// empty dictionary when there is no usable record.
Dictionary StatsScreen::adventure_mvp(const Dictionary& mvp_data) {
    Dictionary best;
    // Starts below zero so that a hero with no kills and no assists, scoring 0, can still be
    // chosen when nobody did better.
    int64_t best_score = -1;
    for (const auto& [name, record] : mvp_data) {
        if (!record.is_dictionary()) continue;
        const Dictionary r = record.as_dictionary();
        auto count = [&](const char* key) {
            const Variant v = r.get(StringName(key), int64_t{0});
            return v.is_num() ? v.as_int() : int64_t{0};
        };
        const int64_t score = count("kills") + count("assists");
        // Strictly greater: a tie keeps the hero who appeared first.
        if (score > best_score) {
            best_score = score;
            best = r;
        }
    }
    return best;
}

// Fills tab 2 from the totals of the whole adventure; only the won or lost header comes from the
// last battle's results_stats. It uses the grid and the history box unguarded, so it may run only
// while _enter_tree has not removed them.
void StatsScreen::fill_adventure_results() {
    const Dictionary& t = adventure_totals;
    parts_.adventure.header->set_key(
        results_stats.get(StringName("success"), false).as_bool() ? WON_ADVENTURE_TEXT : PARTY_DIED_TEXT);
    parts_.adventure.waves_label->set_text(whole(t.get(StringName("waves_cleared"), int64_t{0})));
    parts_.adventure.kills_label->set_text(whole(t.get(StringName("kills"), int64_t{0})));
    const double damage = t.get(StringName("damage_dealt"), 0.0).as_float();
    parts_.adventure.damage_label->set_text(
        DataCatalog::num_to_string(damage, GameManager::number_style_of(services_.game.get())));
    parts_.adventure.damage_label->set_tooltip_text(exact_number(damage));
    parts_.adventure.items_label->set_text(whole(t.get(StringName("items_acquired"), int64_t{0})));
    parts_.adventure.level_label->set_text(
        DataCatalog::num_to_string(t.get(StringName("highest_level"), int64_t{0}).as_float(),
                                   GameManager::number_style_of(services_.game.get())));
    const double coins = t.get(StringName("coins_collected"), 0.0).as_float();
    parts_.adventure.coins_label->set_text(
        DataCatalog::num_to_string(coins, GameManager::number_style_of(services_.game.get())));
    parts_.adventure.coins_label->set_tooltip_text(exact_number(coins));
    parts_.adventure.gems_label->set_text(whole(t.get(StringName("gems_collected"), int64_t{0})));
    const Variant mvp_value = t.get(StringName("mvp_data"), Dictionary());
    const Dictionary mvp =
        adventure_mvp(mvp_value.is_dictionary() ? mvp_value.as_dictionary() : Dictionary());
    // With no MVP the name, numbers and picture stay as they were built.
    if (!mvp.is_empty()) {
        parts_.adventure.mvp_label->set_name(mvp.get(StringName(keys::HERO_NAME), std::string()).as_string());
        parts_.adventure.mvp_kills_label->set_text(whole(mvp.get(StringName("kills"), int64_t{0})));
        parts_.adventure.mvp_assists_label->set_text(whole(mvp.get(StringName("assists"), int64_t{0})));
        // An ascended MVP's picture is made again from its two classes (a save keeps no pictures).
        engine::Ref<engine::Texture> portrait = stat_portrait(*this, services_.game.get(), mvp);
        if (portrait) {
            parts_.adventure.mvp_icon->set_texture(portrait);
            parts_.adventure.mvp_icon->cut();
        }
    }
    for (engine::Node* row : parts_.map_history->get_children())
        row->queue_free();
    const Variant history = t.get(StringName("map_history"), engine::Array());
    if (!history.is_array()) return;
    const engine::Array rows = history.as_array();
    // One line per battle of the route, with its map's picture.
    std::vector<engine::Ref<AdventureMap>> maps;
    // The maps are loaded once and shared by all rows instead of once per row. A map that fails to
    // load is left out, and without a record loader the list stays empty, yet the rows are still
    // added.
    if (RecordLoader* records = services_.records_for("the statistics screen's map history"))
        for (const char* path : AdventureMap::BATTLE_MAPS)
            if (engine::Ref<AdventureMap> m = records->load<AdventureMap>(path)) maps.push_back(m);
    for (int64_t i = 0; i < rows.size(); ++i) {
        auto row =
            std::make_unique<MapHistoryLine>(services_.translations_for("StatsScreen"), "MapHistoryRow");
        // An entry that isn't a dictionary gets an empty one rather than being skipped, so the
        // number of lines still matches the number of battles in the history.
        row->map_history_dict = rows[i].is_dictionary() ? rows[i].as_dictionary() : Dictionary();
        row->possible_maps = maps;
        parts_.map_history->add_child(std::move(row));
    }
}

// Adds a line per hero to one of the two lists. tab_index is the list's number within lists (0 for
// battle, 1 for adventure) and is passed on when a line is expanded, so it must match the
// container given.
void StatsScreen::add_stats_to_container(const engine::Array& stats_array, engine::Node* target_container,
                                         int64_t tab_index) {
    if (target_container == nullptr) return;
    GameManager* gm = services_.game.get();
    const bool compact = gm != nullptr && gm->settings().get(StringName(SETTING), false).as_bool();
    for (int64_t i = 0; i < stats_array.size(); ++i) {
        if (!stats_array[i].is_dictionary()) continue;
        const Dictionary stats = stats_array[i].as_dictionary();
        auto line = std::make_unique<StatLine>();
        line->hero_texture = stat_portrait(*this, services_.game.get(), stats);
        line->numbers = GameManager::number_style_of(services_.game.get());
        line->copy_stats(stats);
        line->combat_log = stats.get(StringName(keys::COMBAT_LOG)).as_ref<CombatLogBuffer>();
        line->combat_log_requested.connect(
            this, [this](engine::Ref<CombatLogBuffer> log) { show_combat_log(log); });
        line->set_smaller(compact);
        // Taken before the move below empties the unique_ptr. The handler is connected to the
        // line's own signal, so the pointer is used only while that line is there to emit it.
        StatLine* raw = line.get();
        line->stats_expanded.connect(
            this, [this, raw, tab_index] { start_task(lists.statline_expanded(raw, tab_index)); });
        target_container->add_child(std::move(line));
    }
}

// Lists the unlocks with the endless mode first and the rest in dictionary order: keys a,
// endless_mode, b are shown as endless_mode, a, b. It works on a copy, so erasing the entry
// already shown leaves unlocks_dict intact.
void StatsScreen::add_unlocks() {
    Dictionary remaining = unlocks_dict.duplicate(false);
    auto add_row = [this](const Variant& entry) {
        const Dictionary d = entry.is_dictionary() ? entry.as_dictionary() : Dictionary();
        auto row = std::make_unique<UnlockLine>(services_.translations_for("StatsScreen"));
        row->unlock_icon = texture_of(*this, d.get(StringName("icon")));
        row->unlock_text = d.get(StringName("unlock_text"), std::string()).as_string();
        parts_.unlock_rows->add_child(std::move(row));
    };
    // Any row shows the box: the endless mode opened alone (by the last map's second quest) is seen too.
    if (!remaining.is_empty()) parts_.unlock_box->show();
    const StringName endless("endless_mode");
    if (remaining.has(endless)) {
        add_row(remaining.get(endless));
        remaining.erase(endless);
    }
    for (const auto& [key, entry] : remaining)
        add_row(entry);
}

// Collects the lines by type, so any other kind of child in the container is ignored. The pointers
// are borrowed from the tree and shouldn't be kept.
std::vector<StatLine*> StatsScreen::battle_lines() const {
    std::vector<StatLine*> out;
    if (parts_.battle_list != nullptr)
        for (engine::Node* n : parts_.battle_list->get_children())
            if (auto* l = dynamic_cast<StatLine*>(n)) out.push_back(l);
    return out;
}

// Gives an empty result outside an adventure, where _enter_tree has cleared the list pointer.
std::vector<StatLine*> StatsScreen::adventure_lines() const {
    std::vector<StatLine*> out;
    if (parts_.adventure_list != nullptr)
        for (engine::Node* n : parts_.adventure_list->get_children())
            if (auto* l = dynamic_cast<StatLine*>(n)) out.push_back(l);
    return out;
}

// Returns hero and mob icons alike, since both are StatsHeroIcon children of the same grid; the
// mob flag tells them apart.
std::vector<StatsHeroIcon*> StatsScreen::icons() const {
    std::vector<StatsHeroIcon*> out;
    for (engine::Node* n : parts_.hero_icons->get_children())
        if (auto* i = dynamic_cast<StatsHeroIcon*>(n)) out.push_back(i);
    return out;
}

// Looks among the direct children only, which is where show_combat_log puts the viewer, and
// returns null when none is open.
DamageHistory* StatsScreen::combat_log_window() const {
    return dynamic_cast<DamageHistory*>(find_child("DamageHistory", false));
}

// Opens a viewer on top of the screen, which owns it as a child. The log, number style and
// director are set before it joins the tree.
void StatsScreen::show_combat_log(const engine::Ref<CombatLogBuffer>& target_log) {
    auto viewer = DamageHistory::create(services_.translations_for("StatsScreen"));
    viewer->combat_log = target_log;
    viewer->numbers = GameManager::number_style_of(services_.game.get());
    viewer->set_battle_director(battle_director);
    add_child(std::move(viewer));
}

// Last step of the daily flow: the entries requested after the player's rank arrive here and
// become rows through the factory.
void StatsScreen::got_lb_entries(const engine::Array& entries) {
    parts_.loading_indicator->hide();
    every_other_line = false;
    auto factory = [this] { return LeaderboardLine::create(services_.translations_for("StatsScreen")); };
    DailyLeaderboard::show_entries(services_.steam.get(), parts_.leaderboard_rows, entries, factory,
                                   shown_rows_);
    // Keeps the striping in step with the rows on display: 7 rows leave it true, 10 leave it
    // false.
    every_other_line = shown_rows_ % 2 == 1;
}

// First answer of the daily flow. It shows the player's own place, or that none was found, and
// then asks for the top entries, which arrive in got_lb_entries.
void StatsScreen::got_player_rank(bool found, int64_t rank, int64_t score) {
    parts_.loading_indicator->hide();
    DailyLeaderboard::show_rank(services_.steam.get(), parts_.rank_label, found, rank, score, rank_found_);
    DailyLeaderboard::request_top_after_rank(services_.steam, this, top_requested_);
}

// Stores the choice, so the next statistics screen opens the same way, and applies it at once to
// the lines already shown. Without a game manager the lines still change but nothing is stored.
void StatsScreen::_on_compact_toggled(bool on) {
    if (GameManager* gm = services_.game.get()) gm->settings().set(StringName(SETTING), on);
    for (StatLine* l : battle_lines())
        l->set_smaller(on);
    for (StatLine* l : adventure_lines())
        l->set_smaller(on);
}

void StatsScreen::_on_continue_pressed() {
    // queue_free removes the screen only later, so a second press could still arrive. The flag
    // makes sure stats_finished is emitted once, and it goes out while the screen still exists for
    // its listeners.
    if (finished_) return;
    finished_ = true;
    stats_finished.emit();
    queue_free();
}

} // namespace game
