#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/scene/node.h"
#include "engine/threads/worker_thread_pool.h"

namespace game {

class Character;

// The machine both worker-pool tag resolvers share: checks wait in a queue, run in batches of one
// group task on the worker pool, and come back to their targets on the main thread in queue order,
// a bounded number per physics tick. A batch started at one tick is collected at the next, which
// waits for the pool if the batch has not finished, so the tick its results come back on never
// depends on thread timing. Each queued snapshot is copied whole, so the workers read data nobody
// else holds; a resolver destroyed with a batch in flight waits for the batch first.
//
// Off by default (`enabled` false). Nothing in the shipped game queues checks: the live hit path runs
// the tag manager's own passes.
class CombatTagBatchResolver : public engine::Node {
public:
    using Rule = engine::Dictionary (*)(const engine::Dictionary&);

    bool enabled = false;
    int64_t max_jobs_per_batch = 512;
    int64_t max_results_to_apply_per_frame = 512;
    bool debug_print_timings = false;

    ~CombatTagBatchResolver() override;

    // The pool the batches run on; without one every request is refused.
    void set_worker_pool(engine::WorkerThreadPool* pool) { pool_ = pool; }
    bool has_pending_or_active_work() const;

    size_t pending_count() const { return pending_inputs_.size(); }
    size_t completed_count() const { return completed_results_.size(); }
    bool batch_in_flight() const { return in_flight_; }
    // The batch in flight has finished on the pool (it is collected at the next tick in any case).
    bool batch_finished() const;

protected:
    CombatTagBatchResolver(const char* name, Rule rule, const char* log_text);

    bool queue_check(Character* target, const engine::Dictionary& input, const engine::Dictionary& context);

    // Whether the unit takes this resolver's results.
    virtual bool offers_continuation(Character* target) const = 0;
    // Whether this kind of check is accepted at all.
    virtual bool accepts(const engine::Dictionary& /*input*/) const { return true; }
    virtual void continue_target(Character* target, const engine::Dictionary& context,
                                 const engine::Dictionary& result) = 0;

    void _physics_process(double delta) override;

private:
    void collect();
    void hand_back();
    void start();
    void hand_back_one(const engine::Dictionary& context, const engine::Dictionary& result);

    Rule rule_;
    const char* log_text_;
    engine::WorkerThreadPool* pool_ = nullptr;

    std::deque<engine::Dictionary> pending_inputs_;
    std::deque<engine::Dictionary> pending_contexts_;
    std::vector<engine::Dictionary> active_inputs_;
    std::vector<engine::Dictionary> active_contexts_;
    std::vector<engine::Dictionary> active_results_;
    engine::WorkerThreadPool::GroupId group_ = engine::WorkerThreadPool::INVALID_TASK_ID;
    bool in_flight_ = false;
    uint64_t batch_started_msec_ = 0;
    std::deque<engine::Dictionary> completed_contexts_;
    std::deque<engine::Dictionary> completed_results_;
};

} // namespace game
