/*
 * Makes two dice under a DiceHolder, launches them with random speeds and adds up the faces they
 * report. spawn_dice() prepares the counters and the dice and then calls roll_dice(), which
 * releases the bodies. Each die answers later through its settled signal into die_settled(), and
 * the second answer emits the sum.
 */
#include "scenes/objects/dice_rolling.h"

#include "resources/connection_faults.h"
#include "resources/rng.h"
#include "scenes/characters/character.h"
#include "scenes/objects/dice_holder.h"
#include "scenes/objects/die.h"

namespace game {

using engine::Vec3;

DiceRolling::DiceRolling() : engine::Node("DiceRolling") {}

void DiceRolling::_enter_tree() {
    add_to_group(engine::StringName(GROUP));
}

void DiceRolling::spawn_dice(const engine::Dictionary& dice_stats, Character* thrower) {
    auto* holder = dynamic_cast<DiceHolder*>(get_parent());
    if (holder == nullptr) return;
    total = 0;
    waiting_for_dice = 2;
    Die* made[2] = {nullptr, nullptr};
    const Vec3 points[2] = {SPAWN_POINT1, SPAWN_POINT2};
    for (int i = 0; i < 2; ++i) {
        auto die = std::make_unique<Die>();
        die->audio = audio;
        die->game = game;
        die->rng = rng;
        // These fields are set before add_child(), since the die reads its game state and sound
        // service on entering the tree.
        die->thrower = thrower;
        die->has_thrower = thrower != nullptr;
        // Each die reads its own copy of the thrower's statistics; the copy of a die gone is refilled.
        engine::Dictionary& stats = thrown_stats_[i];
        // A count of 1 means that no die holds this dictionary any more, so it can be overwritten
        // in place. Otherwise a die of an earlier throw may still read it, and a fresh copy is
        // made.
        if (stats.reference_count() == 1)
            stats.assign(dice_stats, true);
        else
            stats = dice_stats.duplicate(true);
        die->stats = stats;
        die->place(holder, points[i]);
        made[i] = add_child(std::move(die));
        made[i]->settled.connect(this, &DiceRolling::die_settled);
    }
    die1 = made[0];
    die2 = made[1];
    roll_dice();
}

void DiceRolling::roll_dice() {
    if (rng == nullptr) {
        ConnectionFaults::missing("random streams", "the dice table");
        return;
    }
    RNG& streams = *rng;
    Die* dice[2] = {die1.get(), die2.get()};
    for (Die* d : dice)
        if (d != nullptr && d->world() != nullptr) d->world()->set_frozen(d->get_body(), false);
    for (Die* d : dice) {
        // The numbers are drawn even for a die that is gone, so a throw takes ten draws from the
        // stream either way and later draws do not shift.
        const auto x = static_cast<float>(streams.randf_range(RNG::DICE, 30.0, 50.0));
        const auto z = static_cast<float>(streams.randf_range(RNG::DICE, 30.0, 50.0));
        if (d != nullptr && d->world() != nullptr)
            d->world()->set_linear_velocity(d->get_body(), Vec3(x, 0.0f, z));
    }
    for (Die* d : dice) {
        const auto x = static_cast<float>(streams.randf_range(RNG::DICE, 5.0, 25.0));
        const auto y = static_cast<float>(streams.randf_range(RNG::DICE, -10.0, 10.0));
        const auto z = static_cast<float>(streams.randf_range(RNG::DICE, 5.0, 25.0));
        if (d != nullptr && d->world() != nullptr)
            d->world()->set_angular_velocity(d->get_body(), Vec3(x, y, z));
    }
    // Comes last because setup() scales the speeds just given by the game speed, or stores them
    // and freezes the die when that speed is 0.
    for (Die* d : dice)
        if (d != nullptr) d->setup();
}

void DiceRolling::die_settled(int64_t die_result) {
    total += die_result;
    if (waiting_for_dice > 0) {
        --waiting_for_dice;
        // Faces 6 and 3 emit 9 once, on the second report. At -1 the table waits for nothing, so a
        // further report emits nothing.
        if (waiting_for_dice == 0) {
            dice_result.emit(total);
            waiting_for_dice = -1;
        }
    }
}

} // namespace game
