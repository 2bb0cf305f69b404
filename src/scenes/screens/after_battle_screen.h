#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/random/random_number_generator.h"
#include "engine/random/simplex_noise.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "interfaces/tavern_services_interface.h"
#include "resources/adventure_building.h"
#include "resources/item_resource.h"
#include "resources/loot_conversion.h"
#include "resources/map_reward.h"
#include "resources/skill_resource.h"
#include "scenes/screens/screen_services.h"

namespace engine {
class ColorRect;
class ScrollContainer;
class TextureCache;
class Theme;
class Timer;
class Tween;
class VBoxContainer;
} // namespace engine

namespace game {

class AdventureManager;
class AudioButton;
class GameManager;
class ItemManagerInterface;
class RecordLoader;
class ItemPurchaseButton;
class LocalizedLabel;
class LootItem;
class PurchaseButton;
class SkillChoice;

// The window that follows an adventure battle with loot or rewards: the battle's loot falls into a
// scrolling list and is added up (the coins are credited when the totals show), then the picks the
// chosen card promised follow, heroes first, then items, then skills, each a choice of up to three
// cards. A pick is skipped by two presses of Continue within 1.5 seconds. It emits screen_left once,
// just before it frees itself.
class AfterBattleScreen : public engine::Control, public TavernCardHost {
public:
    enum Screens : int64_t { LOOT = 0, HERO = 1, ITEM = 2, SKILL = 3 };
    enum HeroType : int64_t { NORMAL = 0, SYNERGY = 1, ASCENDED = 2 };
    enum ItemType : int64_t { COMMON = 0, UNCOMMON = 1, RARE = 2, BOSS = 3 };
    enum SkillType : int64_t { NORMAL_SKILL = 0, KEYSTONE = 1 };

    static constexpr float WINDOW_WIDTH = 464.0f;
    static constexpr float WINDOW_HEIGHT = 230.0f;
    static constexpr float WINDOW_TOP = 37.0f;
    static constexpr double POP_IN_SEC = 1.0;
    static constexpr double SKIP_CONFIRM_SEC = 1.5;
    static constexpr double CARD_GAP_SEC = 0.15;
    static constexpr double PANEL_FADE_SEC = 0.5;
    // The cards are drawn at their own size, so their pixel text stays whole.
    static constexpr float CARD_SCALE = 1.0f;
    // The cards' text size (the tavern's) and their Select button's (the screen's own).
    static constexpr int CARD_FONT_SIZE = 8;
    static constexpr int SELECT_FONT_SIZE = 16;
    static constexpr float SELECT_BUTTON_HEIGHT = 24.0f;
    static constexpr double SCROLL_SPEED = 100.0;
    static constexpr double MIN_SCROLL_DURATION = 0.15;
    static constexpr double MAX_SCROLL_DURATION = 10.0;
    static constexpr float SCROLL_END_MARGIN = 101.0f;
    static constexpr double TRAUMA_PWR = 3.0;
    static constexpr double DECAY = 0.8;
    static constexpr float MAX_OFFSET_X = 100.0f;
    static constexpr float MAX_OFFSET_Y = 75.0f;
    static constexpr double MAX_ROLL = 0.1;
    static constexpr const char* SKILL_NODE_REWARD = "resources/map_rewards/skill_node_reward";
    static constexpr const char* CONTINUE_KEY = "Continue";
    static constexpr const char* CONFIRM_KEY = "Are You Sure?";
    static constexpr const char* BLUEPRINT_PREFIX = "Blueprint:";

    // Adventure skills of a normal pick and of a keystone pick (by effect; the first node of each).
    // The hand the hero and item cards are written in (their panels' theme).
    static engine::Ref<engine::Theme> card_theme();
    // An item reward card at its place (0..2) on the item panel, showing item, as the panel builds it.
    static std::unique_ptr<ItemPurchaseButton> make_item_card(engine::TranslationServer& texts, size_t place,
                                                              const engine::Ref<ItemResource>& item,
                                                              TavernCardHost* host);
    static const std::vector<std::string>& skill_effects();
    static const std::vector<std::string>& keystone_effects();
    // The skill records of the records' skill folder, by node number (the number after the last "_"),
    // listed once per loader, which keeps the list.
    static const std::vector<std::string>& skill_paths(RecordLoader& records);

    // The rewards go to the adventure's run and the game state; the items to the route's item manager
    // (null where the screen has none).
    AfterBattleScreen(AdventureManager* adventure, const ScreenServices& services,
                      ItemManagerInterface* items, std::string name = "AfterBattleScreen");
    ~AfterBattleScreen() override;
    const char* get_class_name() const override { return "AfterBattleScreen"; }

    // --- authored settings
    std::vector<engine::Ref<SkillResource>> skills_list;
    std::vector<engine::Ref<SkillResource>> keystones_list;
    std::vector<engine::Ref<ItemResource>> items;
    std::vector<engine::Ref<AdventureBuilding>> blueprints;
    // The visit's rewards; empty: the adventure's current_map_rewards, worked on in place.
    std::vector<engine::Ref<MapReward>> rewards;
    // The hero classes hero cards draw from (the tavern's offer; every hero class without it).
    std::function<std::vector<engine::Ref<CharClass>>()> possible_heroes;

    // --- state
    std::deque<int64_t> hero_rewards, item_rewards, skill_rewards;
    std::array<std::deque<LocalizedLabel*>, 4> rewards_labels;
    int64_t current_screen = LOOT;
    int64_t current_hero_reward = NORMAL;
    int64_t current_item_reward = COMMON;
    int64_t current_skill_reward = NORMAL_SKILL;
    std::vector<PurchaseButton*> hero_buttons;
    std::vector<ItemPurchaseButton*> item_buttons;
    std::vector<SkillChoice*> skill_buttons;
    int64_t rerolls_remaining = 0;
    bool is_rerolling = false;
    // A pick is being taken: rerolls and the cards wait for the next pick.
    bool pick_in_progress = false;
    // --- the loot
    int64_t total_coins = 0;
    int64_t total_wood = 0;
    int64_t total_ore = 0;
    double largest_loot = 0.0;
    double trauma = 0.0;
    bool totals_shown = false;
    bool scrolling = false;
    int64_t screens_left = 0;

    engine::Signal<int64_t> screen_left;

    // --- operations
    void check_rewards();
    void fade_change(int64_t target);
    void _on_loot_continue_button_pressed();
    bool confirm_skip(bool bypass = false);
    void _on_skip_timer_timeout();
    void _on_reroll_pressed();
    void generate_loot();
    void show_totals();
    void add_trauma(double amount);
    bool room_for_hero() const;
    std::vector<engine::Ref<ItemResource>> get_possible_items(int64_t type) const;
    // Leaves the current pick screen as a confirmed Continue does.
    void continue_confirmed();
    void leave();

    // --- TavernCardHost: the free cards deliver to the route screen's items and the adventure.
    GameManager* card_game() override { return game_manager_; }
    AudioManagerInterface* card_audio() override;
    TavernBattleInterface* card_battle() override { return nullptr; }
    ItemManagerInterface* card_item_manager() override { return items_; }
    TavernAdventureInterface* card_adventure() override;
    engine::TextureCache* card_textures() override { return textures_; }
    void bought_hero(const engine::Dictionary&, int64_t) override {}
    void remove_item(const engine::Ref<ItemResource>&) override {}

    // --- parts (tests read them)
    // The screen's child nodes, made as it is built.
    struct Parts {
        engine::Control* window = nullptr;
        std::array<engine::Control*, 4> panels{};
        AudioButton* continue_button = nullptr;
        engine::Timer* skip_timer = nullptr;
        engine::Control* reroll_holder = nullptr;
        AudioButton* reroll_button = nullptr;
        LocalizedLabel* reroll_counter = nullptr;
        engine::VBoxContainer* reward_list = nullptr;
        LocalizedLabel* reward_template = nullptr;
        engine::ScrollContainer* loot_scroll = nullptr;
        engine::VBoxContainer* loot_list = nullptr;
        LocalizedLabel* gold_total_label = nullptr;
        engine::Control* totals_box = nullptr;
        engine::Control* skill_column = nullptr;
    };
    const Parts& parts() const { return parts_; }

    std::vector<LootItem*> loot_rows() const;
    // The random source of the loot's split (reseeded when the screen opens; the split is only a
    // picture of the coins).
    engine::RandomNumberGenerator cosmetic;

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    Parts parts_;
    void build(engine::TranslationServer& texts);
    void build_reward_list();
    void refresh_reroll_controls();
    void clear_cards(int64_t screen);
    void set_cards_enabled(bool enabled);
    engine::Task opening();
    engine::Task run_scroll();
    engine::Task totals_sequence();
    engine::Task panel_change(int64_t from, int64_t to);
    engine::Task generate_heroes(int64_t type);
    engine::Task generate_items(int64_t type);
    engine::Task generate_skills(int64_t type);
    engine::Task after_hero_pick(PurchaseButton* chosen);
    engine::Task after_item_pick(ItemPurchaseButton* chosen);
    engine::Task after_skill_pick(SkillChoice* chosen);
    engine::Task reroll_sequence();
    engine::Task leaving();
    void on_hero_picked(PurchaseButton* card);
    void on_item_picked(ItemPurchaseButton* card);
    void on_skill_picked(SkillChoice* card);
    void add_loot_row(LootItem* row);
    void fade_out_background(double seconds);

    AdventureManager* adventure_;
    GameManager* game_manager_;
    engine::WeakRef<AudioManager> audio_;
    ItemManagerInterface* items_;
    engine::ColorRect* backdrop_ = nullptr;
    engine::Vector2 rest_position_;
    engine::SimplexNoise noise_;
    double noise_step_ = 0.0;
    bool opened_ = false;
    bool continue_ready_ = false;
    bool leaving_ = false;
    bool skip_armed_ = false;
    int64_t loot_row_count_ = 0;
    engine::Ref<engine::Tween> scroll_tween_;
    std::vector<engine::Ref<MapReward>>* working_rewards_ = nullptr;
    // The game's record loader (null, reported, when the screen was made without one).
    std::shared_ptr<RecordLoader> records_;
    // Where the screen's art is loaded as it is built.
    engine::TextureCache* textures_;
};

} // namespace game
