/*
 * Turns calls on the game's interfaces into lines of text in one vector. The test owns that vector
 * and hands its address to the fakes, so calls on different services land in a single sequence, in
 * the order they were made. Each fake gives RecordingNode its node name, and its overrides send
 * their call text through note(). The character manager and the glossary also answer from public
 * fields that a test sets beforehand.
 */
#pragma once

// Recording stand-ins for the services around the game state (battle director, HUD, windows, glossary,
// camera, adventure state, sound service, store client): each one is a Node implementing the game's
// interface and appends "<name>:<call>" to a shared log, so a test can check what was called and in
// which order.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"
#include "interfaces/adventure_manager_interface.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/camera_interface.h"
#include "interfaces/character_manager_interface.h"
#include "interfaces/glossary_interface.h"
#include "interfaces/hud_interface.h"
#include "interfaces/store_stats_interface.h"
#include "interfaces/window_interface.h"
#include "services/game_manager.h"

namespace game::testing {

using CallLog = std::vector<std::string>;

class RecordingNode : public engine::Node {
public:
    RecordingNode(std::string name, CallLog* log) : engine::Node(std::move(name)), log_(log) {}

protected:
    void note(const std::string& what) {
        // The node's current name is the prefix: "hud" and "show_game_over" give
        // "hud:show_game_over". With a null log the call is dropped.
        if (log_) log_->push_back(get_name() + ":" + what);
    }

private:
    // Not owned, so the vector must outlive the last call recorded through this node.
    CallLog* log_;
};

class FakeWindow : public RecordingNode, public WindowInterface {
public:
    using RecordingNode::RecordingNode;
    // What the window does on Escape besides the record (nothing when unset).
    std::function<void()> on_escape;
    void esc_pressed() override {
        // Recorded before the callback runs, so anything on_escape logs comes after the window's
        // own entry.
        note("esc_pressed");
        if (on_escape) on_escape();
    }
};

class FakeCharacterManager : public RecordingNode, public CharacterManagerInterface {
public:
    // Two managers sharing a log need different names for their entries to be told apart.
    explicit FakeCharacterManager(CallLog* log, std::string name = "character_manager")
        : RecordingNode(std::move(name), log) {}
    double average_level = 1.0;
    int64_t active_heroes = 0;
    // Reading the level or the hero count adds no entry, so an expected log does not depend on how
    // often they are asked for.
    double get_average_hero_level() const override { return average_level; }
    int64_t get_active_hero_count() const override { return active_heroes; }
    void used_potion() override { note("used_potion"); }
    void used_bomb() override { note("used_bomb"); }
    void used_contract() override { note("used_contract"); }
};

class FakeHud : public RecordingNode, public HudInterface {
public:
    explicit FakeHud(CallLog* log) : RecordingNode("hud", log) {}
    void esc_pressed() override { note("esc_pressed"); }
    void update_consumable(int64_t index, bool available) override {
        // Index 2 with true reads "update_consumable(2, true)", as fmt writes a bool as a word.
        note(fmt::format("update_consumable({}, {})", index, available));
    }
    void show_game_over() override { note("show_game_over"); }
};

// A glossary with a page history: back goes one page back while there is an earlier page.
class FakeGlossary : public RecordingNode, public GlossaryInterface {
public:
    explicit FakeGlossary(CallLog* log) : RecordingNode("glossary", log) {
        add_to_group(engine::StringName(GlossaryInterface::GROUP));
    }
    // Earlier pages left to go back to. goto_page does not raise it, so a test sets the depth
    // itself.
    int64_t pages_back = 0;
    void goto_page(const engine::Variant& target, bool navigating, bool from_ascension,
                   bool is_synergy) override {
        note(fmt::format("goto_page({}, {}, {}, {})", target.stringify(), navigating, from_ascension,
                         is_synergy));
    }
    bool mobile_back_pressed() override {
        note("mobile_back_pressed");
        // Starting from 2, two calls return true and bring the count to 0; the third returns false
        // and leaves it there. All three are logged, since the record comes before this check.
        if (pages_back <= 0) return false;
        --pages_back;
        return true;
    }
    void esc_pressed() override { note("esc_pressed"); }
};

class FakeCamera : public RecordingNode, public CameraInterface {
public:
    // Without a log the text entries are lost, but trauma still fills, which is enough for a test
    // that looks at shakes alone.
    explicit FakeCamera(CallLog* log = nullptr) : RecordingNode("camera", log) {}
    // Every shake asked for, in order.
    std::vector<double> trauma;
    void zoom_on_character(engine::Node* character, int64_t zoom_level) override {
        // A null character is logged as "null" instead of being asked for its name.
        note(fmt::format("zoom_on_character({}, {})", character != nullptr ? character->get_name() : "null",
                         zoom_level));
    }
    void add_trauma(double amount) override {
        trauma.push_back(amount);
        note(fmt::format("add_trauma({})", amount));
    }
};

class FakeAdventureManager : public RecordingNode, public AdventureManagerInterface {
public:
    explicit FakeAdventureManager(CallLog* log) : RecordingNode("adventure_manager", log) {}
    void reset() override { note("reset"); }
};

class FakeAudioManager : public RecordingNode, public AudioManagerInterface {
public:
    explicit FakeAudioManager(CallLog* log) : RecordingNode("audio_manager", log) {}
    void play_music(std::string_view clip_name) override {
        // The view is copied into a string first because it cannot be joined to one with +
        // directly.
        note("play_music(" + std::string(clip_name) + ")");
    }
};

class FakeStore : public RecordingNode, public StoreStatsInterface {
public:
    // Expected entries start with "steam_manager:", not with the class's name.
    explicit FakeStore(CallLog* log) : RecordingNode("steam_manager", log) {}
    void set_statistic(std::string_view stat, const engine::Variant& value, bool aggregate) override {
        note(fmt::format("set_statistic({}, {}, {})", stat, value.stringify(), aggregate));
    }
    void clear_battle_leaderboard() override { note("clear_battle_leaderboard"); }
};

} // namespace game::testing
