#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/weak_ref.h"

namespace game {

class Character;

// The other units a battle unit is bound to: who put each of its tags on it (the sources its death,
// the statuses' stats and the assists credit), who hit it last, its own summon or the owner it was
// summoned by, the allies its aura reaches, and its same-side neighbours by squared distance as of the
// last rebuild. Every reference is weak: a unit that is gone is simply not there.
class UnitRelations {
public:
    // Room for the sources of a unit's usual statuses, made with the unit rather than mid-fight.
    UnitRelations() { sources_.reserve(8); }

    // --- tag sources ---
    void set_source(std::string_view tag, Character* unit);
    // The same, by the tag's interned name (no text to intern: for the statuses a hit puts on).
    void set_source_named(const engine::StringName& tag, Character* unit);
    Character* source(std::string_view tag) const;
    // The same, by the tag's interned name (no text to hash: for lists of tags asked on every kill).
    Character* source_named(const engine::StringName& tag) const;
    // The source of the tag; an entry whose unit is gone is forgotten.
    Character* living_source(std::string_view tag);
    void forget_source(std::string_view tag);
    // The tag's source, when still in play, is recorded under new_tag too.
    void copy_source(std::string_view old_tag, std::string_view new_tag);
    // The distinct sources of the tags, in tag order (entries whose unit is gone are emptied).
    template <class Tags> void sources_of(const Tags& tags, std::vector<Character*>& out) {
        for (const engine::StringName& tag : tags)
            if (Character* unit = held_source(tag)) add_once(out, unit);
    }
    // Forgets every source (a unit reset for its next use).
    void clear_sources();

    Character* last_attacker() const { return last_attacker_.get(); }
    void set_last_attacker(Character* unit) { last_attacker_ = engine::WeakRef<Character>(unit); }
    Character* personal_summon() const { return personal_summon_.get(); }
    void set_personal_summon(Character* unit) { personal_summon_ = engine::WeakRef<Character>(unit); }
    Character* summon_owner() const { return summon_owner_.get(); }
    void set_summon_owner(Character* unit) { summon_owner_ = engine::WeakRef<Character>(unit); }

    // --- the allies the unit's aura affects (the aura targets of its casts) ---
    const std::vector<engine::WeakRef<Character>>& aura_targets() const { return aura_targets_; }
    void add_aura_target(Character* unit) { aura_targets_.emplace_back(unit); }
    void clear_aura_targets() { aura_targets_.clear(); }

    // --- same-side neighbours ---
    // The battle director marks the cache stale whenever a unit of this side enters or leaves play;
    // the next neighbour query rebuilds it.
    bool nearby_stale() const { return nearby_stale_; }
    void mark_nearby_stale() { nearby_stale_ = true; }
    const std::map<double, engine::WeakRef<Character>>& nearby() const { return nearby_; }
    // The cache emptied for a rebuild, and fresh from then on.
    std::map<double, engine::WeakRef<Character>>& rebuild_nearby();

private:
    // The source of the tag; an entry whose unit is gone is emptied (kept as nil).
    Character* held_source(const engine::StringName& tag);
    static void add_once(std::vector<Character*>& out, Character* unit);

    // StringName tag -> the unit (a weak object reference) or nil.
    engine::Dictionary sources_;
    engine::WeakRef<Character> last_attacker_;
    engine::WeakRef<Character> personal_summon_;
    engine::WeakRef<Character> summon_owner_;
    std::vector<engine::WeakRef<Character>> aura_targets_;
    std::map<double, engine::WeakRef<Character>> nearby_;
    bool nearby_stale_ = false;
};

} // namespace game
