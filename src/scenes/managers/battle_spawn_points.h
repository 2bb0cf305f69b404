#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/weak_ref.h"

namespace engine {
class Node;
}

namespace game {

class GameManager;
class Mob;
class SpawnNode;

// The spawn points of a battle's field, read from the scene's eight point holders (hero back/front,
// mob first/second/extra/horde, summon back/front), and their bookings: the mob points in use (by
// mob id), the extra mob points opened once many are in use, and the points the bosses stand on.
class BattleSpawnPoints {
public:
    static constexpr int64_t EXTRA_POINTS_AFTER = 40;
    static constexpr int64_t NO_BACK_ROW_ID_OFFSET = 25;

    // Reads the points of the holders; hero points open their drop zones (and, with gm, show them
    // while a hero is carried).
    void build(const std::array<engine::Node*, 8>& holders, GameManager* gm);

    const std::vector<SpawnNode*>& hero_back() const { return hero_back_; }
    const std::vector<SpawnNode*>& hero_front() const { return hero_front_; }
    const std::vector<SpawnNode*>& summon_back() const { return summon_back_; }
    const std::vector<SpawnNode*>& summon_front() const { return summon_front_; }
    const std::vector<SpawnNode*>& mob_points() const { return mob_points_; }
    const std::vector<SpawnNode*>& horde_points() const { return horde_points_; }
    const std::vector<SpawnNode*>& antihero_back() const { return antihero_back_; }
    const std::vector<SpawnNode*>& antihero_front() const { return antihero_front_; }

    // --- mob points ---
    // Once more than EXTRA_POINTS_AFTER mob points are in use, the extra points join the mob points.
    void open_extra_points_if_due();
    bool added_extra_points() const { return added_extra_points_; }
    bool mob_point_free(int64_t mob_id) const;
    void book_mob_point(int64_t mob_id) { used_mob_points_.push_back(mob_id); }
    // The last booking is undone (its mob could not be made).
    void unbook_last_mob_point() { used_mob_points_.pop_back(); }
    void release_mob_point(int64_t mob_id);
    const std::vector<int64_t>& used_mob_points() const { return used_mob_points_; }

    // --- boss points ---
    void book_boss_point(const engine::WeakRef<Mob>& boss, SpawnNode* point) {
        boss_points_.emplace_back(boss, point);
    }
    // The boss's point is free again (a booking of a boss already gone is dropped on the way).
    void release_boss_point(const Mob* boss);

    // The free summon point of a row at an index, or none.
    SpawnNode* associated_summon_point(int64_t point, int64_t row) const;

private:
    std::vector<SpawnNode*> hero_back_, hero_front_, summon_back_, summon_front_, mob_points_, horde_points_,
        extra_mob_points_, antihero_back_, antihero_front_;
    std::vector<int64_t> used_mob_points_;
    bool added_extra_points_ = false;
    std::vector<std::pair<engine::WeakRef<Mob>, SpawnNode*>> boss_points_;
};

} // namespace game
