#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/object.h"

namespace engine {

// Flags for Signal::connect.
enum ConnectFlags : uint32_t {
    CONNECT_DEFAULT = 0,
    CONNECT_ONE_SHOT = 1, // disconnects itself before its first call
    CONNECT_DEFERRED = 2, // the call goes through DeferredQueue::global() instead of running in emit
    ONE_SHOT = CONNECT_ONE_SHOT,
    DEFERRED = CONNECT_DEFERRED,
};

namespace detail {
// The part of a signal connection that does not depend on the argument types.
struct SlotBase {
    bool connected = true; // false once disconnected
    bool fired = false;    // a one-shot connection that has been emitted
    uint32_t flags = 0;
    std::shared_ptr<ObjectLifeline> owner; // null when not bound to an owner

    bool owner_alive() const { return !owner || owner->object != nullptr; }
    bool live() const { return connected && !fired && owner_alive(); }
};
} // namespace detail

// Handle to one signal connection. Copyable; all copies refer to the same connection. A default
// Connection is empty (never connected). Disconnecting is idempotent and safe after the signal or
// the owner is gone. Main thread only, like the signal itself.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::shared_ptr<detail::SlotBase> slot) : slot_(std::move(slot)) {}

    void disconnect() {
        if (slot_) slot_->connected = false;
    }
    // False once disconnected, fired (one-shot), its signal destroyed, or its owner freed.
    bool is_connected() const { return slot_ && slot_->live(); }
    bool operator==(const Connection& o) const { return slot_ == o.slot_; }

private:
    std::shared_ptr<detail::SlotBase> slot_;
};

// Disconnects its connection when it goes out of scope. Movable, not copyable.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : connection_(std::move(c)) {}
    ScopedConnection(ScopedConnection&& o) noexcept : connection_(std::move(o.connection_)) {
        o.connection_ = {};
    }
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            connection_.disconnect();
            connection_ = std::move(o.connection_);
            o.connection_ = {};
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { connection_.disconnect(); }

    const Connection& get() const { return connection_; }
    bool is_connected() const { return connection_.is_connected(); }
    void disconnect() { connection_.disconnect(); }

private:
    Connection connection_;
};

} // namespace engine
