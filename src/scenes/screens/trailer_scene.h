#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "resources/char_class.h"
#include "resources/item_resource.h"

namespace engine {
class Node2D;
class RandomNumberGenerator;
class SceneRegistry;
} // namespace engine

namespace game {

class AscensionManager;
class RecordLoader;
class TrailerCharacter;

// A screen for recording promotional footage, run on its own (`rowguard --scene trailer` with
// `--trailer items|heroes|mobs|ascensions`): full screen, and 2.5 seconds later one scripted
// sequence: items flying into a grid, heroes sliding into a grid and evolving, a scrolling grid of
// mobs filling up, or a stream of random ascended heroes popping in and out. Its randomness is all
// cosmetic (the process-wide generator).
class TrailerScene : public engine::Control {
public:
    static constexpr const char* PATH = "scenes/screens/trailer_scene";
    static constexpr const char* SHORT_NAME = "trailer";
    static constexpr double START_WAIT = 2.5;
    static constexpr double SLIDE_SEC = 0.5;
    static constexpr double MOB_SLIDE_SEC = 0.65;
    static constexpr double RISE = 100.0;
    static constexpr double RISE_SEC = 0.5;
    static constexpr double FADE_SEC = 0.45;
    static constexpr double ITEM_HOLD_SEC = 1.75;
    static constexpr double ITEM_GAP_SEC = 0.12;
    static constexpr float ITEM_SCALE = 1.5f;
    static constexpr double HERO_GAP_SEC = 0.08;
    static constexpr double EVOLVE_WAIT_SEC = 1.0;
    static constexpr double EVOLVE_GAP_SEC = 0.075;
    static constexpr double ENEMY_GRID_RISE = 680.0;
    static constexpr double ENEMY_GRID_SEC = 10.0;
    static constexpr int ASCENSIONS = 150;
    static constexpr double ASCENSION_HOLD_SEC = 0.5;
    static constexpr double ASCENSION_GAP_SEC = 0.035;
    static constexpr std::string_view PEASANT_RECORD = "resources/heroes/peasant";
    static constexpr std::array<std::string_view, 4> SEQUENCES{"items", "heroes", "mobs", "ascensions"};

    // What the composition root hands the scene as it makes it: the sequence switch (one of SEQUENCES,
    // or empty) and the records of the sequences.
    struct Collaborators {
        std::string sequence;
        std::function<std::vector<engine::Ref<ItemResource>>()> items;
        std::function<std::vector<engine::Ref<CharClass>>()> heroes;
        std::function<std::vector<engine::Ref<CharClass>>()> mobs;
        // The game's ascension builder (the ascensions sequence).
        std::shared_ptr<AscensionManager> ascensions;
        // The game's record loader (the peasant the ascensions sequence leaves out).
        std::shared_ptr<RecordLoader> records;
    };
    explicit TrailerScene(const Collaborators& collaborators);
    ~TrailerScene() override;
    const char* get_class_name() const override { return "TrailerScene"; }

    // --- Configured -----------------------------------------------------------------------------
    bool show_items = false;
    bool show_heroes = false;
    bool show_mobs = false;
    bool show_ascensions = false;
    std::vector<engine::Ref<ItemResource>> items;
    std::vector<engine::Ref<CharClass>> heroes;
    std::vector<engine::Ref<CharClass>> mobs;

    // Sets the switch of one sequence by its name; false for an unknown name.
    bool choose_sequence(std::string_view name);
    // The sequence that plays: the first switch set among items, heroes, mobs and ascensions; empty
    // when none is.
    std::string_view chosen_sequence() const;

    // --- Layout ---------------------------------------------------------------------------------
    std::array<engine::Vector2, 3> spawn_points{};
    std::vector<engine::Vector2> item_grid;
    std::vector<engine::Vector2> hero_grid;
    std::vector<engine::Vector2> ascension_grid;
    engine::Node2D* enemy_grid = nullptr;
    std::vector<engine::Node2D*> enemy_cells;

    // --- What was played (the footage's own log) ------------------------------------------------
    std::string played;
    std::vector<size_t> item_cells;      // the cell of each item in turn
    std::vector<std::string> pair_marks; // the ascended pairs in turn
    bool finished = false;
    engine::Signal<> sequence_finished;

    // Draws a pair of different heroes whose mark (the first's name then the second's) is not in
    // used, uniformly among those left, and records its mark; false when every ordered pair is
    // used (or fewer than two heroes are given), so the picks always end.
    static bool pick_pair(const std::vector<engine::Ref<CharClass>>& list, std::set<std::string>& used,
                          engine::RandomNumberGenerator& rng, std::pair<size_t, size_t>& out);

protected:
    void _ready() override;

private:
    std::shared_ptr<AscensionManager> ascensions_;
    std::shared_ptr<RecordLoader> records_;
    void build();
    engine::Task start_sequence();
    engine::Task play_items();
    engine::Task play_heroes();
    engine::Task play_mobs();
    engine::Task play_ascensions();
    TrailerCharacter* make_character(engine::Node* parent, const engine::Ref<CharClass>& cls,
                                     engine::Vector2 at);
    void end_sequence();

    engine::Node2D* stage_ = nullptr;
    // The ascension grid's cells no figure holds.
    std::vector<size_t> free_cells_;
};

} // namespace game
