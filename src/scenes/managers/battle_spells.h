#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/ref_counted.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/task.h"

namespace game {

class Character;
class CharacterManager;
class Hero;
class MagicIndicator;
class MagicResource;

// The director's side of spells: it arms an indicator for the chosen spell (one armed at a time),
// forwards clicked characters to it, has the panel pay for a committed cast and aims autoplay casts.
class BattleSpells {
public:
    static constexpr double FORGET_INDICATOR_SEC = 0.2;
    static constexpr int64_t SIMULACRUM_TICKS = 30;

    explicit BattleSpells(CharacterManager& director);
    ~BattleSpells();

    // The spell panel chose a spell: a new indicator is armed for it.
    void magic_pressed(MagicResource* target_magic);
    void target_magic_clicked(Character* who);
    void on_spell_cast(MagicIndicator* indicator, const engine::Ref<MagicResource>& spell);
    // Arms an autoplay indicator for the spell the panel picks (nothing when it picks none).
    void auto_cast_magic();
    MagicIndicator* armed_indicator() const { return armed_.get(); }
    // The hero whose stats a spell cast by the player uses (made on first use).
    Character* magic_standin();
    // A unit's clicks reach the armed indicator.
    void link_magic_clicks(Character& unit);

private:
    MagicIndicator* _make_indicator(MagicResource* spell, bool autoplay);
    engine::Task _aim_auto_indicator(engine::WeakRef<MagicIndicator> indicator, bool heroes_side);
    engine::Task _forget_indicator(engine::WeakRef<MagicIndicator> indicator);

    CharacterManager& director_;
    engine::WeakRef<MagicIndicator> armed_;
    std::unique_ptr<Hero> magic_standin_;
};

} // namespace game
