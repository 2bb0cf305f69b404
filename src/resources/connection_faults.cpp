#include "resources/connection_faults.h"

#include <mutex>

#include "engine/core/log.h"

namespace game {

namespace {

struct State {
    std::mutex mutex;
    std::vector<ConnectionFaults::Fault> faults;
    int64_t count = 0;
};

State& state() {
    static State* s = new State(); // never destroyed: units may report while the process ends
    return *s;
}

void report(std::string_view what, std::string_view where, bool stand_in) {
    State& s = state();
    bool first = true;
    {
        std::lock_guard lock(s.mutex);
        ++s.count;
        // Two reports are the same kind when what, where and stand_in all match. A new kind goes
        // to the end, which keeps the list in first-seen order.
        for (ConnectionFaults::Fault& f : s.faults) {
            if (f.what == what && f.where == where && f.stand_in == stand_in) {
                ++f.times;
                first = false;
                break;
            }
        }
        if (first) s.faults.push_back({std::string(what), std::string(where), stand_in, 1});
    }
    // Logging waits until the lock is released: the mutex is not recursive, so a log call that
    // reported again would block on it.
    if (!first) return;
    if (stand_in)
        engine::push_error("Failed connection: {} uses a stand-in for {}, although the game has the real one",
                           where, what);
    else
        engine::push_error("Failed connection: {} found no {}", where, what);
}

} // namespace

void ConnectionFaults::missing(std::string_view what, std::string_view where) {
    report(what, where, false);
}

void ConnectionFaults::stand_in(std::string_view what, std::string_view where) {
    report(what, where, true);
}

int64_t ConnectionFaults::count() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.count;
}

std::vector<ConnectionFaults::Fault> ConnectionFaults::faults() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.faults;
}

std::string ConnectionFaults::describe() {
    std::string out;
    for (const Fault& f : faults()) {
        out += f.where;
        out += f.stand_in ? " uses a stand-in for " : " found no ";
        out += f.what;
        out += " (" + std::to_string(f.times) + (f.times == 1 ? " time)\n" : " times)\n");
    }
    return out;
}

void ConnectionFaults::clear() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.faults.clear();
    s.count = 0;
}

} // namespace game
