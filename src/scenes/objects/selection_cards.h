#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/button.h"
#include "interfaces/scene_groups.h"
#include "resources/char_class.h"
#include "resources/item_resource.h"
#include "scenes/objects/audio_button.h"

namespace engine {
class Control;
class TextureRect;
} // namespace engine

namespace game {

class Character;
class GameManager;
class LocalizedLabel;

// Three small cards for choosing and inspecting heroes and items, driven entirely by whoever places
// them: a party member with its level and experience, a hero class with its stat grades and speed,
// and an item. No screen of the game places them at present.

// One party member: its picture, name, class, level and experience; a press opens its character
// sheet in the HUD.
class CharacterCard : public engine::Button {
public:
    static constexpr float SHEET_X = 352.0f;
    static constexpr float SHEET_Y = 130.0f;
    // Makes the character sheet of a hero: its dictionary, its live unit (or null), whether it is
    // summoned, and what to call when the sheet retires the hero.
    using SheetFactory =
        std::function<std::unique_ptr<engine::Node>(const engine::Dictionary& hero_dict, Character* hero_node,
                                                    bool summoned, std::function<void()> hero_retired)>;

    explicit CharacterCard(std::string name = "CharacterCard");
    const char* get_class_name() const override { return "CharacterCard"; }

    // The game state (the class records and the glossary), handed over by whoever places the card.
    GameManager* game_manager = nullptr;
    engine::Dictionary char_dict;
    engine::Ref<CharClass> hero_resource;
    engine::WeakRef<Character> hero_node;
    SheetFactory sheet_scene;
    // Where the sheet opens (the HUD), handed over by whoever places the card.
    engine::WeakRef<engine::Node> sheet_parent;

    void retire();

    engine::TextureRect* sprite_box = nullptr;
    LocalizedLabel* name_label = nullptr;
    LocalizedLabel* class_label = nullptr;
    LocalizedLabel* level_label = nullptr;
    LocalizedLabel* exp_label = nullptr;
    LocalizedLabel* exp_req_label = nullptr;
    engine::Control* retire_box = nullptr;

protected:
    void _enter_tree() override;

private:
    void open_sheet();
};

// Shared by the hero and the item selection cards: the preview and stats sides, the lock cover, and
// the select and swap buttons.
class SelectionCard : public AudioButton {
public:
    explicit SelectionCard(std::string name);

    bool is_select_card = false;
    bool unlocked = false;
    bool showing_stats = false;

    engine::Signal<SelectionCard*> swap_requested;

    void show_empty();
    void hide_stats();
    bool is_lock_shown() const;

    engine::Control* char_container = nullptr;
    engine::Control* preview_box = nullptr;
    engine::Control* stats_box = nullptr;
    engine::Control* lock_box = nullptr;
    AudioButton* select_button = nullptr;
    AudioButton* swap_button = nullptr;
    AudioButton* details_button = nullptr;

protected:
    void body_pressed();
    void open_stats();
    virtual void emit_selected() = 0;
};

// One hero class: picture, name, the six scaling grades and the speed.
class HeroSelectButton : public SelectionCard {
public:
    static constexpr std::array<const char*, 6> STAT_GRADES{"F", "D", "C", "B", "A", "S"};

    explicit HeroSelectButton(std::string name = "HeroSelectButton");
    const char* get_class_name() const override { return "HeroSelectButton"; }

    // The game state (its glossary opens on the class), handed over by whoever places the card.
    GameManager* game_manager = nullptr;
    engine::Ref<CharClass> temp_char_resource;
    engine::Ref<CharClass> char_resource;
    engine::Signal<engine::Ref<CharClass>> selected;

    void show_hero(const engine::Ref<CharClass>& new_resource);
    void unlock();
    void lock();
    // The speed key of a charge speed.
    static std::string speed_key(double charge_speed);
    static std::string grade(int64_t scaling);

    engine::TextureRect* char_icon = nullptr;
    LocalizedLabel* class_label = nullptr;
    LocalizedLabel* class_label_stats = nullptr;
    std::array<LocalizedLabel*, 6> grade_labels{}; // str, con, dex, mag, def, mdf
    LocalizedLabel* spd_label = nullptr;

protected:
    void _enter_tree() override;
    void emit_selected() override;
};

// One item: picture, name and description.
class ItemSelectButton : public SelectionCard {
public:
    explicit ItemSelectButton(std::string name = "ItemSelectButton");
    const char* get_class_name() const override { return "ItemSelectButton"; }

    engine::Ref<ItemResource> temp_item_resource;
    engine::Ref<ItemResource> item_resource;
    engine::Signal<engine::Ref<ItemResource>> selected;

    void show_item(const engine::Ref<ItemResource>& new_resource);
    void unlock();

    engine::TextureRect* item_icon = nullptr;
    LocalizedLabel* item_label = nullptr;
    LocalizedLabel* stat_item_label = nullptr;
    LocalizedLabel* stat_item_details = nullptr;

protected:
    void _enter_tree() override;
    void emit_selected() override;
};

} // namespace game
