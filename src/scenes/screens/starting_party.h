#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/task.h"
#include "interfaces/scene_groups.h"
#include "resources/char_class.h"

namespace engine {
class ColorRect;
class Control;
class TranslationServer;
} // namespace engine

namespace game {

class AudioButton;
class CharIcon;
class BattleInput;
class GameManager;
class LocalizedLabel;
class MovableCharacter;
class SpawnNode;

// The party screen's starting party: the party slots, the roster with one figure per hero class
// (unlocked, from hero mods, locked), the bans ("disables", a skill-tree reward) and the five
// loadouts. Each loadout keeps a party, its bans, the disabled items and the autoplay settings; the
// component edits a working copy and stores a deep copy of it into the game state's `loadouts`
// whenever the party, a ban, the item list or the loadout changes, and saves the profile.
class StartingParty : public engine::Node2D {
public:
    static constexpr const char* GROUP = groups::STARTING_PARTY;
    static constexpr int64_t MAX_SLOTS = 10;
    static constexpr int64_t BASE_SLOTS = 5;
    static constexpr int64_t MIN_UNBANNED = 5;
    static constexpr std::array<const char*, 10> INITIAL_PARTY{
        "WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME",   "RANGER_CLASS_NAME", "WIZARD_CLASS_NAME",
        "CLERIC_CLASS_NAME",  "WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME",  "RANGER_CLASS_NAME",
        "WIZARD_CLASS_NAME",  "CLERIC_CLASS_NAME"};
    static constexpr const char* EMPTY_SLOT = "None";
    // Where the party and the roster stand on the canvas.
    static constexpr float PARTY_Y = 236.0f;
    static constexpr float PARTY_X = 70.0f;
    static constexpr float PARTY_DX = 30.0f;
    static constexpr float ROSTER_X = 22.0f;
    static constexpr float ROSTER_Y = 52.0f;
    static constexpr float ROSTER_DX = 31.0f;
    static constexpr float ROSTER_DY = 42.0f;
    // From the first roster row to the last.
    static constexpr float ROSTER_HEIGHT = 112.0f;
    static constexpr int ROSTER_COLUMNS = 14;

    // The party and its roster work on the game state's loadouts, unlocks and profile.
    StartingParty(engine::WeakRef<GameManager> game, engine::TranslationServer& translations,
                  std::string name = "StartingParty");
    ~StartingParty() override;
    const char* get_class_name() const override { return "StartingParty"; }

    // --- Set by the party screen ----------------------------------------------------------------
    std::vector<engine::Ref<CharClass>> unlocked_heroes;
    std::vector<engine::Ref<CharClass>> locked_heroes;

    // --- State -----------------------------------------------------------------------------------
    int64_t party_slots = BASE_SLOTS;
    int64_t disables_total = 0;
    int64_t disables_remaining = 0;
    std::vector<SpawnNode*> all_party_points;
    std::vector<SpawnNode*> party_points;
    std::vector<SpawnNode*> roster_points;
    std::vector<engine::WeakRef<MovableCharacter>> roster_heroes;
    std::vector<engine::WeakRef<MovableCharacter>> party_heroes;
    std::vector<engine::Ref<CharClass>> starting_party;
    bool party_valid = false;
    bool has_mods = false;
    bool expanded = false;
    bool showing_loadouts = false;
    bool in_disable_mode = false;
    bool initial_setup = true;
    int64_t selected_loadout = -1;
    engine::Dictionary current_loadout;

    // --- Signals -----------------------------------------------------------------------------------
    engine::Signal<bool, bool> is_roster_valid;
    engine::Signal<engine::Array> disabled_items_changed;
    engine::Signal<> disable_items_pressed;
    engine::Signal<> expand_pressed;

    // --- Operations --------------------------------------------------------------------------------
    // Builds the slots, the roster, the loadout state and the party, one frame later.
    void generate_heroes();
    void check_valid_party(MovableCharacter* who_changed = nullptr, bool is_banished = false);
    void save_loadout();
    void save_party();
    void switch_party_roster(const engine::Array& new_starting_party);
    void reset_disables(engine::Array new_disable_list);
    void switch_loadout(int64_t index);
    std::vector<std::string> get_banned_characters() const;

    void char_grabbed(MovableCharacter* target_char);
    void char_dropped(MovableCharacter* target_char);
    void char_swapped(MovableCharacter* new_char, MovableCharacter* swapped_character);
    void char_trashed(MovableCharacter* who);

    void _on_expand_button_pressed();
    void _on_loadouts_button_pressed();
    void _on_loadout_pressed(int64_t index);
    void _on_tap_mode_button_toggled(bool toggled_on);
    void _on_show_item_disable_pressed();

    // The roster's backdrop, which the party screen lays under the figures.
    engine::ColorRect* roster_panel = nullptr;

    // --- Parts -------------------------------------------------------------------------------------
    // The screen's child nodes, made as it is built.
    struct Parts {
        BattleInput* battle_input = nullptr;
        engine::Node2D* party_figure_holder = nullptr;
        engine::Node2D* roster_figure_holder = nullptr;
        engine::Node2D* class_spawn_holder = nullptr;
        engine::Control* ui = nullptr;
        engine::Control* trash_zone = nullptr;
        LocalizedLabel* disables_counter = nullptr;
        LocalizedLabel* disable_warning = nullptr;
        AudioButton* expand_button = nullptr;
        AudioButton* show_item_disable = nullptr;
        AudioButton* tap_mode_button = nullptr;
        engine::Control* loadouts_holder = nullptr;
        std::array<AudioButton*, 5> loadout_select_buttons{};
        std::array<CharIcon*, 5> loadout_icons{};
    };
    const Parts& parts() const { return parts_; }

    // The game state the party works on (null once it is gone).
    GameManager* gm() const;

protected:
    void _enter_tree() override;

private:
    Parts parts_;
    engine::Task generate_heroes_task();
    void ensure_roster_points(size_t required_total);
    MovableCharacter* make_figure(const engine::Ref<CharClass>& cls, SpawnNode* point, bool party_member,
                                  bool locked);
    void connect_figure(MovableCharacter* figure, bool roster);
    bool is_unlocked(const CharClass* cls) const;
    bool in_party(const MovableCharacter* figure) const;
    void end_carry();
    void refresh_counter();
    void refresh_loadout_icons();
    static void remove_ref(std::vector<engine::WeakRef<MovableCharacter>>& list,
                           const MovableCharacter* figure);

    std::vector<engine::WeakRef<MovableCharacter>> all_figures_;
    bool generated_ = false;
    engine::WeakRef<GameManager> game_;
};

} // namespace game
