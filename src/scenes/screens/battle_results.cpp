/*
 * Opens the statistics screen on a canvas layer of its own, fills it with the battle's data and
 * calls the given function once the screen reports that it is finished. The screen is tracked by a
 * weak reference.
 */
#include "scenes/screens/battle_results.h"

#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/scene_tree.h"
#include "scenes/screens/stats_screen.h"

namespace game {

BattleResults::BattleResults(std::string name) : engine::Node(std::move(name)) {
    add_to_group(engine::StringName(GROUP));
}

void BattleResults::show_results(const engine::Dictionary& results_stats,
                                 const engine::Array& battle_stats_array, const engine::Dictionary& dead_mobs,
                                 const engine::Dictionary& unlocks, bool final_adventure_stats,
                                 std::function<void()> finished) {
    if (StatsScreen* open = screen_.get()) open->queue_free();
    ++shown_;
    auto layer = std::make_unique<engine::CanvasLayer>("StatsLayer");
    layer->set_layer(LAYER);
    // The layer keeps processing while the tree is paused.
    layer->set_process_mode(PROCESS_MODE_ALWAYS);
    std::unique_ptr<StatsScreen> made = StatsScreen::create(services);
    // The data is set before the layer joins the parent below.
    made->results_stats = results_stats;
    made->battle_stats_array = battle_stats_array;
    made->dead_mobs = dead_mobs;
    made->unlocks_dict = unlocks;
    made->final_adventure_stats = final_adventure_stats;
    made->battle_director = director;
    // Both the function and the run it returns may be null; the totals then keep their default.
    if (adventure)
        if (AdventureBattleInterface* run = adventure()) made->adventure_totals = run->adventure_stats();
    // Taken before the layer is moved away, so the handler can free layer and screen together.
    engine::CanvasLayer* holder = layer.get();
    made->stats_finished.connect(this, [finished, holder] {
        holder->queue_free();
        if (finished) finished();
    });
    screen_ = layer->add_child(std::move(made));
    // Above the battle, on a layer of its own; it goes with the battle.
    engine::Node* parent = get_parent() != nullptr ? get_parent() : this;
    parent->add_child(std::move(layer));
}

} // namespace game
