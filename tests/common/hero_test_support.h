#pragma once

// A battlefield for heroes run through the headless harness: game state, delivery queue, a director
// double, spawn points with drop zones, and heroes set up from small class records.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/hero_gen_test_support.h"
#include "common/record_test_support.h"
#include "common/units_test_support.h"
#include "engine/core/deferred_queue.h"
#include "engine/nodes2d/area2d.h"
#include "engine/nodes2d/collision_shape2d.h"
#include "engine/testing/harness.h"
#include "interfaces/hero_hooks.h"
#include "resources/ability_resource.h"
#include "resources/char_class.h"
#include "scenes/characters/hero.h"
#include "services/file_manager.h"

namespace game::testing {

// A spawn point of the director: a position, a row and an id, and a drop zone the carried hero's
// pointer area detects.
class FakeSpawnPoint : public engine::Node2D, public HeroSpawnPoint {
public:
    static constexpr float ZONE_RADIUS = 12.0f;
    FakeSpawnPoint(int64_t row, int64_t index) : engine::Node2D("SpawnPoint"), row_(row), index_(index) {
        zone_ = create_child<engine::Area2D>("DropZone");
        zone_->create_child<engine::CollisionShape2D>("Shape", engine::Shape2D::circle(ZONE_RADIUS));
        zone_->set_collision_layer(Hero::DROP_ZONE_LAYER);
        zone_->set_collision_mask(0);
        zone_->set_monitoring(false);
    }
    engine::Vector2 point_position() const override { return get_global_position(); }
    int64_t point_row() const override { return row_; }
    int64_t point_index() const override { return index_; }
    bool is_occupied() const override { return occupied; }
    // Only a free point opens its drop zone.
    void set_occupied(bool value) override {
        occupied = value;
        zone_->set_monitorable(!value);
    }
    void touched() override { ++touches; }
    void left() override { ++leaves; }
    engine::Area2D* drop_zone() override { return zone_; }

    bool occupied = false;
    int touches = 0;
    int leaves = 0;

private:
    int64_t row_;
    int64_t index_;
    engine::Area2D* zone_;
};

class RecordingHeroHooks : public HeroBattleHooks {
public:
    std::vector<std::string> calls;
    HeroSpawnPoint* summon_point = nullptr;
    std::vector<Hero*> heroes;
    void report_synergy(Hero* unit, bool ready) override {
        calls.push_back((ready ? "ready:" : "synergy:") + unit->hero_name);
    }
    void report_evolved(Hero* unit) override {
        calls.push_back("evolved:" + unit->hero_name);
        for (Hero* h : heroes)
            h->check_synergy(heroes);
    }
    void define_rows() override { calls.push_back("define_rows"); }
    HeroSpawnPoint* get_associated_summon_point(int64_t, int64_t) override { return summon_point; }
    void compile_stats() override { calls.push_back("compile_stats"); }
    void show_character_sheet(Hero* unit) override { calls.push_back("sheet:" + unit->hero_name); }
    engine::Signal<>* new_character_added_signal() override { return &character_added; }
    bool magic_indicator() const override { return aiming; }
    bool pointer_picked() const override { return picked; }
    Character* summon_hero(Hero* owner, std::string_view path) override {
        calls.push_back("summon:" + owner->hero_name + ":" + std::string(path));
        return summoned;
    }
    engine::Signal<> character_added;
    bool aiming = false;
    // The battle has a pointer picker that routes the pointer to the heroes.
    bool picked = false;
    Character* summoned = nullptr;
};

class HeroTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<engine::testing::Harness>();
        engine::Node* root = harness->tree().get_root();
        gm = root->create_child<GameManager>(make_file_manager(root));
        gm->set_ascensions(ascension_builder());
        gm->set_records(shared_test_records());
        scene = harness->set_scene(std::make_unique<engine::Node2D>("Battle"));
        am = scene->create_child<AbilityManager>();
        director = scene->create_child<FakeDirector>();
        director->streams.set_seed(77);
        // The game state draws from the director's streams, as the game's both hold the root's.
        gm->set_rng(std::shared_ptr<RNG>(std::shared_ptr<RNG>(), &director->streams));
        director->game = gm;
        director->abilities = am;
        director->record_loader_handed = shared_test_records().get();
        gm->register_character_manager(director);
        am->register_battle(director, &effects);
    }
    void TearDown() override {
        am->clear_battle();
        harness.reset();
        gm = nullptr;
        engine::DeferredQueue::global().clear();
    }

    // The file manager the game state keeps its profile and settings with, made under the root before
    // the game state (none by default: nothing is kept).
    virtual FileManager* make_file_manager(engine::Node* /*root*/) { return nullptr; }

    // A class record: its key, the partner key its synergy needs, its passive tags.
    static engine::Ref<CharClass> make_class(const std::string& key, const std::string& syn_from = "",
                                             const std::string& passive = "") {
        auto c = engine::make_ref<CharClass>();
        c->char_name = key;
        c->synergy_name = key + "_SYN";
        c->syn_from = syn_from;
        c->art.char_texture = "assets/sprites/heroes/" + key + ".png";
        c->passive = ability_record(key + "_PASSIVE", passive);
        c->ability = ability_record(key + "_ABILITY", "(damage,physical)");
        c->synergy_ability = ability_record(key + "_SYN_ABILITY", "(damage,magical)");
        c->ultimate = ability_record("None");
        c->growth.base_health = 100;
        return c;
    }
    // Presses the left button at a point and holds it past the click limit (a hero there is picked up).
    void press_and_hold(engine::Vector2 at, double seconds = 0.25) {
        harness->move_mouse(at);
        harness->press_mouse(at);
        harness->advance_seconds(seconds);
    }
    // Moves the pointer, then lets a few frames run so the areas catch up.
    void move_to(engine::Vector2 to, int frames = 3) {
        harness->move_mouse(to);
        harness->advance_frames(frames);
    }
    FakeSpawnPoint* add_point(int64_t row, int64_t index, engine::Vector2 at) {
        auto* p = scene->create_child<FakeSpawnPoint>(row, index);
        p->set_position(at);
        points.push_back(p);
        return p;
    }
    // A prebuilt hero on a point (or at a position), through its entrance and into play.
    Hero* add_hero(const engine::Ref<CharClass>& cls, const std::string& name, double level,
                   engine::Vector2 at, FakeSpawnPoint* point = nullptr, bool enter = true,
                   const std::function<void(Hero&)>& prepare = {}) {
        auto hero = std::make_unique<Hero>();
        hero->hero_resource = cls;
        hero->prebuilt = true;
        hero->hero_name = name;
        hero->level = level;
        hero->max_health = 100.0;
        hero->current_health = 100.0;
        hero->growth().set_scaling_array(engine::Array{1, 1, 1, 1, 1, 1});
        hero->character_manager = director;
        hero->battle_hooks = &hooks;
        auto rules = std::make_unique<PassThroughTagRules>();
        rules->owner = hero.get();
        hero->tag_manager = std::move(rules);
        if (point != nullptr) {
            hero->row = point->point_row();
            hero->point_id = point->point_index();
        }
        if (prepare) prepare(*hero);
        Hero* h = scene->add_child(std::move(hero));
        h->set_position(point != nullptr ? point->get_position() : at);
        if (point != nullptr) {
            h->position_node = point;
            point->set_occupied(true);
        }
        director->heroes.push_back(h);
        hooks.heroes.push_back(h);
        if (enter) {
            harness->advance_frames(1);
            h->entered_play();
        }
        return h;
    }

    std::unique_ptr<engine::testing::Harness> harness;
    GameManager* gm = nullptr;
    engine::Node* scene = nullptr;
    AbilityManager* am = nullptr;
    FakeDirector* director = nullptr;
    RecordingEffects effects;
    RecordingHeroHooks hooks;
    std::vector<FakeSpawnPoint*> points;
};

} // namespace game::testing
