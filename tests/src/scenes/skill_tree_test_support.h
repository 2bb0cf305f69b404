#pragma once

// The skill screen in the game as the game binary builds it (composition root, real game state, save
// service, fake store), with small hand-made trees for the graph rules and the shipped tree for the
// rest.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/io_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/i18n/translation_server.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/store/store_factory.h"
#include "engine/testing/harness.h"
#include "game_services.h"
#include "resources/keys/profile_keys.h"
#include "resources/skill_resource.h"
#include "scenes/objects/pan_zoom_camera.h"
#include "scenes/objects/skill_node.h"
#include "scenes/objects/skill_tooltip.h"
#include "scenes/screens/skill_screen.h"
#include "services/file_manager.h"
#include "services/game_manager.h"
#include "services/steam_manager.h"

namespace game::testing {

// One node of a small test tree.
struct NodeSpec {
    int id = 0;
    std::vector<int> from{};
    int64_t cost = 100;
    bool keystone = false;
    int exclusive_with = -1;
    bool activated = false;
    bool ignore_for_full = false;
    int64_t revision = 1;
    std::string name{};
    float x = 0.0f;
    float y = 0.0f;
};

class SkillTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::TranslationServer::singleton().set_locale("en");
        GameServices::register_scenes(registry);
        start_game();
    }
    void TearDown() override { stop_game(); }

    void start_game() {
        engine::testing::Harness::Options options;
        options.registry = &registry;
        harness = std::make_unique<engine::testing::Harness>(options);
        services = std::make_unique<GameServices>(
            harness->tree(), GameServices::Options{std::string(engine::StoreFactory::FAKE)});
        // Over the menu the root registered.
        registry.register_scene(std::string(GameManager::MAIN_MENU_SCENE),
                                [] { return std::make_unique<engine::Node>("MainMenu"); });
        harness->advance_frames(1);
        gm = services->game_manager();
        ASSERT_NE(gm, nullptr);
    }
    void stop_game() {
        if (gm != nullptr && services && services->file_manager()) services->file_manager()->flush_saves();
        screen = nullptr;
        harness.reset();
        services.reset();
        engine::DeferredQueue::global().clear();
        gm = nullptr;
    }
    // Quits and starts the game again on the same user folder (the profile is read from disk).
    void restart_game() {
        stop_game();
        start_game();
    }

    static engine::Ref<SkillResource> record(const NodeSpec& s) {
        auto r = engine::make_ref<SkillResource>();
        r->skill_name = s.name.empty() ? "Skill " + std::to_string(s.id) : s.name;
        r->skill_effect = "effect_" + std::to_string(s.id);
        r->skill_amount = 1;
        r->unlock_cost = s.cost;
        r->skill_color = engine::Color(0.5f, 0.8f, 0.3f, 1.0f);
        r->keystone = s.keystone;
        return r;
    }

    // Opens a screen holding the given tree (in this child order).
    // Opens a screen holding the given tree (in this child order); a fresh tree starts from an empty
    // skill part of the profile.
    SkillScreen* open(const std::vector<NodeSpec>& specs, bool fresh = true) {
        if (fresh) {
            gm->progress().unlocked_skills.clear();
            gm->progress().saved_skill_dict.clear();
            gm->progress().skill_tags.clear();
            gm->progress().infinite_skill_levels.clear();
        }
        std::unique_ptr<SkillScreen> made = SkillScreen::create(services->screen_services(), false);
        std::map<int, SkillNode*> by_id;
        for (const NodeSpec& s : specs) {
            auto* n = made->skill_tree->add_child(
                std::make_unique<SkillNode>(SkillScreen::node_services(services->screen_services()),
                                            SkillNode::NAME_PREFIX + std::to_string(s.id)));
            n->skill_resource = record(s);
            n->is_keystone = s.keystone;
            n->activated = s.activated;
            n->ignore_for_full = s.ignore_for_full;
            n->introduced_in_skill_tree_revision = s.revision;
            n->set_position(engine::Vector2(s.x == 0.0f && s.y == 0.0f ? float(s.id) * 40.0f : s.x, s.y));
            by_id[s.id] = n;
        }
        for (const NodeSpec& s : specs) {
            for (int f : s.from)
                by_id[s.id]->connects_from.emplace_back(by_id.at(f));
            if (s.exclusive_with >= 0)
                by_id[s.id]->exclusive_with = engine::WeakRef<SkillNode>(by_id.at(s.exclusive_with));
        }
        return show(std::move(made));
    }
    SkillScreen* open_shipped() { return show(SkillScreen::create(services->screen_services(), true)); }
    SkillScreen* show(std::unique_ptr<SkillScreen> made) {
        screen = harness->set_scene_as(std::move(made));
        harness->advance_frames(2);
        return screen;
    }

    SkillNode* node(int id) const {
        return dynamic_cast<SkillNode*>(
            screen->skill_tree->get_node_or_null(SkillNode::NAME_PREFIX + std::to_string(id)));
    }
    std::vector<int> activated_ids() const {
        std::vector<int> out;
        for (const auto& ref : screen->all_skills)
            if (const SkillNode* n = ref.get(); n && n->activated) out.push_back(int(n->skill_id));
        return out;
    }
    // Where a node of the plane shows on the canvas.
    static engine::Vector2 on_screen(const engine::Node2D* n) {
        return n->get_global_transform_with_canvas().get_origin();
    }
    void click_node(int id, engine::MouseButton button = engine::MOUSE_BUTTON_LEFT) {
        harness->click(on_screen(node(id)), button);
        harness->advance_frames(1);
    }
    // The open tooltip (one that is leaving does not count).
    SkillTooltip* tooltip() const {
        for (engine::Node* child : screen->get_children())
            if (auto* t = dynamic_cast<SkillTooltip*>(child); t && !t->is_leaving()) return t;
        return nullptr;
    }
    int64_t saved_points() {
        services->file_manager()->flush_saves();
        const engine::Dictionary profile = services->file_manager()->load_player_data();
        return profile.get(keys::profile::SKILL_POINTS, int64_t{-1}).as_int();
    }

    TempUserDir user_dir;
    engine::SceneRegistry registry;
    std::unique_ptr<engine::testing::Harness> harness;
    std::unique_ptr<GameServices> services;
    GameManager* gm = nullptr;
    SkillScreen* screen = nullptr;
};

} // namespace game::testing
