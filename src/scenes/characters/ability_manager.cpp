/*
 * Queues the hits of a battle's abilities and delivers them a few per physics tick. Requests wait
 * in a normal or an injected queue, both sorted by due time; tick makes one of them active and
 * works through its targets. A hit can lead to an area or special impact, which comes back as a
 * new injected request. Each cast counts its unfinished primary work, and its gathered reactions
 * go out when that count reaches zero. Units are kept by weak reference and id, since they can die
 * or vanish between submission and hit.
 */
#include "scenes/characters/ability_manager.h"

#include <algorithm>
#include <utility>

#include "engine/scene/scene_tree.h"
#include "interfaces/battle_director_interface.h"
#include "resources/connection_faults.h"
#include "resources/keys/status_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/character.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

namespace {

struct Names {
    StringName is_hero{"is_hero"}, character_id{"character_id"}, is_mob{"is_mob"}, chara_type{"chara_type"};
    StringName row{keys::ROW}, antihero{"antihero"}, is_final_boss{"is_final_boss"};
    StringName current_health{"current_health"}, max_health{keys::MAX_HEALTH}, hero_name{keys::HERO_NAME};
    StringName class_name{"class_name"}, position{"position"}, status_tags{"status_tags"};
    StringName passive_tags{"passive_tags"}, focus_target{keys::status::FOCUS_TARGET},
        combo_chain{"combo_chain"};
    StringName damage{"damage"}, strong{"strong"}, stun{keys::status::STUN};
};

const Names& names() {
    // Built on first use and shared, so the code that runs for each hit does not make these names
    // again.
    static const Names n;
    return n;
}

// The fields a follow-up of a cast (area hits, a special impact and its hits) carries over from the
// request or payload it comes from; the dictionaries are shared, not copied.
template <class To, class From> void copy_cast_fields(To& to, const From& from) {
    // The area, the special flag, fallback, animation, timing and targets are not copied. A
    // follow-up therefore lands as plain hits; if the area came along, each hit of an area impact
    // would start another one.
    to.sender_character_id = from.sender_character_id;
    to.source_snapshot = from.source_snapshot;
    to.attack_stats = from.attack_stats;
    to.attack_tags = from.attack_tags;
    to.targeting = from.targeting;
    to.ability_name = from.ability_name;
    to.ability_key = from.ability_key;
    to.cast_id = from.cast_id;
    to.action_index = from.action_index;
    to.repeat_index = from.repeat_index;
    to.is_ultimate = from.is_ultimate;
    to.attack_mult = from.attack_mult;
}

} // namespace

AbilityManager::AbilityManager() : engine::Node("AbilityManager") {
    // No ticks until register_battle turns them on.
    set_physics_process(false);
}

AbilityManager::~AbilityManager() = default;

// --- battle and registry ---------------------------------------------------------------------

void AbilityManager::register_battle(BattleDirectorInterface* director, EffectServiceInterface* effects) {
    // Clearing first keeps requests of an earlier battle out of this one. Registering null
    // therefore just ends the current battle.
    clear_battle();
    character_manager_ = director;
    effect_manager_ = effects;
    if (director != nullptr && effects == nullptr)
        ConnectionFaults::missing("battle effects", "the ability delivery queue");
    // The counters can restart because the queues, casts and pending impacts that used the old
    // numbers were emptied above.
    next_cast_id_ = 1;
    next_sequence_id_ = 1;
    next_special_impact_id_ = 1;
    if (director != nullptr) {
        request_pool_.reserve(REQUESTS_MADE_AHEAD);
        // clear_battle leaves some requests in the pool, so this adds just the shortfall.
        while (request_pool_.size() < REQUESTS_MADE_AHEAD) {
            ++created_requests_;
            request_pool_.push_back(engine::make_ref<AbilityRequest>());
        }
    }
    set_physics_process(director != nullptr);
}

void AbilityManager::unregister_battle(BattleDirectorInterface* director) {
    // A director that has already been replaced cannot end the battle of its successor.
    if (director != nullptr && director == character_manager_) clear_battle();
}

void AbilityManager::release_all_queued() {
    // Each request once, even when it stands in two places; follow-ups attached to them are dropped.
    std::vector<RequestRef> all;
    all.reserve(normal_queue_.size() + injected_queue_.size() + 1);
    if (active_request_) all.push_back(std::move(active_request_));
    // pop_front has already emptied the slots before head, so the walk starts at head.
    for (RequestQueue* queue : {&normal_queue_, &injected_queue_})
        for (size_t i = queue->head; i < queue->items.size(); ++i)
            all.push_back(std::move(queue->items[i]));
    normal_queue_.clear();
    injected_queue_.clear();
    active_request_.reset();
    std::sort(all.begin(), all.end(),
              [](const RequestRef& a, const RequestRef& b) { return a.get() < b.get(); });
    all.erase(std::unique(all.begin(), all.end(),
                          [](const RequestRef& a, const RequestRef& b) { return a.get() == b.get(); }),
              all.end());
    for (auto& r : all)
        release_request(r);
}

// If this runs while a hit is being delivered, tick and process_target still hold the running
// request, so release_request drops it instead of pooling it. For the same reason tick looks at
// the director and the active request again after a delivery.
void AbilityManager::clear_battle() {
    release_all_queued();
    for (auto& state : cast_states_)
        remove_cast(state);
    pending_special_impacts_.clear();
    characters_by_id_.clear();
    character_manager_ = nullptr;
    effect_manager_ = nullptr;
    processing_delivery_ = false;
    // Drop the most recently released requests beyond the retained size.
    while (request_pool_.size() > RETAINED_POOL_SIZE_AFTER_BATTLE)
        request_pool_.pop_back();
    set_physics_process(false);
}

void AbilityManager::register_character(Character* unit) {
    // Ids start at 1. submit_simple writes 0 for a request without a sender, so 0 must not name a
    // unit.
    if (unit == nullptr || unit->character_id <= 0) return;
    character_entries_.put(characters_by_id_, unit->character_id, engine::WeakRef<Character>(unit));
}

void AbilityManager::unregister_character(int64_t id) {
    if (id <= 0) return;
    character_entries_.take(characters_by_id_, id);
}

Character* AbilityManager::get_character(int64_t id) {
    if (id <= 0) return nullptr;
    auto it = characters_by_id_.find(id);
    if (it == characters_by_id_.end()) return nullptr;
    Character* unit = it->second.get();
    // A unit that is gone or now carries another id loses its entry here, so stale entries are
    // removed when they are looked up.
    if (unit == nullptr || unit->character_id != id) {
        character_entries_.take(characters_by_id_, it);
        return nullptr;
    }
    return unit;
}

// Used for the sender at delivery: one that is dead, inactive or out of the tree comes back as
// null, and the cast goes on without it.
Character* AbilityManager::get_living_character(int64_t id) {
    Character* unit = get_character(id);
    if (unit == nullptr || !unit->is_inside_tree() || !unit->active || unit->current_health <= 0.0)
        return nullptr;
    return unit;
}

// --- requests --------------------------------------------------------------------------------

int64_t AbilityManager::allocate_cast_id() {
    return next_cast_id_++;
}

engine::Ref<AbilityRequest> AbilityManager::obtain_request() {
    // A pooled request was reset when it was released, not here, so anything put in the pool must
    // be reset first.
    if (request_pool_.empty()) {
        ++created_requests_;
        return engine::make_ref<AbilityRequest>();
    }
    ++reused_requests_;
    RequestRef request = std::move(request_pool_.back());
    request_pool_.pop_back();
    return request;
}

// A count of 1 means the caller's handle is the last one. If somebody kept the handle that
// submit_simple returned, the count is 2 and the request is dropped instead of pooled.
void AbilityManager::release_request(engine::Ref<AbilityRequest>& request) {
    if (!request) return;
    // A request somebody still holds is never reused under their hands: it is only dropped.
    if (request->get_reference_count() == 1) {
        request->reset();
        request_pool_.push_back(std::move(request)); // leaves the handle empty
        return;
    }
    request.reset();
}

Dictionary AbilityManager::make_source_snapshot(Character* unit) {
    const Names& n = names();
    const bool valid = unit != nullptr && engine::is_instance_valid(unit);
    if (!valid) {
        // Without a unit the snapshot has no character_id, status_tags or passive_tags key, so
        // readers cannot count on those three.
        Dictionary s = dictionary_copies_.blank();
        s.set(n.is_hero, false);
        s.set(n.is_mob, false);
        s.set(n.chara_type, Variant(""));
        s.set(n.row, int64_t{0});
        s.set(n.antihero, false);
        s.set(n.is_final_boss, false);
        s.set(n.current_health, 0.0);
        s.set(n.max_health, 1.0);
        s.set(n.hero_name, StringName());
        s.set(n.class_name, StringName());
        s.set(n.position, Vector2());
        return s;
    }
    return make_cast_snapshot(*unit).snapshot;
}

AbilityManager::SourceSnapshot AbilityManager::make_cast_snapshot(Character& unit) {
    const Names& n = names();
    // A unit's snapshot always has these keys in this order: it is copied from one made once (a pooled
    // dictionary of the same keys keeps them) and its values are written in place.
    enum Field : int64_t {
        // These values are positions in the snapshot, so their order must match the key list
        // below. ROW is 4, for example, and row is the fifth key. A field added to just one of the
        // two lists would put later values under the wrong keys.
        IS_HERO,
        CHARACTER_ID,
        IS_MOB,
        CHARA_TYPE,
        ROW,
        ANTIHERO,
        IS_FINAL_BOSS,
        CURRENT_HEALTH,
        MAX_HEALTH,
        HERO_NAME,
        CLASS_NAME,
        POSITION,
        STATUS_TAGS,
        PASSIVE_TAGS
    };
    if (snapshot_shape_.is_empty()) {
        for (const StringName* key :
             {&n.is_hero, &n.character_id, &n.is_mob, &n.chara_type, &n.row, &n.antihero, &n.is_final_boss,
              &n.current_health, &n.max_health, &n.hero_name, &n.class_name, &n.position, &n.status_tags,
              &n.passive_tags})
            snapshot_shape_.set(*key, Variant());
    }
    // The snapshot first: a free one lets go of the tag copies it held before these are taken.
    Dictionary s = snapshot_copies_.copy_of(snapshot_shape_);
    SourceSnapshot out{s, dictionary_copies_.copy_of(unit.status_tags),
                       dictionary_copies_.copy_of(unit.passive_tags)};
    // Slots are chosen by remainder, so ids that differ by the number of slots share one. The
    // unsigned cast keeps the index in range even for a negative id.
    SnapshotNames& names_of =
        snapshot_names_[static_cast<uint64_t>(unit.character_id) % snapshot_names_.size()];
    s.value_at(IS_HERO) = unit.is_hero();
    s.value_at(CHARACTER_ID) = unit.character_id;
    s.value_at(IS_MOB) = unit.is_mob();
    s.value_at(CHARA_TYPE) = Variant(unit.chara_type);
    s.value_at(ROW) = unit.row;
    s.value_at(ANTIHERO) = unit.antihero;
    s.value_at(IS_FINAL_BOSS) = unit.is_final_boss;
    s.value_at(CURRENT_HEALTH) = unit.current_health;
    // A unit with max_health 0 is recorded with 1.0, so a health share worked out from the
    // snapshot does not divide by zero.
    s.value_at(MAX_HEALTH) = std::max(unit.max_health, 1.0);
    s.value_at(HERO_NAME) = names_of.hero.of(unit.hero_name);
    s.value_at(CLASS_NAME) = names_of.cls.of(unit.character_class_name);
    s.value_at(POSITION) = unit.get_global_position();
    s.value_at(STATUS_TAGS) = out.status_tags;
    s.value_at(PASSIVE_TAGS) = out.passive_tags;
    return out;
}

int64_t AbilityManager::now_msec() const {
    // Time stands at 0 when there is no battle.
    return character_manager_ ? character_manager_->combat_msec() : 0;
}

// Runs when a request first enters a queue, not when it goes back between two targets, so it keeps
// its sequence id throughout. A ready time of 0 or less means unset: at now = 400, a request with
// 0 becomes due at 400, while one with 700 keeps 700.
void AbilityManager::prepare(AbilityRequest& request, int64_t now) {
    if (request.cast_id <= 0) request.cast_id = allocate_cast_id();
    request.sequence_id = next_sequence_id_++;
    request.timing.submitted_msec = now;
    if (request.timing.ready_at_msec <= 0) request.timing.ready_at_msec = now;
}

bool AbilityManager::comes_before(const AbilityRequest& a, const AbilityRequest& b) {
    if (a.timing.ready_at_msec != b.timing.ready_at_msec)
        return a.timing.ready_at_msec < b.timing.ready_at_msec;
    // Sequence ids rise with each prepare, so requests due at the same moment leave in the order
    // they were prepared: of two due at 500 with ids 7 and 9, 7 goes first.
    return a.sequence_id < b.sequence_id;
}

AbilityManager::RequestRef AbilityManager::RequestQueue::pop_front() {
    // The queue must not be empty; tick checks that before it calls.
    RequestRef request = std::move(items[head]);
    ++head;
    if (head == items.size()) {
        items.clear();
        head = 0;
    } else if (head > 32 && head * 2 >= items.size()) {
        // Cuts off the used front once it is longer than 32 slots and fills at least half of the
        // vector, so most pops move nothing. With 66 items, the 33rd pop sets head to 33 and 66 >=
        // 66 holds: 33 slots are erased and the other 33 move to the start.
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
    return request;
}

// The search starts at head because the slots before it hold empty handles, which the comparison
// would dereference.
void AbilityManager::RequestQueue::insert(RequestRef request) {
    // Binary search for the first queued request that comes after the new one.
    auto pos = std::upper_bound(
        items.begin() + static_cast<std::ptrdiff_t>(head), items.end(), request,
        [](const RequestRef& r, const RequestRef& queued) { return comes_before(*r, *queued); });
    items.insert(pos, std::move(request));
}

AbilityManager::CastState* AbilityManager::find_cast(int64_t cast_id) {
    // 0 marks a free slot, so a search for it must not find one.
    if (cast_id <= 0) return nullptr;
    for (auto& state : cast_states_)
        if (state.cast_id == cast_id) return &state;
    return nullptr;
}

const AbilityManager::CastState* AbilityManager::find_cast(int64_t cast_id) const {
    return const_cast<AbilityManager*>(this)->find_cast(cast_id);
}

// The reference is good only until the table grows, since emplace_back can move the slots. Use it
// at once, as submit_requests does.
AbilityManager::CastState& AbilityManager::obtain_cast(int64_t cast_id) {
    if (CastState* state = find_cast(cast_id)) return *state;
    for (auto& state : cast_states_) {
        if (state.cast_id == 0) { // free slots were emptied by remove_cast
            state.cast_id = cast_id;
            return state;
        }
    }
    cast_states_.emplace_back();
    cast_states_.back().cast_id = cast_id;
    return cast_states_.back();
}

// Frees the slot for obtain_cast. clear() keeps the storage of the list for the next cast.
void AbilityManager::remove_cast(CastState& state) {
    state.cast_id = 0;
    state.primary_pending = 0;
    state.reactions.clear();
}

// Gives 0 for an unknown or finished cast too.
int64_t AbilityManager::get_primary_pending(int64_t cast_id) const {
    const CastState* state = find_cast(cast_id);
    return state ? state->primary_pending : 0;
}

void AbilityManager::submit_requests(std::vector<engine::Ref<AbilityRequest>>& requests) {
    // Without a battle nothing can be delivered, so the requests are released. The caller's list
    // ends up empty on this path as on the others.
    if (requests.empty() || character_manager_ == nullptr) {
        for (auto& r : requests)
            release_request(r);
        requests.clear();
        return;
    }
    // Requests made during a delivery hang on the active one and enter the injected queue once it
    // has gone through its last target. They get their sequence ids at that point, not here.
    if (processing_delivery_ && active_request_) {
        for (auto& r : requests)
            if (r) active_request_->injected_requests.push_back(std::move(r));
        requests.clear();
        return;
    }
    const int64_t now = now_msec();
    for (auto& r : requests) {
        if (!r) continue;
        prepare(*r, now);
        // Counted before any of them is delivered. Three primary requests of one cast give a count
        // of 3, and the reactions wait until the third has finished.
        if (r->is_primary_cast_action) obtain_cast(r->cast_id).primary_pending += 1;
        normal_queue_.insert(std::move(r));
    }
    requests.clear();
}

// Builds a single request from loose values. The stats and tags are copied here, whereas
// follow-ups of the cast share those copies. The returned handle counts as a holder, so while the
// caller keeps it the request cannot go back to the pool.
engine::Ref<AbilityRequest> AbilityManager::submit_simple(
    Character* sender, const std::vector<Character*>& targets, const Dictionary& attack_stats,
    const Dictionary& attack_tags, double attack_mult, const StringName& ability_key, int64_t cast_id,
    const StringName& ability_name, bool is_primary, int64_t delay_msec, bool force_injected) {
    RequestRef request = obtain_request();
    const bool has_sender = sender != nullptr && engine::is_instance_valid(sender);
    request->sender_character_id = has_sender ? sender->character_id : 0;
    request->source_snapshot = make_source_snapshot(has_sender ? sender : nullptr);
    request->attack_stats = dictionary_copies_.copy_of(attack_stats, true);
    request->attack_tags = dictionary_copies_.copy_of(attack_tags);
    request->attack_mult = attack_mult;
    request->ability_key = ability_key;
    request->ability_name = ability_name.empty() ? ability_key : ability_name;
    request->cast_id = cast_id > 0 ? cast_id : allocate_cast_id();
    request->is_primary_cast_action = is_primary;
    // The delay runs from submission, even if the request has to wait on an active one. Submitted
    // at 5000 with a delay of 200 it is due at 5200; if the active request ends at 5600, it is
    // already due when queued. A negative delay counts as 0.
    request->timing.ready_at_msec = now_msec() + std::max<int64_t>(delay_msec, 0);
    for (Character* t : targets)
        request->add_target(t);
    if (force_injected) {
        if (processing_delivery_ && active_request_) {
            active_request_->injected_requests.push_back(request);
        } else {
            // Outside a delivery the request goes straight to the injected queue, which tick
            // serves ahead of the normal one.
            prepare(*request, now_msec());
            injected_queue_.insert(request);
        }
        return request;
    }
    std::vector<RequestRef> one{request};
    submit_requests(one);
    return request;
}

// --- delivery --------------------------------------------------------------------------------

void AbilityManager::_physics_process(double /*delta*/) {
    // The frame delta is ignored, because due times are measured on the director's combat clock.
    tick();
}

int64_t AbilityManager::delivery_budget(int64_t now) const {
    if (!adaptive_delivery_enabled) return BASE_DELIVERIES_PER_TICK;
    // INT64_MAX means that nothing is due and gives a lateness of 0. The queues are sorted, so the
    // front of each is its earliest request. At now = 10000, with fronts due at 9400 and 9700, the
    // lateness is 600.
    int64_t earliest = INT64_MAX;
    if (active_request_ && active_request_->timing.ready_at_msec <= now)
        earliest = active_request_->timing.ready_at_msec;
    if (!normal_queue_.empty() && normal_queue_.front()->timing.ready_at_msec <= now)
        earliest = std::min(earliest, normal_queue_.front()->timing.ready_at_msec);
    if (!injected_queue_.empty() && injected_queue_.front()->timing.ready_at_msec <= now)
        earliest = std::min(earliest, injected_queue_.front()->timing.ready_at_msec);
    const int64_t lateness = earliest == INT64_MAX ? 0 : now - earliest;
    if (lateness > EMERGENCY_BREAKPOINT_MSEC) {
        // Far behind, the budget rises to the number of targets due now, so a backlog can clear in
        // one tick. Follow-ups queued during the tick are not in this count but draw on the same
        // budget.
        int64_t due_targets = 0;
        if (active_request_ && active_request_->timing.ready_at_msec <= now)
            due_targets += active_request_->remaining_targets();
        for (const RequestQueue* queue : {&normal_queue_, &injected_queue_}) {
            // The sort order lets the walk stop at the first request that is not due yet.
            for (size_t i = queue->head;
                 i < queue->items.size() && queue->items[i]->timing.ready_at_msec <= now; ++i)
                due_targets += queue->items[i]->remaining_targets();
        }
        return std::max(due_targets, BASE_DELIVERIES_PER_TICK);
    }
    if (lateness > FIRST_LATE_BREAKPOINT_MSEC) return LATE_DELIVERIES_PER_TICK;
    return BASE_DELIVERIES_PER_TICK;
}

void AbilityManager::tick() {
    // At speed 0 everything waits, including the timeouts of special impacts.
    if (character_manager_ == nullptr || character_manager_->current_speed_scale() <= 0.0) return;
    const int64_t now = character_manager_->combat_msec();
    expire_special_impacts(now);
    // Expiring an impact can finish a cast and run unit reactions, which may have cleared the
    // battle.
    if (character_manager_ == nullptr) return;
    const int64_t budget = delivery_budget(now);
    int64_t deliveries = 0;
    // A request cut short by the budget stays active, and the next tick goes on with it before it
    // takes another.
    while (deliveries < budget && character_manager_ != nullptr) {
        if (!active_request_) {
            // A due injected request goes ahead of a due normal one, even if the normal one was
            // due earlier.
            if (!injected_queue_.empty() && injected_queue_.front()->timing.ready_at_msec <= now) {
                active_request_ = injected_queue_.pop_front();
            } else if (!normal_queue_.empty() && normal_queue_.front()->timing.ready_at_msec <= now) {
                active_request_ = normal_queue_.pop_front();
            } else {
                break;
            }
        }
        if (!active_request_->has_remaining_targets()) {
            // Taken out of active_request_ before it is finished. A reaction that submits then
            // finds no active request and uses the queues, instead of adding to a request that is
            // done. Finishing costs nothing from the budget.
            RequestRef done = std::move(active_request_);
            finish_request(std::move(done));
            continue;
        }
        if (active_request_->timing.ready_at_msec > now) {
            normal_queue_.insert(std::move(active_request_));
            active_request_.reset();
            continue;
        }
        RequestRef request = active_request_; // kept alive through the delivery
        process_target(request, now);
        // A skipped target uses up budget as well.
        ++deliveries;
        // The hit may have cleared the battle, and then the request must not be queued again. A
        // spaced request gives way between targets: with an interval of 150, a hit at 1000 makes
        // the next one due at 1150, and others can run in between. It goes back to the normal
        // queue even if it came from the injected one.
        if (active_request_ && active_request_.get() == request.get() && request->has_remaining_targets() &&
            request->timing.target_interval_msec > 0) {
            request->timing.ready_at_msec = now + request->timing.target_interval_msec;
            active_request_.reset();
            normal_queue_.insert(std::move(request));
        }
    }
}

void AbilityManager::show_effect(const AbilityRequest& request, Character* sender, Character* target) {
    // Requests made by area and special impacts have an empty animation, so the effect is not
    // shown again for each of their hits.
    if (effect_manager_ == nullptr || request.animation.empty()) return;
    effect_manager_->spawn_fx(request.animation, sender, target, request.action_index,
                              character_manager_ ? character_manager_->current_speed_scale() : 1.0,
                              request.cast_id, request.ability_name,
                              request.area.is_aoe ? request.area.aoe_size : -1, request.is_ultimate,
                              request.area.aoe_type, true);
}

void AbilityManager::process_target(const RequestRef& request, int64_t now) {
    const Names& n = names();
    AbilityRequest& req = *request;
    Character* target = req.current_target().get();
    const int64_t recorded_id = req.current_target_character_id();
    const Vector2 recorded_position = req.current_target_position();
    // Moved on before any return or outside call, so a skipped target is used up and cannot hold
    // the request. The recorded id and position had to be read first, as they belong to the old
    // cursor.
    req.target_cursor += 1;

    const bool same_unit =
        target != nullptr && target->is_inside_tree() && target->character_id == recorded_id;
    // Three cases follow from these flags. A valid unit is hit; one that lives but cannot be
    // targeted is skipped by area and special requests; one that is dead or gone still lets their
    // impact land at the recorded position.
    const bool alive = same_unit && target->active && target->current_health > 0.0;
    const bool valid = alive && target->presence().targetable();
    Character* sender = get_living_character(req.sender_character_id);

    if (req.area.is_aoe || req.is_special) {
        if (!valid) {
            if (alive) { // living but untargetable: dropped for this target
                ++skipped_targets_;
                return;
            }
            // While this is set, submissions attach themselves to the active request. Each path
            // that sets it must clear it before returning, or later submissions from outside a
            // delivery could be attached as well.
            processing_delivery_ = true;
            if (req.is_special) {
                // A dead unit still in the tree is passed on as the centre. If the unit is gone,
                // the centre is null and only the position is left.
                launch_special_impact(req, same_unit ? target : nullptr, recorded_position, sender, now);
            } else {
                if (same_unit) show_effect(req, sender, target);
                queue_area_impact(req, recorded_position, now);
            }
            processing_delivery_ = false;
            return;
        }
    } else if (!valid) {
        Character* replacement = nullptr;
        // A single hit that lost its target looks for another if the request allows it. A dead
        // sender cannot be asked for targets, so its snapshot from the time of the cast stands in.
        if (req.fallback && character_manager_ != nullptr) {
            candidates_.clear();
            if (sender != nullptr) {
                character_manager_->get_targets(sender, req.targeting.target_tags, req.targeting.status_tags,
                                                req.targeting.passive_tags, candidates_);
            } else {
                character_manager_->get_targets_from_snapshot(req.source_snapshot, req.targeting.target_tags,
                                                              candidates_);
            }
            // The first usable candidate wins, so the order the director lists them in decides.
            for (Character* c : candidates_) {
                if (c != nullptr && c->is_inside_tree() && c->active && c->current_health > 0.0 &&
                    c->presence().targetable()) {
                    replacement = c;
                    break;
                }
            }
        }
        if (replacement == nullptr) {
            ++skipped_targets_;
            return;
        }
        target = replacement;
    }

    processing_delivery_ = true;
    // Uses the unit about to be hit, which may be the replacement and not the target first chosen.
    if (sender != nullptr && target->active && sender->passive_tags.has(n.focus_target)) {
        sender->casting().set_current_target(engine::WeakRef<Character>(target));
        sender->casting().set_excess_charge(FOCUS_TARGET_RESTART_CHARGE);
    }
    if (req.is_special) {
        launch_special_impact(req, target, recorded_position, sender, now);
    } else if (req.area.is_aoe) {
        show_effect(req, sender, target);
        queue_area_impact(req, recorded_position, now);
    } else {
        show_effect(req, sender, target);
        // The hit can destroy the unit, so it is looked up again through a weak reference. If it
        // is gone, no reaction is recorded.
        engine::WeakRef<Character> target_ref(target);
        const int64_t flags = target->receive_ability(req);
        Character* still = target_ref.get();
        if (still != nullptr) {
            record_reaction(req, still, flags);
            // The chain goes on until a target survives. The survivor is stunned, and setting the
            // cursor to the end drops the targets after it. A kill weakens the rest of this
            // request instead: starting from 1.0, the third target after two kills is hit at
            // COMBO_CHAIN_FALLOFF squared.
            if (req.attack_tags.has(n.combo_chain)) {
                if (still->active && still->current_health > 0.0) {
                    still->add_forced_status(keys::status::STUN, COMBO_STUN_LENGTH);
                    req.target_cursor = static_cast<int64_t>(req.targets.size());
                } else {
                    req.attack_mult *= COMBO_CHAIN_FALLOFF;
                }
            }
        }
    }
    processing_delivery_ = false;
}

// Turns one area target into an injected request against the units around the centre. They are
// picked now, not when the hits land, and the search uses the snapshot, so it works even if the
// sender has died.
void AbilityManager::queue_area_impact(const AbilityRequest& parent, Vector2 center, int64_t now) {
    if (character_manager_ == nullptr) return;
    candidates_.clear();
    character_manager_->get_targets_from_snapshot(parent.source_snapshot, parent.targeting.target_tags,
                                                  candidates_);
    // Sizes below 1 count as 1, so 0 and 1 give the same radius and 3 gives three times as much. A
    // unit exactly on the edge is included.
    const double radius =
        static_cast<double>(std::max<int64_t>(parent.area.aoe_size, 1)) * AOE_RADIUS_PER_SIZE;
    RequestRef child = obtain_request();
    copy_cast_fields(*child, parent);
    child->is_primary_cast_action = parent.is_primary_cast_action;
    // A unit lost before its hit is skipped; a replacement could stand outside the area.
    child->fallback = false;
    child->animation = StringName();
    child->timing.ready_at_msec = now;
    for (Character* c : candidates_) {
        if (c == nullptr || !c->active || !c->presence().targetable()) continue;
        if (static_cast<double>(c->get_global_position().distance_to(center)) <= radius) child->add_target(c);
    }
    if (child->targets.empty()) {
        release_request(child);
        return;
    }
    if (child->is_primary_cast_action) {
        // The child takes a share of the cast before the parent gives up its own. For a lone
        // primary request with one area target, the count goes from 1 to 2 here, back to 1 when
        // the parent finishes, and to 0 after the child, which releases the reactions.
        if (CastState* state = find_cast(child->cast_id)) state->primary_pending += 1;
    }
    prepare(*child, now);
    injected_queue_.insert(std::move(child));
}

void AbilityManager::launch_special_impact(const AbilityRequest& request, Character* center, Vector2 position,
                                           Character* sender, int64_t now) {
    // complete_special_impact finds the payload by this token. The request may be finished and
    // reused by then, so the payload keeps what the hits will need.
    const int64_t token = next_special_impact_id_++;
    SpecialPayload payload;
    copy_cast_fields(payload, request);
    payload.is_primary = request.is_primary_cast_action;
    payload.center = engine::WeakRef<Character>(center);
    payload.center_character_id = center ? center->character_id : 0;
    payload.center_position = position;
    // Ends the wait for a scene that does not report back, so the cast is not held open by it.
    payload.deadline_msec = now + SPECIAL_IMPACT_TIMEOUT_MSEC;
    if (payload.is_primary) {
        // The pending impact holds a share of the cast. Completing it passes that share to the new
        // request, or gives it up if nobody is hit.
        if (CastState* state = find_cast(payload.cast_id)) state->primary_pending += 1;
    }
    // Stored before the scene is made, so that a completion finds its payload however early it
    // comes.
    pending_special_impacts_.emplace(token, std::move(payload));

    std::unique_ptr<engine::Node> scene;
    if (request.special_scene != nullptr && character_manager_ != nullptr) {
        SpecialSceneSetup setup;
        setup.sender = sender;
        setup.queue = this;
        setup.ability_impact_token = token;
        setup.animation = request.animation;
        setup.ultimate = request.is_ultimate;
        setup.ability_index = request.action_index;
        setup.cast_id = request.cast_id;
        setup.ability_name = request.ability_name;
        scene = request.special_scene->instantiate(setup);
    }
    if (!scene) {
        // With no scene to wait for, the impact completes at once on the centre unit, or on nobody
        // if there is none.
        std::vector<Character*> only;
        if (center != nullptr) only.push_back(center);
        complete_special_impact(token, only, false);
        return;
    }
    character_manager_->add_special_scene(std::move(scene), position);
}

void AbilityManager::complete_special_impact(int64_t token, const std::vector<Character*>& targets,
                                             bool weakened) {
    auto it = pending_special_impacts_.find(token);
    // The token is unknown once the impact has been completed, by its scene or by the timeout, or
    // the battle has been cleared. A second report for one impact thus does nothing.
    if (it == pending_special_impacts_.end()) return;
    // Taken out of the table first, because finishing the share below can run reactions that call
    // back into this class.
    SpecialPayload payload = std::move(it->second);
    pending_special_impacts_.erase(it);

    RequestRef request = obtain_request();
    copy_cast_fields(*request, payload);
    request->is_primary_cast_action = payload.is_primary;
    request->animation = StringName();
    request->timing.ready_at_msec = now_msec();
    if (weakened && request->attack_tags.has(names().strong)) {
        // The tags are shared with the other requests of the cast, so they are duplicated before
        // one is erased. Otherwise those requests would lose it too.
        request->attack_tags = request->attack_tags.duplicate();
        request->attack_tags.erase(names().strong);
    }
    for (Character* t : targets)
        request->add_target(t);
    if (request->targets.empty()) {
        // Nobody was hit, so the impact's share ends here; without this the cast would never reach
        // zero and its reactions would not go out. When there are targets, the new request takes
        // over the share, and so primary_pending is not raised.
        if (payload.is_primary) finish_primary_share(payload.cast_id);
        release_request(request);
        return;
    }
    prepare(*request, now_msec());
    injected_queue_.insert(std::move(request));
}

void AbilityManager::expire_special_impacts(int64_t now) {
    expired_tokens_.clear();
    // Tokens are gathered first, because completing an impact erases it from the map being walked.
    for (const auto& [token, payload] : pending_special_impacts_)
        if (payload.deadline_msec <= now) expired_tokens_.push_back(token);
    // Tokens rise with each launch, so the oldest impact completes first.
    std::sort(expired_tokens_.begin(), expired_tokens_.end());
    std::vector<Character*> centre;
    for (int64_t token : expired_tokens_) {
        auto it = pending_special_impacts_.find(token);
        // Reactions run by an earlier completion in this loop may have removed this one.
        if (it == pending_special_impacts_.end()) continue;
        centre.clear();
        Character* c = it->second.center.get();
        // An expired impact hits its centre unit alone. If that unit is gone or has another id,
        // the list stays empty and the impact ends without a hit.
        if (c != nullptr && c->character_id == it->second.center_character_id) centre.push_back(c);
        complete_special_impact(token, centre, false);
    }
}

// --- reactions and finishing -------------------------------------------------------------------

void AbilityManager::add_reaction(std::vector<ReactionSummary>& summaries, const AbilityRequest& request,
                                  Character* target, int64_t flags) {
    ReactionSummary* summary = nullptr;
    const engine::WeakRef<Character> ref(target);
    for (auto& s : summaries) {
        // Both the id and the reference must match, so a new unit that took over an id gets a
        // summary of its own.
        if (s.target_character_id == target->character_id && s.target == ref) {
            summary = &s;
            break;
        }
    }
    if (summary == nullptr) {
        // Built from its values: a default summary would make an empty snapshot dictionary first.
        summaries.push_back(ReactionSummary{ref, target->character_id, request.sender_character_id,
                                            request.source_snapshot, 0, 0, 0, 0});
        summary = &summaries.back();
    }
    summary->attacks_taken += 1;
    // One outcome is counted per hit, with block before evade before connect. A hit with none of
    // these flags raises attacks_taken alone. Three hits, one blocked and two connected, give
    // attacks_taken 3, blocked 1, evaded 0 and connected 2.
    if (flags & HitReceiver::BLOCKED)
        summary->blocked += 1;
    else if (flags & HitReceiver::EVADED)
        summary->evaded += 1;
    else if (flags & HitReceiver::CONNECTED)
        summary->connected += 1;
}

void AbilityManager::record_reaction(AbilityRequest& request, Character* target, int64_t flags) {
    if (!request.attack_tags.has(names().damage)) return;
    // Primary hits are gathered on the cast, so a unit struck by several of its requests gets one
    // summary. Other requests keep their own list and flush it when they finish.
    if (request.is_primary_cast_action) {
        if (CastState* state = find_cast(request.cast_id))
            add_reaction(state->reactions, request, target, flags);
        return;
    }
    add_reaction(request.reaction_summary, request, target, flags);
}

void AbilityManager::flush_reactions(const std::vector<ReactionSummary>& summaries) {
    for (const ReactionSummary& s : summaries) {
        Character* unit = s.target.get();
        // Checked for each unit in turn, since the reaction of one may kill or remove another
        // later in the list.
        if (unit == nullptr || unit->character_id != s.target_character_id || !unit->active ||
            unit->current_health <= 0.0)
            continue;
        unit->process_after_attacked_reaction(s);
    }
}

void AbilityManager::finish_primary_share(int64_t cast_id) {
    CastState* state = find_cast(cast_id);
    if (state == nullptr) return;
    // Stops at 0, so one finish too many cannot make the count negative.
    state->primary_pending = std::max<int64_t>(state->primary_pending - 1, 0);
    if (state->primary_pending > 0) return;
    // The reactions may start casts that submit (and move the cast table): flush a private list.
    std::vector<ReactionSummary> work;
    work.swap(state->reactions);
    // The slot is freed before the reactions run, so nothing they submit can add to the old count.
    remove_cast(*state);
    flush_reactions(work);
    work.clear();
    for (auto& slot : cast_states_) { // hand the room back to a free slot
        // work is empty by now, so the swap moves storage and no entries. A list with room for 8,
        // for example, goes to the first free slot with room for fewer.
        if (slot.cast_id == 0 && slot.reactions.capacity() < work.capacity()) {
            slot.reactions.swap(work);
            break;
        }
    }
}

// Reactions run first, then the follow-ups are queued, and the release comes last because both
// steps still read the request.
void AbilityManager::finish_request(RequestRef request) {
    if (request->is_primary_cast_action) {
        finish_primary_share(request->cast_id);
    } else {
        std::vector<ReactionSummary> work;
        work.swap(request->reaction_summary);
        flush_reactions(work);
        work.clear();
        // The storage goes back only if no reaction has written new entries into the request
        // meanwhile.
        if (request->reaction_summary.empty()) request->reaction_summary.swap(work);
    }
    const int64_t now = now_msec();
    std::vector<RequestRef> follow_ups;
    // Follow-ups gathered during the deliveries get their sequence ids now. One without a ready
    // time is due at once and can still land in this tick if there is budget left.
    follow_ups.swap(request->injected_requests);
    for (auto& f : follow_ups) {
        if (!f) continue;
        prepare(*f, now);
        injected_queue_.insert(std::move(f));
    }
    follow_ups.clear();
    follow_ups.swap(request->injected_requests); // keep the room for the next use
    release_request(request);
}

} // namespace game
