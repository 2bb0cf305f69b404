#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/task.h"
#include "engine/ui/control.h"
#include "interfaces/combat_log_viewer_interface.h"
#include "resources/ability_report.h"
#include "resources/combat_log_buffer.h"
#include "resources/number_style.h"

namespace engine {
class Label;
class ScrollContainer;
class TextureRect;
class TranslationServer;
class VBoxContainer;
} // namespace engine

namespace game {

class BattleDirectorInterface;
class DamageLine;
class HealthGraph;
class LocalizedLabel;

// The combat-log viewer: what happened to one hero in the last 30 seconds of its fighting, newest
// first, beside a graph of its health over that time. A line that belongs to a cast can be inspected:
// the window then prints that cast's full report, target by target.
class DamageHistory : public engine::Control, public CombatLogViewerInterface {
public:
    const char* get_class_name() const override { return "DamageHistory"; }
    static constexpr int64_t WINDOW_MSEC = 30000;

    explicit DamageHistory(engine::TranslationServer& translations, std::string name = "DamageHistory");
    // The window's scene: header, line list, graph, details panel and close button.
    static std::unique_ptr<DamageHistory> create(engine::TranslationServer& translations);
    static void register_scene(engine::SceneRegistry& registry);

    // The log shown; set before the window enters the screen.
    engine::Ref<CombatLogBuffer> combat_log;
    void set_combat_log(const engine::Ref<CombatLogBuffer>& log) override { combat_log = log; }
    // How the player wants numbers written; set by the maker from the game state.
    NumberStyle numbers;
    // The director whose cast reports the lines are inspected by (none: a line shows no report).
    void set_battle_director(ServiceRef<BattleDirectorInterface> director) override {
        director_ = std::move(director);
    }
    std::function<std::unique_ptr<DamageLine>()> damage_line_scene;
    engine::Control* details_panel = nullptr;
    LocalizedLabel* details_label = nullptr;
    engine::TextureRect* details_icon = nullptr;
    std::unordered_map<int64_t, engine::WeakRef<DamageLine>> line_by_event_id_;
    engine::WeakRef<DamageLine> recent_child;

    engine::TextureRect* header_portrait = nullptr;
    LocalizedLabel* header_name = nullptr;
    LocalizedLabel* header_class = nullptr;
    engine::ScrollContainer* list_scroll = nullptr;
    engine::VBoxContainer* list = nullptr;
    engine::Control* graph_holder = nullptr;

    HealthGraph* graph() const;
    // The lines, newest first.
    std::vector<DamageLine*> lines() const;

    void inspect_damage(int64_t target_cast_id);
    // The report's text in the catalogue texts.
    static std::string format_ability_report(const engine::TranslationServer& texts, const AbilityReport& ar,
                                             NumberStyle style);
    void close();

protected:
    void _enter_tree() override;
    void _input(const engine::InputEvent& event) override;

private:
    void build_lines();
    engine::Task follow_hover(int64_t event_id);
    bool opened_ = false;
    bool closing_ = false;
    ServiceRef<BattleDirectorInterface> director_;
};

} // namespace game
