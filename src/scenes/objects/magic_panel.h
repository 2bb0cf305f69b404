#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/ui/control.h"
#include "engine/ui/v_box_container.h"
#include "interfaces/spell_panel_interface.h"
#include "resources/magic_resource.h"

namespace engine {
class AnimationPlayer;
class Button;
class Label;
class ProgressBar;
class Timer;
class TranslationServer;
class Tween;
} // namespace engine

namespace game {

class RecordLoader;

class GameManager;
class MagicButton;
class RNG;

// The battle's mana pool and spell bar: a mana bar, a column of spell buttons with nine hotkeys, a
// details box for the hovered spell and an expand button that unfolds the column. Spells come from
// the party's spellbooks; choosing one emits magic_pressed, and the indicator the director arms
// checks the mana here (try_cast) before the director has the panel pay (spell_cast).
class MagicPanel : public engine::Control, public SpellPanelInterface {
public:
    static constexpr int64_t MAX_MANA = 100;
    static constexpr int64_t SHORTCUTS = 9;
    static constexpr int64_t AUTO_CAST_MIN_MANA = 75;
    static constexpr float SLIDE = 60.0f;
    static constexpr double SLIDE_SEC = 2.0;
    static constexpr double MANA_TWEEN_SEC = 0.25;
    static constexpr float FOLDED_HEIGHT = 42.0f;
    static constexpr float UNFOLDED_MAX_HEIGHT = 206.0f;
    static constexpr double UNFOLD_SEC = 0.5;
    static constexpr double FOLD_SEC = 0.25;
    static constexpr double MIN_SPEED_FACTOR = 0.25;
    static constexpr double FRENZY_BONUS = 4.0;
    static constexpr double SKILL_REGEN_PER_POINT = 0.1;
    static constexpr const char* NOT_ENOUGH_MANA = "not_enough_mana";
    static constexpr const char* OTHER_SPELLS = "other_spells";
    // The resting place of the panel on the battle canvas.
    static constexpr float REST_X = 150.0f;
    static constexpr float REST_Y = 4.0f;

    // Every spell of the game, in catalogue order (record paths).
    static const std::vector<std::string>& catalogue_paths();
    static std::vector<engine::Ref<MagicResource>> load_catalogue(RecordLoader& records);
    // "spell_haste" becomes "HASTE_SPELL"; in any other tag every "_" becomes a space.
    static std::string convert_spell_tag(const std::string& spell_tag);
    // The catalogue entry a converted tag names: an exact name, else the last name the tag contains
    // (ignoring case); null when none.
    static engine::Ref<MagicResource> find_spell(const std::vector<engine::Ref<MagicResource>>& catalogue,
                                                 const std::string& converted_tag);

    explicit MagicPanel(engine::TranslationServer& translations);
    ~MagicPanel() override;
    const char* get_class_name() const override { return "MagicPanel"; }

    // --- set before the panel enters the tree ---
    std::vector<engine::Ref<MagicResource>> possible_spells;
    std::vector<engine::Ref<MagicResource>> current_magics;
    GameManager* game_manager = nullptr; // the process's game state when not set
    // The game's random streams the automatic casts draw from (handed over by the battle).
    RNG* rng = nullptr;
    // Shows the spell lesson once the panel has slid in (the battle's tutorial).
    std::function<void()> spell_lesson;

    // --- state ---
    int64_t current_mana = MAX_MANA;
    int64_t mana_regen = 1;
    bool mana_frenzy_active = false;
    bool on_screen = false;
    bool expanded = false;
    std::array<MagicButton*, SHORTCUTS> assigned_shortcuts{};
    std::vector<MagicButton*> current_buttons;

    // --- SpellPanelInterface ---
    bool is_on_screen() const override { return on_screen; }
    void show_up(bool instant) override;
    void add_spell(const std::string& spell_tag) override;
    void load_magic_settings(const engine::Dictionary& settings) override;
    void set_mana_frenzy(bool active) override { mana_frenzy_active = active; }
    void change_speed_scale(double new_speed_scale) override;
    engine::Signal<MagicResource*>* magic_pressed_signal() override { return &magic_pressed; }
    bool try_cast(const MagicResource& what_spell) override;
    void spell_cast(const MagicResource& what_spell) override;
    MagicResource* try_auto_cast() override;
    engine::Dictionary save_magic_settings() const override;

    // One regeneration tick.
    void regenerate();
    void button_shortcut_change(MagicButton* button, int64_t n);
    void _on_expand_button_pressed();
    void reduce_panel();
    // The regeneration clock (period and whether it runs).
    engine::Timer* regen_timer() const { return regen_timer_; }
    engine::AnimationPlayer* animation_player() const { return anim_; }
    engine::Button* expand_button() const { return expand_button_; }
    engine::Control* details_box() const { return details_; }
    engine::Label* details_name() const { return details_name_; }
    engine::Label* details_cost() const { return details_cost_; }
    engine::Label* mana_label() const { return mana_label_; }
    engine::ProgressBar* needed_mana_bar() const { return needed_bar_; }
    engine::Control* column() const { return column_; }
    MagicButton* button_named(const std::string& name) const;
    int64_t other_spells_played() const { return other_spells_played_; }
    int64_t not_enough_mana_played() const { return not_enough_played_; }

    engine::Signal<MagicResource*> magic_pressed;

protected:
    void _enter_tree() override;
    void _process(double delta) override;
    void _unhandled_input(const engine::InputEvent& event) override;

private:
    GameManager* gm() const;
    void add_button(const engine::Ref<MagicResource>& spell);
    void set_mana(int64_t mana);
    void update_visuals();
    void apply_magic_settings(const engine::Dictionary& settings);
    void on_magic_selected(MagicButton* button, const engine::Ref<MagicResource>& spell);
    void show_details(const engine::Ref<MagicResource>& spell);
    void build_animations();
    static std::string name_of(const MagicButton* button);

    bool started_ = false;
    engine::Dictionary pending_settings_;
    engine::Control* box_ = nullptr;
    engine::Control* clip_ = nullptr;
    engine::VBoxContainer* column_ = nullptr;
    engine::ProgressBar* mana_bar_ = nullptr;
    engine::ProgressBar* needed_bar_ = nullptr;
    engine::Label* mana_label_ = nullptr;
    engine::Button* expand_button_ = nullptr;
    engine::Control* details_ = nullptr;
    engine::Label* details_name_ = nullptr;
    engine::Label* details_desc_ = nullptr;
    engine::Label* details_cost_ = nullptr;
    engine::Control* warning_ = nullptr;
    engine::AnimationPlayer* anim_ = nullptr;
    engine::Timer* regen_timer_ = nullptr;
    engine::Ref<engine::Tween> mana_tween_;
    engine::Ref<engine::Tween> fold_tween_;
    int64_t other_spells_played_ = 0;
    int64_t not_enough_played_ = 0;
};

} // namespace game
