#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/service_ref.h"
#include "interfaces/tavern_interface.h"
#include "interfaces/tavern_services_interface.h"
#include "resources/char_class.h"
#include "resources/item_resource.h"
#include "scenes/screens/battle_scene.h"

namespace engine {
class Theme;
class Timer;
class TranslationServer;
} // namespace engine

namespace game {

class BattleScene;
class RNG;

class AudioButton;
class GameManager;
class RecordLoader;
class ItemPurchaseButton;
class LocalizedLabel;
class PurchaseButton;

// The shop of a run: five offers of hero and item cards in one of three layouts, renewed every 60
// seconds of game time (refreshes for coins between), or, in an adventure, by free refreshes only.
// It keeps the classes and the item pools on offer, slides the roster in and out, buys by itself in
// autoplay, and in an adventure writes its whole state into the save and restores it.
class Tavern : public engine::Control, public TavernInterface, public TavernCardHost {
public:
    const char* get_class_name() const override { return "Tavern"; }
    static constexpr const char* PATH = "scenes/screens/tavern";
    static constexpr std::array<const char*, 5> DEFAULT_HEROES{
        "resources/heroes/warrior", "resources/heroes/rogue", "resources/heroes/ranger",
        "resources/heroes/wizard", "resources/heroes/cleric"};
    static constexpr const char* SHOP_LAYOUT_DEFAULT = "default";
    static constexpr const char* SHOP_LAYOUT_THIRD_ITEM = "third_item";
    static constexpr const char* SHOP_LAYOUT_FOURTH_HERO = "fourth_hero";
    static constexpr int64_t START_REROLL_COST = 10;
    static constexpr int64_t MIN_REROLL_COST = 10;
    static constexpr int64_t MAX_REROLL_COST = 999999;
    static constexpr int64_t RESTOCK_SECONDS = 60;
    static constexpr double RESTOCK_PRICE_FACTOR = 0.75;
    static constexpr double REFRESH_PRICE_FACTOR = 1.5;
    static constexpr double REFRESH_LOCK_SECONDS = 1.2;
    static constexpr double ITEM_CARD_WAIT = 0.2;
    static constexpr double AUTO_PURCHASE_SECONDS = 3.0;
    static constexpr double AUTO_REFRESH_COST_MARGIN = 1.1;
    static constexpr double AUTO_REFRESH_DIVISOR = 1.5;
    static constexpr int64_t HERO_CARDS = 4;
    static constexpr int64_t ITEM_CARDS = 3;
    static constexpr const char* TURRET = "TURRET_CLASS_NAME";
    // The classes evil mode offers: the mob each hero class turns into.
    static constexpr std::array<const char*, 43> EVIL_LIST{"orc_grunt",
                                                           "death_knight",
                                                           "deep_gnome_mage",
                                                           "goblin",
                                                           "moss_golem",
                                                           "living_statue",
                                                           "goblin_bomber",
                                                           "cult_fanatic",
                                                           "imp",
                                                           "ash_orc",
                                                           "temple_acolyte",
                                                           "green_slime",
                                                           "goblin_banner_bearer",
                                                           "infernal_knight",
                                                           "storm_vulture",
                                                           "kobold_miner",
                                                           "oracle",
                                                           "ice_golem",
                                                           "demon_soldier",
                                                           "goblin_skirmisher",
                                                           "frost_wraith",
                                                           "zombie",
                                                           "kobold_slinger",
                                                           "doom_skeleton_mage",
                                                           "grave_priest",
                                                           "skeleton_soldier",
                                                           "skeleton_northman",
                                                           "bramble_witch",
                                                           "crystal_golem",
                                                           "flame_pixie",
                                                           "cult_executioner",
                                                           "rock_beetle",
                                                           "direwolf",
                                                           "temple_guardian",
                                                           "fire_witch",
                                                           "cliff_harpy",
                                                           "goblin_sparker",
                                                           "ash_goblin",
                                                           "infernal_stoker",
                                                           "glow_shroom",
                                                           "mimic",
                                                           "skeleton",
                                                           "cult_hexer"};

    // A shop loading its classes and items through `records` (none: the fault is reported as the
    // shop reads them, and it offers nothing).
    Tavern(std::shared_ptr<RecordLoader> records, engine::TranslationServer& translations);
    ~Tavern() override;
    static void register_scene(engine::SceneRegistry& registry, std::shared_ptr<RecordLoader> records,
                               engine::TranslationServer& translations);
    static std::unique_ptr<Tavern> create(std::shared_ptr<RecordLoader> records,
                                          engine::TranslationServer& translations);
    // The tavern's small hand: the font size and the ink its cards are written in.
    static engine::Ref<engine::Theme> board_theme();
    // The game state the shop sells for (its coins, mode, unlocked classes; call before the tavern
    // enters the tree; none: the shop sells for no run).
    void set_game_manager(GameManager* game) { game_manager_ = game; }
    // The sounds of its cards (none: silent).
    void set_audio(ServiceRef<AudioManagerInterface> audio) { audio_ = std::move(audio); }

    // --- TavernInterface ---
    void update_hero_list(const std::vector<std::string>& hero_list) override;
    std::vector<std::string> hero_list() const override;
    void refresh() override;
    void update_refreshes(int64_t amount) override;
    void pause_timer(bool paused) override;
    void skip_to_roster() override;
    void only_show_roster() override;
    void hide_tavern() override;
    void left_battle() override;
    void set_battle(BattleScene* battle) override;
    void set_sheet_host(RosterSheetHost* host) override;
    void set_screen_items(ServiceRef<ItemManagerInterface> items) override {
        screen_items_ = std::move(items);
    }

    // --- TavernCardHost ---
    GameManager* card_game() override { return game_manager_; }
    AudioManagerInterface* card_audio() override { return audio_.get(); }
    TavernBattleInterface* card_battle() override;
    ItemManagerInterface* card_item_manager() override;
    TavernAdventureInterface* card_adventure() override;
    // The tavern's tree's cache (the cards are set up as the tavern enters it, before they do).
    engine::TextureCache* card_textures() override;
    void bought_hero(const engine::Dictionary& char_dict, int64_t purchase_row) override;
    void remove_item(const engine::Ref<ItemResource>& target_item) override;

    // --- the rest of the shop ---
    void update_hero_classes(const std::vector<engine::Ref<CharClass>>& new_list,
                             bool special_restrictions = false);
    const std::vector<engine::Ref<CharClass>>& hero_classes() const { return hero_list_; }
    void remove_item_using_name(const std::string& item_name, bool banned = false);
    engine::Dictionary to_dict();
    bool load_from_dict(const engine::Dictionary& data = engine::Dictionary());
    void new_game_speed(int64_t new_speed);
    void _on_restock_timer_timeout();
    void _on_refresh_button_pressed();
    void _on_roster_button_pressed();
    void _on_roster_done_moving();
    void _on_auto_purchase_timer_timeout();
    // True while a restock is still handing out offers.
    bool is_restocking() const { return restocking_; }

    // The services of the moment; each may be replaced before the tavern enters the tree (tests, the
    // adventure). Not owned.
    void set_adventure(TavernAdventureInterface* adventure) { adventure_ = adventure; }
    // The game's adventure state, which the composition root hands every tavern as it is made; without
    // it (or once it is gone) a tavern keeps its own plain record.
    void set_run_adventure(ServiceRef<TavernAdventureInterface> run) { run_adventure_ = std::move(run); }
    void set_roster(TavernRosterInterface* roster) { roster_ = roster; }

    // --- the rules, as pure computations ---
    static int64_t restock_price(int64_t reroll_cost, double proper_budgeting);
    static int64_t refresh_price(int64_t reroll_cost, double proper_budgeting);
    static const char* layout_for_roll(double r);
    static double item_weight(int64_t rarity);
    // The weighted pick of the shop (SHOP stream); none from an empty list or broken weights.
    static engine::Ref<ItemResource> pick_item_weighted(RNG& rng,
                                                        const std::vector<engine::Ref<ItemResource>>& items);
    // Which cards a layout shows (card numbers from 1).
    static bool layout_shows_hero(const std::string& layout, int64_t card);
    static bool layout_shows_item(const std::string& layout, int64_t card);

    // --- state ---
    std::string current_shop_layout = SHOP_LAYOUT_DEFAULT;
    int64_t free_refreshes = 0;
    int64_t reroll_cost = START_REROLL_COST;
    int64_t seconds_to_go = RESTOCK_SECONDS;
    bool roster_showing = false;
    bool using_dicts = false;
    engine::Array temp_purchased_heroes;
    bool auto_buy_heroes = false;
    bool auto_buy_items = false;

    // --- the layout's lists ---
    // The mob classes an evil-mode party hires from, loaded when an evil-mode run first needs them.
    mutable std::vector<engine::Ref<CharClass>> evil_list;
    std::vector<engine::Ref<ItemResource>> item_list;
    std::vector<engine::Ref<ItemResource>> endless_item_list;
    std::vector<engine::Ref<ItemResource>> elemental_item_list;
    std::vector<engine::Ref<ItemResource>> idol_item_list;

    // --- the layout's nodes ---
    std::array<PurchaseButton*, HERO_CARDS> buttons{};
    std::array<ItemPurchaseButton*, ITEM_CARDS> item_buttons{};
    engine::Timer* restock_timer = nullptr;
    engine::Timer* auto_purchase_timer = nullptr;
    LocalizedLabel* timer_label = nullptr;
    LocalizedLabel* refresh_cost_label = nullptr;
    engine::Control* refresh_cost_golder = nullptr;
    AudioButton* refresh_button = nullptr;
    engine::Control* refresh_holder = nullptr;
    LocalizedLabel* refresh_available_label = nullptr;
    AudioButton* roster_button = nullptr;

    // Autoplay's choices (nothing when none suits).
    PurchaseButton* _get_priority_hero_button();
    ItemPurchaseButton* _get_priority_item_button();
    bool _hero_purchase_type_is_enabled(const PurchaseButton& purchase_button) const;
    bool _can_purchase_hero_quantity(const std::string& hero_name) const;
    bool is_type_filter_allowed(const std::string& char_type) const;

protected:
    void _enter_tree() override;

private:
    GameManager* game_manager_ = nullptr;
    ServiceRef<AudioManagerInterface> audio_;
    engine::WeakRef<BattleScene> battle_;
    ServiceRef<ItemManagerInterface> screen_items_;
    class DirectorHire;
    class NullRoster;

    void build(engine::TranslationServer& texts);
    GameManager* gm() const;
    // The game state's random streams the offers are drawn from (null, reported, without them).
    RNG* shop_rng() const;
    bool in_adventure() const;
    void set_up();
    std::vector<engine::Ref<CharClass>> starting_classes(bool& restricted) const;
    void new_heroes();
    engine::Task restock(int64_t token);
    std::string _roll_shop_layout();
    // What a restock can offer, written into pool.
    void item_pool(bool with_elemental, std::vector<engine::Ref<ItemResource>>& pool) const;
    void arrange_cards();
    void _sync_layout_visibility();
    void show_free_refreshes();
    void show_reroll_cost();
    void show_countdown();
    void adventure_presentation();
    engine::Task unlock_refresh_later(int64_t token);
    double proper_budgeting() const;
    void load_lists();
    // The evil-mode hiring list, loaded at its first use.
    const std::vector<engine::Ref<CharClass>>& evil_classes() const;

    std::vector<engine::Ref<CharClass>> hero_list_;
    std::vector<engine::Ref<ItemResource>> restock_pool_;
    std::vector<engine::Ref<ItemResource>> restock_picks_;
    TavernAdventureInterface* adventure_ = nullptr;
    ServiceRef<TavernAdventureInterface> run_adventure_;
    TavernRosterInterface* roster_ = nullptr;
    std::unique_ptr<TavernAdventureState> own_adventure_;
    std::unique_ptr<DirectorHire> director_hire_;
    NullRoster* own_roster_ = nullptr;
    int64_t restock_token_ = 0;
    int64_t refresh_lock_token_ = 0;
    bool restocking_ = false;
    bool set_up_done_ = false;
    // The game's record loader (shared with the composition root), and it for a use of the shop's
    // (null, with the fault reported, without one).
    std::shared_ptr<RecordLoader> records_;
    RecordLoader* records() const;
};

} // namespace game
