#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/object.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/core/weak_ref.h"
#include "engine/input/input_event.h"
#include "engine/scene/clock.h"
#include "engine/scene/node.h"
#include "engine/scene/task_scheduler.h"

namespace engine {

class AudioServer;
class Input;
class RenderServer;
class SceneRegistry;
class TextureCache;
class TranslationServer;
class SceneTreeTimer;
class Tween;

// The scene tree: the root node, the frame loop, pause and clocks, groups, input dispatch, timers,
// tweens, tasks and scene changes.
//
// One frame, `step(real_delta)`:
//   1. the frame counter advances, Input starts a new frame and `frame_started` is emitted;
//   2. queued input events are dispatched (see push_input);
//   3. fixed ticks: real time is accumulated and every full 1/60 s runs one tick (tasks waiting for a
//      tick resume, then `_physics_process(PHYSICS_STEP * time_scale)` on every node that can
//      process). At most MAX_PHYSICS_STEPS_PER_FRAME ticks run per frame; time beyond that is
//      dropped, so a slow frame never makes the next one slower;
//   4. tasks waiting for the next frame resume, then `_process(real_delta * time_scale)` on every
//      processing node that can process, then the internal pass (Timer, AnimationPlayer, ...), tree
//      timers, timed task waits and tweens;
//   5. deferred calls (DeferredQueue::global()) are flushed;
//   6. nodes queued for deletion (and scenes changed away) are deleted.
// `time_scale` slows or speeds both deltas (and every ENGINE and GAME clock); the number of ticks
// per second follows real time, so tick-counted logic keeps 60 ticks per real second. With the fixed
// logic step (see set_fixed_logic_step and set_logic_rate) every frame instead has a fixed length and
// one tick: the time scale and the logic rate change how many frames run, not how long they are.
class SceneTree : public Object {
public:
    static constexpr int PHYSICS_TICKS_PER_SECOND = 60;
    static constexpr double PHYSICS_STEP = 1.0 / PHYSICS_TICKS_PER_SECOND;
    static constexpr int MAX_PHYSICS_STEPS_PER_FRAME = 8;
    static constexpr double MAX_LOGIC_RATE = 16.0;

    SceneTree();
    ~SceneTree() override;
    const char* get_class_name() const override { return "SceneTree"; }

    // The tree made while no other existed (the game has only one); null once that tree is destroyed.
    static SceneTree* get_singleton();

    Node* get_root() const { return root_.get(); }

    // --- Frame loop ------------------------------------------------------------------------------
    // Runs one frame of real_delta seconds (negative, NaN or infinite counts as 0).
    void step(double real_delta);
    // Fixed logic step: each step() then runs zero or more whole frames of exactly 1/60 s for the
    // real time that has gathered (at most MAX_PHYSICS_STEPS_PER_FRAME), so what the tree does no
    // longer depends on how often it is stepped (a battle drawn at 30 or 144 frames per second plays
    // the same). Off by default.
    void set_fixed_logic_step(bool on);
    bool is_fixed_logic_step() const { return fixed_logic_step_; }
    // With the fixed logic step: how many fixed frames make 1/60 s of engine time (a game's speed
    // factor; 1 by default, values below 1 count as 1). Each frame then covers 1/(60 x rate) s of
    // engine time and runs exactly one fixed tick, so a clock that scales engine time by the rate
    // advances by exactly 1/60 s a frame at every rate: a faster game runs more frames, not longer
    // ones. Slow motion (the time scale) runs fewer frames per real second, never shorter ones. At a
    // time scale of 0 the frames run on, 60 a real second, with no engine time.
    void set_logic_rate(double rate);
    double get_logic_rate() const { return logic_rate_; }
    uint64_t get_frame() const { return frame_; }
    // True while a frame runs (from its input to its deferred calls and deletions).
    bool is_in_step() const { return in_step_; }
    uint64_t get_physics_frame() const { return physics_frame_; }
    // Total time on a clock since the tree was made (pause not considered).
    double get_elapsed_time(Clock clock) const { return elapsed_.get(clock); }
    // The deltas of the frame being run (or of the last one).
    const FrameTime& get_frame_time() const { return frame_time_; }
    // Drawn frames (calls of step()) per second of real time, measured over each whole second and
    // renewed once a second; 0 until the first second has passed.
    double get_frames_per_second() const { return frames_per_second_; }

    void set_paused(bool paused) { paused_ = paused; }
    bool is_paused() const { return paused_; }
    // Global time scale (slow motion); negative or NaN values become 0.
    void set_time_scale(double scale);
    double get_time_scale() const { return time_scale_; }
    // The factor of the GAME clock over the ENGINE clock (0 stops game time); negative -> 0.
    void set_game_speed(double speed);
    double get_game_speed() const { return game_speed_; }

    // --- Groups ----------------------------------------------------------------------------------
    // Members that are inside the tree, in the order they joined.
    std::vector<Node*> get_nodes_in_group(const StringName& group) const;
    Node* get_first_node_in_group(const StringName& group) const;
    int get_node_count_in_group(const StringName& group) const;
    bool has_group(const StringName& group) const { return get_node_count_in_group(group) > 0; }
    // Calls fn on every member (a snapshot taken at the call; members freed meanwhile are skipped).
    void call_group(const StringName& group, const std::function<void(Node*)>& fn);

    // --- Timers and tweens -----------------------------------------------------------------------
    // A one-shot timer owned by the tree; its `timeout` fires once. With process_always false, ENGINE
    // and GAME timers stop while the tree is paused.
    Ref<SceneTreeTimer> create_timer(double seconds, Clock clock = Clock::ENGINE, bool process_always = true);
    // A tween owned by the tree, bound to no node.
    Ref<Tween> create_tween();
    // Runs a tween made by create_tween that has ended (finished or killed) again from its first
    // step, with the same steps, settings and bound node, starting in the next tween pass as a new
    // one would: for a fade played at every use of a pooled effect. Returns false, and changes
    // nothing, for a tween that is still running or waiting to start.
    bool replay_tween(const Ref<Tween>& tween);
    // Tweens that are still running or waiting to start (bound ones included).
    std::vector<Ref<Tween>> get_processed_tweens() const;

    // --- Input -----------------------------------------------------------------------------------
    // Queues the event; it is dispatched at the start of the next step().
    void push_input(InputEventPtr event);
    // Dispatches at once: Input state, then `_input` on every node that takes input (reverse tree
    // order) until one marks it handled, then the GUI hook, then `_unhandled_input` (reverse order)
    // until handled. Events made up by Input's emulation follow through the same stages. A press of
    // KEY_AC_BACK (the platform's back button) then also emits go_back_requested.
    void dispatch_input(const InputEventPtr& event);
    void set_input_as_handled() { input_handled_ = true; }
    bool is_input_handled() const { return input_handled_; }
    // The GUI stage: returns true when the GUI consumed the event. The ui module installs it.
    using GuiInputHandler = std::function<bool(const InputEvent&)>;
    void set_gui_input_handler(GuiInputHandler handler) { gui_input_handler_ = std::move(handler); }
    // The Input state fed by dispatch (Input::get_singleton() unless replaced; not owned).
    Input& get_input() const { return *input_; }
    void set_input(Input* input);

    // --- Scenes ----------------------------------------------------------------------------------
    // Replaces the current scene with a fresh one built from the registry. An unknown path returns
    // ERR_CANT_OPEN and a builder that gives nothing ERR_CANT_CREATE; the old scene then stays. On
    // success the old scene leaves the tree at once, its tasks are cancelled and it is deleted at the
    // end of the frame; the new scene is the root's last child and current_scene.
    Error change_scene(std::string_view path);
    // Same with a scene built by the caller (null -> ERR_INVALID_PARAMETER).
    Error change_scene_to_node(std::unique_ptr<Node> scene);
    // Builds the current scene again from its path; ERR_UNCONFIGURED without a current scene path.
    Error reload_current_scene();
    // Removes the current scene (deleted at the end of the frame).
    void unload_current_scene();
    Node* get_current_scene() const { return current_scene_.get(); }
    // The registry used by change_scene (SceneRegistry::get_singleton() unless replaced; not owned).
    SceneRegistry& get_scene_registry() const { return *registry_; }
    void set_scene_registry(SceneRegistry* registry);

    // --- Servers ---------------------------------------------------------------------------------
    // The servers the nodes in this tree use, handed over by whoever runs the tree (none owned). The
    // texture cache and the texts are the process's own unless replaced; null restores them.
    TextureCache& textures() const { return *textures_; }
    void set_textures(TextureCache* textures);
    TranslationServer& translations() const { return *translations_; }
    void set_translations(TranslationServer* translations);
    // The sound and the drawing server the main loop was made with; until one is handed over, the
    // current one (null when there is none: a tree without sound or drawing). audio() lives with the
    // audio module, which builds on this one.
    AudioServer* audio() const;
    void set_audio(AudioServer* audio) { audio_ = audio; }
    RenderServer* render() const;
    void set_render(RenderServer* render) { render_ = render; }

    // --- Application requests --------------------------------------------------------------------
    // Asks the main loop to stop after this frame.
    void quit(int exit_code = 0);
    bool is_quit_requested() const { return quit_requested_; }
    int get_exit_code() const { return exit_code_; }
    // The platform asked to close the window (or the game sends the same request): emits
    // close_requested.
    void notify_close_request() { close_requested.emit(); }
    // The platform's back request (touch devices): emits go_back_requested.
    void notify_go_back_request() { go_back_requested.emit(); }

    // --- Deferred calls --------------------------------------------------------------------------
    // Runs fn at the end of this frame (dropped when owner is freed first).
    void call_deferred(std::function<void()> fn, const Object* owner = nullptr);

    // --- Signals ---------------------------------------------------------------------------------
    Signal<Node*> node_added;   // every node that enters the tree
    Signal<Node*> node_removed; // every node that leaves it
    Signal<> frame_started;     // start of each frame, before input, fixed ticks and processing
    Signal<> process_frame;     // start of the process phase of each frame
    Signal<> physics_frame;     // start of each fixed tick
    Signal<> close_requested;
    Signal<> go_back_requested;

    // Used by the task awaitables.
    detail::TaskScheduler& get_task_scheduler() { return scheduler_; }

private:
    friend class Node;
    friend class Tween;

    // A per-frame list in tree order. A node that joins is put in its place at once (found by halving
    // the list, and taking a nearby hole where there is one); one that joins while its list is being
    // walked waits in `pending` until the list's next pass. A node that leaves leaves a hole; holes are
    // closed up once they are many. Only a change that cannot be placed cheaply (a move among siblings,
    // a long shift) marks the list dirty, and a dirty list is collected again from the whole tree.
    // The entry of an asleep node of the internal list (Node::set_internal_asleep) is its pointer with
    // the lowest bit set: it keeps its place and the pass steps over it.
    struct ProcessList {
        std::vector<Node*> nodes;
        std::vector<std::pair<Node*, ObjectId>> pending;
        size_t holes = 0;
        bool dirty = false;
        // Where the last node placed went (a hint for the next one: the entry there may have moved).
        size_t last_placed = 0;
    };

    void physics_tick(double delta);
    // One frame. A negative tick count takes the fixed ticks from the real time gathered.
    void step_once(double real_delta, double engine_delta, int ticks);
    void process_pass();
    void flush_delete_queue();
    void rebuild_list(Node::List list);
    void collect_lists(Node* node, uint8_t lists);
    // Brings the list up to date before a pass walks it.
    void prepare_list(Node::List list);
    bool in_list(const Node* node, Node::List list) const;
    // What the node's entry in the list is while it is in it (see ProcessList).
    static Node* entry_for(Node* node, Node::List list);
    // Puts the node in its place in the list; false when that would take too long (the caller then
    // marks the list dirty).
    bool insert_in_order(Node* node, Node::List list);
    // The hole the node left when it last left the list, when that is still its place (the entries
    // nearest to it on both sides still come before and after it); NO_SLOT otherwise.
    static constexpr size_t NO_SLOT = static_cast<size_t>(-1);
    // (Both read chain_, the joining node's chain of ancestors.)
    size_t rejoin_slot(const Node* node, Node::List list) const;
    std::vector<const Node*> chain_;
    // Marks a list as being walked by a pass for the life of the guard (passes may nest).
    struct IteratingList {
        IteratingList(SceneTree& tree, Node::List list)
            : tree_(tree), bit_(static_cast<uint8_t>(1u << list)), was_(tree.iterating_lists_ & bit_) {
            tree_.iterating_lists_ = static_cast<uint8_t>(tree_.iterating_lists_ | bit_);
        }
        ~IteratingList() {
            if (!was_) tree_.iterating_lists_ = static_cast<uint8_t>(tree_.iterating_lists_ & ~bit_);
        }
        SceneTree& tree_;
        uint8_t bit_;
        bool was_;
    };
    uint8_t iterating_lists_ = 0;
    void run_input_stage(Node::List list, const InputEvent& event);

    // Called by Node.
    void list_add(Node* node, Node::List list);
    void list_remove(Node* node, Node::List list);
    // Marks the node's entry in the internal list asleep (stepped over by the pass) or awake.
    void list_sleep(Node* node, bool asleep);
    void group_add(const StringName& group, Node* node);
    void group_remove(const StringName& group, Node* node);
    void queue_delete(Node* node);
    void register_tween(const Ref<Tween>& tween);

    void process_timers(const FrameTime& time);
    void process_tweens(const FrameTime& time);
    Error swap_scene(std::unique_ptr<Node> scene);

    std::unique_ptr<Node> root_;
    WeakRef<Node> current_scene_;
    SceneRegistry* registry_ = nullptr;
    Input* input_ = nullptr;
    TextureCache* textures_ = nullptr;
    TranslationServer* translations_ = nullptr;
    AudioServer* audio_ = nullptr;
    RenderServer* render_ = nullptr;

    ProcessList lists_[Node::LIST_COUNT];
    std::unordered_map<StringName, std::vector<Node*>> groups_;
    std::vector<WeakRef<Node>> delete_queue_;
    std::vector<WeakRef<Node>> delete_spare_;
    std::vector<std::unique_ptr<Node>> scene_graveyard_;
    std::vector<Ref<SceneTreeTimer>> timers_;
    static constexpr size_t SPARE_TIMERS_MAX = 8192;
    std::vector<Ref<SceneTreeTimer>> spare_timers_; // fired, held by nothing else: reused by create_timer
    std::vector<Ref<SceneTreeTimer>> fired_timers_; // the timer pass's scratch list
    std::vector<Ref<Tween>> tweens_;
    std::vector<InputEventPtr> input_queue_;
    GuiInputHandler gui_input_handler_;
    detail::TaskScheduler scheduler_;

    uint64_t frame_ = 0;
    uint64_t physics_frame_ = 0;
    double physics_accumulator_ = 0.0; // in ticks
    bool fixed_logic_step_ = false;
    double logic_accumulator_ = 0.0; // in fixed frames
    double logic_rate_ = 1.0;
    double frames_per_second_ = 0.0;
    double rate_window_seconds_ = 0.0; // real time of the second being measured
    int64_t rate_window_frames_ = 0;
    FrameTime frame_time_;
    FrameTime elapsed_;
    double time_scale_ = 1.0;
    double game_speed_ = 1.0;
    bool paused_ = false;
    bool input_handled_ = false;
    bool in_step_ = false;
    bool quit_requested_ = false;
    int exit_code_ = 0;
};

} // namespace engine
