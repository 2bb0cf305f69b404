/*
 * Turns a unit's ability or ultimate into attack requests in two steps, then resets the unit when
 * the cast ends. _begin_queued_cast picks the targets and parks a PreparedCast in prepared_cast_;
 * _submit_prepared_cast takes it out later, and CastSubmission plans the hits, times them and
 * hands the requests to the ability manager. ability_finished, ultimate_finished or cut_cast_short
 * clears the using-ability flag, which keeps a second cast from beginning while it is set. The
 * working lists in cast_scratch_ are reused from cast to cast, so none may be relied on across a
 * call that refills it.
 */
#include <algorithm>

#include "engine/scene/scene_tree.h"
#include "engine/scene/scene_tree_timer.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/tag_check_manager_interface.h"
#include "resources/connection_faults.h"
#include "resources/hero_gen.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "scenes/characters/ability_manager.h"
#include "scenes/characters/character.h"
#include "scenes/characters/character_names.h"
#include "services/game_manager.h"

// Casting: from a full bar to the requests in the delivery queue, and the end of a cast.

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

namespace {

// Looks for the key and not its value, so a tag stored as 0 still counts. An empty array of sets
// gives false.
bool any_set_has(const Array& sets, const StringName& tag) {
    for (const Variant& v : sets)
        if (v.as_dictionary().has(tag)) return true;
    return false;
}

// The order of the tests matters: active is read only once the pointer is known to be non-null and
// to name a live instance.
bool usable(const Character* c) {
    return c != nullptr && engine::is_instance_valid(c) && c->active;
}

// out is emptied before targets is read, so the two must be different vectors; passing the same
// one twice would give an empty result. Order and duplicates are kept.
void filter_valid_into(const std::vector<Character*>& targets, std::vector<Character*>& out) {
    out.clear();
    for (Character* c : targets)
        if (usable(c)) out.push_back(c);
}

} // namespace

// The result is a fresh vector and not a scratch list, so later planning cannot overwrite it.
std::vector<Character*> Character::_filter_valid_targets(const std::vector<Character*>& targets) {
    std::vector<Character*> out;
    out.reserve(targets.size());
    filter_valid_into(targets, out);
    return out;
}

// Gives the plan a vector of its own; the scratch lists are still overwritten along the way.
std::vector<Character*> Character::_build_hit_plan(const Dictionary& target_tags,
                                                   const std::vector<Character*>& base, int64_t hit_count,
                                                   bool allow_repeats, bool fallback) {
    std::vector<Character*> plan;
    _build_hit_plan_into(target_tags, base, hit_count, allow_repeats, fallback, plan);
    return plan;
}

// Without repeats, the first usable units of base are taken in order, and fallback decides whether
// a shortfall is filled up. With repeats, base plays no part and each hit is drawn from a fresh
// selection. The plan can come out shorter than hit_count, even empty. The scratch lists valid,
// selection and planned are overwritten, so plan must be none of them and base must not be valid.
void Character::_build_hit_plan_into(const Dictionary& target_tags, const std::vector<Character*>& base,
                                     int64_t hit_count, bool allow_repeats, bool fallback,
                                     std::vector<Character*>& plan) {
    std::vector<Character*>& valid = cast_scratch_.valid;
    filter_valid_into(base, valid);
    // A negative count becomes 0 before the unsigned cast; -1 would otherwise turn into a huge
    // number of wanted hits.
    const size_t wanted = static_cast<size_t>(std::max<int64_t>(hit_count, 0));
    plan.clear();
    if (!allow_repeats) {
        // Enough usable targets: with 5 usable and 3 wanted, the first three are hit and no random
        // number is drawn.
        if (valid.size() >= wanted) {
            plan.assign(valid.begin(), valid.begin() + static_cast<long>(wanted));
            return;
        }
        plan.assign(valid.begin(), valid.end());
        // With 2 usable and 3 wanted, the plan ends at two hits here unless fallback is set, in
        // which case the loop below adds the third.
        if (!fallback) return;
    }
    std::vector<Character*>& selection = cast_scratch_.selection;
    std::vector<Character*>& planned = cast_scratch_.planned;
    while (plan.size() < wanted) {
        // The manager is asked again for every hit still to be filled. Without a manager the
        // selection stays empty, and an empty selection ends the plan as it stands, even when
        // fallback has planned targets it could reuse.
        selection.clear();
        if (character_manager != nullptr)
            character_manager->get_targets(this, target_tags, status_tags, passive_tags, selection);
        std::erase_if(selection, [](Character* c) { return !usable(c); });
        if (selection.empty()) break;
        const std::vector<Character*>* pool = &selection;
        planned.clear();
        if (fallback && !allow_repeats) {
            // Fallback hits land on units already in the plan, and the pool is rebuilt as the plan
            // grows, so duplicates add weight. With A and B planned and 4 hits wanted, the third
            // is drawn from A, B; if it is A, the fourth is drawn from A, B, A. Only when no
            // planned unit is usable any more does the fresh selection serve as the pool.
            filter_valid_into(plan, planned);
            if (!planned.empty()) pool = &planned;
        }
        RNG* rng = random();
        if (rng == nullptr) break;
        // Both ends of the range are included, hence size - 1; the pool cannot be empty at this
        // point, so the range is valid.
        const int64_t pick = rng->randi_range(RNG::TARGET, 0, static_cast<int64_t>(pool->size()) - 1);
        plan.push_back((*pool)[static_cast<size_t>(pick)]);
    }
}

// Empties the lists but keeps their allocated room. The array goes back to the scratch only if it
// holds at least as many lists as the one there, so a smaller array never replaces a larger one.
// The final clear leaves the cast's array in a known empty state after the move.
void Character::_keep_target_lists(PreparedCast& cast) {
    for (auto& list : cast.targeting_array)
        list.clear();
    if (cast.targeting_array.size() >= cast_scratch_.targeting.size())
        cast_scratch_.targeting = std::move(cast.targeting_array);
    cast.targeting_array.clear();
}

// Does nothing for an inactive unit or while another cast is running. Otherwise it refreshes the
// loadout and tags, gathers targets, announces the cast and stores it; no request is made yet.
void Character::_begin_queued_cast(bool is_ultimate_cast) {
    if (!active || casting().using_ability()) return;
    const CharacterNames& n = character_names();
    if (is_ultimate_cast) {
        // The re-roll has to come before the tag sets are read below, so that targets and attacks
        // both belong to the new pick.
        if (is_peasant && (has_evolved || is_ascended)) change_ultimate();
    } else {
        casting().set_waiting_for_target(false);
        if (is_peasant && (has_evolved || is_ascended)) change_ability();
    }
    if (growth().items_updated()) {
        if (character_manager != nullptr) item_tags = character_manager->get_item_tags(this);
        growth().set_items_updated(false);
    }
    // An ability's requests copy cached_stats_ when they are submitted, whereas an ultimate asks
    // the tag manager for its own stats at that time, so the refresh is made for abilities only.
    if (!is_ultimate_cast && (growth().stats_require_update() || passive_tags.has(n.money_motivated)))
        recalculate_stats();

    const Array& target_sets =
        is_ultimate_cast ? loadout().ultimate_target_tags() : loadout().ability_target_tags();
    const Array& attack_sets = is_ultimate_cast ? loadout().ultimate_tags() : loadout().ability_tags();
    PreparedCast cast;
    // The lists of an earlier cast, emptied, keep their room for this one.
    cast.targeting_array = std::move(cast_scratch_.targeting);
    cast_scratch_.targeting.clear();
    size_t lists = 0;
    // Hands out the next kept list, or adds one when they have run out. The returned reference
    // holds only until the next call, because growing the array may move its lists.
    auto next_list = [&]() -> std::vector<engine::WeakRef<Character>>& {
        if (lists == cast.targeting_array.size()) cast.targeting_array.emplace_back();
        return cast.targeting_array[lists++];
    };
    size_t found = 0;
    // An ability stays on its current target as long as that unit is active, and then gets one
    // list with one entry. An ultimate ignores the lock and always selects anew.
    Character* locked = casting().current_target().get();
    if (!is_ultimate_cast && locked != nullptr && locked->active) {
        next_list().emplace_back(locked);
        found = 1;
    } else {
        if (!is_ultimate_cast) {
            // With no active target to hold on to, the lock is dropped and the dueling status with
            // it. Without a tag manager, the comma expression erases the tag in place and then
            // yields status_tags itself for the assignment.
            casting().current_target().reset();
            if (status_tags.has(n.dueling))
                status_tags = tag_manager ? tag_manager->remove_status_tag(status_tags, keys::status::DUELING)
                                          : (status_tags.erase(n.dueling), status_tags);
        }
        std::vector<Character*>& found_units = cast_scratch_.found;
        for (const Variant& v : target_sets) {
            const Dictionary set = v.as_dictionary();
            found_units.clear();
            // Aura sets take their targets from the unit's relations. A counter-attacking ability
            // is the exception and goes through the manager's selection even for such a set.
            if (set.has(n.aura_targets) && (is_ultimate_cast || !casting().counter_attacking())) {
                for (const auto& ally : relations_.aura_targets())
                    if (Character* a = ally.get()) found_units.push_back(a);
            } else if (character_manager != nullptr) {
                character_manager->get_targets(this, set, status_tags, passive_tags, found_units);
            }
            // Each target set gets a list even when nothing was found, so that list, target set
            // and attack set keep the same index. Weak references are stored because a target may
            // be gone before the cast is submitted.
            std::vector<engine::WeakRef<Character>>& refs = next_list();
            refs.reserve(found_units.size());
            for (Character* c : found_units)
                refs.emplace_back(c);
            found += refs.size();
        }
        // Leaves no raw pointers in the shared scratch list once they are held as weak references.
        found_units.clear();
    }
    // Drops kept lists this cast did not use: with 3 lists kept and 2 filled, the third would
    // otherwise count as a further, empty action.
    cast.targeting_array.resize(lists);
    // One target in any of the sets is enough to go on. With none, the cast ends before an id,
    // text or statistic is spent on it: an ultimate runs its normal ending, which resets its bar,
    // while an ability gets the retry charge.
    if (found == 0) {
        _keep_target_lists(cast);
        if (is_ultimate_cast) {
            ultimate_finished();
        } else {
            casting().set_current_charge(NO_TARGET_RETRY_CHARGE);
            casting().set_using_ability(false);
        }
        return;
    }
    // From here on the unit counts as casting. in_ultimate_ lets cut_cast_short know whether there
    // is an ultimate to end with the game manager.
    casting().set_using_ability(true);
    in_ultimate_ = is_ultimate_cast;
    const engine::Ref<AbilityResource>& resource =
        is_ultimate_cast ? loadout().ultimate()
                         : (has_evolved && loadout().synergy_ability() ? loadout().synergy_ability()
                                                                       : loadout().ability());
    static const StringName none("None");
    const StringName name = cast_scratch_.ability_name.of(resource ? std::string_view(resource->ability_name)
                                                                   : std::string_view());
    // Without an ability manager the id is 0; such a cast is dropped at submission too, if there
    // is still no manager then.
    AbilityManager* am = ability_queue();
    cast.cast_id = am ? am->allocate_cast_id() : 0;
    if (character_manager != nullptr && (is_mob() || any_set_has(attack_sets, n.heal)))
        character_manager->begin_ability_report(cast.cast_id, name, this, any_set_has(attack_sets, n.aoe), 1);

    GameManager* gm = game_state();
    if (is_ultimate_cast) {
        // Paired with finished_ultimate, which is called from ultimate_finished or, for an
        // interrupted cast, from cut_cast_short.
        if (gm != nullptr) gm->trigger_ultimate_slowdown(this);
        if (name != none) {
            if (character_manager != nullptr)
                character_manager->spawn_text(name.str(), ULTIMATE_TEXT,
                                              get_global_position() + ability_location_, speed_scale);
        }
        store_stat(keys::ULTIMATE_USED, int64_t{1});
        if (is_hero()) record_ultimate_used(name.str(), cast.cast_id);
    } else if (name != none) {
        // A counter-attack shows its own text and is neither counted nor recorded as a used
        // ability.
        if (casting().counter_attacking()) {
            if (character_manager != nullptr)
                character_manager->spawn_text("Counter", ABILITY_TEXT,
                                              get_global_position() + ability_location_, speed_scale);
        } else {
            store_stat(keys::ABILITY_USED, int64_t{1});
            if (character_manager != nullptr)
                character_manager->spawn_text(name.str(), ABILITY_TEXT,
                                              get_global_position() + ability_location_, speed_scale);
            if (is_hero()) record_ability_used(name.str(), cast.cast_id);
        }
    }
    cast.character_id = character_id;
    cast.is_ultimate = is_ultimate_cast;
    cast.ability_name = name;
    cast.ability_key = name;
    cast.target_tag_sets = target_sets;
    cast.attack_tag_sets = attack_sets;
    cast.animations = is_ultimate_cast ? loadout().ultimate_animation() : loadout().ability_animation();
    // A cast still waiting for its hit frame hands its lists on rather than dropping them.
    if (prepared_cast_) _keep_target_lists(*prepared_cast_);
    prepared_cast_ = std::move(cast);
    // A unit without health starts no animation. The cast is stored all the same, but
    // _submit_prepared_cast turns it away while health is at or below zero.
    if (current_health > 0.0) {
        play_animation(is_ultimate_cast ? "ultimate" : (is_final_boss ? "final_boss_ability" : "ability"));
    }
}

namespace {

// The requests of one prepared cast: one per action and repeat, each on its own hit plan, timed along
// the cast's timeline and sharing one stats snapshot and one source snapshot.
class CastSubmission {
public:
    // Keeps references to the unit, the manager and the cast, so it must not outlive them. The
    // interval is 0 for an ability, which gives all targets of one request the same moment; an
    // ultimate spaces them out.
    CastSubmission(Character& unit, AbilityManager& am, const Character::PreparedCast& cast)
        : unit_(unit), am_(am), cast_(cast), n_(character_names()), copies_(am.dictionary_copies()),
          target_tag_sets_(*cast.target_tag_sets), attack_tag_sets_(*cast.attack_tag_sets),
          animations_(*cast.animations), gm_(unit.game_state()),
          base_time_(unit.character_manager ? unit.character_manager->combat_msec() : 0),
          interval_(cast.is_ultimate ? (unit.is_final_boss ? Character::FINAL_BOSS_TARGET_INTERVAL_MSEC
                                                           : Character::ULTIMATE_TARGET_INTERVAL_MSEC)
                                     : 0),
          snapshot_stats_(snapshot_stats()), source_(am.make_cast_snapshot(unit)) {
        // The smallest of the three counts keeps every later index within all three arrays. A cast
        // on a locked target has one list, so with 3 target sets and 3 attack sets it still makes
        // one action.
        actions_ = std::min({cast.targeting_array.size(), static_cast<size_t>(target_tag_sets_.size()),
                             static_cast<size_t>(attack_tag_sets_.size())});
        // Several actions without target tags of their own all strike the first one's target.
        shared_mode_ = !cast.is_ultimate && actions_ > 1;
        for (size_t a = 0; a < actions_ && shared_mode_; ++a)
            if (!target_tag_sets_.get(static_cast<int64_t>(a)).as_dictionary().is_empty())
                shared_mode_ = false;
    }

    // Requests are gathered for the whole cast and handed over in a single call, in action order
    // and then repeat order.
    void submit() {
        std::vector<engine::Ref<AbilityRequest>>& requests = unit_.cast_scratch().requests;
        requests.clear();
        for (size_t a = 0; a < actions_; ++a)
            add_action(a, requests);
        am_.submit_requests(requests);
    }

private:
    // What one action of the cast asks, worked out once for all its repeats.
    struct Action {
        int64_t index = 0;
        // Refers to the loadout's attack tags until read_action has something to write, and to a
        // copy of them after that.
        Dictionary tags;
        Dictionary target_tags;
        int64_t repeats = 1;
        bool allow_repeats = false;
        bool fallback = false;
        int64_t hit_count = 0;
    };

    // One stats snapshot per cast, shared by all its requests.
    Dictionary snapshot_stats() {
        // An ultimate uses stats worked out for the unit's tags, items and fatigue at this moment.
        // An ability, or an ultimate without a tag manager, uses the cached ones.
        if (cast_.is_ultimate && unit_.tag_manager)
            return copies_.copy_of(unit_.tag_manager
                                       ->get_temp_stats(unit_.growth().stats(), unit_.status_tags,
                                                        unit_.passive_tags, unit_.item_tags,
                                                        unit_.growth().fatigue(), unit_.has_evolved,
                                                        unit_.is_ascended, true)
                                       .get(n_.stats_key)
                                       .as_dictionary(),
                                   true);
        return copies_.copy_of(unit_.cached_stats_, true);
    }

    Action read_action(size_t a) {
        // Built with its dictionaries: a default one would be made only to be thrown away. The action's
        // tags are read where they stand and copied only for the first write (most actions have none).
        const int64_t index = static_cast<int64_t>(a);
        Action action{index, attack_tag_sets_.get(index).as_dictionary(),
                      target_tag_sets_.get(index).as_dictionary()};
        bool copied = false;
        // Every write to the action's tags must go through here. Parsed tag blocks are shared, so
        // a write in place could show up in later casts; the copy is made once and then reused by
        // further writes.
        auto written = [&]() -> Dictionary& {
            if (!copied) {
                action.tags = copies_.copy_of(action.tags);
                copied = true;
            }
            return action.tags;
        };
        if (cast_.is_ultimate) written().set(n_.ultimate_tag, int64_t{1});
        action.repeats = TagParser::whole_number(action.tags, n_.repeat, 1, 0, Character::MAX_ACTION_REPEATS);
        // Added on top of the number read from the tags, outside the limit given to whole_number.
        if (unit_.is_peasant && unit_.is_ascended) action.repeats += 1;
        action.allow_repeats = action.tags.has(n_.multiple_optional);
        action.fallback = action.tags.has(n_.multiple_fallback);
        const size_t listed = cast_.targeting_array[a].size();
        // The number of listed targets, capped at MAX_ACTION_HITS, stands in for a missing
        // multiple tag. It counts references whose unit may be gone by now, so the plan can hold
        // fewer hits.
        action.hit_count =
            TagParser::whole_number(action.target_tags, n_.multiple,
                                    std::min(static_cast<int64_t>(listed), Character::MAX_ACTION_HITS), 0,
                                    Character::MAX_ACTION_HITS);
        if (listed > 1) written().set(n_.multiple, int64_t{1});
        // A strength hero's wide arcs turn its abilities into area hits.
        if (unit_.is_hero() && !cast_.is_ultimate && unit_.chara_type == keys::STR && gm_ != nullptr &&
            gm_->progress().active_skill_tags.has(n_.key_wide_arcs) && !action.tags.has(n_.no_aoe)) {
            // Replaces an aoe value the action may already have; no_aoe exempts it. With
            // mod_wider_arcs at 20, the factor is 1.0 + 0.01 * 20 = 1.2 times WIDE_ARCS_AOE.
            written().set(n_.aoe, Character::WIDE_ARCS_AOE *
                                      (1.0 + 0.01 * TagParser::number(gm_->progress().active_skill_tags,
                                                                      n_.mod_wider_arcs)));
        }
        return action;
    }

    void add_action(size_t a, std::vector<engine::Ref<AbilityRequest>>& requests) {
        const Action action = read_action(a);
        std::vector<Character*>& action_targets = unit_.cast_scratch().action_targets;
        // Resolved once per action: units that no longer exist fall out here, while inactive ones
        // are filtered out during planning.
        action_targets.clear();
        for (const auto& ref : cast_.targeting_array[a])
            if (Character* c = ref.get()) action_targets.push_back(c);
        for (int64_t r = 0; r < action.repeats; ++r) {
            const std::vector<Character*>& plan = hit_plan(action, action_targets);
            engine::Ref<AbilityRequest> request = make_request(action, a, r, plan);
            if (!request) continue;
            // The timeline runs on through all actions of the cast. A request with 3 targets moves
            // it by 2 intervals, and a following repeat adds REPEAT_INTERVAL_MSEC. A request that
            // was not made moves nothing. The count is at least 1 here, since make_request returns
            // null without targets, so time never runs backwards.
            timeline_ += (static_cast<int64_t>(request->targets.size()) - 1) * interval_;
            if (r + 1 < action.repeats) timeline_ += Character::REPEAT_INTERVAL_MSEC;
            requests.push_back(std::move(request));
        }
    }

    // The targets of one repeat: a counter-attack strikes its listed targets, any other repeat plans
    // its hits (on the shared target once one is chosen).
    const std::vector<Character*>& hit_plan(const Action& action,
                                            const std::vector<Character*>& action_targets) {
        // A separate copy, because the shared target may replace it while action_targets must stay
        // whole for the next repeat.
        std::vector<Character*>& base = unit_.cast_scratch().base;
        base.assign(action_targets.begin(), action_targets.end());
        if (shared_mode_ && shared_chosen_) {
            Character* s = shared_.get();
            // If the shared target is no longer usable, the action falls back on its own list; no
            // new shared target is chosen.
            if (usable(s)) base.assign(1, s);
        }
        std::vector<Character*>& plan = unit_.cast_scratch().plan;
        if (unit_.casting().counter_attacking())
            plan.assign(base.begin(), base.end());
        else
            unit_._build_hit_plan_into(action.target_tags, base, action.hit_count, action.allow_repeats,
                                       action.fallback, plan);
        // The first plan with any hits settles the shared target for the rest of the cast. An
        // empty plan leaves the choice to the next repeat or action.
        if (shared_mode_ && !shared_chosen_ && !plan.empty()) {
            for (Character* c : plan) {
                if (usable(c)) {
                    shared_ = engine::WeakRef<Character>(c);
                    break;
                }
            }
            shared_chosen_ = true;
        }
        return plan;
    }

    // The attack tags of a repeat's request; false when the action has none (its cached tags are gone).
    bool attack_tags_of(const Action& action, size_t a, AbilityRequest& request) {
        // Built once and shared by all counter-attacks; without a tag manager a request gets a
        // duplicate, so nothing written to it can reach this one.
        static const Dictionary counter_tags{{StringName("damage"), int64_t{1}},
                                             {StringName("physical"), int64_t{1}},
                                             {StringName("melee"), int64_t{1}},
                                             {StringName("counterattack"), int64_t{1}}};
        TagCheckManagerInterface* rules = unit_.tag_manager.get();
        if (unit_.casting().counter_attacking()) {
            request.attack_tags = rules ? rules->append_attack_tags(unit_.passive_tags, unit_.status_tags,
                                                                    unit_.item_tags, counter_tags)
                                        : counter_tags.duplicate();
        } else if (cast_.is_ultimate) {
            request.attack_tags = rules ? rules->append_attack_tags(unit_.passive_tags, unit_.status_tags,
                                                                    unit_.item_tags, action.tags)
                                        : action.tags;
        } else if (a < unit_.loadout().cached_attack_tags().size()) {
            // An ability takes its attack tags from the loadout's cache by action index, not from
            // action.tags. What read_action writes for it therefore reaches the request through
            // fields such as area, which are read from action.tags.
            request.attack_tags = unit_.loadout().cached_attack_tags()[a];
        } else {
            return false;
        }
        return true;
    }

    // The request of one repeat, or null (released) when it has no tags or no target.
    engine::Ref<AbilityRequest> make_request(const Action& action, size_t a, int64_t r,
                                             const std::vector<Character*>& plan) {
        // Whatever is obtained here must either be returned filled in or be released; both early
        // exits give the request back to the manager.
        engine::Ref<AbilityRequest> request = am_.obtain_request();
        request->sender_character_id = unit_.character_id;
        request->source_snapshot = source_.snapshot;
        request->attack_stats = snapshot_stats_;
        if (!attack_tags_of(action, a, *request.get())) {
            am_.release_request(request);
            return {};
        }
        request->targeting.target_tags = copies_.copy_of(action.target_tags);
        request->targeting.status_tags = source_.status_tags;
        request->targeting.passive_tags = source_.passive_tags;
        request->ability_name = cast_.ability_name;
        request->ability_key = cast_.ability_key;
        request->cast_id = cast_.cast_id;
        request->action_index = action.index;
        request->repeat_index = r;
        request->is_primary_cast_action = true;
        request->is_ultimate = cast_.is_ultimate;
        request->attack_mult = unit_.attack_mult;
        request->hit_count = action.hit_count;
        request->allow_repeats = action.allow_repeats;
        request->fallback = action.fallback;
        // The animation list may be shorter than the list of actions; an action beyond its end, or
        // with an empty name, uses the default animation.
        const StringName anim =
            animations_.has_index(action.index) ? animations_[action.index].as_string_name() : StringName();
        request->animation = anim.empty() ? AbilityRequest::default_animation() : anim;
        const Dictionary& copy = action.tags;
        // The key alone makes the hit an area hit; its value only sets the size.
        request->area.is_aoe = copy.has(n_.aoe);
        request->area.aoe_size =
            TagParser::whole_number(copy, n_.aoe, -1, -Character::MAX_AOE_SIZE, Character::MAX_AOE_SIZE);
        request->is_special = copy.has(n_.special);
        request->special_scene = request->is_special ? unit_.casting().special_scene() : nullptr;
        // An absolute time: the combat clock read when the submission was built, plus what earlier
        // requests have added to the timeline.
        request->timing.ready_at_msec = base_time_ + timeline_;
        request->timing.target_interval_msec = interval_;
        for (Character* c : plan)
            request->add_target(c);
        // Checks the request's own targets rather than the plan, as these are what will be
        // delivered and what add_action counts for the timeline.
        if (request->targets.empty()) {
            am_.release_request(request);
            return {};
        }
        return request;
    }

    Character& unit_;
    AbilityManager& am_;
    const Character::PreparedCast& cast_;
    const CharacterNames& n_;
    engine::DictionaryPool& copies_;
    const Array& target_tag_sets_;
    const Array& attack_tag_sets_;
    const Array& animations_;
    GameManager* gm_;
    const int64_t base_time_;
    const int64_t interval_;
    // Set by snapshot_stats(), which reads unit_, cast_, n_ and copies_. Members are initialised
    // in the order they are declared, so those four must stay above this one.
    Dictionary snapshot_stats_;
    // The caster as the cast began, its tags copied once: nothing in the submission changes them, and
    // nobody writes to a request's copies, so every request of the cast shares them.
    const AbilityManager::SourceSnapshot source_;
    size_t actions_ = 0;
    bool shared_mode_ = false;
    // Weak, so that a unit removed between two actions reads as null instead of leaving a dangling
    // pointer.
    engine::WeakRef<Character> shared_;
    bool shared_chosen_ = false;
    int64_t timeline_ = 0;
};

} // namespace

void Character::_submit_prepared_cast() {
    if (!prepared_cast_) return;
    // The cast is taken out and the slot emptied before anything else happens, so a second call
    // finds nothing and one cast cannot be submitted twice.
    PreparedCast cast = std::move(*prepared_cast_);
    prepared_cast_.reset();
    // A cast that is not made still hands its lists to the next one.
    if (cast.character_id != character_id || !active || current_health <= 0.0) {
        _keep_target_lists(cast);
        return;
    }
    const CharacterNames& n = character_names();
    AbilityManager* am = ability_queue();
    if (am == nullptr) {
        _keep_target_lists(cast);
        return;
    }
    if (cast.is_ultimate) {
        // A negative sound index means there is no sound to play.
        if (loadout().ultimate_sfx() >= 0) play_ability_sfx(loadout().ultimate_sfx(), true);
        if (is_hero() && character_manager != nullptr)
            character_manager->queue_event_report("hero_ultimate_used", 1.0);
    } else if (loadout().ability_sfx() >= 0) {
        play_ability_sfx(loadout().ability_sfx(), false);
    }
    if (any_set_has(*cast.attack_tag_sets, n.magic) && character_manager != nullptr)
        character_manager->queue_event_report("magic_used", 1.0);
    // The submission is a temporary holding a reference to cast, so the target lists may be taken
    // back only after submit() has returned.
    CastSubmission(*this, *am, cast).submit();
    _keep_target_lists(cast);
}

void Character::play_ability_sfx(int64_t sound_index, bool important) {
    if (AudioManagerInterface* audio = character_manager != nullptr ? character_manager->audio() : nullptr)
        audio->play_ability_sfx(sound_index, important);
}

// Both tag sets are replaced together from one result. Without a tag manager they stay as they
// are.
void Character::_after_ability() {
    if (!tag_manager) return;
    TagCheckManagerInterface::PassiveAndStatus r =
        tag_manager->after_ability_effects(passive_tags, status_tags, level);
    passive_tags = r.passive;
    status_tags = r.status;
}

// Ends an ability. ability_ended goes out last, when flags, tags and charge already have their
// final values for whoever listens.
void Character::ability_finished() {
    const CharacterNames& n = character_names();
    casting().set_using_ability(false);
    _after_ability();
    if (current_health > 0.0 && active) return_to_idle();
    // After a normal ability, charge gained beyond the full bar is carried over: an excess of 15
    // starts the next bar at 15 and is then cleared. A counter-attack leaves the bar alone and,
    // unless the unit has focus_target, gives up its current target.
    if (!casting().counter_attacking()) {
        casting().set_current_charge(casting().excess_charge());
        casting().set_excess_charge(0.0);
    } else {
        if (!passive_tags.has(n.focus_target)) casting().current_target().reset();
        casting().set_counter_attacking(false);
    }
    ability_ended.emit();
}

// Tells whether an ultimate begun now would find a target, using the same rule for aura sets as
// _begin_queued_cast, and stops at the first hit. Nothing is stored or reserved, so the cast
// selects again for itself.
bool Character::verify_ultimate_targets() {
    const CharacterNames& n = character_names();
    // The cast's kept list: no cast is being begun while the ultimate's targets are checked.
    std::vector<Character*>& found = cast_scratch_.found;
    for (const Variant& v : loadout().ultimate_target_tags()) {
        const Dictionary set = v.as_dictionary();
        if (set.has(n.aura_targets)) {
            for (const auto& ally : relations_.aura_targets())
                if (ally.get() != nullptr) return true;
            // An aura set without a living ally counts as empty; it does not fall back on the
            // manager's selection.
            continue;
        }
        found.clear();
        if (character_manager != nullptr)
            character_manager->get_targets(this, set, status_tags, passive_tags, found);
        const bool any = !found.empty();
        // Emptied before returning, so that no raw pointers linger in the shared list.
        found.clear();
        if (any) return true;
    }
    return false;
}

void Character::cut_cast_short() {
    casting().set_using_ability(false);
    if (!in_ultimate_) return;
    // The ultimate's end call will not come: the slow-motion lock it holds is released here.
    in_ultimate_ = false;
    if (GameManager* gm = game_state()) gm->finished_ultimate();
}

// The game manager decides whether the ultimate may start now; without one it starts at once.
void Character::attempt_ultimate() {
    GameManager* gm = game_state();
    if (gm == nullptr || gm->attempt_ultimate(this)) use_ultimate();
}

// Also reached from _begin_queued_cast when an ultimate finds no target, so it must work for a
// cast that never got going.
void Character::ultimate_finished() {
    const CharacterNames& n = character_names();
    GameManager* gm = game_state();
    if (gm != nullptr) gm->finished_ultimate();
    in_ultimate_ = false;
    casting().set_ultimate_ready(false);
    casting().set_current_ult(0.0);
    // Preparation gives a hero a head start. It has to follow the reset to 0.0 above, which would
    // otherwise wipe it out.
    if (is_hero() && gm != nullptr && gm->progress().active_skill_tags.has(n.mod_preparation))
        casting().set_current_ult(TagParser::number(gm->progress().active_skill_tags, n.mod_preparation));
    casting().set_using_ability(false);
    _after_ability();
    if (current_health > 0.0) {
        return_to_idle();
        // A surviving unit starts its ability bar from zero after an ultimate, with no excess
        // carried over as after an ability.
        casting().set_current_charge(0.0);
    }
    ability_ended.emit();
}

// Checks the targets of a queued ultimate, deferred while the unit is in the tree and at once
// otherwise. Without a target, the bar is set to the retry value and the unit is no longer ready;
// the queued flag is cleared in both cases.
void Character::ultimate_allowed() {
    auto check = [this] {
        if (!verify_ultimate_targets()) {
            casting().set_current_ult(NO_TARGET_RETRY_ULT);
            casting().set_ultimate_ready(false);
        }
        casting().set_queued_for_ultimate(false);
    };
    if (!is_inside_tree()) {
        check();
        return;
    }
    get_tree()->call_deferred(check, this);
}

void Character::new_character_added() {
    if (!is_inside_tree()) return;
    RNG* rng = random();
    if (rng == nullptr) return;
    // Drawn before the waiting flag is tested, so the COMBAT stream advances by the same amount
    // whether or not this unit is waiting. Testing first would shift later draws.
    const double delay = rng->randf_range(RNG::COMBAT, 0.1, 0.3);
    // The flag is only ever cleared during the wait (an ability start), never set, so a unit that is
    // not waiting now will not be then: it keeps its draw but needs no timer. In a swarm every arrival
    // reaches every unit, and these timers were most of a frame's.
    if (!casting().waiting_for_target()) return;
    engine::Ref<engine::SceneTreeTimer> wait = get_tree()->create_timer(delay, engine::Clock::GAME);
    wait->timeout.connect(this, [this] {
        // Both conditions are tested again because the unit may have started an ability or become
        // inactive during the delay.
        if (casting().waiting_for_target() && active) use_ability();
    });
}

void Character::on_damage_dealt(double damage, const Dictionary& attack_tags) {
    if (tag_manager)
        tag_manager->check_on_damage_dealt(attack_tags, passive_tags, status_tags, item_tags, damage);
}

namespace {

// A uniform pick (COMBAT stream) from pool, leaving out index `skip` (-1: none); null for an empty pool.
// Returns the index picked in *picked.
engine::Ref<AbilityResource> pick_ability(RNG* rng, const std::vector<engine::Ref<AbilityResource>>& pool,
                                          int64_t skip = -1, int64_t* picked = nullptr) {
    // A skipped entry leaves one choice fewer, so a pool of one with its only entry skipped yields
    // null. In that case *picked is left untouched.
    const int64_t size = static_cast<int64_t>(pool.size()) - (skip >= 0 ? 1 : 0);
    if (size <= 0 || rng == nullptr) return {};
    int64_t i = rng->randi_range(RNG::COMBAT, 0, size - 1);
    // Closes the gap left by the skipped entry: in a pool of 4 with skip 1, draws of 0, 1 and 2
    // become indices 0, 2 and 3, each equally likely.
    if (skip >= 0 && i >= skip) ++i;
    if (picked != nullptr) *picked = i;
    return pool[static_cast<size_t>(i)];
}

// Ascension's combination of two picks (plugged into the game's hero generator, which the game state
// holds); the first pick alone when ascension is not plugged in, or, reported, without the game state.
engine::Ref<AbilityResource> combine_picks(const GameManager* game, const engine::Ref<AbilityResource>& a,
                                           const engine::Ref<AbilityResource>& b) {
    if (game == nullptr) {
        ConnectionFaults::missing("game state", "ascended peasant's ability");
        return a;
    }
    const auto& combine = game->heroes().sources().combine_action_ability;
    return combine ? combine(a, b) : a;
}

} // namespace

// Works only as a random re-roll: with random false or an empty pool nothing changes, and the
// second parameter is ignored.
void Character::change_ability(bool random, const engine::Ref<AbilityResource>& /*target_ability*/) {
    if (!random || loadout().synergy_abilities().empty()) return;
    int64_t first = -1;
    // Qualified because the parameter named random hides the method.
    RNG* rng = Character::random();
    loadout().set_synergy_ability(pick_ability(rng, loadout().synergy_abilities(), -1, &first));
    // An ascended peasant casts the combination of two different picks of the pool.
    if (is_peasant && is_ascended)
        loadout().set_ability(combine_picks(
            character_manager != nullptr ? character_manager->game_state() : nullptr,
            loadout().synergy_ability(), pick_ability(rng, loadout().synergy_abilities(), first)));
    // Without a pick, for instance when there is no random generator, the earlier tags, animation
    // and sound stay in place.
    if (!loadout().synergy_ability()) return;
    // A peasant re-rolls on every cast: the pool's texts are parsed once and shared.
    loadout().set_ability_tags(TagParser::cached_tag_blocks(loadout().synergy_ability()->ability_tags));
    loadout().set_ability_target_tags(
        TagParser::cached_tag_blocks(loadout().synergy_ability()->ability_target_tags));
    loadout().set_ability_animation(
        TagParser::parse_animation_names(loadout().synergy_ability()->ability_animation));
    loadout().set_ability_sfx(loadout().synergy_ability()->ability_sfx);
    // Runs last, once the new tags, animation and sound are in the loadout. Abilities need the
    // step because attack_tags_of reads their cached tags; an ultimate's are put together at
    // submission.
    recache_ability();
}

// Unlike change_ability, this one can also set a given ultimate when random is false. An ascended
// peasant's two picks are combined first, and the tags, animation and sound are then read from the
// result.
void Character::change_ultimate(bool random, const engine::Ref<AbilityResource>& target_ability) {
    if (random) {
        if (loadout().ultimate_ablities().empty()) return;
        int64_t first = -1;
        RNG* rng = Character::random();
        loadout().set_ultimate(pick_ability(rng, loadout().ultimate_ablities(), -1, &first));
        if (is_peasant && is_ascended)
            loadout().set_ultimate(
                combine_picks(character_manager != nullptr ? character_manager->game_state() : nullptr,
                              loadout().ultimate(), pick_ability(rng, loadout().ultimate_ablities(), first)));
    } else {
        loadout().set_ultimate(target_ability);
    }
    // A null ultimate ends the change here, with the tags, animation and sound left as they were.
    if (!loadout().ultimate()) return;
    loadout().set_ultimate_tags(TagParser::cached_tag_blocks(loadout().ultimate()->ability_tags));
    loadout().set_ultimate_target_tags(
        TagParser::cached_tag_blocks(loadout().ultimate()->ability_target_tags));
    loadout().set_ultimate_animation(
        TagParser::parse_animation_names(loadout().ultimate()->ability_animation));
    loadout().set_ultimate_sfx(loadout().ultimate()->ability_sfx);
}

} // namespace game
