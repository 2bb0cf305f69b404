#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/dictionary_pool.h"
#include "engine/core/ref_counted.h"
#include "engine/core/spare_nodes.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/node.h"
#include "resources/ability_request.h"
#include "resources/hit_receiver.h"
#include "resources/kept_name.h"

namespace game {

class BattleDirectorInterface;
class Character;
class EffectServiceInterface;

// The ability delivery queue: turns casts into timed hits, one target at a time. Casters fill one
// AbilityRequest per action and repeat of a cast; at every fixed-rate tick the queue delivers the due
// targets in time order within a per-tick budget, checks that each target is still the same living
// unit (by its character_id), falls back, turns area and special requests into impacts, calls
// receive_ability and hands every target its reaction summary once the whole cast has landed.
// Time is the battle director's combat_msec. Main thread only.
class AbilityManager : public engine::Node {
public:
    const char* get_class_name() const override { return "AbilityManager"; }

    // Flags receive_ability returns (NONE, INVALID, CONNECTED, KILLED, EVADED, BLOCKED, HEALED,
    // STATUS_ONLY).
    using HitResult = HitReceiver::HitResult;

    static constexpr int64_t BASE_DELIVERIES_PER_TICK = 50;
    static constexpr int64_t LATE_DELIVERIES_PER_TICK = 100;
    static constexpr int64_t FIRST_LATE_BREAKPOINT_MSEC = 50;
    static constexpr int64_t EMERGENCY_BREAKPOINT_MSEC = 100;
    static constexpr size_t RETAINED_POOL_SIZE_AFTER_BATTLE = 500;
    // Requests made when a battle opens, before its first casts: a field that casts all at once takes
    // them from the pool rather than making each in the frame.
    static constexpr size_t REQUESTS_MADE_AHEAD = 256;
    static constexpr int64_t SPECIAL_IMPACT_TIMEOUT_MSEC = 10000;
    static constexpr double AOE_RADIUS_PER_SIZE = 5.0;
    static constexpr int64_t COMBO_STUN_LENGTH = 5;
    static constexpr double COMBO_CHAIN_FALLOFF = 0.9;
    static constexpr double FOCUS_TARGET_RESTART_CHARGE = 30.0;

    bool adaptive_delivery_enabled = true;

    AbilityManager();
    ~AbilityManager() override;
    AbilityManager(const AbilityManager&) = delete;
    AbilityManager& operator=(const AbilityManager&) = delete;

    // --- battle and registry ---
    void register_battle(BattleDirectorInterface* director, EffectServiceInterface* effects = nullptr);
    void unregister_battle(BattleDirectorInterface* director);
    void clear_battle();
    bool has_battle() const { return character_manager_ != nullptr; }
    BattleDirectorInterface* get_character_manager() const { return character_manager_; }
    void register_character(Character* unit);
    void unregister_character(int64_t id);
    Character* get_character(int64_t id);
    Character* get_living_character(int64_t id);

    // --- requests ---
    int64_t allocate_cast_id();
    engine::Ref<AbilityRequest> obtain_request();
    // Resets the request and pools it when the given handle is its last one; the handle is emptied.
    void release_request(engine::Ref<AbilityRequest>& request);
    // The caster's facts a request carries (a fresh dictionary nobody else holds).
    engine::Dictionary make_source_snapshot(Character* unit);
    // A living unit's snapshot with the copies of its status and passive tags it carries, which
    // nobody writes: a cast shares them with the requests it makes at once.
    struct SourceSnapshot {
        engine::Dictionary snapshot;
        engine::Dictionary status_tags;
        engine::Dictionary passive_tags;
    };
    SourceSnapshot make_cast_snapshot(Character& unit);
    // Where the copies that requests carry come from: storage of finished requests' copies is reused.
    engine::DictionaryPool& dictionary_copies() { return dictionary_copies_; }
    // Queues one cast's requests; the vector is emptied.
    void submit_requests(std::vector<engine::Ref<AbilityRequest>>& requests);
    engine::Ref<AbilityRequest>
    submit_simple(Character* sender, const std::vector<Character*>& targets,
                  const engine::Dictionary& attack_stats, const engine::Dictionary& attack_tags,
                  double attack_mult, const engine::StringName& ability_key = engine::StringName(),
                  int64_t cast_id = 0, const engine::StringName& ability_name = engine::StringName(),
                  bool is_primary = false, int64_t delay_msec = 0, bool force_injected = false);
    void complete_special_impact(int64_t token, const std::vector<Character*>& targets,
                                 bool weakened = false);

    // One fixed-rate tick of deliveries (also run by the node's physics step while a battle is bound).
    void tick();

    // --- diagnostics ---
    int64_t get_created_requests() const { return created_requests_; }
    int64_t get_reused_requests() const { return reused_requests_; }
    int64_t get_skipped_targets() const { return skipped_targets_; }
    size_t get_pool_size() const { return request_pool_.size(); }
    size_t get_queued_count() const {
        return normal_queue_.size() + injected_queue_.size() + (active_request_ ? 1 : 0);
    }
    size_t get_pending_special_count() const { return pending_special_impacts_.size(); }
    bool has_cast_state(int64_t cast_id) const { return find_cast(cast_id) != nullptr; }
    int64_t get_primary_pending(int64_t cast_id) const;
    bool is_processing_delivery() const { return processing_delivery_; }

protected:
    void _physics_process(double delta) override;

private:
    using RequestRef = engine::Ref<AbilityRequest>;
    using ReactionSummary = AbilityRequest::ReactionSummary;

    // Requests in due order (ready time, then sequence id) with the head at `head`; popping moves the
    // head, and the used-up prefix is dropped once it is half of the storage, so neither taking the
    // head nor the usual insertion at the back moves the rest.
    struct RequestQueue {
        std::vector<RequestRef> items;
        size_t head = 0;
        bool empty() const { return head >= items.size(); }
        size_t size() const { return items.size() - head; }
        const RequestRef& front() const { return items[head]; }
        RequestRef pop_front();
        void insert(RequestRef request);
        void clear() {
            items.clear();
            head = 0;
        }
    };

    struct CastState {
        int64_t cast_id = 0; // 0: a free slot
        int64_t primary_pending = 0;
        std::vector<ReactionSummary> reactions;
    };

    struct SpecialPayload {
        int64_t sender_character_id = 0;
        engine::Dictionary source_snapshot;
        engine::Dictionary attack_stats;
        engine::Dictionary attack_tags;
        AbilityRequest::Targeting targeting;
        engine::StringName ability_name;
        engine::StringName ability_key;
        int64_t cast_id = 0;
        int64_t action_index = 0;
        int64_t repeat_index = 0;
        bool is_primary = false;
        bool is_ultimate = false;
        double attack_mult = 1.0;
        engine::WeakRef<Character> center;
        int64_t center_character_id = 0;
        engine::Vector2 center_position;
        int64_t deadline_msec = 0;
    };

    int64_t now_msec() const;
    void prepare(AbilityRequest& request, int64_t now);
    static bool comes_before(const AbilityRequest& a, const AbilityRequest& b);
    CastState* find_cast(int64_t cast_id);
    const CastState* find_cast(int64_t cast_id) const;
    CastState& obtain_cast(int64_t cast_id);
    void remove_cast(CastState& state);

    int64_t delivery_budget(int64_t now) const;
    void process_target(const RequestRef& request, int64_t now);
    void show_effect(const AbilityRequest& request, Character* sender, Character* target);
    void queue_area_impact(const AbilityRequest& parent, engine::Vector2 center, int64_t now);
    void launch_special_impact(const AbilityRequest& request, Character* center, engine::Vector2 position,
                               Character* sender, int64_t now);
    void expire_special_impacts(int64_t now);
    void record_reaction(AbilityRequest& request, Character* target, int64_t flags);
    static void add_reaction(std::vector<ReactionSummary>& summaries, const AbilityRequest& request,
                             Character* target, int64_t flags);
    void flush_reactions(const std::vector<ReactionSummary>& summaries);
    void finish_primary_share(int64_t cast_id);
    void finish_request(RequestRef request);
    void release_all_queued();

    BattleDirectorInterface* character_manager_ = nullptr;
    EffectServiceInterface* effect_manager_ = nullptr;
    std::vector<RequestRef> request_pool_;
    engine::DictionaryPool dictionary_copies_;
    // The keys of a unit's source snapshot, in order (made on first use).
    engine::Dictionary snapshot_shape_;
    // Snapshots of units only, so a free one always holds their keys and takes new values in place.
    engine::DictionaryPool snapshot_copies_;
    // A unit's names as its last snapshot took them, by character id (units sharing a slot take
    // their own names again).
    struct SnapshotNames {
        KeptName hero, cls;
    };
    std::array<SnapshotNames, 64> snapshot_names_;
    RequestQueue normal_queue_;
    RequestQueue injected_queue_;
    RequestRef active_request_;
    std::unordered_map<int64_t, engine::WeakRef<Character>> characters_by_id_;
    // Entries of units that left, for the next units (ids are never reused, so keys always change).
    engine::SpareNodes<std::unordered_map<int64_t, engine::WeakRef<Character>>> character_entries_;
    std::vector<CastState> cast_states_;
    std::unordered_map<int64_t, SpecialPayload> pending_special_impacts_;
    int64_t next_special_impact_id_ = 1;
    int64_t next_cast_id_ = 1;
    int64_t next_sequence_id_ = 1;
    bool processing_delivery_ = false;
    int64_t created_requests_ = 0;
    int64_t reused_requests_ = 0;
    int64_t skipped_targets_ = 0;
    // Reused scratch space (no allocation per tick once warm).
    std::vector<Character*> candidates_;
    std::vector<int64_t> expired_tokens_;
};

} // namespace game
