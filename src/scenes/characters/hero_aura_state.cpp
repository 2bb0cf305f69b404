/*
 * Keeps the held allies, the ally line and the tints as plain state that the hero reads back.
 */
#include "scenes/characters/hero_aura_state.h"

#include <algorithm>

#include "scenes/characters/hero.h"

namespace game {

void HeroAuraState::hold_targets(const std::vector<Hero*>& targets) {
    held_targets_.clear();
    for (Hero* h : targets)
        held_targets_.emplace_back(h);
}

void HeroAuraState::draw_line_to(Hero* ally) {
    line_target_ = engine::WeakRef<Hero>(ally);
    line_visible_ = true;
}

void HeroAuraState::drop_line() {
    line_target_ = engine::WeakRef<Hero>();
    line_visible_ = false;
}

engine::Color HeroAuraState::enter_tint(const engine::Color& added, const engine::Color& several) {
    if (std::find(tints_.begin(), tints_.end(), added) == tints_.end()) tints_.push_back(added);
    // Adding red twice leaves one entry and returns red; adding blue as well makes two and returns
    // the mixed tint.
    return tints_.size() == 1 ? tints_.front() : several;
}

bool HeroAuraState::leave_tint(const engine::Color& removed) {
    auto it = std::find(tints_.begin(), tints_.end(), removed);
    if (it != tints_.end()) tints_.erase(it);
    // An empty list also gives false, so false does not mean that several are left.
    return tints_.size() == 1;
}

} // namespace game
