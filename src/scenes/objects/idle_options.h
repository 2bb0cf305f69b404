#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/ui/control.h"
#include "interfaces/hud_windows_interface.h"

namespace engine {
class Button;
class CheckBox;
class ColorRect;
class HSlider;
class Label;
class SceneRegistry;
class TranslationServer;
} // namespace engine

namespace game {

class RecordLoader;

class GameManager;
class LocalizedLabel;
class ResourceOrderRow;

// The autoplay options of an idle-mode run: four priority lists (heroes, items, idols, spells) whose
// rows are dragged into order and switched off, quantity limits and ascension marks, the switches of
// each automatic action and the hero purchase filters, and the engine speed. Every edit goes straight
// into autoplay_settings of the game state; the panel keeps no settings of its own.
class IdleOptions : public engine::Control, public AutoplayOptionsInterface {
public:
    static constexpr int64_t MIN_HEROES_ENABLED = 3;
    static constexpr int64_t MIN_ITEMS_ENABLED = 0;
    static constexpr int64_t MIN_IDOLS_ENABLED = 3;
    static constexpr int64_t MIN_SPELLS_ENABLED = 0;
    static constexpr int64_t PRIORITY_VERSION = 2;
    static constexpr const char* NO_TEMPLATE_ERROR =
        "The autoplay options need a row template to build their lists.";
    static constexpr const char* WRONG_TEMPLATE_ERROR =
        "The resource_order_row scene does not use ResourceOrderRow.";
    static constexpr float LIST_TOP = 40.0f;
    static constexpr float LIST_HEIGHT = 120.0f;
    static constexpr double ENGINE_SPEED_MIN = 0.25;
    static constexpr double ENGINE_SPEED_MAX = 4.0;
    // The switches in panel order: key, text.
    static const std::array<std::pair<std::string_view, const char*>, 13>& switch_keys();

    // The editor as the game builds it for the game state `game`: the authored lists and the pooled row
    // template.
    static void register_scene(engine::SceneRegistry& registry, GameManager* game = nullptr);
    static std::unique_ptr<IdleOptions> make_default(GameManager* game);
    // The authored lists (record paths and folders).
    static engine::Array authored_items(RecordLoader& records);
    static engine::Array authored_idols(RecordLoader& records);

    IdleOptions();
    ~IdleOptions() override;
    const char* get_class_name() const override { return "IdleOptions"; }

    // --- authored before the editor enters the tree: records as Variants, reordered in place ---
    engine::Array hero_list;
    engine::Array item_list;
    engine::Array idol_list;
    engine::Array magic_list;
    std::function<std::unique_ptr<engine::Node>()> row_template;
    GameManager* game_manager = nullptr; // the game state whose settings the editor changes

    // --- state ---
    std::string current_target_resource = "none";
    std::vector<ResourceOrderRow*> ordered_list;

    void change_visible(bool new_state) override;
    void show_resource_list(const std::string& target_resource);
    void move_requested(int64_t from_index, int64_t to_index);
    void disable_toggled(int64_t row_index);
    void ascend_toggled(int64_t row_index, bool new_state);
    void quantity_changed(int64_t row_index, int64_t new_quantity);
    void _ensure_priority_lists_exist();
    void _apply_saved_order_data();
    void _on_switch_toggled(const std::string& key, bool on);
    void _on_engine_speed_changed(double value);

    // The name of an entry (class, item or spell), empty for anything else.
    static std::string name_of(const engine::Variant& entry);
    const std::vector<ResourceOrderRow*>& row_pool() const { return pool_; }
    engine::Array* list_of(const std::string& tab);
    LocalizedLabel* header() const { return header_; }
    engine::CheckBox* switch_box(const std::string& key) const;
    engine::HSlider* engine_speed_slider() const { return speed_slider_; }
    engine::Button* tab_button(const std::string& tab) const;
    engine::Control* hero_shade() const { return shade_; }
    engine::Control* list_area() const { return list_; }

protected:
    void _enter_tree() override;

private:
    GameManager* gm() const;
    engine::Dictionary& settings() const;
    engine::Array key_array(std::string_view key) const;
    void build_pool();
    void grow_pool(size_t size);
    void refresh();
    void sync();
    void load_switches();
    bool entry_disabled(const std::string& tab, const engine::Variant& entry) const;
    bool entry_run_banned(const std::string& tab, const engine::Variant& entry) const;
    int64_t enabled_count(const std::string& tab) const;
    static std::string_view priority_key(const std::string& tab);
    static std::string_view disabled_key(const std::string& tab);
    static int64_t minimum_of(const std::string& tab);

    // The catalogue of the tree the editor first entered.
    engine::TranslationServer* texts_ = nullptr;
    std::vector<ResourceOrderRow*> pool_;
    bool pool_broken_ = false;
    LocalizedLabel* header_ = nullptr;
    engine::Control* scroll_ = nullptr;
    engine::Control* list_ = nullptr;
    engine::Control* shade_ = nullptr;
    engine::HSlider* speed_slider_ = nullptr;
    std::vector<std::pair<std::string, engine::Button*>> tabs_;
    // Buttons whose captions are translation keys, with their keys.
    std::vector<std::pair<engine::Button*, std::string>> translated_buttons_;
    void retranslate();
    std::vector<std::pair<std::string, engine::CheckBox*>> switches_;
};

} // namespace game
