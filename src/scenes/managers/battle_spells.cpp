// The director's side of spells.
#include "scenes/managers/battle_spells.h"

#include <vector>

#include "engine/scene/scene_tree.h"
#include "resources/magic_resource.h"
#include "resources/rng.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/magic_indicator.h"

namespace game {

using engine::StringName;

BattleSpells::BattleSpells(CharacterManager& director) : director_(director) {}

BattleSpells::~BattleSpells() = default;

Character* BattleSpells::magic_standin() {
    if (!magic_standin_ && director_.services().make_hero) {
        magic_standin_ = director_.services().make_hero();
        if (magic_standin_) {
            magic_standin_->set_name("MagicStandin");
            magic_standin_->character_manager = &director_;
        }
    }
    return magic_standin_.get();
}

// Sets the indicator up in full before add_child hands its ownership to the director. The returned
// pointer is only borrowed, which is why callers keep it in a weak reference.
MagicIndicator* BattleSpells::_make_indicator(MagicResource* spell, bool autoplay) {
    auto indicator = std::make_unique<MagicIndicator>();
    indicator->set_battle(director_.services().game, director_.services().audio, director_.services().zones);
    indicator->magic_resource = engine::Ref<MagicResource>(spell);
    indicator->speed_scale = director_.current_speed_scale();
    indicator->magic_panel = director_.services().spells;
    indicator->auto_magic = autoplay;
    indicator->battle.magic_standin = [this] { return magic_standin(); };
    indicator->battle.summon_simulacrum = [this](Hero* summoner, const engine::Dictionary& hero_dict) {
        if (hero_dict.is_empty()) return;
        director_.summon_hero(summoner, true, engine::Ref<CharClass>(), hero_dict, SIMULACRUM_TICKS);
    };
    // Taken before the move below, which leaves the unique_ptr empty.
    MagicIndicator* made = indicator.get();
    made->spell_cast.connect(&director_, [this](MagicIndicator* which, engine::Ref<MagicResource> what) {
        on_spell_cast(which, what);
    });
    director_.add_child(std::move(indicator));
    return made;
}

void BattleSpells::magic_pressed(MagicResource* target_magic) {
    if (target_magic == nullptr) return;
    // The previous indicator is sent away first, so that two chosen spells never wait for a target
    // together. A null spell returns earlier and leaves the armed one alone.
    if (MagicIndicator* armed = armed_.get()) armed->go_away();
    armed_ = engine::WeakRef<MagicIndicator>(_make_indicator(target_magic, false));
}

void BattleSpells::target_magic_clicked(Character* who) {
    if (MagicIndicator* armed = armed_.get()) armed->target_clicked(who);
}

// Reached by player casts and autoplay casts alike, since _make_indicator connects every
// indicator. The statistic starts from 0 when it is not set yet.
void BattleSpells::on_spell_cast(MagicIndicator* indicator, const engine::Ref<MagicResource>& spell) {
    if (spell && director_.services().spells != nullptr) director_.services().spells->spell_cast(*spell);
    director_.battle_stats.set(StringName("spells_cast"),
                               director_.battle_stats.get(StringName("spells_cast"), int64_t{0}).as_int() +
                                   1);
    director_.queue_event_report("magic_used");
    director_.spell_cast.emit(spell.get());
    // An autoplay indicator is never stored in armed_, so its cast does not disarm the spell the
    // player is aiming.
    if (indicator != nullptr && indicator == armed_.get())
        director_.start_task(_forget_indicator(engine::WeakRef<MagicIndicator>(indicator)));
}

engine::Task BattleSpells::_forget_indicator(engine::WeakRef<MagicIndicator> indicator) {
    co_await engine::wait_seconds(FORGET_INDICATOR_SEC);
    // Compared again after the wait: if the player armed another spell in those 0.2 seconds, that
    // one must stay armed.
    if (armed_.get() == indicator.get()) armed_ = engine::WeakRef<MagicIndicator>();
}

void BattleSpells::auto_cast_magic() {
    if (director_.services().spells == nullptr) return;
    MagicResource* spell = director_.services().spells->try_auto_cast();
    if (spell == nullptr) return;
    // A spell that hits only heroes aims at heroes, and one that hits only mobs aims at mobs. When
    // it hits both, an even random draw decides.
    bool heroes_side = spell->hits_heroes && !spell->hits_mobs;
    if (spell->hits_heroes && spell->hits_mobs) {
        RNG* rng = director_.random();
        if (rng == nullptr) return;
        heroes_side = rng->randf(RNG::COMBAT) < 0.5;
    }
    MagicIndicator* indicator = _make_indicator(spell, true);
    director_.start_task(_aim_auto_indicator(engine::WeakRef<MagicIndicator>(indicator), heroes_side));
}

// The indicator is held weakly because it may be freed while this task waits, so it is looked up
// again after each frame.
engine::Task BattleSpells::_aim_auto_indicator(engine::WeakRef<MagicIndicator> indicator, bool heroes_side) {
    co_await engine::next_frame();
    MagicIndicator* aimed = indicator.get();
    if (aimed == nullptr) co_return;
    std::vector<Character*> side;
    if (heroes_side) {
        for (Hero* h : director_.heroes())
            if (h != nullptr && h->active) side.push_back(h);
    } else {
        for (Mob* m : director_.mobs())
            if (m != nullptr && m->active) side.push_back(m);
    }
    RNG* rng = director_.random();
    // With nobody active to aim at, the indicator is removed without firing.
    if (side.empty() || rng == nullptr) {
        aimed->queue_free();
        co_return;
    }
    // The upper bound is the last valid index: three candidates give a pick from 0 to 2.
    const int64_t pick = rng->randi_range(RNG::COMBAT, 0, static_cast<int64_t>(side.size()) - 1);
    Character* target = side[static_cast<size_t>(pick)];
    aimed->set_global_position(target->get_global_position());
    aimed->requested_target = engine::WeakRef<Character>(target);
    // A single-target spell goes off through the same click path a player uses. Other spells wait
    // one more frame at the new position and then fire there.
    if (aimed->single_target) {
        aimed->target_clicked(target);
        co_return;
    }
    co_await engine::next_frame();
    if (MagicIndicator* still = indicator.get()) still->fire_magic();
}

void BattleSpells::link_magic_clicks(Character& unit) {
    unit.magic_clicked.connect(&director_, [this](Character* who) { target_magic_clicked(who); });
}

} // namespace game
