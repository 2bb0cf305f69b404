/*
 * Moves tag checks through three stages: pending queues, active vectors that one group task works
 * on, and completed queues. Contexts sit at the same position as their inputs or results in every
 * stage, so the paired containers must be pushed and popped together. A physics tick collects the
 * previous batch, hands results to their targets and then starts the next batch. Workers run the
 * rule on the active inputs and write the active results; the other containers and the targets are
 * left to the thread that runs the tick.
 */
#include "scenes/managers/combat_tag_batch_resolver.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object_id.h"
#include "engine/core/variant.h"
#include "engine/os/time.h"
#include "scenes/characters/character.h"

namespace game {

using engine::Dictionary;
using engine::Variant;

CombatTagBatchResolver::CombatTagBatchResolver(const char* name, Rule rule, const char* log_text)
    : engine::Node(name), rule_(rule), log_text_(log_text) {
    set_physics_process(true);
}

CombatTagBatchResolver::~CombatTagBatchResolver() {
    // The workers write into the active lists until the group is done.
    if (in_flight_ && pool_ != nullptr) pool_->wait_for_group_task_completion(group_);
}

bool CombatTagBatchResolver::has_pending_or_active_work() const {
    return !pending_inputs_.empty() || in_flight_ || !completed_results_.empty();
}

bool CombatTagBatchResolver::batch_finished() const {
    return in_flight_ && pool_ != nullptr && pool_->is_group_task_completed(group_);
}

bool CombatTagBatchResolver::queue_check(Character* target, const Dictionary& input,
                                         const Dictionary& context) {
    // False means nothing was queued: both queues are touched after the last test has passed, so
    // they keep equal lengths.
    if (!enabled || pool_ == nullptr) return false;
    if (target == nullptr || !engine::is_instance_valid(target)) return false;
    if (!offers_continuation(target)) return false;
    if (!accepts(input)) return false;
    // The context is copied shallowly because it never goes to a worker, while the input is copied
    // deeply for the rule to read later.
    Dictionary ctx = context.duplicate(false);
    ctx["target_id"] = static_cast<int64_t>(target->get_instance_id().value);
    ctx["target_ref"] = Variant(target);
    pending_inputs_.push_back(input.duplicate(true));
    pending_contexts_.push_back(ctx);
    return true;
}

void CombatTagBatchResolver::_physics_process(double /*delta*/) {
    // Collecting first empties the active lists, so one tick can take in a batch, hand back its
    // results and launch the next one.
    collect();
    hand_back();
    start();
}

void CombatTagBatchResolver::collect() {
    // A batch comes back at the tick after the one that started it, however fast the workers ran:
    // taking it only once the pool reports it done would let a slow or busy machine hand the results
    // back a tick later, and a seeded battle would play differently from one run to the next.
    if (!in_flight_ || pool_ == nullptr) return;
    pool_->wait_for_group_task_completion(group_);
    if (debug_print_timings) {
        const uint64_t ms = engine::Time::ticks_msec() - batch_started_msec_;
        engine::print(std::string(log_text_) + std::to_string(active_results_.size()) + " jobs in " +
                      std::to_string(ms) + " ms");
    }
    for (size_t i = 0; i < active_results_.size(); ++i) {
        completed_contexts_.push_back(std::move(active_contexts_[i]));
        completed_results_.push_back(std::move(active_results_[i]));
    }
    // Moved-from elements still count towards the size, so the lists must be emptied before start
    // appends the next batch.
    active_inputs_.clear();
    active_contexts_.clear();
    active_results_.clear();
    group_ = engine::WorkerThreadPool::INVALID_TASK_ID;
    in_flight_ = false;
}

void CombatTagBatchResolver::hand_back() {
    // A limit of zero or less counts as 1, so the queue still drains. With 700 results and a limit
    // of 512, 512 go back now and 188 wait for the next tick.
    const size_t budget = static_cast<size_t>(std::max<int64_t>(max_results_to_apply_per_frame, 1));
    const size_t n = std::min(completed_results_.size(), budget);
    for (size_t i = 0; i < n; ++i) {
        const Dictionary context = std::move(completed_contexts_.front());
        const Dictionary result = std::move(completed_results_.front());
        completed_contexts_.pop_front();
        completed_results_.pop_front();
        hand_back_one(context, result);
    }
}

void CombatTagBatchResolver::start() {
    if (in_flight_ || pending_inputs_.empty() || pool_ == nullptr) return;
    const size_t budget = static_cast<size_t>(std::max<int64_t>(max_jobs_per_batch, 1));
    const size_t b = std::min(pending_inputs_.size(), budget);
    for (size_t i = 0; i < b; ++i) {
        active_inputs_.push_back(std::move(pending_inputs_.front()));
        active_contexts_.push_back(std::move(pending_contexts_.front()));
        pending_inputs_.pop_front();
        pending_contexts_.pop_front();
    }
    // The vectors must not be resized between here and collect, since the task holds raw pointers
    // into them.
    active_results_.assign(b, Dictionary());
    batch_started_msec_ = engine::Time::ticks_msec();
    in_flight_ = true;
    // Each element reads only its own input and writes only its own, already sized, slot.
    const Dictionary* inputs = active_inputs_.data();
    Dictionary* results = active_results_.data();
    const Rule rule = rule_;
    group_ = pool_->add_group_task([inputs, results, rule](uint32_t i) { results[i] = rule(inputs[i]); },
                                   static_cast<uint32_t>(b));
}

void CombatTagBatchResolver::hand_back_one(const Dictionary& context, const Dictionary& result) {
    Character* target = context.get("target_ref").as_object<Character>();
    if (target == nullptr) {
        const int64_t id = context.get("target_id", int64_t(0)).as_int();
        if (id != 0) target = engine::ObjectId(static_cast<uint64_t>(id)).get<Character>();
    }
    // The target may have died or gone inactive since the check was queued, so its state is tested
    // again and the result dropped if it no longer applies.
    if (target == nullptr || !target->active || target->current_health <= 0.0) return;
    if (!offers_continuation(target)) return;
    continue_target(target, context, result);
}

} // namespace game
