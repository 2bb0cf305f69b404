#include "scenes/managers/battle_event_batcher.h"

#include <algorithm>

#include "scenes/characters/battle_events.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "services/game_manager.h"

namespace game {

BattleEventBatcher::BattleEventBatcher() {
    units_.reserve(256);
    batch_.reserve(64);
    order_.reserve(64);
}

void BattleEventBatcher::queue(std::string_view event_name, double value) {
    if (event_name.empty() || value == 0.0) return;
    size_t index = 0;
    while (index < names_.size() && names_[index].name.str() != event_name)
        ++index;
    if (index == names_.size()) {
        names_.push_back(Named{engine::StringName(event_name), battle_event_kind(event_name)});
        sums_.push_back(0.0);
        listed_.push_back(0);
    }
    if (!listed_[index]) {
        listed_[index] = 1;
        order_.push_back(index);
    }
    sums_[index] += value;
    pending_ = true;
}

void BattleEventBatcher::_start_batch(const std::vector<Hero*>& heroes, const std::vector<Mob*>& mobs,
                                      GameManager* gm) {
    pending_ = false;
    // The batch takes the sums gathered so far; a report made while it is handed out goes to the
    // next one.
    batch_.clear();
    for (size_t index : order_) {
        const double sum = sums_[index];
        sums_[index] = 0.0;
        listed_[index] = 0;
        if (sum == 0.0) continue;
        if (gm != nullptr) {
            const engine::StringName name = names_[index].name; // a listener may report a new name
            gm->event_report_interned(name, sum);
        }
        batch_.emplace_back(index, sum);
    }
    order_.clear();
    // Every valid hero and mob receives each sum of the batch (summons receive none).
    units_.clear();
    if (!batch_.empty()) {
        for (Hero* h : heroes)
            if (h != nullptr && h->active) units_.emplace_back(h);
        for (Mob* m : mobs)
            if (m != nullptr && m->active) units_.emplace_back(m);
    }
    if (!units_.empty()) {
        queue_active_ = true;
        cursor_ = 0;
    }
}

void BattleEventBatcher::deliver(const std::vector<Hero*>& heroes, const std::vector<Mob*>& mobs,
                                 GameManager* gm) {
    deliveries_last_tick_ = 0;
    if (pending_ && !queue_active_) _start_batch(heroes, mobs, gm);
    if (!queue_active_) return;
    const int64_t budget = std::max<int64_t>(max_deliveries_per_tick_, 1);
    int64_t served = 0;
    while (served < budget && cursor_ < units_.size()) {
        Character* c = units_[cursor_].get();
        ++cursor_;
        ++served;
        if (c == nullptr || !c->active) continue;
        // Events of kinds nothing of the unit answers are not handed to it (most are damage and healing).
        const uint32_t reaching = event_kinds_reaching(*c);
        for (const auto& [index, sum] : batch_) {
            const Named named = names_[index]; // a reaction may report a new name
            if ((reaching & (uint32_t{1} << static_cast<unsigned>(named.kind))) == 0) continue;
            event_register(*c, named.kind, named.name.str(), sum);
        }
    }
    deliveries_last_tick_ = served;
    if (cursor_ >= units_.size()) {
        units_.clear();
        cursor_ = 0;
        queue_active_ = false;
        if (!order_.empty()) pending_ = true;
    }
}

} // namespace game
