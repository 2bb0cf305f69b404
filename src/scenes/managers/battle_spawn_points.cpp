/*
 * Sorts the scene's spawn points into lists by row and purpose, numbers them, and then tracks
 * which mob and boss points are taken. build does the sorting and numbering, and the lookups rely
 * on its lists. Mob bookings are kept as bare mob ids, while a boss booking pairs a weak reference
 * to the boss with the point it stands on. The two kinds of booking do not touch each other.
 */
#include "scenes/managers/battle_spawn_points.h"

#include <algorithm>

#include "engine/core/string_name.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/spawn_node.h"
#include "services/game_manager.h"

namespace game {

using engine::StringName;

void BattleSpawnPoints::build(const std::array<engine::Node*, 8>& holders, GameManager* gm) {
    // A hero point opens its drop zone, and shows it while a hero is carried and it is free.
    auto open_hero_point = [gm](SpawnNode& p) {
        p.open_drop_zone();
        // Summon-only points, and all hero points when there is no game manager, get an open drop
        // zone but never react to a hero being carried.
        if (gm == nullptr || p.summons_only) return;
        gm->hero_grabbed.connect(&p, [&p](engine::Node*) { p.hero_grabbed(); });
        gm->hero_dropped.connect(&p, [&p](engine::Node*) { p.hero_dropped(); });
    };
    // With this modifier the back holders' points go into the front lists and both back lists stay
    // empty.
    const bool no_back_row = gm != nullptr && gm->run().active_map_mods.has(StringName("no_back_row"));
    auto points_of = [&](int index) {
        std::vector<SpawnNode*> out;
        engine::Node* holder = holders[static_cast<size_t>(index)];
        if (holder == nullptr) return out;
        for (int64_t i = 0; i < holder->get_child_count(); ++i)
            if (auto* p = dynamic_cast<SpawnNode*>(holder->get_child(i))) out.push_back(p);
        return out;
    };
    // Joins all digits of the name into one number: "Point12" gives 1, then 1 * 10 + 2 = 12. A
    // name without digits gives 0.
    auto number_of = [](SpawnNode* p) {
        int64_t n = 0;
        const std::string& s = p->get_name();
        for (char c : s)
            if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
        return n;
    };
    hero_back_.clear();
    hero_front_.clear();
    summon_back_.clear();
    summon_front_.clear();
    mob_points_.clear();
    horde_points_.clear();
    extra_mob_points_.clear();
    antihero_back_.clear();
    antihero_front_.clear();
    for (int side = 0; side < 2; ++side) {
        const int back = side == 0 ? 0 : 6;
        const int front = side == 0 ? 1 : 7;
        auto& back_list = side == 0 ? hero_back_ : summon_back_;
        auto& front_list = side == 0 ? hero_front_ : summon_front_;
        for (SpawnNode* p : points_of(back)) {
            p->id = number_of(p);
            p->set_row(no_back_row ? 1 : 0);
            (no_back_row ? front_list : back_list).push_back(p);
            if (side == 0) open_hero_point(*p);
        }
        for (SpawnNode* p : points_of(front)) {
            // In a merged row the front points are shifted past the back ones: back point 3 keeps
            // id 3 while front point 3 becomes 28. The ids stay distinct as long as the back
            // numbers are below the offset.
            p->id = number_of(p) + (no_back_row ? NO_BACK_ROW_ID_OFFSET : 0);
            p->set_row(1);
            front_list.push_back(p);
            if (side == 0) open_hero_point(*p);
        }
    }
    // The mob holders each number their points on their own, so mob_id adds the count of points in
    // the holders before. If holder 2 has 20 points, point 3 of holder 3 gets mob_id 23.
    int64_t offset = 0;
    for (int holder = 2; holder <= 5; ++holder) {
        std::vector<SpawnNode*> points = points_of(holder);
        for (SpawnNode* p : points) {
            p->id = number_of(p);
            p->mob_id = number_of(p) + offset;
            if (holder == 2) {
                mob_points_.push_back(p);
                antihero_back_.push_back(p);
            } else if (holder == 3) {
                mob_points_.push_back(p);
                antihero_front_.push_back(p);
            } else if (holder == 4) {
                // Held aside from mob_points_ until open_extra_points_if_due adds them.
                extra_mob_points_.push_back(p);
            } else {
                horde_points_.push_back(p);
            }
        }
        offset += static_cast<int64_t>(points.size());
    }
}

void BattleSpawnPoints::open_extra_points_if_due() {
    // Strictly more than 40, so the 41st booking opens them. The flag keeps the points from being
    // added twice; they stay in the list even when the bookings drop again.
    if (static_cast<int64_t>(used_mob_points_.size()) > EXTRA_POINTS_AFTER && !added_extra_points_) {
        added_extra_points_ = true;
        mob_points_.insert(mob_points_.end(), extra_mob_points_.begin(), extra_mob_points_.end());
    }
}

bool BattleSpawnPoints::mob_point_free(int64_t mob_id) const {
    return std::find(used_mob_points_.begin(), used_mob_points_.end(), mob_id) == used_mob_points_.end();
}

void BattleSpawnPoints::release_mob_point(int64_t mob_id) {
    auto it = std::find(used_mob_points_.begin(), used_mob_points_.end(), mob_id);
    // An id that was not booked is ignored, and one call removes one booking.
    if (it != used_mob_points_.end()) used_mob_points_.erase(it);
}

void BattleSpawnPoints::release_boss_point(const Mob* boss) {
    for (auto it = boss_points_.begin(); it != boss_points_.end(); ++it)
        if (it->first.get() == boss || it->first.get() == nullptr) {
            if (it->first.get() == boss && it->second != nullptr) it->second->occupied = false;
            boss_points_.erase(it);
            break;
        }
}

// target_point is a position in the list, not a point's id. Row 0 means back and any other value
// means front. A position out of range or an occupied point gives nullptr, and nothing is booked
// here.
SpawnNode* BattleSpawnPoints::associated_summon_point(int64_t target_point, int64_t target_row) const {
    const std::vector<SpawnNode*>& list = target_row == 0 ? summon_back_ : summon_front_;
    if (target_point < 0 || target_point >= static_cast<int64_t>(list.size())) return nullptr;
    SpawnNode* p = list[static_cast<size_t>(target_point)];
    return p->occupied ? nullptr : p;
}

} // namespace game
