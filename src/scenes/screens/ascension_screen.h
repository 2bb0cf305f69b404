#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/task.h"
#include "engine/scene/tween.h"
#include "interfaces/ascension_interface.h"
#include "interfaces/service_ref.h"
#include "interfaces/window_interface.h"
#include "resources/char_class.h"

namespace engine {
class AnimationPlayer;
class ColorRect;
class Control;
class Label;
class SceneRegistry;
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class AscensionFigure;
class AudioManagerInterface;
class GameManager;
class AscensionInput;
class AscensionStandPoint;
class AudioButton;
class Hero;
class LocalizedLabel;

// The ascension screen, opened by the battle director over the battle when the ascension meter is
// full. The evolved heroes on offer walk in as figures onto stand points; the player drags one onto
// each of the two plinths. A valid pair (two different classes, or two peasants) shows the class it
// would make and the ascend button. Ascending plays the ascension and reveals the new hero; the
// continue button then replaces the two heroes in the battle by the new one. The screen reports
// `finished` or `cancelled` after sliding out, then frees itself. While it is open it is the front
// window of the game state's stack: Escape cancels the choice, or continues once the new hero is
// revealed, and never reaches the battle HUD beneath it.
class AscensionScreen : public engine::Node2D, public AscensionScreenInterface, public WindowInterface {
public:
    static constexpr const char* PATH = AscensionScreenInterface::PATH;

    static constexpr int STAND_POINT_COUNT = 50;
    static constexpr int STAND_POINT_COLUMNS = 10;
    // From this point on, stand points stay closed unless more heroes than this are offered.
    static constexpr int64_t SMALL_PARTY_POINTS = 22;
    static constexpr float LEFT_ENTRANCE_BELOW_X = 150.0f;
    static constexpr int64_t FIGURE_INPUT_LAYER = 1;
    static constexpr double RESULT_SLIDE_SEC = 0.35;
    static constexpr double FAST_SPEED = 5.0;
    // Pause between figures walking in, by the number of heroes offered.
    static double pace_for(size_t hero_count);

    static constexpr const char* PEASANT_CLASS = "PEASANT_CLASS_NAME";
    static constexpr const char* HEADER_KEY = "Choose Two Unique Heroes";
    static constexpr const char* PEASANT_HEADER_KEY = "Two Legends must ascend together...";
    static constexpr const char* UNKNOWN_RESULT_KEY = "???";
    static constexpr const char* ASCEND_KEY = "ASCENSION_ASCEND";
    static constexpr const char* CONTINUE_KEY = "ASCENSION_CONTINUE";
    static constexpr const char* CANCEL_KEY = "ASCENSION_CANCEL";
    static constexpr const char* GLOSSARY_KEY = "ASCENSION_GLOSSARY";

    // Sound indices of play_audio.
    enum Sound : int64_t { PLINTH_LAND = 0, ASCENSION = 1, COMBINE_SUCCESS = 2 };
    enum class State { OPENING, CHOOSING, ASCENDING, CLOSING };

    explicit AscensionScreen(std::string name = "AscensionScreen");
    ~AscensionScreen() override;
    const char* get_class_name() const override { return "AscensionScreen"; }

    // The screen's scene: stand points, plinths, figures' holder, result panel, buttons, the reveal and
    // the animations.
    static std::unique_ptr<AscensionScreen> create(engine::TranslationServer& translations);
    // The battle the screen opens over: the game state whose window stack and glossary it uses, the
    // sound service, and the director that spawns the ascended hero (call before the screen enters the
    // tree).
    void set_battle(GameManager* game, AudioManagerInterface* audio,
                    ServiceRef<AscensionHeroSpawner> spawner);
    static void register_scene(engine::SceneRegistry& registry);

    // Set by the opener before the screen enters the tree.
    std::vector<engine::WeakRef<Hero>> characters;

    std::vector<AscensionStandPoint*> stand_points;
    std::vector<AscensionFigure*> ascension_characters;
    AscensionFigure* char1 = nullptr;
    AscensionFigure* char2 = nullptr;
    engine::Dictionary ascended_hero;
    engine::Ref<CharClass> ascended_resource;

    // Scene links.
    AscensionStandPoint* plinth_point1 = nullptr;
    AscensionStandPoint* plinth_point2 = nullptr;
    engine::Node2D* char_holder = nullptr;
    AudioButton* ascend_button = nullptr;
    AudioButton* continue_button = nullptr;
    AudioButton* cancel_button = nullptr;
    AudioButton* glossary_button = nullptr;
    engine::AnimationPlayer* animater = nullptr;
    AscensionInput* battle_input = nullptr;
    engine::Node2D* placement_points = nullptr;
    engine::Node2D* left_entrance = nullptr;
    engine::Node2D* right_entrance = nullptr;
    LocalizedLabel* header = nullptr;
    // What the pair ascends into: the sliding result panel (with its start and end spots) and the
    // ascended hero shown over the plinths.
    struct OutcomeParts {
        engine::Control* result_holder = nullptr;
        engine::TextureRect* result_char_icon = nullptr;
        LocalizedLabel* result_char_name_label = nullptr;
        engine::Node2D* result_initial = nullptr;
        engine::Node2D* result_final = nullptr;
        engine::TextureRect* ascended_sprite = nullptr;
        engine::Label* ascended_name = nullptr;
        LocalizedLabel* class_name_label = nullptr;
    };
    OutcomeParts outcome;
    engine::ColorRect* flash = nullptr;

    engine::Signal<> finished;
    engine::Signal<> cancelled;

    // Closes the screen as if the player had cancelled (until the continue button was pressed).
    void cancel_remotely() override;
    // Escape: cancels while the heroes are chosen, continues once the new hero shows its continue
    // button, and does nothing while the ascension plays or the screen slides.
    void esc_pressed() override;
    // --- AscensionScreenInterface ---
    void set_candidates(const std::vector<Hero*>& heroes) override;
    engine::Signal<>& finished_signal() override { return finished; }
    engine::Signal<>& cancelled_signal() override { return cancelled; }

    // Button handlers.
    void _on_ascend_button_pressed();
    void _on_continue_button_pressed();
    void _on_cancel_pressed();
    void _on_glossary_button_pressed();

    // Called by the animations.
    void show_ascended_char();
    void present_continue_button();
    void play_audio(int64_t index);

    // Figure handlers.
    void _on_figure_grabbed(AscensionFigure* figure);
    void _on_figure_dropped(AscensionFigure* figure);

    State get_state() const { return state_; }
    bool is_pair_valid() const { return pair_valid_; }
    bool is_result_discovered() const { return discovered_; }
    bool is_result_shown() const { return result_shown_; }

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _input(const engine::InputEvent& event) override;

private:
    GameManager* game_manager_ = nullptr;
    AudioManagerInterface* audio_ = nullptr;
    ServiceRef<AscensionHeroSpawner> spawner_;
    void build_scene(engine::TranslationServer& texts);
    void build_animations();
    void collect_stand_points();
    engine::Task open_task();
    engine::Task drop_task();
    engine::Task close_task(bool completed);
    void close(bool completed);
    void play_animation(std::string_view name);
    void update_plinth_figures();
    void update_header();
    void check_pair();
    void pair_invalid();
    void show_result();
    void hide_result();
    void slide_result(engine::Vector2 to, engine::EaseType ease);
    void remove_lost_figures();
    // The hero of a figure while it is still in the battle, else null.
    static Hero* hero_of(const AscensionFigure* figure);
    static bool is_peasant(const Hero* hero);
    // The pair's layered strip cut to its first square frame.
    engine::Ref<engine::Texture> pair_icon() const;

    // The stand points and the two plinths: where a figure can be dropped.
    std::vector<AscensionStandPoint*> drop_points_;
    State state_ = State::OPENING;
    bool pair_valid_ = false;
    bool discovered_ = false;
    bool result_shown_ = false;
    engine::Ref<engine::Tween> result_tween_;
};

} // namespace game
