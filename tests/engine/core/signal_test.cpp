#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/deferred_queue.h"
#include "engine/core/signal.h"

using namespace engine;

namespace {
struct Listener : Object {
    std::vector<int> got;
    void _on_emitter_value(int v) { got.push_back(v); }
};

// Every test starts and ends with an empty global queue.
struct SignalTest : ::testing::Test {
    void SetUp() override { DeferredQueue::global().clear(); }
    void TearDown() override { DeferredQueue::global().clear(); }
};
} // namespace

TEST_F(SignalTest, ConnectEmitDisconnect) {
    Signal<int, const std::string&> s;
    std::vector<std::string> log;
    Connection a = s.connect([&](int v, const std::string& t) { log.push_back(fmt::format("a{}{}", v, t)); });
    Connection b = s.connect([&](int v, const std::string& t) { log.push_back(fmt::format("b{}{}", v, t)); });
    EXPECT_EQ(s.connection_count(), 2u);
    s.emit(1, "x");
    EXPECT_EQ(log, (std::vector<std::string>{"a1x", "b1x"})); // connection order
    a.disconnect();
    a.disconnect(); // idempotent
    EXPECT_FALSE(a.is_connected());
    EXPECT_TRUE(b.is_connected());
    EXPECT_TRUE(s.is_connected(b));
    EXPECT_FALSE(s.is_connected(a));
    s.emit(2, "y");
    EXPECT_EQ(log.back(), "b2y");
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(s.connection_count(), 1u);
    EXPECT_FALSE(s.connect(nullptr).is_connected()); // an empty handler is refused
}

TEST_F(SignalTest, OwnerBoundConnectionEndsWhenOwnerIsFreed) {
    Signal<int> s;
    auto listener = std::make_unique<Listener>();
    Listener* raw = listener.get();
    Connection c = s.connect(raw, &Listener::_on_emitter_value);
    int unbound = 0;
    s.connect([&](int) { ++unbound; });
    s.emit(1);
    EXPECT_EQ(raw->got, std::vector<int>{1});
    listener.reset(); // freed without disconnecting
    EXPECT_FALSE(c.is_connected());
    EXPECT_EQ(s.connection_count(), 1u);
    s.emit(2); // must not call into the freed listener (ASan would catch it)
    EXPECT_EQ(unbound, 2);
}

TEST_F(SignalTest, OneShotFiresOnceEvenWhenReEmittedFromItsHandler) {
    Signal<> s;
    int calls = 0;
    Connection c = s.connect(
        [&] {
            ++calls;
            s.emit(); // re-entrant emit: the one-shot is already off
        },
        CONNECT_ONE_SHOT);
    s.emit();
    s.emit();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(c.is_connected());
    EXPECT_EQ(s.connection_count(), 0u);
}

TEST_F(SignalTest, DeferredRunsAtFlushWithCopiedArguments) {
    Signal<std::string> s;
    std::vector<std::string> got;
    s.connect([&](const std::string& v) { got.push_back(v); }, CONNECT_DEFERRED);
    {
        std::string temp = "first";
        s.emit(temp);
    } // the argument is gone, the queued copy stays
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(DeferredQueue::global().flush(), 1u);
    EXPECT_EQ(got, std::vector<std::string>{"first"});
}

TEST_F(SignalTest, DeferredCallIsDroppedWhenCutOrOwnerFreed) {
    Signal<int> s;
    auto listener = std::make_unique<Listener>();
    s.connect(listener.get(), &Listener::_on_emitter_value, CONNECT_DEFERRED);
    int plain = 0;
    Connection c = s.connect([&](int) { ++plain; }, CONNECT_DEFERRED);
    int once = 0;
    s.connect([&](int) { ++once; }, CONNECT_DEFERRED | CONNECT_ONE_SHOT);
    s.emit(5);
    s.emit(6);
    listener.reset();
    c.disconnect();
    DeferredQueue::global().flush(); // must not call into the freed listener (ASan would catch it)
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(once, 1);
}

TEST_F(SignalTest, DisconnectAndConnectDuringEmit) {
    Signal<> s;
    std::vector<std::string> log;
    Connection second;
    s.connect([&] {
        log.push_back("first");
        second.disconnect();                        // a later handler cut mid-emit is not called
        s.connect([&] { log.push_back("added"); }); // first called by the next emit
    });
    second = s.connect([&] { log.push_back("second"); });
    s.emit();
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    log.clear();
    s.emit();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

TEST_F(SignalTest, HandlerDisconnectingItself) {
    Signal<> s;
    int calls = 0;
    Connection self;
    self = s.connect([&] {
        ++calls;
        self.disconnect();
    });
    s.emit();
    s.emit();
    EXPECT_EQ(calls, 1);
}

TEST_F(SignalTest, HandlerDestroyingTheEmitter) {
    struct Emitter : Object {
        Signal<> died;
    };
    auto emitter = std::make_unique<Emitter>();
    std::vector<std::string> log;
    emitter->died.connect([&] {
        log.push_back("first");
        emitter.reset(); // destroys the signal while it emits
    });
    emitter->died.connect([&] { log.push_back("second"); });
    Emitter* raw = emitter.get();
    raw->died.emit();
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_EQ(emitter, nullptr);
}

TEST_F(SignalTest, ConnectionOutlivesSignal) {
    Connection c;
    {
        Signal<int> s;
        c = s.connect([](int) {});
        EXPECT_TRUE(c.is_connected());
    }
    EXPECT_FALSE(c.is_connected());
    c.disconnect(); // safe after the signal is gone
}

TEST_F(SignalTest, ScopedConnectionDisconnects) {
    Signal<> s;
    int calls = 0;
    {
        ScopedConnection scoped = s.connect([&] { ++calls; });
        s.emit();
    }
    s.emit();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.connection_count(), 0u);
}

TEST_F(SignalTest, ManyConnectionsCompactWithoutLosingLiveOnes) {
    Signal<> s;
    int calls = 0;
    std::vector<Connection> connections;
    for (int i = 0; i < 100; ++i)
        connections.push_back(s.connect([&] { ++calls; }));
    for (int i = 0; i < 100; i += 2)
        connections[size_t(i)].disconnect();
    s.emit();
    EXPECT_EQ(calls, 50);
    for (int i = 0; i < 100; ++i)
        s.connect([&] { ++calls; });
    calls = 0;
    s.emit();
    EXPECT_EQ(calls, 150);
    EXPECT_TRUE(connections[1].is_connected());
}

TEST_F(SignalTest, DisconnectAllDuringEmitThenReconnect) {
    Signal<> s;
    std::vector<std::string> log;
    s.connect([&] {
        log.push_back("first");
        s.disconnect_all();
        s.connect([&] { log.push_back("fresh"); });
    });
    s.connect([&] { log.push_back("never"); });
    s.emit();
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_EQ(s.connection_count(), 1u);
    s.emit();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "fresh"}));
}

TEST_F(SignalTest, OneShotReleasesItsCapturesAfterFiring) {
    Signal<> s;
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    s.connect([token] { (void)token; }, CONNECT_ONE_SHOT);
    token.reset();
    EXPECT_FALSE(watch.expired());
    s.emit();
    EXPECT_TRUE(watch.expired());
}

// Cut connections give their storage to later ones; a handle of the old connection never reaches the
// new one, and a queued deferred call of the old one never calls the new handler.
TEST_F(SignalTest, ConnectionsMadeAfterOthersEndedStayApart) {
    Signal<int> s;
    std::vector<std::string> log;
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    s.connect([&log, token](int v) { log.push_back("dropped " + std::to_string(v)); });
    token.reset();
    s.disconnect_all();
    EXPECT_TRUE(watch.expired()); // its captures go with the connection

    Connection old = s.connect([&](int v) { log.push_back("old " + std::to_string(v)); });
    old.disconnect();
    s.emit(1);
    Connection fresh = s.connect([&](int v) { log.push_back("fresh " + std::to_string(v)); });
    EXPECT_FALSE(old.is_connected());
    EXPECT_FALSE(s.is_connected(old));
    old.disconnect();
    EXPECT_TRUE(fresh.is_connected());
    s.emit(2);
    EXPECT_EQ(log, std::vector<std::string>{"fresh 2"});

    log.clear();
    Signal<int> d;
    d.connect([&](int v) { log.push_back("deferred " + std::to_string(v)); }, CONNECT_DEFERRED);
    d.emit(3);
    d.disconnect_all();
    for (int i = 0; i < 3; ++i)
        d.connect([&, i](int v) { log.push_back("later " + std::to_string(i) + " " + std::to_string(v)); });
    DeferredQueue::global().flush();
    EXPECT_TRUE(log.empty());
    d.emit(4);
    EXPECT_EQ(log, (std::vector<std::string>{"later 0 4", "later 1 4", "later 2 4"}));
}

// Many rounds of connect and cut keep every live handler, in connection order.
TEST_F(SignalTest, ConnectAndCutRoundsKeepLiveHandlersInOrder) {
    Signal<> s;
    std::vector<int> order;
    std::vector<Connection> kept;
    for (int round = 0; round < 20; ++round) {
        std::vector<Connection> temporary;
        for (int i = 0; i < 5; ++i)
            temporary.push_back(s.connect([] {}));
        kept.push_back(s.connect([&order, round] { order.push_back(round); }));
        for (Connection& c : temporary)
            c.disconnect();
        temporary.clear();
        s.emit();
    }
    order.clear();
    s.emit();
    std::vector<int> expected;
    for (int round = 0; round < 20; ++round)
        expected.push_back(round);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(s.connection_count(), 20u);
}

TEST_F(SignalTest, UnconnectedAndMovedFromSignalsWorkLikeEmptyOnes) {
    // A signal makes its state at its first connection; before that, and after its state moved to
    // another signal, every operation behaves as on an empty signal.
    Signal<int> never;
    never.emit(1);
    never.disconnect_all();
    EXPECT_EQ(never.connection_count(), 0u);
    EXPECT_FALSE(never.has_connections());
    Connection none;
    EXPECT_FALSE(never.is_connected(none));

    std::vector<std::string> log;
    Signal<int> first;
    Connection a = first.connect([&](int v) { log.push_back(fmt::format("a{}", v)); });
    Signal<int> second(std::move(first));
    first.emit(2); // moved from: nothing runs
    second.emit(3);
    EXPECT_TRUE(second.is_connected(a));
    EXPECT_FALSE(first.is_connected(a));
    // The moved-from signal takes new connections of its own.
    first.connect([&](int v) { log.push_back(fmt::format("b{}", v)); });
    first.emit(4);
    // Moving an unconnected signal over a connected one cuts the old connections.
    second = std::move(never);
    second.emit(5);
    EXPECT_FALSE(a.is_connected());
    second.connect([&](int v) { log.push_back(fmt::format("c{}", v)); });
    second.emit(6);
    EXPECT_EQ(log, (std::vector<std::string>{"a3", "b4", "c6"}));
}
