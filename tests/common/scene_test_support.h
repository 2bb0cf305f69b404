#pragma once

// Shared helpers for tests of the scene tree: a fixture with a fresh tree, its own input state and
// scene registry, and a node that records what happens to it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/deferred_queue.h"
#include "engine/input/input.h"
#include "engine/input/input_map.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"

namespace engine::testing {

// A shared event log: probes append "<name>:<event>" entries.
using EventLog = std::vector<std::string>;

// A node that logs its callbacks (and processes, when asked) into an EventLog.
class ProbeNode : public Node {
public:
    ProbeNode(std::string name, EventLog* log) : Node(std::move(name)), log_(log) {}

    double last_delta = -1.0;
    double last_physics_delta = -1.0;
    int process_count = 0;
    int physics_count = 0;
    bool handle_input = false;           // marks _input as handled
    bool handle_unhandled_input = false; // marks _unhandled_input as handled

protected:
    void _enter_tree() override { note("enter"); }
    void _ready() override { note("ready"); }
    void _exit_tree() override { note("exit"); }
    void _process(double delta) override {
        last_delta = delta;
        ++process_count;
        note("process");
    }
    void _physics_process(double delta) override {
        last_physics_delta = delta;
        ++physics_count;
    }
    void _input(const InputEvent&) override {
        note("input");
        if (handle_input) set_input_as_handled();
    }
    void _unhandled_input(const InputEvent&) override {
        note("unhandled");
        if (handle_unhandled_input) set_input_as_handled();
    }

private:
    void note(const char* what) {
        if (log_) log_->push_back(get_name() + ":" + what);
    }
    EventLog* log_;
};

// A fresh tree per test, with an Input and a SceneRegistry of its own.
class SceneTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;

    void SetUp() override {
        map.load_default();
        tree = std::make_unique<SceneTree>();
        tree->set_input(&input);
        tree->set_scene_registry(&registry);
    }
    void TearDown() override {
        tree.reset();
        DeferredQueue::global().clear();
    }

    Node* root() const { return tree->get_root(); }
    void frames(int count, double delta = FRAME) {
        for (int i = 0; i < count; ++i)
            tree->step(delta);
    }
    ProbeNode* add_probe(Node* parent, const std::string& name) {
        return parent->add_child(std::make_unique<ProbeNode>(name, &log));
    }

    InputMap map;
    Input input{&map};
    SceneRegistry registry;
    std::unique_ptr<SceneTree> tree;
    EventLog log;
};

} // namespace engine::testing
