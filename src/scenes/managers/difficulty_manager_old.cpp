/*
 * Turns a map index, kills and bar ticks into spawn classes, mob quotas and enemy levels. Entering
 * the tree picks the map's mob and boss lists and subscribes to battle events and the bar. Kills
 * become ticks for the bar, and the bar's signal comes back through new_difficulty, which sets the
 * two numbers the formulas read. Without a bar, ticks have no effect and both numbers stay as they
 * are.
 */
#include "scenes/managers/difficulty_manager_old.h"

#include <algorithm>

#include "resources/connection_faults.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "scenes/objects/stage_settings.h"
#include "services/game_manager.h"

namespace game {

namespace {

// Draws from the first count entries, clamped to the list's length. An empty range or missing
// streams gives a null reference, so callers must expect one.
engine::Ref<CharClass> pick(RNG* rng, const std::vector<engine::Ref<CharClass>>& list, size_t count) {
    count = std::min(count, list.size());
    if (count == 0 || rng == nullptr) return engine::Ref<CharClass>();
    const int64_t at = rng->randi_range(RNG::SPAWNING, 0, static_cast<int64_t>(count) - 1);
    return list[static_cast<size_t>(at)];
}

} // namespace

void DifficultyBar::tick_difficulty() {
    if (++ticks < TICKS_PER_TIER) return;
    ticks = 0;
    // Raised before it is sent, so a new bar's first signal carries 2.
    new_difficulty.emit(++tier);
}

GameManager* DifficultyManagerOld::gm() const {
    return handed_game_manager(game_manager, "DifficultyManagerOld");
}

RNG* DifficultyManagerOld::random() const {
    if (rng == nullptr) ConnectionFaults::missing("random streams", "DifficultyManagerOld");
    return rng;
}

void DifficultyManagerOld::_enter_tree() {
    const GameManager* g = gm();
    // Without a game state the lists are those of map 0. They are chosen only here, so a later map
    // change needs another choose_lists call.
    choose_lists(g != nullptr ? g->run().current_map : 0);
    if (GameManager* events = gm())
        events_ = events->event_occured.connect(
            this, [this](const std::string& name, double, double) { mob_defeated(name); });
    if (difficulty_bar != nullptr)
        bar_ = difficulty_bar->new_difficulty.connect(this, [this](int64_t tier) { new_difficulty(tier); });
}

void DifficultyManagerOld::_exit_tree() {
    // Both handlers capture this, so they are cut when the node leaves the tree.
    events_.disconnect();
    bar_.disconnect();
}

void DifficultyManagerOld::choose_lists(int64_t map) {
    const std::array<const ClassList*, 11> mobs{&null_biome,        &biome_forest,        &biome_canyon,
                                                &biome_caves,       &biome_temple,        &biome_fortress,
                                                &biome_fortress,    &biome_burning_woods, &biome_ashen_canyon,
                                                &biome_frozen_cave, &biome_ruined_temple};
    const std::array<const ClassList*, 11> boss{
        &null_biome, &forest_bosses, &canyon_bosses, &cave_bosses, &temple_bosses, &null_biome,
        &null_biome, &forest_bosses, &canyon_bosses, &cave_bosses, &temple_bosses};
    // The debug room takes the last lists; maps past the table have none.
    const size_t at = map < 0 ? mobs.size() - 1 : static_cast<size_t>(map);
    // Points at the member lists without copying them, so later edits to a list show in the draws.
    mob_list = at < mobs.size() ? mobs[at] : &null_biome;
    bosses = at < boss.size() ? boss[at] : &null_biome;
}

engine::Ref<CharClass> DifficultyManagerOld::get_enemy(int64_t, std::string_view boss_name) {
    for (const auto& [name, list] : boss_spawns)
        if (name == boss_name) return pick(random(), list, list.size());
    const int64_t size = static_cast<int64_t>(mob_list->size());
    // Higher tiers open more of the list: on a long one, difficulty 1 draws from the first three
    // classes and difficulty 2 from the first four.
    const int64_t allowed = std::min(size - 1, 2 + difficulty);
    return pick(random(), *mob_list, static_cast<size_t>(std::max<int64_t>(allowed, 0)));
}

engine::Ref<CharClass> DifficultyManagerOld::get_boss(int64_t) {
    const GameManager* g = gm();
    if (g != nullptr && g->run().final_battle) {
        RecordLoader* records = g->records();
        return records != nullptr ? records->load<CharClass>(FINAL_BOSS) : nullptr;
    }
    return pick(random(), *bosses, bosses->size());
}

int64_t DifficultyManagerOld::get_spawn_amount(int64_t hero_count) {
    if (hero_count <= 0) {
        max_enemies = 0;
        return 0;
    }
    RNG* streams = random();
    const int64_t extra =
        streams != nullptr ? streams->randi_range(RNG::SPAWNING, difficulty - 4, difficulty) : 0;
    // Five heroes at difficulty 1 draw -3 to 1 extra, giving 2 to 6 mobs; at least one comes while
    // a hero stands.
    max_enemies = std::max<int64_t>(hero_count + extra, 1);
    return max_enemies;
}

int64_t DifficultyManagerOld::get_enemy_level(int64_t hero_level, bool is_boss) {
    // Integer division adds one more level per full ten: a difference of 10 gives d = 11 and a
    // draw of 6 to 11.
    const int64_t d = level_difference + level_difference / 10;
    RNG* streams = random();
    const int64_t drawn = streams != nullptr ? streams->randi_range(RNG::SPAWNING, -5 + d, d) : 0;
    int64_t level = std::max<int64_t>(hero_level + drawn, 1);
    // The fraction is cut off: level 7 becomes 8.
    if (is_boss) level = static_cast<int64_t>(static_cast<double>(level) * BOSS_LEVEL_FACTOR);
    return level;
}

void DifficultyManagerOld::tick_difficulty() {
    if (difficulty_bar != nullptr) difficulty_bar->tick_difficulty();
}

// The amount counts ticks, not tiers; zero or less does nothing.
void DifficultyManagerOld::raise_difficulty(int64_t amount) {
    for (int64_t i = 0; i < amount; ++i)
        tick_difficulty();
}

void DifficultyManagerOld::mob_defeated(std::string_view event_name) {
    if (event_name != "mob_killed") return;
    // At difficulty 1 three kills are counted and the fourth ticks the bar and restarts the count.
    if (recent_kills < 3 * difficulty) {
        ++recent_kills;
        return;
    }
    tick_difficulty();
    recent_kills = 0;
}

void DifficultyManagerOld::new_difficulty(int64_t new_number) {
    if (difficulty <= TIER_CAP) difficulty = new_number;
    // Follows the bar even after difficulty has stopped, so levels go on rising while quotas and
    // class choice hold.
    level_difference = new_number;
}

} // namespace game
