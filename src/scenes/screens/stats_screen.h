#pragma once

#include <array>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/signal.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "interfaces/service_ref.h"
#include "resources/combat_log_buffer.h"
#include "resources/keys/setting_keys.h"
#include "scenes/objects/stat_list_sort.h"
#include "scenes/screens/screen_services.h"

namespace engine {
class BaseButton;
class CheckBox;
class Label;
class ScrollContainer;
class TabContainer;
class Timer;
class VBoxContainer;
class GridContainer;
} // namespace engine

namespace game {

class BattleDirectorInterface;

class AudioButton;
class CharIcon;
class DamageHistory;
class LocalizedLabel;
class StatLine;
class StatsHeroIcon;
class StatsTopBar;
class UnlockLine;

// The screen that ends every battle: the results and the battle's most valuable hero, the party's
// portraits dropping in (or today's leaderboard in a daily run), the unlocks, a statistics line per
// hero for the battle and, in an adventure, for the whole adventure; after an adventure's last battle
// its totals, MVP and the maps fought. Continue hands control back to the opener.
class StatsScreen : public engine::Control {
public:
    const char* get_class_name() const override { return "StatsScreen"; }
    static constexpr const char* PATH = "scenes/screens/stats_screen";
    static constexpr const char* PARTY_DIED_TEXT = "Party Wiped!";
    static constexpr const char* WON_ADVENTURE_TEXT = "Vezeveradu Defeated";
    static constexpr bool SHOW_MOBS = false;
    static constexpr int ADVENTURE_RESULTS_TAB = 2;
    static constexpr int ADVENTURE_LIST_TAB = 3;
    static constexpr float SLIDE_DISTANCE = 300.0f;
    static constexpr double SLIDE_SECONDS = 1.0;
    static constexpr double ICONS_DELAY = 1.0;
    static constexpr double HERO_TICK = 0.12;
    static constexpr int64_t ANIMATED_ICONS = 80;
    static constexpr std::string_view SETTING = keys::setting::MINIMIZE_STAT_LINES;
    static constexpr float MVP_NAME_WIDTH = 100.0f;

    explicit StatsScreen(std::string name = "StatsScreen");
    // The screen of the game state, the sounds and the store client of `services`.
    static std::unique_ptr<StatsScreen> create(ScreenServices services);
    static void register_scene(engine::SceneRegistry& registry, ScreenServices services);

    // --- set by the opener before the screen enters ------------------------------------------------
    engine::Dictionary results_stats;
    engine::Dictionary unlocks_dict;
    engine::Dictionary dead_mobs;
    bool final_adventure_stats = false;
    engine::Array battle_stats_array;
    // The adventure's run totals (waves cleared, kills, ..., "mvp_data", "map_history").
    engine::Dictionary adventure_totals;
    // The battle's director, whose cast reports the heroes' combat logs are inspected by.
    ServiceRef<BattleDirectorInterface> battle_director;

    // --- own state ---------------------------------------------------------------------------------
    engine::Array adventure_stats_array;
    StatListOwner lists;
    bool every_other_line = false;
    int64_t mob_counter = 0;

    // --- parts -------------------------------------------------------------------------------------
    // The screen's child nodes, made as it is built.
    struct Parts {
        engine::Control* background = nullptr;
        engine::Control* window = nullptr;
        engine::TabContainer* tabs = nullptr;
        // The totals both results show, and their MVP.
        struct Totals {
            engine::Label* kills_label = nullptr;
            engine::Label* damage_label = nullptr;
            engine::Label* items_label = nullptr;
            engine::Label* level_label = nullptr;
            engine::Label* coins_label = nullptr;
            engine::Label* gems_label = nullptr;
            LocalizedLabel* mvp_label = nullptr;
            CharIcon* mvp_icon = nullptr;
            engine::Label* mvp_kills_label = nullptr;
            engine::Label* mvp_assists_label = nullptr;
        };
        // The battle's result tab: the outcome, the map, the wave reached and the totals.
        struct BattleResult : Totals {
            LocalizedLabel* result_label = nullptr;
            LocalizedLabel* map_label = nullptr;
            LocalizedLabel* wave_caption = nullptr;
            engine::Label* wave_label = nullptr;
            LocalizedLabel* items_caption = nullptr;
        };
        BattleResult battle;
        engine::GridContainer* hero_icons = nullptr;
        engine::Control* leaderboard_box = nullptr;
        engine::Control* loading_indicator = nullptr;
        LocalizedLabel* rank_label = nullptr;
        engine::VBoxContainer* leaderboard_rows = nullptr;
        engine::Control* unlock_box = nullptr;
        engine::VBoxContainer* unlock_rows = nullptr;
        engine::VBoxContainer* battle_list = nullptr;
        engine::VBoxContainer* adventure_list = nullptr;
        engine::Control* adventure_results = nullptr;
        // The adventure's outcome, its waves cleared and its totals, under the adventure list.
        struct AdventureResult : Totals {
            LocalizedLabel* header = nullptr;
            engine::Label* waves_label = nullptr;
        };
        AdventureResult adventure;
        engine::VBoxContainer* map_history = nullptr;
        engine::Control* turbo_marker = nullptr;
        engine::CheckBox* compact_toggle = nullptr;
        AudioButton* continue_button = nullptr;
        engine::Timer* hero_timer = nullptr;
    };
    const Parts& parts() const { return parts_; }

    std::vector<StatLine*> battle_lines() const;
    std::vector<StatLine*> adventure_lines() const;
    std::vector<StatsHeroIcon*> icons() const;
    DamageHistory* combat_log_window() const;

    // --- operations --------------------------------------------------------------------------------
    void show_combat_log(const engine::Ref<CombatLogBuffer>& target_log);
    void got_lb_entries(const engine::Array& entries);
    void got_player_rank(bool found, int64_t rank, int64_t score);
    void _on_compact_toggled(bool on);
    void _on_continue_pressed();
    void add_stats_to_container(const engine::Array& stats_array, engine::Node* target_container,
                                int64_t tab_index);

    // The MVP of the adventure's "mvp_data": the first of the highest kills plus assists; empty when
    // there is none.
    static engine::Dictionary adventure_mvp(const engine::Dictionary& mvp_data);

    engine::Signal<> stats_finished;
    engine::Signal<> show_next_mob;

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    Parts parts_;
    // The screen's parts, built once: the window with its tabs, the results tab with the party's
    // icons, the daily board and the unlocks, the adventure's two tabs and the bottom row.
    void build();
    void build_results_tab();
    void build_board(engine::Control* right);
    void build_unlocks(engine::Control* right);
    void build_adventure_tabs();
    void build_bottom_row();
    void fill_results();
    void fill_adventure_results();
    void add_unlocks();
    engine::Task run_entry();
    engine::Task add_hero_icons();
    engine::Task add_dead_mobs();

    ScreenServices services_;
    bool entered_ = false;
    bool finished_ = false;
    bool rank_found_ = false;
    bool top_requested_ = false;
    int64_t shown_rows_ = 0;
};

} // namespace game
