#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/scene/node.h"
#include "interfaces/adventure_battle_interface.h"
#include "interfaces/adventure_loot_interface.h"
#include "interfaces/adventure_manager_interface.h"
#include "interfaces/popout_window_interface.h"
#include "interfaces/service_ref.h"
#include "interfaces/tavern_services_interface.h"
#include "resources/loot_conversion.h"
#include "resources/map_reward.h"

namespace game {

class FileManager;
class GameManager;
class RNG;

// Everything of one adventure run that outlives a screen: the route position and difficulty, the
// chosen card's waves, modifiers and rewards, the loot of the current battle by tier, the blueprints
// and building slots, the adventure skills and building tags, the free tavern refreshes, the items
// owned, the spell layout and the run totals.
struct AdventureRun {
    int64_t adventure_difficulty = 2;
    int64_t current_difficulty = 2;
    int64_t waves_override = -1;
    int64_t wave_count = 0;
    int64_t free_refreshes = 0;
    std::vector<std::string> current_blueprints;
    double current_asc_kills = 0.0;
    int64_t asc_kills_needed = 500;
    // Slot number -> {"building_tag": unlock tag or "null", "level": 0..5, "supply_added": the cap the
    // levels really added}.
    engine::Dictionary current_buildings;
    std::vector<std::string> item_array;
    int64_t current_battle = 0;
    // Skill tag -> {"skill_name", "skill_amount", "skill_description"}.
    engine::Dictionary skill_list;
    // Skill tag -> total amount.
    engine::Dictionary adventure_skills;
    // Effect tag -> amount (rebuilt from the slots before every battle; not saved).
    engine::Dictionary building_tags;
    int64_t latest_seed = -1;
    int64_t latest_hero_index = -1;
    // The option cards of the current step, in card order.
    engine::Array saved_maps;
    engine::Dictionary tavern_dict;
    int64_t loops = 0;
    engine::Dictionary current_magic_settings;
    engine::Dictionary adventure_stats;
    // Six whole numbers: the loot of the current battle by tier.
    engine::Array current_loot;
    std::vector<engine::Ref<MapReward>> current_map_rewards;
    engine::Dictionary current_map_mods;
    int64_t latest_supply_up = 0;
    bool just_started = false;
    bool just_loaded = false;
    // Buildings placed on the base-building screen, in order of placing: {"id": the building's name,
    // "cell": its cell, "granted": what its build effect gave, by effect key}.
    engine::Array placed_buildings;
    // The party set out from the base: the route's battles lead back there (not saved).
    bool set_out_from_base = false;
};

// The global service that carries one adventure run from screen to screen: it keeps the run's state
// (`run`), assembles the adventure save and hands it to the save service, restores a run from a save,
// and merges each battle's results into the run totals. It has no screen and runs on the main thread.
class AdventureManager : public engine::Node,
                         public AdventureManagerInterface,
                         public AdventureLootInterface,
                         public AdventureBattleInterface,
                         public TavernAdventureInterface {
public:
    static constexpr int64_t UPGRADE_MULT = 5;
    enum LootTable : int64_t { TINY_LOOT = 0, SMALL_LOOT, MED_LOOT, LARGE_LOOT, GREAT_LOOT, HUGE_LOOT };
    static constexpr int64_t LOOT_TIERS = LootConversion::TIERS;
    static constexpr std::array<int64_t, LOOT_TIERS> loot_values = LootConversion::UNIT_VALUES;
    static constexpr int64_t TINY_LOOT_VALUE = loot_values[TINY_LOOT];
    static constexpr int64_t SMALL_LOOT_VALUE = loot_values[SMALL_LOOT];
    static constexpr int64_t MED_LOOT_VALUE = loot_values[MED_LOOT];
    static constexpr int64_t LARGE_LOOT_VALUE = loot_values[LARGE_LOOT];
    static constexpr int64_t GREAT_LOOT_VALUE = loot_values[GREAT_LOOT];
    static constexpr int64_t HUGE_LOOT_VALUE = loot_values[HUGE_LOOT];
    static constexpr std::array<std::string_view, 10> all_blueprints{
        "arcane_academy", "barracks", "chapterhouse", "dojo",        "farm", "inn",
        "hunters_lodge",  "mine",     "village",      "wizard_tower"};
    static constexpr std::array<std::string_view, 5> WOOD_NAMES{
        "Bundle of Wood", "Stack of Wood", "Crate of Wood", "Cache of Wood", "Stockpile of Wood"};
    static constexpr std::array<std::string_view, 5> ORE_NAMES{
        "Deposit of Ore", "Vein of Ore", "Cache of Ore", "Lode of Ore", "Motherlode of Ore"};
    static constexpr std::array<int64_t, 5> wood_values{5, 15, 25, 35, 45};
    static constexpr std::array<int64_t, 5> ore_values{5, 15, 25, 35, 45};
    // Extra keys the save carries beside its 26: the run's wood and ore, which pay for buildings.
    static constexpr std::string_view WOOD_KEY = "wood";
    static constexpr std::string_view ORE_KEY = "ore";
    // And the buildings placed on the base-building screen.
    static constexpr std::string_view PLACED_BUILDINGS_KEY = "placed_buildings";
    static constexpr const char* LOAD_CANCELLED =
        "Adventure load was cancelled because no valid save data was available.";

    // `rng`: the game's random streams, which the run's draws (blueprints) take and a loaded run seeds.
    explicit AdventureManager(GameManager* game_manager = nullptr, FileManager* file_manager = nullptr,
                              std::shared_ptr<RNG> rng = nullptr);
    const char* get_class_name() const override { return "AdventureManager"; }

    AdventureRun run;
    // A test seam: no battle of the run plays more waves than this (0: as many as its card says).
    int64_t wave_limit = 0;

    // --- the run ---------------------------------------------------------------------------------
    void reset() override;
    void add_free_refreshes(int64_t amount) override;
    bool spend_free_refresh() override;
    void unlock_skill(const std::string& skill_name, int64_t skill_amount,
                      const std::string& skill_description);
    void remove_skill(const std::string& skill_name, int64_t skill_amount);
    // Gains one random blueprint not yet owned (ADVENTURE stream) and returns its key; "" with all ten
    // owned, drawing nothing.
    std::string random_building_unlock();
    int64_t get_available_blueprints() const;
    void set_building_tag(const std::string& skill_name, int64_t skill_amount);
    // The adventure skills, each building tag replacing a skill of the same name.
    engine::Dictionary merge_building_tags() const;
    // Sends an open pop-out away and keeps the new one as the open one.
    template <class T> void new_popout_window(T* new_window) {
        PopoutWindowInterface* open = open_window_.get();
        if (open != nullptr && !open_window_.refers_to(new_window)) open->go_away();
        open_window_ = new_window != nullptr ? ServiceRef<PopoutWindowInterface>(new_window)
                                             : ServiceRef<PopoutWindowInterface>();
    }
    PopoutWindowInterface* open_window() const { return open_window_.get(); }
    void merge_battle_results_into_adventure(const engine::Dictionary& battle_results,
                                             const engine::Array& hero_stats) override;

    // --- the save --------------------------------------------------------------------------------
    // Emits saving_game, builds the save and hands it to the save service.
    void save_adventure() override;
    // The save dictionary of the run as it stands: the 26 keys in their order (objects left out),
    // then the wood and ore and the base's placed buildings.
    engine::Dictionary build_save() const;
    bool load_adventure(const engine::Dictionary& save_dict) override;

    // --- rules ----------------------------------------------------------------------------------
    // The tier a loot pickup of this value goes to (strict comparisons: 500 is tier 4).
    static int64_t loot_tier(int64_t value);
    // The run totals of a new run, in their key order.
    static engine::Dictionary fresh_totals();
    // DEFAULT_LOOT: six zeros.
    static engine::Array default_loot();
    // The placed buildings a save holds that can stand: entries with a name, a cell and, when given,
    // a dictionary of whole-number grants; anything else is left out with a warning.
    static engine::Array placed_buildings_of(const engine::Variant& saved);

    // --- the neighbours' views -------------------------------------------------------------------
    engine::Dictionary skill_list() const override { return run.skill_list; }
    bool is_just_started_or_loaded() const override { return run.just_started || run.just_loaded; }
    void mark_just_started() override { run.just_started = true; }
    int64_t wave_count() const override { return run.wave_count; }
    engine::Array current_loot() const override { return run.current_loot; }
    double current_asc_kills() const override { return run.current_asc_kills; }
    void set_current_asc_kills(double value) override { run.current_asc_kills = value; }
    int64_t asc_kills_needed() const override { return run.asc_kills_needed; }
    void set_asc_kills_needed(int64_t value) override { run.asc_kills_needed = value; }
    // The card's waves (the test seam wave_limit, when set, caps them).
    int64_t waves_override() const override {
        return wave_limit > 0 && run.waves_override > wave_limit ? wave_limit : run.waves_override;
    }
    void set_wave_count(int64_t value) override { run.wave_count = value; }
    int64_t current_difficulty() const override { return run.current_difficulty; }
    void set_current_difficulty(int64_t value) override { run.current_difficulty = value; }
    int64_t adventure_difficulty() const override { return run.adventure_difficulty; }
    void set_adventure_difficulty(int64_t value) override { run.adventure_difficulty = value; }
    void set_item_array(const std::vector<std::string>& items) override { run.item_array = items; }
    std::vector<std::string> item_array() const override { return run.item_array; }
    void delete_adventure_data() override;
    engine::Dictionary current_magic_settings() const override { return run.current_magic_settings; }
    void set_current_magic_settings(const engine::Dictionary& settings) override {
        run.current_magic_settings = settings;
    }
    engine::Dictionary adventure_stats() const override { return run.adventure_stats; }
    int64_t free_refreshes() const override { return run.free_refreshes; }
    engine::Dictionary tavern_dict() const override { return run.tavern_dict; }
    void set_tavern_dict(const engine::Dictionary& record) override { run.tavern_dict = record; }
    void append_item(const std::string& item_name) override { run.item_array.push_back(item_name); }
    engine::Dictionary adventure_skills() const override { return run.adventure_skills; }

    void set_game_manager(GameManager* game_manager) { game_manager_ = game_manager; }

private:
    GameManager* gm() const;
    // The streams, reported missing when none were handed over.
    RNG* streams() const;

    GameManager* game_manager_ = nullptr;
    FileManager* file_manager_ = nullptr;
    ServiceRef<PopoutWindowInterface> open_window_;
    std::shared_ptr<RNG> rng_;
};

} // namespace game
