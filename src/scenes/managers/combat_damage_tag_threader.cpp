/*
 * Runs one damage-tag check on the worker pool and blocks until its result is back. The job object
 * is reused between calls, each going through setup, run and take_result in that order.
 */
#include "scenes/managers/combat_damage_tag_threader.h"

#include "scenes/managers/combat_tag_rules.h"

namespace game {

using engine::Dictionary;

void CombatDamageTagThreadJob::setup(const Dictionary& input) {
    input_ = input.duplicate(true);
    result_ = Dictionary();
}

void CombatDamageTagThreadJob::run() {
    result_ = CombatTagRules::check_damage_tags_data(input_);
}

Dictionary CombatDamageTagThreadJob::take_result() {
    Dictionary out = result_;
    result_ = Dictionary();
    input_ = Dictionary();
    return out;
}

// The pool task holds a bare pointer to the job, so it must finish before job_ is released.
CombatDamageTagThreader::~CombatDamageTagThreader() {
    if (task_ != engine::WorkerThreadPool::INVALID_TASK_ID) pool_.wait_for_task_completion(task_);
}

Dictionary CombatDamageTagThreader::run_check_damage_tags_sync(const Dictionary& input) {
    if (!job_.is_valid()) job_ = engine::make_ref<CombatDamageTagThreadJob>();
    if (task_ != engine::WorkerThreadPool::INVALID_TASK_ID) {
        pool_.wait_for_task_completion(task_);
        task_ = engine::WorkerThreadPool::INVALID_TASK_ID;
    }
    job_->setup(input);
    CombatDamageTagThreadJob* job = job_.get();
    task_ = pool_.add_task([job] { job->run(); });
    pool_.wait_for_task_completion(task_);
    task_ = engine::WorkerThreadPool::INVALID_TASK_ID;
    Dictionary result = job_->take_result();
    // An empty result counts as no answer, and the check is repeated on the calling thread with
    // the caller's own input.
    if (result.is_empty()) return CombatTagRules::check_damage_tags_data(input);
    return result;
}

} // namespace game
