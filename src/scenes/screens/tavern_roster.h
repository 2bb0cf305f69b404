#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/tween.h"
#include "engine/ui/control.h"
#include "interfaces/tavern_services_interface.h"
#include "scenes/objects/stat_list_sort.h"
#include "scenes/screens/battle_scene.h"

namespace engine {
class CheckBox;
class OptionButton;
class TabContainer;
class VBoxContainer;
} // namespace engine

namespace game {

class BattleScene;

class GameManager;

class CharacterManager;
class StatLine;

// The tavern's roster: the party's heroes as statistics lines, this battle's on one tab and the whole
// adventure's totals on the other, narrowed by class and by the living; each line's button opens the
// hero's character sheet, from which the hero can be renamed or retired. The tavern hosts it and asks
// it to slide in and out.
class TavernRoster : public engine::Control, public TavernRosterInterface {
public:
    const char* get_class_name() const override { return "TavernRoster"; }
    static constexpr const char* PATH = "scenes/screens/tavern_roster";
    static constexpr const char* CLASS_FILTER = "Class Filter";
    static constexpr const char* THIS_BATTLE = "This Battle";
    static constexpr const char* ADVENTURE = "Adventure";
    static constexpr const char* ALIVE_ONLY = "Alive Only";
    static constexpr const char* ASCENDED_HEROES = "Ascended Heroes";
    static constexpr double SLIDE_IN_SECONDS = 0.5;
    static constexpr double SLIDE_OUT_SECONDS = 0.25;
    // Over the tavern's offers, below its header; out of sight below the canvas while hidden.
    static inline const engine::Vector2 SIZE{464.0f, 202.0f};
    static inline const engine::Vector2 IN_TAVERN{8.0f, 40.0f};
    static inline const engine::Vector2 HIDDEN_IN_TAVERN{8.0f, 280.0f};

    explicit TavernRoster(std::string name = "TavernRoster");
    static std::unique_ptr<TavernRoster> create();
    // The game state whose party and settings the roster shows (call before the roster enters the
    // tree; none: the roster shows no party).
    void set_game_manager(GameManager* game) { game_manager_ = game; }
    static void register_scene(engine::SceneRegistry& registry);

    engine::WeakRef<CharacterManager> char_manager;
    bool using_dicts = true;
    std::vector<engine::WeakRef<StatLine>> button_array;
    std::vector<std::string> battle_stats_classes;
    std::vector<std::string> adv_stats_classes;
    StatListOwner lists;
    bool show_alive_only = false;
    engine::Vector2 final_pos{240, 135};
    engine::Vector2 origin;

    engine::CheckBox* battle_toggle = nullptr;
    engine::CheckBox* adventure_toggle = nullptr;
    engine::OptionButton* class_filter = nullptr;
    engine::CheckBox* alive_switch = nullptr;
    engine::TabContainer* tabs = nullptr;
    engine::VBoxContainer* battle_list = nullptr;
    engine::VBoxContainer* adventure_list = nullptr;

    void slide_in(bool instant = false) override;
    void set_battle(BattleScene* battle) override { battle_ = engine::WeakRef<BattleScene>(battle); }
    void set_sheet_host(RosterSheetHost* host) override { sheet_host_ = host; }
    void slide_out(bool instant = false) override;
    // The roster stands at its place on screen, set there at once or at the end of its slide in.
    engine::Signal<> shown;
    // In view, or on its way in.
    bool is_in() const override { return in_; }
    void fill_roster();
    // The captions of the toggles, the tabs and the class filter's first entry, in the current
    // language (again at every change of language).
    void show_captions();
    void add_stats_to_container(const engine::Array& stats_array, engine::VBoxContainer* target_container,
                                int64_t tab_index, bool swapped);
    engine::Dictionary add_temp_hero(const engine::Dictionary& hero_dict);
    void _apply_filters();
    void show_char_stats(const engine::Dictionary& target_hero_dict, StatLine* stat_line);
    void retire(engine::Dictionary battle_stats_dict, StatLine* target_stat_line);
    void hero_name_changed(const std::string& new_name, StatLine* stat_line);

    std::vector<StatLine*> lines(int64_t tab) const;
    // The entry a line stands for.
    engine::Dictionary entry_of(const StatLine* line) const;
    // The class-filter entry of a battle-stat dictionary, as shown, and the class keys it stands for.
    std::string class_entry(const engine::Dictionary& stats) const;

protected:
    void _enter_tree() override;

private:
    GameManager* game_manager_ = nullptr;
    engine::WeakRef<BattleScene> battle_;
    RosterSheetHost* sheet_host_ = nullptr;
    struct ClassChoice {
        bool ascended = false;
        std::string base_key;
        std::string synergy_key;
    };
    void collect_classes(const engine::Array& entries, std::vector<std::string>& out,
                         std::vector<ClassChoice>& keys);
    void _on_tab_toggled(bool adventure, bool pressed);
    bool in_adventure() const;

    std::vector<std::pair<engine::WeakRef<StatLine>, engine::Dictionary>> entries_;
    std::vector<ClassChoice> battle_choices_;
    std::vector<ClassChoice> adventure_choices_;
    std::vector<ClassChoice> shown_choices_;
    bool entered_ = false;
    bool toggling_ = false;
    bool in_ = false;
    engine::Ref<engine::Tween> slide_;
};

} // namespace game
