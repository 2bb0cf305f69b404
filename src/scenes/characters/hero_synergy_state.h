#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/weak_ref.h"

namespace game {

class Hero;

// A hero's synergy: the class pairing it evolves from (THREE_SYNERGIES for a three-way one), the
// partners it shares it with, the experience they gathered toward the evolution and what it needs,
// and whether the hero is ready to evolve.
class HeroSynergyState {
public:
    const std::string& syn_from() const { return syn_from_; }
    std::string& syn_from() { return syn_from_; }
    void set_syn_from(std::string value) { syn_from_ = std::move(value); }
    const std::vector<engine::WeakRef<Hero>>& syn_characters() const { return syn_characters_; }
    std::vector<engine::WeakRef<Hero>>& syn_characters() { return syn_characters_; }
    double syn_experience() const { return syn_experience_; }
    void set_syn_experience(double value) { syn_experience_ = value; }
    double syn_exp_to_evolve() const { return syn_exp_to_evolve_; }
    void set_syn_exp_to_evolve(double value) { syn_exp_to_evolve_ = value; }
    bool ready_to_evolve() const { return ready_to_evolve_; }
    void set_ready_to_evolve(bool value) { ready_to_evolve_ = value; }

private:
    std::string syn_from_;
    std::vector<engine::WeakRef<Hero>> syn_characters_;
    double syn_experience_ = 0.0;
    double syn_exp_to_evolve_ = 0.0;
    bool ready_to_evolve_ = false;
};

} // namespace game
