#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/scene/task.h"
#include "resources/char_class.h"
#include "scenes/objects/offer_card.h"

namespace engine {
class TranslationServer;
} // namespace engine

namespace game {

class CharIcon;

// A hero offer card: one generated hero of the shop's classes, pinned to the tavern's board, sold for
// coins and one supply place; or, as a free card, a reward taken for one supply place. It rolls the
// hero (class, level, kind), prices it, shows it, and saves and restores itself.
class PurchaseButton : public OfferCard {
public:
    const char* get_class_name() const override { return "PurchaseButton"; }
    // Where the figure, its speed and synergy (or the stats) start, under the name, class and level.
    static constexpr float PREVIEW_TOP = 48.0f;
    // The name's box, left of the inspect button in the top right corner (a gap between them).
    static constexpr float NAME_WIDTH = WIDTH - 24.0f;
    static constexpr float INSPECT_LEFT = WIDTH - 18.0f;
    static constexpr float INSPECT_BOTTOM = 19.0f;
    // The name, the class and the level stand under one another from here down to the preview.
    static constexpr float HEADER_TOP = 4.0f;
    static constexpr float HEADER_GAP = 3.0f;
    static constexpr float STAT_CAPTION_WIDTH = 21.0f;
    static constexpr double STAT_PRICE_SOFT_CAP = 100000.0;
    static constexpr double STAT_PRICE_HARD_CAP = 6000000.0;
    static constexpr double STAT_PRICE_SOFTNESS = 4.0;
    static constexpr double COIN_SOFTNESS = 6.0;
    static constexpr double MIN_AVERAGE_LEVEL = 3.0;
    static constexpr double SPECIAL_LEVEL = 100.0;
    static constexpr double ASCENDED_LEVEL = 1000.0;
    static constexpr const char* PEASANT = "PEASANT_CLASS_NAME";

    explicit PurchaseButton(engine::TranslationServer& translations, std::string name = "PurchaseButton");
    ~PurchaseButton() override;

    // --- layout settings ---
    bool free_hero = false;

    // --- state ---
    engine::Dictionary character_dict;
    int64_t char_row = -1;
    bool hired = false;
    std::vector<engine::Ref<CharClass>> current_possible_heroes;
    engine::Ref<CharClass> current_resource;
    bool generate_evolved = false;
    bool generate_ascended = false;
    std::vector<std::string> hero_prio_names;
    std::string char_type = "none";

    engine::Signal<> hero_picked;

    // --- operations ---
    void register_hero(const std::vector<engine::Ref<CharClass>>& possible_heroes, bool force_evolved = false,
                       bool force_ascended = false);
    void purchase();
    bool can_purchase() const;
    void go_away();
    void come_in();
    void set_disabled();
    engine::Dictionary to_dict() const;
    void load_from_dict(const engine::Dictionary& data,
                        const std::vector<engine::Ref<CharClass>>& possible_heroes);
    void supply_update(int64_t new_current_supply, int64_t new_max_supply);

    // The card's number in the tavern (the digits of its name), 0 without any.
    int64_t card_number() const;

    // --- the rules, as pure computations ---
    static double apply_stat_price_soft_cap(double value);
    static int64_t apply_coin_soft_cap(double value);
    // Blend factor of the level roll toward the average level.
    static double level_blend(double average_level);
    // The range the level roll r is drawn from.
    static void level_roll_range(double average_level, bool adventure, double& low, double& high);
    static int64_t offer_level(double average_level, double roll);
    static double ascended_chance(double level);
    static double synergy_chance(double level);
    // The price of a hero dictionary: head count H of the battle, adventure divisor, kind factor.
    static int64_t price_of(const engine::Dictionary& hero, int64_t head_count, bool adventure, bool ascended,
                            bool synergy);
    // The stats as shown: raised for an ascended or an evolved offer by their grades.
    static std::array<double, 6> displayed_stats(const engine::Dictionary& hero, bool ascended, bool synergy);
    // The key of the speed label.
    static const char* speed_key(double charge_speed);
    // The name the card shows: the hero's name without its titles ("Toadbiter" of "Toadbiter, Baron of
    // Tides", "Bourvith" of "Seraph Bourvith"); the whole name is the card's tooltip and stands on the
    // hero's sheet.
    static std::string card_name(const engine::TranslationServer& texts, const std::string& full_name);

    // Shown nodes (tests read them).
    LocalizedLabel* class_label = nullptr;
    LocalizedLabel* level_label = nullptr;
    LocalizedLabel* speed_label = nullptr;
    LocalizedLabel* synergy_label = nullptr;
    LocalizedLabel* count_label = nullptr;
    LocalizedLabel* purchased_label = nullptr;
    LocalizedLabel* full_label = nullptr;
    std::array<LocalizedLabel*, 6> stat_labels{};
    engine::Control* count_badge = nullptr;
    engine::Control* disable_sprite = nullptr;
    engine::Control* free_hero_supply_full = nullptr;
    engine::ColorRect* char_type_indic = nullptr;
    engine::TextureRect* sheet_sprite = nullptr;
    engine::ColorRect* pin = nullptr;
    CharIcon* char_icon = nullptr;
    AudioButton* hire_button = nullptr;
    AudioButton* inspect_button = nullptr;

protected:
    void _first_enter_tree() override;
    void _on_purchase_button_pressed() override;
    void refresh_offer() override;

private:
    const engine::TranslationServer& offer_texts() const;
    void show_class_count(const engine::Ref<CharClass>& cls);
    void show_hero_type(const CharClass& cls);
    void build();
    bool in_adventure() const;
    void random_sheet();
    void show_full();
    void hide_full();
    void show_texts(bool restored);
    // Lays out the name, the class and the level: the name on up to two lines beside the inspect
    // button, the class and the level on a line each under it. A class name that needs two lines
    // takes the room under the inspect button, and the name then keeps to one line.
    void stack_header();
    // The class of a restored ascended offer, built again from its two parts (null when it cannot be).
    engine::Ref<CharClass> rebuilt_ascended_class() const;
    void _on_hire_button_pressed();
    engine::Task slide_in_after(double delay);
    bool stacking_ = false;
    // The path of the hero's picture, its room kept from card to card.
    std::string icon_path_;
    // The badge's and the type's tooltips and a text read from the offer, their room kept likewise.
    std::string count_tip_;
    std::string type_tip_;
    std::string text_room_;
    bool place_in_battle();
};

} // namespace game
