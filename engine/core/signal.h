#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/deferred_queue.h"
#include "engine/core/object.h"

namespace engine {

namespace detail {
// Emit takes arguments by const reference unless the handler wants a reference itself.
template <class T> using SignalParam = std::conditional_t<std::is_reference_v<T>, T, const T&>;
} // namespace detail

// A typed signal. Handlers run in connection order.
//
// - connect(fn) returns a Connection; connect(owner, fn) is cut automatically when owner is freed.
// - CONNECT_ONE_SHOT disconnects a handler before its first call; CONNECT_DEFERRED queues the call
//   (with copies of the arguments) on DeferredQueue::global(); it is dropped if the connection is cut
//   or its owner freed before the queue is flushed.
// - Re-entrancy: a handler may connect, disconnect, emit again or destroy the signal's owner during
//   emit. Handlers connected during an emit are first called by the next emit; handlers disconnected
//   during an emit are not called afterwards; once the signal is destroyed nothing more is called.
// Main thread only. Not copyable; moving keeps the connections.
template <class... Args> class Signal {
public:
    // Handlers take the arguments as the emit passes them (by reference), so calling one copies none.
    using Handler = std::function<void(detail::SignalParam<Args>...)>;

    // A signal makes its state at its first connection: most signals of most objects are never
    // connected, and objects made every frame should not pay for them.
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    Signal(Signal&& o) noexcept : state_(std::exchange(o.state_, nullptr)) {}
    Signal& operator=(Signal&& o) noexcept {
        if (this != &o) {
            disconnect_all();
            if (state_ && state_->emitting > 0) state_->keep_alive = state_;
            state_ = std::exchange(o.state_, nullptr);
        }
        return *this;
    }
    ~Signal() {
        if (!state_) return;
        disconnect_all();
        // A handler destroyed the signal while it emits: the running emit releases the state.
        if (state_->emitting > 0) state_->keep_alive = std::move(state_);
    }

    Connection connect(Handler fn, uint32_t flags = CONNECT_DEFAULT) {
        return add(std::move(fn), nullptr, flags);
    }
    Connection connect(const Object* owner, Handler fn, uint32_t flags = CONNECT_DEFAULT) {
        return add(std::move(fn), owner, flags);
    }
    // Connects a member function of owner; cut when owner is freed.
    template <class T, class... M>
    requires std::is_base_of_v<Object, T> Connection connect(T* owner, void (T::*method)(M...),
                                                             uint32_t flags = CONNECT_DEFAULT) {
        return add([owner, method](detail::SignalParam<Args>... a) { (owner->*method)(a...); }, owner, flags);
    }

    // A signal that was never connected returns at once, without a call: most emits (a node entering
    // the tree tells its parent, its tree and itself) have nobody listening.
    void emit(detail::SignalParam<Args>... args) {
        if (state_ != nullptr) emit_to(*state_, args...);
    }

    // Live connections (disconnected, fired one-shot and owner-freed ones do not count).
    size_t connection_count() const {
        size_t n = 0;
        if (!state_) return 0;
        for (const auto& slot : state_->slots)
            if (slot->live()) ++n;
        return n;
    }
    bool has_connections() const { return connection_count() > 0; }
    // Is c a live connection of this signal?
    bool is_connected(const Connection& c) const {
        if (!c.is_connected() || !state_) return false;
        for (const auto& slot : state_->slots)
            if (Connection(slot) == c) return true;
        return false;
    }
    void disconnect(Connection& c) { c.disconnect(); }
    void disconnect_all() {
        if (!state_) return;
        for (auto& slot : state_->slots)
            slot->connected = false;
        if (state_->emitting > 0)
            state_->destroyed = true; // stop the running emit
        else
            compact(*state_);
    }

private:
    struct Slot : detail::SlotBase {
        Handler fn;
    };
    struct State {
        std::vector<std::shared_ptr<Slot>> slots;
        // Slots of ended connections that nothing else refers to, emptied, for the next connect: a
        // signal connected and cut again and again (a timer's, a unit's) allocates nothing once warm.
        std::vector<std::shared_ptr<Slot>> spare;
        int emitting = 0;
        bool destroyed = false;            // disconnect_all or destruction during an emit
        std::shared_ptr<State> keep_alive; // set when the signal died during an emit
    };

    Connection add(Handler fn, const Object* owner, uint32_t flags) {
        if (!fn) return Connection();
        if (!state_) state_ = std::make_shared<State>();
        if (state_->destroyed && state_->emitting > 0) { // reconnecting after disconnect_all mid-emit
            state_->keep_alive = state_;                 // the running emit releases the old one
            state_ = std::make_shared<State>();
        }
        std::shared_ptr<Slot> slot;
        if (state_->spare.empty()) {
            slot = std::make_shared<Slot>();
        } else {
            slot = std::move(state_->spare.back());
            state_->spare.pop_back();
            slot->connected = true;
            slot->fired = false;
        }
        slot->flags = flags;
        if (owner) slot->owner = owner->lifeline();
        slot->fn = std::move(fn);
        if (state_->emitting == 0 && state_->slots.size() >= 8 &&
            state_->slots.size() == state_->slots.capacity())
            compact(*state_);
        state_->slots.push_back(slot);
        return Connection(std::static_pointer_cast<detail::SlotBase>(slot));
    }

    static constexpr size_t SPARE_MAX = 64;

    // Takes the ended connections out of the list. Their handlers (and what they captured) are
    // destroyed after the list is whole again, so a destructor that reaches this signal finds it in
    // order.
    static void compact(State& state) {
        std::vector<std::shared_ptr<Slot>>& slots = state.slots;
        size_t live = 0;
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i]->live()) continue;
            if (i != live) std::swap(slots[live], slots[i]);
            ++live;
        }
        const size_t first_spare = state.spare.size();
        for (size_t i = live; i < slots.size(); ++i) {
            // A slot that a Connection or a queued deferred call still holds is never reused.
            if (slots[i].use_count() == 1 && state.spare.size() < SPARE_MAX)
                state.spare.push_back(std::move(slots[i]));
        }
        slots.resize(live);
        for (size_t i = first_spare; i < state.spare.size(); ++i) {
            Slot& slot = *state.spare[i];
            slot.connected = false;
            Handler old = std::move(slot.fn);
            slot.fn = nullptr;
            slot.owner.reset();
            // `old` is destroyed here, once the slot is clean.
        }
    }

    static void queue_deferred(const std::shared_ptr<Slot>& slot, detail::SignalParam<Args>... args) {
        if constexpr ((std::is_copy_constructible_v<std::decay_t<Args>> && ...)) {
            DeferredQueue::global().call_deferred(
                [slot, tuple = std::tuple<std::decay_t<Args>...>(args...)]() mutable {
                    // Dropped when disconnected or the owner died meanwhile; a fired one-shot still
                    // gets its one call.
                    if (!slot->connected || !slot->owner_alive()) return;
                    std::apply([&](auto&... a) { slot->fn(a...); }, tuple);
                },
                slot->owner ? slot->owner->object : nullptr);
        } else {
            slot->fn(args...); // arguments that cannot be copied cannot wait: call at once
        }
    }

    [[gnu::noinline]] void emit_to(State& state_ref, detail::SignalParam<Args>... args) {
        State* state = &state_ref;
        if (state->slots.empty()) return;
        ++state->emitting;
        const size_t count = state->slots.size();
        size_t dead = 0;
        for (size_t i = 0; i < count; ++i) {
            Slot* slot = state->slots[i].get();
            if (!slot->live()) {
                ++dead;
                continue;
            }
            if (slot->flags & CONNECT_ONE_SHOT) {
                slot->fired = true;
                ++dead; // released at the end of the emit
            }
            if (slot->flags & CONNECT_DEFERRED) {
                queue_deferred(state->slots[i], args...);
            } else {
                slot->fn(args...);
            }
            if (state->destroyed) break;
        }
        --state->emitting;
        if (state->emitting > 0) return;
        if (state->keep_alive) {
            // The signal was destroyed by a handler: release its state now that no emit uses it.
            std::shared_ptr<State> last = std::move(state->keep_alive);
            return;
        }
        if (state->destroyed) { // disconnect_all ran during the emit
            state->destroyed = false;
            compact(*state);
            return;
        }
        if (dead > 0) compact(*state);
    }

    std::shared_ptr<State> state_; // null until the first connection
};

} // namespace engine
