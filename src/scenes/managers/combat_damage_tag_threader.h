#pragma once

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/threads/worker_thread_pool.h"

namespace game {

// One damage-tag check handed to a worker: setup stores a copy of the input, run stores the rule's
// output, take_result hands it over and empties both.
class CombatDamageTagThreadJob : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "CombatDamageTagThreadJob"; }
    void setup(const engine::Dictionary& input);
    void run();
    engine::Dictionary take_result();

private:
    engine::Dictionary input_;
    engine::Dictionary result_;
};

// Runs one damage-tag check on a pool thread while the caller waits, giving the same result as
// calling the rule itself. One caller at a time.
class CombatDamageTagThreader {
public:
    explicit CombatDamageTagThreader(engine::WorkerThreadPool& pool) : pool_(pool) {}
    ~CombatDamageTagThreader();
    CombatDamageTagThreader(const CombatDamageTagThreader&) = delete;
    CombatDamageTagThreader& operator=(const CombatDamageTagThreader&) = delete;

    engine::Dictionary run_check_damage_tags_sync(const engine::Dictionary& input);

private:
    engine::WorkerThreadPool& pool_;
    engine::Ref<CombatDamageTagThreadJob> job_;
    engine::WorkerThreadPool::TaskId task_ = engine::WorkerThreadPool::INVALID_TASK_ID;
};

} // namespace game
