#include "engine/scene/task.h"

#include "engine/core/log.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"

namespace engine {

namespace {
// The scheduler of the tree running the task, or nullptr (with an error) for a coroutine that was not
// started by Node::start_task; such a coroutine stays suspended until its Task is destroyed.
detail::TaskCore* running_core(Task::Handle h, const char* what) {
    detail::TaskCore* core = h.promise().core;
    if (!core || !core->tree) {
        push_error("{}: awaited outside a task started by Node::start_task; it never resumes", what);
        return nullptr;
    }
    return core;
}

// A one-shot signal handler that resumes h if its task is still alive.
template <class... Args> auto resumer(Task::Handle h) {
    std::weak_ptr<detail::TaskCore> core = h.promise().core->weak_from_this();
    return [core, h](Args...) { detail::resume_task(core, h); };
}
} // namespace

void WaitSeconds::await_suspend(Task::Handle h) const {
    if (detail::TaskCore* core = running_core(h, "wait_seconds"))
        core->tree->get_task_scheduler().add_time_wait(*core, h, seconds, clock);
}

void WaitNextFrame::await_suspend(Task::Handle h) const {
    if (detail::TaskCore* core = running_core(h, "next_frame"))
        core->tree->get_task_scheduler().add_frame_wait(*core, h, core->tree->get_frame());
}

bool CurrentTree::await_suspend(Task::Handle h) {
    if (detail::TaskCore* core = running_core(h, "current_tree")) tree = core->tree;
    return false; // the task goes on at once
}

void WaitNextPhysicsFrame::await_suspend(Task::Handle h) const {
    if (detail::TaskCore* core = running_core(h, "next_physics_frame"))
        core->tree->get_task_scheduler().add_physics_wait(*core, h, core->tree->get_physics_frame());
}

AnimationAwaiter::AnimationAwaiter(AnimationPlayer* player) : player_(player) {}

bool AnimationAwaiter::await_ready() const {
    AnimationPlayer* player = player_.get();
    return !player || !player->is_playing();
}

void AnimationAwaiter::await_suspend(Task::Handle h) {
    if (!running_core(h, "wait_animation")) return;
    if (AnimationPlayer* player = player_.get())
        connection_ = player->animation_finished.connect(resumer<StringName>(h), CONNECT_ONE_SHOT);
}

TweenAwaiter::TweenAwaiter(Ref<Tween> tween) : tween_(std::move(tween)) {}
TweenAwaiter::TweenAwaiter(TweenAwaiter&& o) noexcept : tween_(std::move(o.tween_)) {}
TweenAwaiter::~TweenAwaiter() {
    connection_.disconnect();
}

bool TweenAwaiter::await_ready() const {
    return !tween_ || !tween_->is_valid();
}

void TweenAwaiter::await_suspend(Task::Handle h) {
    if (!running_core(h, "wait_tween")) return;
    connection_ = tween_->ended.connect(resumer<>(h), CONNECT_ONE_SHOT);
}

TweenAwaiter wait_tween(Ref<Tween> tween) {
    return TweenAwaiter(std::move(tween));
}

} // namespace engine
