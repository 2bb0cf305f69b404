#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/weak_ref.h"

namespace engine {

// The nodes a manager hands out again and again (effects, labels, pickups, units): a node is made only
// while none waits, and one that is done is given back to wait for its next use. The pool owns nothing:
// the maker puts each new node where it lives (as a rule a child of the manager) and connects it to come
// back. A node freed while it waits is passed over; a node given back while it waits still waits once.
//
// Order: OLDEST_FIRST hands out the node that has waited longest, NEWEST_FIRST the one given back last.
template <class T> class NodePool {
public:
    enum class Order { OLDEST_FIRST, NEWEST_FIRST };

    explicit NodePool(Order order = Order::OLDEST_FIRST) : order_(order) {}

    // A waiting node, or when none waits the node `make()` returns (null: none is made, and null is
    // returned).
    template <class Make> T* take(Make&& make) {
        while (head_ < waiting_.size()) {
            WeakRef<T> next;
            if (order_ == Order::OLDEST_FIRST) {
                next = std::move(waiting_[head_++]);
            } else {
                next = std::move(waiting_.back());
                waiting_.pop_back();
            }
            if (head_ == waiting_.size()) {
                waiting_.clear(); // keeps its room
                head_ = 0;
            }
            if (T* node = next.get()) return node;
        }
        T* made = std::forward<Make>(make)();
        if (made != nullptr) made_.emplace_back(made);
        return made;
    }

    // The node waits for its next use.
    void give_back(T* node) {
        if (node == nullptr || is_waiting(node)) return;
        // The handed-out front makes way once it is half the list: moved, not made again.
        if (head_ > 0 && head_ * 2 >= waiting_.size()) drop_handed_out();
        waiting_.emplace_back(node);
    }
    // The node no longer waits (it has left for good).
    void forget(const T* node) {
        drop_handed_out();
        std::erase_if(waiting_, [node](const WeakRef<T>& w) { return w.get() == node; });
    }
    bool is_waiting(const T* node) const {
        for (size_t i = head_; i < waiting_.size(); ++i)
            if (waiting_[i].get() == node) return true;
        return false;
    }

    // Nodes made so far, and those waiting now.
    size_t made_count() const { return made_.size(); }
    size_t waiting_count() const { return waiting_.size() - head_; }
    // Calls f on every node made that still exists, in the order they were made.
    template <class F> void for_each_made(F&& f) const {
        for (const WeakRef<T>& w : made_)
            if (T* node = w.get()) f(node);
    }

private:
    void drop_handed_out() {
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }

    Order order_;
    // The nodes from head_ on wait, the longest-waiting first; a list rather than a queue, so that
    // steady use keeps its room instead of making and freeing blocks.
    std::vector<WeakRef<T>> waiting_;
    size_t head_ = 0;
    std::vector<WeakRef<T>> made_;
};

} // namespace engine
