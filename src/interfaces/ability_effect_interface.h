#pragma once

#include <cstdint>

#include "engine/core/signal.h"
#include "engine/core/string_name.h"

namespace game {

class EffectServiceInterface;
class RNG;

class ZoneManager;

class AudioManagerInterface;

class GameManager;

class Character;

// What the effect manager hands a pooled ability effect when it starts it.
struct AbilityFxSetup {
    engine::StringName anim;
    Character* sender = nullptr;
    Character* target = nullptr;
    int64_t a_index = 0;
    double target_speed = 1.0;
    double target_scale = 1.0;
    int64_t cast_id = 0;
    engine::StringName ability_name;
    int64_t target_size = -1;
    bool is_ultimate = false;
    int64_t aoe_type = -1;
    bool suppress_gameplay_callback = false;
    // What an ultimate's visual works with: the game state's screen shake, the sound service, the
    // zones its burning patch lies in and the effects a fish falls among.
    GameManager* game = nullptr;
    AudioManagerInterface* audio = nullptr;
    ZoneManager* zones = nullptr;
    EffectServiceInterface* effects = nullptr;
    // The game's random streams (the ultimate's strike speed).
    RNG* rng = nullptr;
};

// One pooled ability effect of the battle's effect manager. setup_fx starts it (an effect without a
// target returns itself at once); `available` fires exactly once per start, when the effect has ended
// and may be reused.
class AbilityEffectInterface {
public:
    virtual ~AbilityEffectInterface() = default;
    virtual void setup_fx(const AbilityFxSetup& setup) = 0;
    engine::Signal<> available;
};

} // namespace game
