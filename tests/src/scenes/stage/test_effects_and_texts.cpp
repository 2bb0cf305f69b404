#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/scene_test_support.h"
#include "engine/nodes2d/canvas_drawer.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/render/font.h"
#include "interfaces/battle_hud_interface.h"
#include "resources/keys/setting_keys.h"
#include "scenes/managers/effect_manager.h"
#include "scenes/managers/text_manager.h"
#include "scenes/objects/battle_camera.h"
#include "scenes/objects/battle_effect.h"
#include "scenes/objects/floating_text.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::StringName;
using engine::Variant;
using engine::Vector2;

// A pooled effect that records its starts and ends only when told.
class HeldEffect : public engine::Node, public AbilityEffectInterface {
public:
    HeldEffect() : engine::Node("HeldEffect") {}
    std::vector<AbilityFxSetup> starts;
    void setup_fx(const AbilityFxSetup& setup) override { starts.push_back(setup); }
    void end() { available.emit(); }
};

class EffectsTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        gm.settings() = GameManager::init_settings();
        auto made_effects = std::make_unique<EffectManager>();
        made_effects->game_manager = &gm;
        effects = root()->add_child(std::move(made_effects));
        effects->effect_factory = [this] {
            auto e = std::make_unique<HeldEffect>();
            made.push_back(e.get());
            return std::unique_ptr<engine::Node>(std::move(e));
        };
        effects->new_settings();
        auto made_texts = std::make_unique<TextManager>();
        made_texts->game_manager = &gm;
        texts = root()->add_child(std::move(made_texts));
    }
    void cosmetic(int count, bool ultimate = false) {
        for (int i = 0; i < count; ++i)
            effects->spawn_fx(StringName("slash"), nullptr, nullptr, 0, 1.0, 0, StringName(), -1, ultimate,
                              -1, false);
    }
    void end_all() {
        for (HeldEffect* e : made)
            e->end();
    }
    void set(std::string_view key, const Variant& v) { gm.settings().set(Variant(StringName(key)), v); }

    GameManager gm;
    EffectManager* effects = nullptr;
    TextManager* texts = nullptr;
    std::vector<HeldEffect*> made;
};

TEST_F(EffectsTest, RegularBudgetDropsThe49thCosmeticStartUntilTheNextFrame) {
    frames(1);
    cosmetic(49);
    EXPECT_EQ(effects->active_fx, 48);
    frames(1);
    cosmetic(1);
    EXPECT_EQ(effects->active_fx, 49);
}

TEST_F(EffectsTest, PriorityBudgetDropsThe17thUltimateAndIgnoresTheRunningCap) {
    set(keys::setting::VFX_LIMIT, int64_t{0});
    effects->new_settings();
    ASSERT_EQ(effects->vfx_limit, 50);
    for (int f = 0; f < 2; ++f) {
        frames(1);
        cosmetic(25);
    }
    ASSERT_EQ(effects->active_fx, 50);
    frames(1);
    cosmetic(1);
    EXPECT_EQ(effects->active_fx, 50) << "the running cap holds even at the start of a frame";
    cosmetic(17, true);
    EXPECT_EQ(effects->active_fx, 66) << "16 ultimate starts pass, the 17th is dropped";
}

TEST_F(EffectsTest, GameplayAreaEffectsBypassEveryLimitButSuppressedOnesCount) {
    set(keys::setting::VFX_LIMIT, int64_t{0});
    effects->new_settings();
    frames(1);
    cosmetic(48);
    cosmetic(16, true);
    const int64_t before = effects->active_fx;
    effects->spawn_fx(StringName("smash"), nullptr, nullptr, 0, 1.0, 7, StringName(), 5, false, -1, false);
    EXPECT_EQ(effects->active_fx, before + 1);
    effects->spawn_fx(StringName("smash"), nullptr, nullptr, 0, 1.0, 7, StringName(), 5, false, -1, true);
    EXPECT_EQ(effects->active_fx, before + 1) << "a suppressed callback makes it cosmetic";
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.back()->starts.back().target_size, 5);
    EXPECT_EQ(made.back()->starts.back().cast_id, 7);
}

TEST_F(EffectsTest, VfxSettingMapsIndicesAndTakesOtherValuesAsTheCap) {
    for (auto [setting, cap] :
         std::vector<std::pair<int64_t, int64_t>>{{0, 50}, {1, 100}, {2, 150}, {7, 7}, {300, 300}})
        EXPECT_EQ(EffectManager::vfx_cap_for(setting), cap) << setting;
    auto fresh = std::make_unique<EffectManager>("Other");
    fresh->game_manager = &gm;
    EffectManager* other = root()->add_child(std::move(fresh));
    set(keys::setting::ABILITY_VFX_SCALE, 0.5);
    set(keys::setting::VFX_LIMIT, int64_t{1});
    gm.settings_changed.emit();
    EXPECT_DOUBLE_EQ(other->current_scale, 0.5) << "a settings change is read at once";
    EXPECT_EQ(other->vfx_limit, 100);
    effects->new_settings();
    frames(1);
    cosmetic(1);
    EXPECT_DOUBLE_EQ(made.back()->starts.back().target_scale, 0.5);
}

TEST_F(EffectsTest, PoolReusesTheMostRecentlyReturnedAndReturnsToZeroActive) {
    frames(1);
    cosmetic(3);
    ASSERT_EQ(made.size(), 3u);
    made[0]->end();
    made[2]->end();
    EXPECT_EQ(effects->active_fx, 1);
    cosmetic(1);
    EXPECT_EQ(made[2]->starts.size(), 2u) << "last returned is reused first";
    EXPECT_EQ(made.size(), 3u) << "no new effect while one is idle";
    made[2]->end();
    made[1]->end();
    EXPECT_EQ(effects->active_fx, 0);
    EXPECT_EQ(effects->idle_count(), effects->pool_size());
}

TEST_F(EffectsTest, EffectsMadeAheadWaitOutsideTheTreeAndJoinInTheirOrderOnlyWhenThePoolRunsDry) {
    effects->prepare_pool(3);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(effects->made_ahead_count(), 3u);
    EXPECT_EQ(effects->pool_size(), 0u);
    EXPECT_EQ(effects->get_child_count(), 0) << "nothing waits in the tree";
    for (HeldEffect* e : made)
        EXPECT_FALSE(e->is_inside_tree());
    frames(1);
    cosmetic(1);
    EXPECT_EQ(made[0]->starts.size(), 1u) << "the first made is the first used";
    EXPECT_TRUE(made[0]->is_inside_tree());
    EXPECT_FALSE(made[1]->is_inside_tree());
    made[0]->end();
    cosmetic(1);
    EXPECT_EQ(made[0]->starts.size(), 2u) << "one given back is used before one made ahead";
    cosmetic(3);
    EXPECT_EQ(made[1]->starts.size(), 1u);
    EXPECT_EQ(made[2]->starts.size(), 1u);
    EXPECT_EQ(made.size(), 4u) << "a new effect only once those made ahead are used";
    EXPECT_EQ(effects->made_ahead_count(), 0u);
    EXPECT_EQ(effects->pool_size(), 4u);
    effects->prepare_pool(3);
    EXPECT_EQ(made.size(), 4u) << "the pool already holds more than asked";
}

TEST_F(EffectsTest, EffectsPlannedAheadAreMadeAFewAtATimeAndOnesAskedForFirstCountTowardsThePlan) {
    effects->prepare_over_frames(5);
    EXPECT_TRUE(made.empty()) << "planning makes nothing yet";
    EXPECT_TRUE(effects->make_some_ahead(2));
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(effects->made_ahead_count(), 2u);
    EXPECT_EQ(effects->get_child_count(), 0) << "those made ahead wait outside the tree";
    frames(1);
    // Three asked for before the plan is met: two made ahead, then one made at once.
    cosmetic(3);
    EXPECT_EQ(made[0]->starts.size(), 1u);
    EXPECT_EQ(made[1]->starts.size(), 1u);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[2]->starts.size(), 1u);
    EXPECT_EQ(effects->pool_size(), 3u);
    EXPECT_FALSE(effects->make_some_ahead(5)) << "the pool's three and two made ahead meet the plan";
    EXPECT_EQ(made.size(), 5u);
    EXPECT_EQ(effects->made_ahead_count(), 2u);
    EXPECT_FALSE(effects->make_some_ahead(5));
    EXPECT_EQ(made.size(), 5u) << "nothing more once the plan is met";
}

TEST_F(EffectsTest, NothingIsMadeAheadWithoutAFactoryOrFromOneThatMakesNothing) {
    effects->prepare_over_frames(4);
    effects->effect_factory = [] { return std::unique_ptr<engine::Node>(); };
    EXPECT_FALSE(effects->make_some_ahead(4)) << "a factory that makes nothing ends the plan";
    EXPECT_EQ(effects->made_ahead_count(), 0u);
    effects->effect_factory = nullptr;
    EXPECT_FALSE(effects->make_some_ahead(4));
    EXPECT_EQ(effects->made_ahead_count(), 0u);
}

TEST(BattleEffectTest, FamiliesAndReach) {
    EXPECT_EQ(BattleEffect::family_of("ultimate_slash"), "fx_slash");
    EXPECT_EQ(BattleEffect::family_of("heal_sparkle"), "fx_heal");
    EXPECT_EQ(BattleEffect::family_of("fireball"), "fx_fire");
    EXPECT_EQ(BattleEffect::family_of("smash"), "fx_hit");
    EXPECT_DOUBLE_EQ(BattleEffect::reach_of(12), 70.0);
    EXPECT_DOUBLE_EQ(BattleEffect::reach_of(10), 60.0);
    EXPECT_DOUBLE_EQ(BattleEffect::reach_of(15), 90.0);
}

TEST_F(EffectsTest, StockEffectWithoutATargetReturnsAtOnce) {
    effects->effect_factory = [] { return std::unique_ptr<engine::Node>(std::make_unique<BattleEffect>()); };
    frames(1);
    effects->spawn_fx(StringName("slash"), nullptr, nullptr, 0, 1.0, 0, StringName(), -1, false, -1, false);
    EXPECT_EQ(effects->active_fx, 0);
    EXPECT_EQ(effects->regular_starts_this_frame(), 1) << "the start still counts against the budget";
}

// --- floating texts ------------------------------------------------------------------------------

FloatingText* last_label(TextManager* texts) {
    FloatingText* found = nullptr;
    for (engine::Node* child : texts->get_children())
        if (auto* t = dynamic_cast<FloatingText*>(child); t != nullptr && t->is_showing()) found = t;
    return found;
}

// A spot of its own for the i-th unit, far enough from the others that no text of one crosses
// another's (a unit's texts share a budget; the caps count over all units).
Vector2 unit_spot(int i) {
    return Vector2(12.0f + 18.0f * static_cast<float>(i % 26), 80.0f + 34.0f * static_cast<float>(i / 26));
}

TEST_F(EffectsTest, LabelCapsByKind) {
    int unit = 0;
    for (int i = 0; i < 50; ++i)
        texts->spawn_text("12", FloatingText::DAMAGE, unit_spot(unit++));
    ASSERT_EQ(texts->active_labels, 50);
    texts->spawn_text("13", FloatingText::DAMAGE, unit_spot(unit++));
    EXPECT_EQ(texts->active_labels, 50) << "damage numbers stop at 50";
    texts->spawn_text("99", FloatingText::SPECIAL_DAMAGE, unit_spot(unit++));
    texts->spawn_text("5", FloatingText::HEAL, unit_spot(unit++));
    texts->spawn_text("Slash", FloatingText::ABILITY, Vector2(320, 235)); // a name needs the free strip
    EXPECT_EQ(texts->active_labels, 53);
    while (texts->active_labels < 100)
        texts->spawn_text("7", TextManager::COIN_KIND, unit_spot(unit++));
    texts->spawn_text("7", TextManager::COIN_KIND, unit_spot(unit++));
    EXPECT_EQ(texts->active_labels, 100) << "coin texts stop at 100";
    // The wider lines on a free strip under the crowd.
    texts->spawn_text("Level Up!", FloatingText::SPECIAL_DAMAGE, Vector2(120, 235));
    EXPECT_EQ(texts->active_labels, 101) << "Level Up! shows at 100";
    texts->spawn_text("Level Up!", FloatingText::SPECIAL_DAMAGE, Vector2(240, 235));
    EXPECT_EQ(texts->active_labels, 101) << "but not above 100";
    texts->spawn_text("50", FloatingText::COIN, Vector2(40, 235));
    texts->spawn_text("Doom", FloatingText::ULTIMATE, Vector2(400, 235));
    EXPECT_EQ(texts->active_labels, 103) << "kinds 4 and 5 always show";
}

// A crowded moment on one unit: ten hits, a heal and five casts in a burst. It keeps to its budget of
// names and numbers, the newest shown; no two of its lines start over each other.
TEST_F(EffectsTest, OneUnitsTextsStackWithinItsBudgetInsteadOfPilingUp) {
    const Vector2 head(200, 120);
    for (int i = 0; i < 10; ++i)
        texts->spawn_text(std::to_string(100 + i),
                          i % 3 == 0 ? FloatingText::SPECIAL_DAMAGE : FloatingText::DAMAGE, head);
    texts->spawn_text("25", FloatingText::HEAL, head);
    const char* casts[] = {"Slash", "Arcane Bolt", "Shadow Flurry", "Steel Whirlwind", "Doom"};
    for (const char* name : casts)
        texts->spawn_text(name, name == std::string("Doom") ? FloatingText::ULTIMATE : FloatingText::ABILITY,
                          head);
    texts->spawn_text("3", FloatingText::DAMAGE, Vector2(300, 120)); // another unit keeps its own
    const std::vector<FloatingText*> lines = texts->showing_at(head);
    int names = 0, numbers = 0;
    std::vector<std::string> shown;
    for (FloatingText* line : lines) {
        const bool name =
            line->label() == FloatingText::Label::ABILITY || line->label() == FloatingText::Label::ULTIMATE;
        (name ? names : numbers) += 1;
        shown.push_back(line->shown_text());
    }
    EXPECT_EQ(numbers, TextManager::NUMBERS_PER_UNIT);
    EXPECT_EQ(names, TextManager::NAMES_PER_UNIT);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "+25"), shown.end()) << "the newest number shows";
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Doom"), shown.end()) << "the newest name shows";
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Slash"), shown.end()) << "the oldest name gave way";
    for (size_t a = 0; a < lines.size(); ++a)
        for (size_t b = a + 1; b < lines.size(); ++b)
            EXPECT_FALSE(lines[a]->start_rect().intersects(lines[b]->start_rect()))
                << lines[a]->shown_text() << " over " << lines[b]->shown_text();
    EXPECT_EQ(texts->showing_at(Vector2(300, 120)).size(), 1u);
    EXPECT_EQ(texts->active_labels, TextManager::NUMBERS_PER_UNIT + TextManager::NAMES_PER_UNIT + 1);
}

// A word that comes again while it still shows counts up on its line; later it starts a new one.
TEST_F(EffectsTest, ARepeatedWordCountsUpOnItsLine) {
    const Vector2 head(150, 150);
    for (int i = 0; i < 3; ++i)
        texts->spawn_text("DODGED", FloatingText::DAMAGE, head);
    std::vector<FloatingText*> lines = texts->showing_at(head);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->shown_text(), "DODGED x3");
    texts->spawn_text("BLOCKED", FloatingText::DAMAGE, head);
    EXPECT_EQ(texts->showing_at(head).size(), 2u) << "another word takes a line of its own";
    texts->spawn_text("Slash", FloatingText::ABILITY, head);
    texts->spawn_text("Slash", FloatingText::ABILITY, head);
    EXPECT_EQ(texts->showing_at(head).size(), 3u);
    EXPECT_EQ(texts->showing_at(head).back()->shown_text(), "Slash") << "a cast's name is never counted";
    // Two neighbours casting the same ability: one line counts them; a unit across the field has its own.
    texts->spawn_text("Purifying Light", FloatingText::ABILITY, Vector2(40, 120));
    texts->spawn_text("Purifying Light", FloatingText::ABILITY, Vector2(52, 140));
    ASSERT_EQ(texts->showing_at(Vector2(40, 120)).size(), 1u);
    EXPECT_EQ(texts->showing_at(Vector2(40, 120)).front()->shown_text(), "Purifying Light x2");
    EXPECT_TRUE(texts->showing_at(Vector2(52, 140)).empty());
    texts->spawn_text("Purifying Light", FloatingText::ABILITY, Vector2(400, 140));
    EXPECT_EQ(texts->showing_at(Vector2(400, 140)).size(), 1u);
    frames(70); // past the time a word may join
    texts->spawn_text("DODGED", FloatingText::DAMAGE, head);
    lines = texts->showing_at(head);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()->shown_text(), "DODGED");
}

// Texts of units at the field's edges, and of a unit under the HUD's top parts (band, readout, item
// and boss bars), are held on the field below them for the whole rise.
TEST_F(EffectsTest, TextsStayOnTheCanvasBelowTheHudsTopParts) {
    struct Case {
        const char* text;
        int64_t mode;
        Vector2 spot;
    };
    const Case cases[] = {{"Steel Whirlwind", FloatingText::ABILITY, Vector2(4, 130)},
                          {"Arcane Bolt", FloatingText::ULTIMATE, Vector2(476, 200)},
                          {"12.5k", FloatingText::DAMAGE, Vector2(478, 262)},
                          {"Shadow Flurry", FloatingText::ABILITY, Vector2(240, 8)},
                          {"+40", TextManager::COIN_KIND, Vector2(-20, -20)}};
    const engine::Rect2 area = FloatingText::VISIBLE_AREA;
    for (const Case& c : cases) {
        texts->spawn_text(c.text, c.mode, c.spot);
        for (FloatingText* line : texts->showing_at(c.spot)) {
            for (const engine::Rect2& r : {line->start_rect(), line->risen_rect()}) {
                EXPECT_GE(r.position.x, area.position.x - 0.01f) << c.text;
                EXPECT_GE(r.position.y, area.position.y - 0.01f) << c.text;
                EXPECT_LE(r.position.x + r.size.x, area.position.x + area.size.x + 0.01f) << c.text;
                EXPECT_LE(r.position.y + r.size.y, area.position.y + area.size.y + 0.01f) << c.text;
            }
        }
    }
    frames(30);
    for (const Case& c : cases)
        for (FloatingText* line : texts->showing_at(c.spot))
            EXPECT_GE(line->get_position().y, area.position.y) << c.text << " mid-rise";
}

// Every floating line as this frame draws it: its text and its box on the canvas.
std::vector<std::pair<std::string, engine::Rect2>> drawn_lines(engine::SceneTree& tree) {
    std::vector<std::pair<std::string, engine::Rect2>> out;
    engine::CanvasRenderer renderer;
    for (const engine::CanvasRenderer::DrawItem& d : renderer.collect(tree)) {
        if (dynamic_cast<FloatingText*>(d.item) == nullptr) continue;
        const engine::CanvasDrawer& drawer = d.item->get_canvas_drawer();
        for (const engine::CanvasDrawer::Command& c : drawer.get_commands())
            if (c.op == engine::CanvasDrawer::Op::STRING && c.font) {
                const std::string& text = drawer.get_string(c);
                out.emplace_back(
                    text, d.transform.xform(engine::Rect2(c.a, c.font->get_string_size(text, c.text.size))));
            }
    }
    return out;
}

// Units at the field's left and right edges show their lines while the camera leans in for a full
// shake and while an ultimate's zoom glides toward an edge: every frame, every line is drawn wholly on
// the field part of the canvas, clear of the readout's corner.
TEST_F(EffectsTest, TextsStayWhollyOnTheCanvasWhileTheCameraZoomsAndShakes) {
    auto* camera = root()->create_child<BattleCamera>();
    camera->set_position(Vector2(240, 135));
    camera->make_current();
    frames(1);
    struct Case {
        const char* text;
        int64_t mode;
        Vector2 spot;
    };
    const Case cases[] = {{"Loaded Dice", FloatingText::ABILITY, Vector2(3, 150)},
                          {"Level Up!", FloatingText::DAMAGE, Vector2(6, 200)},
                          {"Purifying Light", FloatingText::ULTIMATE, Vector2(10, 240)},
                          {"1234", FloatingText::SPECIAL_DAMAGE, Vector2(474, 150)},
                          {"Steel Whirlwind", FloatingText::ABILITY, Vector2(70, 70)}};
    auto check_frame = [&](const char* when, int frame) {
        for (const auto& [text, r] : drawn_lines(*tree)) {
            const engine::Rect2& area = FloatingText::VISIBLE_AREA;
            EXPECT_TRUE(area.grow(0.01f).encloses(r))
                << text << " " << when << " frame " << frame << ": " << r.position.x << "," << r.position.y
                << " " << r.size.x << "x" << r.size.y;
            EXPECT_FALSE(r.grow(-0.01f).intersects(FloatingText::READOUT_CORNER))
                << text << " " << when << " under the readout, frame " << frame;
        }
    };
    auto spawn_all = [&] {
        for (const Case& c : cases)
            texts->spawn_text(c.text, c.mode, c.spot);
    };
    spawn_all();
    camera->add_trauma(1.0);
    size_t seen = 0;
    for (int i = 0; i < 50; ++i) {
        frames(1);
        seen = std::max(seen, drawn_lines(*tree).size());
        check_frame("shaking", i);
    }
    EXPECT_GT(camera->get_zoom().x, 1.0f) << "the shake still leans in";
    EXPECT_EQ(seen, std::size(cases)) << "every line shows";
    frames(120);
    auto* hero = root()->create_child<engine::Node2D>("Hero");
    hero->set_position(Vector2(4, 250));
    spawn_all();
    camera->zoom_on_character(hero, 1);
    for (int i = 0; i < 40; ++i) {
        frames(1);
        check_frame("zooming", i);
    }
}

// A HUD that lays two boss bars over the field.
class CoveringHud : public engine::Node, public BattleHudInterface {
public:
    CoveringHud() : engine::Node("CoveringHud") {}
    std::vector<engine::Rect2> bars{engine::Rect2(140, 65, 200, 18), engine::Rect2(140, 84, 200, 18)};
    void field_cover(std::vector<engine::Rect2>& out) const override {
        out.insert(out.end(), bars.begin(), bars.end());
    }
};

// Units just under the boss bars: each line they show, also one grown by a neighbour's cast or a
// repeated word, rises clear of the bars and of every other line; with the HUD gone the field is free.
TEST_F(EffectsTest, TextsKeepClearOfTheBossBarsAndOfEachOther) {
    auto* hud = root()->create_child<CoveringHud>();
    texts->hud = ServiceRef<BattleHudInterface>(hud);
    struct Case {
        const char* text;
        int64_t mode;
        Vector2 spot;
    };
    const Case cases[] = {{"Sticky Bite", FloatingText::ABILITY, Vector2(330, 104)},
                          {"Sticky Bite", FloatingText::ABILITY, Vector2(345, 112)},
                          {"Cleave", FloatingText::ABILITY, Vector2(130, 100)},
                          {"Doom", FloatingText::ULTIMATE, Vector2(240, 96)},
                          {"1234", FloatingText::DAMAGE, Vector2(240, 96)},
                          {"DODGED", FloatingText::DAMAGE, Vector2(200, 104)},
                          {"DODGED", FloatingText::DAMAGE, Vector2(200, 104)},
                          {"88", FloatingText::HEAL, Vector2(200, 104)},
                          {"+40", TextManager::COIN_KIND, Vector2(150, 90)}};
    for (const Case& c : cases)
        texts->spawn_text(c.text, c.mode, c.spot);
    std::vector<FloatingText*> shown;
    for (engine::Node* child : texts->get_children())
        if (auto* t = dynamic_cast<FloatingText*>(child); t != nullptr && t->is_showing()) shown.push_back(t);
    ASSERT_GE(shown.size(), 4u) << "most lines find a free place";
    bool grown = false;
    for (size_t a = 0; a < shown.size(); ++a) {
        const engine::Rect2 path = shown[a]->start_rect().merge(shown[a]->risen_rect());
        grown = grown || shown[a]->repeats() > 1;
        for (const engine::Rect2& bar : hud->bars)
            EXPECT_FALSE(path.intersects(bar)) << shown[a]->shown_text() << " crosses a boss bar";
        for (size_t b = a + 1; b < shown.size(); ++b)
            EXPECT_FALSE(path.intersects(shown[b]->start_rect().merge(shown[b]->risen_rect())))
                << shown[a]->shown_text() << " over " << shown[b]->shown_text();
    }
    EXPECT_TRUE(grown) << "the neighbours' cast and the repeated word count up";
    frames(90);
    hud->queue_free();
    frames(1);
    texts->spawn_text("Cleave", FloatingText::ABILITY, Vector2(240, 96));
    ASSERT_EQ(texts->showing_at(Vector2(240, 96)).size(), 1u);
    EXPECT_FLOAT_EQ(texts->showing_at(Vector2(240, 96)).front()->start_position().y, 96.0f)
        << "no HUD: the name starts at the head";
}

// However many lines show elsewhere on the field, a unit's lines take the same places, grow ("x2")
// and give way alike, and a line with no free place is left out alike: the places are weighed one by
// one while few lines show and all in one pass over a crowded field.
TEST_F(EffectsTest, ACrowdedFieldPlacesEachLineAsAQuietOneDoes) {
    auto* hud = root()->create_child<CoveringHud>();
    texts->hud = ServiceRef<BattleHudInterface>(hud);
    struct Spawn {
        const char* text;
        int64_t mode;
        Vector2 spot;
    };
    using F = FloatingText;
    // Each burst stays under eight lines with the two bars, so on its own its places are weighed one by one.
    const std::vector<std::vector<Spawn>> bursts = {
        // Hits and a heal on one unit, and a neighbour's: the places below, beside and lower.
        {{"120", F::DAMAGE, Vector2(200, 140)},
         {"35", F::SPECIAL_DAMAGE, Vector2(200, 140)},
         {"18", F::HEAL, Vector2(200, 140)},
         {"Cleave", F::ABILITY, Vector2(200, 140)},
         {"1234", F::DAMAGE, Vector2(206, 150)},
         {"Slash", F::ABILITY, Vector2(204, 146)}},
        // Under the boss bars: a neighbour's cast and a repeated word count up and move.
        {{"Sticky Bite", F::ABILITY, Vector2(330, 104)},
         {"Sticky Bite", F::ABILITY, Vector2(345, 112)},
         {"DODGED", F::DAMAGE, Vector2(200, 104)},
         {"DODGED", F::DAMAGE, Vector2(200, 104)},
         {"88", F::HEAL, Vector2(200, 104)},
         {"Doom", F::ULTIMATE, Vector2(240, 96)}},
        // In the corner under the readout, where the places run out.
        {{"1", F::DAMAGE, Vector2(10, 10)},
         {"2", F::SPECIAL_DAMAGE, Vector2(10, 10)},
         {"3", F::HEAL, Vector2(12, 14)},
         {"Bash", F::ABILITY, Vector2(10, 10)},
         {"Bash", F::ABILITY, Vector2(30, 20)}},
        // A neighbour's number just right of the head covers the place below it, not the one to its left.
        {{"120", F::DAMAGE, Vector2(222, 160)}, {"120", F::DAMAGE, Vector2(200, 140)}},
        // A word grown past a neighbour's number moves aside; the place it left is free again.
        {{"99", F::DAMAGE, Vector2(236, 200)},
         {"DODGED", F::DAMAGE, Vector2(200, 200)},
         {"DODGED", F::DAMAGE, Vector2(200, 200)},
         {"5", F::DAMAGE, Vector2(200, 200)}}};
    struct Shown {
        std::string text;
        Vector2 start;
        bool operator==(const Shown&) const = default;
    };
    const auto play = [&](const std::vector<Spawn>& burst, bool crowded) {
        int64_t elsewhere = 0;
        if (crowded) {
            // Numbers in the bottom right corner, far from every burst.
            for (int i = 0; i < 12; ++i)
                texts->spawn_text("7", F::HEAL,
                                  Vector2(370.0f + 30.0f * static_cast<float>(i % 4),
                                          190.0f + 25.0f * static_cast<float>(i / 4)));
            elsewhere = texts->active_labels;
            EXPECT_GE(elsewhere, 8) << "the field is crowded";
        }
        for (const Spawn& s : burst)
            texts->spawn_text(s.text, s.mode, s.spot);
        std::vector<FloatingText*> lines;
        for (const Spawn& s : burst)
            for (FloatingText* line : texts->showing_at(s.spot))
                if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
        std::vector<Shown> out;
        for (size_t a = 0; a < lines.size(); ++a) {
            out.push_back(Shown{lines[a]->shown_text(), lines[a]->start_position()});
            const engine::Rect2 path = lines[a]->start_rect().merge(lines[a]->risen_rect());
            for (size_t c = a + 1; c < lines.size(); ++c)
                EXPECT_FALSE(path.intersects(lines[c]->start_rect().merge(lines[c]->risen_rect())))
                    << lines[a]->shown_text() << " over " << lines[c]->shown_text();
        }
        out.push_back(Shown{"lines", Vector2(static_cast<float>(texts->active_labels - elsewhere), 0.0f)});
        frames(90);
        EXPECT_EQ(texts->active_labels, 0);
        return out;
    };
    for (size_t b = 0; b < bursts.size(); ++b) {
        const std::vector<Shown> quiet = play(bursts[b], false);
        const std::vector<Shown> crowded = play(bursts[b], true);
        ASSERT_EQ(quiet.size(), crowded.size()) << "burst " << b;
        for (size_t i = 0; i < quiet.size(); ++i)
            EXPECT_TRUE(quiet[i] == crowded[i])
                << "burst " << b << ": " << quiet[i].text << " at " << quiet[i].start.x << ","
                << quiet[i].start.y << " on a quiet field, " << crowded[i].text << " at "
                << crowded[i].start.x << "," << crowded[i].start.y << " on a crowded one";
    }
}

// A word grown past a neighbour's number moves aside; the next number on the unit is weighed against
// where the word is now, not where it was, and starts beside it.
TEST_F(EffectsTest, ALineMovedAsideFreesThePlaceItLeft) {
    const Vector2 head(200, 200);
    texts->spawn_text("99", FloatingText::DAMAGE, Vector2(236, 200));
    texts->spawn_text("DODGED", FloatingText::DAMAGE, head);
    const FloatingText* word = last_label(texts);
    ASSERT_NE(word, nullptr);
    const Vector2 first = word->start_position();
    texts->spawn_text("DODGED", FloatingText::DAMAGE, head);
    ASSERT_EQ(word->shown_text(), "DODGED x2");
    EXPECT_LT(word->start_position().x, first.x) << "the grown word moved aside, off the neighbour's number";
    texts->spawn_text("5", FloatingText::DAMAGE, head);
    const FloatingText* number = last_label(texts);
    ASSERT_NE(number, nullptr);
    ASSERT_EQ(number->shown_text(), "5");
    EXPECT_FLOAT_EQ(number->start_position().y, first.y) << "the number starts a line under the head";
    EXPECT_GT(number->start_position().x, word->start_position().x) << "beside the word, where it was";
}

// The manager keeps the sizes of lines it measured; every line, new or shown before, one that shares
// its kept place with another or one too long to keep, is as wide as the font measures it.
TEST_F(EffectsTest, EveryLineTakesItsOwnMeasuredSize) {
    engine::Ref<engine::Font> font = engine::Font::load(FloatingText::FONT_PATH);
    if (!font) font = engine::Font::get_default();
    ASSERT_TRUE(font);
    std::vector<std::string> lines;
    // Lines of one length but many widths, more than the manager keeps places for.
    const std::string_view glyphs = "iWl.m0";
    for (int i = 1; i < 6000; ++i) {
        std::string line;
        for (int rest = i; rest > 0; rest /= static_cast<int>(glyphs.size()))
            line += glyphs[static_cast<size_t>(rest) % glyphs.size()];
        lines.push_back(line);
    }
    lines.push_back("A name far longer than any line the manager keeps the measured size of, on purpose");
    for (int round = 0; round < 2; ++round)
        for (const std::string& line : lines) {
            texts->spawn_text(line, FloatingText::DAMAGE, Vector2(240, 150));
            FloatingText* label = last_label(texts);
            ASSERT_NE(label, nullptr) << line;
            ASSERT_EQ(label->shown_text(), line);
            const Vector2 expected =
                font->get_string_size(line, FloatingText::FONT_SIZE) * label->get_scale();
            ASSERT_EQ(label->start_rect().size, expected)
                << line << (round == 0 ? " measured first" : " again");
            label->finish_now();
        }
}

TEST_F(EffectsTest, DisplaySettingsDropTheirKinds) {
    set(keys::setting::SHOW_CRIT_NUMBERS, false);
    set(keys::setting::SHOW_HEALING_NUMBERS, false);
    set(keys::setting::SHOW_ABILITY_TEXT, false);
    set(keys::setting::SHOW_DAMAGE_NUMBERS, false);
    texts->spawn_text("Level Up!", FloatingText::SPECIAL_DAMAGE, Vector2());
    texts->spawn_text("5", FloatingText::HEAL, Vector2());
    texts->spawn_text("Slash", FloatingText::ABILITY, Vector2());
    texts->spawn_text("3", FloatingText::DAMAGE, Vector2());
    EXPECT_EQ(texts->active_labels, 0);
    texts->spawn_text("Doom", FloatingText::ULTIMATE, Vector2());
    EXPECT_EQ(texts->active_labels, 1);
}

// A display setting changed while texts show is followed by the next text: a value written in place,
// a key taken out (its default again) and settings replaced as a whole.
TEST_F(EffectsTest, DisplaySettingsChangedMidBattleTakeHoldAtTheNextText) {
    const auto shown_after = [this](const char* text, Vector2 at) {
        const int64_t before = texts->active_labels;
        texts->spawn_text(text, FloatingText::DAMAGE, at);
        return texts->active_labels > before;
    };
    EXPECT_TRUE(shown_after("1", Vector2(40, 100)));
    set(keys::setting::SHOW_DAMAGE_NUMBERS, false);
    EXPECT_FALSE(shown_after("2", Vector2(120, 100)));
    set(keys::setting::SHOW_DAMAGE_NUMBERS, true);
    EXPECT_TRUE(shown_after("3", Vector2(200, 100)));
    set(keys::setting::DAMAGE_TEXT_SCALE, 1.5);
    texts->spawn_text("4", FloatingText::HEAL, Vector2(280, 100));
    EXPECT_FLOAT_EQ(last_label(texts)->get_scale().x, 1.5f);
    engine::Dictionary replaced = GameManager::init_settings();
    replaced.set(Variant(StringName(keys::setting::SHOW_DAMAGE_NUMBERS)), false);
    gm.settings() = replaced;
    EXPECT_FALSE(shown_after("5", Vector2(360, 100)));
    texts->spawn_text("6", FloatingText::HEAL, Vector2(40, 180));
    EXPECT_FLOAT_EQ(last_label(texts)->get_scale().x,
                    static_cast<float>(keys::setting_default(keys::setting::DAMAGE_TEXT_SCALE)));
    gm.settings().erase(Variant(StringName(keys::setting::SHOW_DAMAGE_NUMBERS)));
    EXPECT_EQ(shown_after("7", Vector2(120, 180)),
              keys::setting_default_flag(keys::setting::SHOW_DAMAGE_NUMBERS));
}

TEST_F(EffectsTest, PrefixesScalesAndLayers) {
    set(keys::setting::ABILITY_TEXT_SCALE, 0.5);
    texts->spawn_text("25", FloatingText::HEAL, Vector2(50, 50));
    FloatingText* heal = last_label(texts);
    ASSERT_NE(heal, nullptr);
    EXPECT_EQ(heal->shown_text(), "+25");
    texts->spawn_text("40", TextManager::COIN_KIND, Vector2(100, 50));
    EXPECT_EQ(last_label(texts)->shown_text(), "+40");
    texts->spawn_text("77", FloatingText::SPECIAL_DAMAGE, Vector2(150, 50));
    FloatingText* crit = last_label(texts);
    EXPECT_EQ(crit->shown_text(), "77") << "the gold label loses the coin's prefix";
    EXPECT_EQ(crit->get_z_index(), 7);
    texts->spawn_text("Doom", FloatingText::ULTIMATE, Vector2(200, 50));
    FloatingText* ult = last_label(texts);
    EXPECT_FLOAT_EQ(ult->get_scale().x, 0.75f);
    EXPECT_EQ(ult->get_z_index(), 8);
    texts->spawn_text("Slash", FloatingText::ABILITY, Vector2(250, 50));
    EXPECT_FLOAT_EQ(last_label(texts)->get_scale().x, 0.5f);
}

TEST_F(EffectsTest, TextsReturnAfterTheirAnimationFasterAtHigherSpeedAndReuseTheOldestIdle) {
    // Two units apart, so that both lines have room and show.
    texts->spawn_text("1", FloatingText::DAMAGE, Vector2(200, 150), 1.0);
    texts->spawn_text("2", FloatingText::DAMAGE, Vector2(300, 150), 5.0);
    ASSERT_EQ(texts->pool_size(), 2u);
    ASSERT_EQ(texts->active_labels, 2);
    frames(12); // 0.2 s: the fast one (0.8 s at x5 = 0.16 s) is back
    EXPECT_EQ(texts->active_labels, 1);
    frames(60);
    EXPECT_EQ(texts->active_labels, 0);
    EXPECT_EQ(texts->idle_count(), 2u);
    texts->spawn_text("3", FloatingText::DAMAGE, Vector2(10, 10));
    EXPECT_EQ(texts->pool_size(), 2u);
    FloatingText* reused = last_label(texts);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->get_index(), 1) << "the label idle longest (the fast one) goes first";
}

// A line with no free place around its unit takes no label at all: none is made or woken for it, and
// the lines showing stay as they are.
TEST_F(EffectsTest, ATextWithNoFreePlaceTakesNoLabel) {
    // Under the readout every place of a unit in the corner leads to the same held spot.
    const Vector2 corner(10, 10);
    texts->spawn_text("1", FloatingText::DAMAGE, corner);
    ASSERT_EQ(texts->active_labels, 1);
    const size_t made = texts->pool_size();
    const Vector2 first_start = last_label(texts)->start_position();
    texts->spawn_text("2", FloatingText::DAMAGE, corner);
    EXPECT_EQ(texts->active_labels, 1);
    EXPECT_EQ(texts->pool_size(), made) << "no label made for a text that does not show";
    ASSERT_EQ(texts->showing_at(corner).size(), 1u);
    EXPECT_EQ(texts->showing_at(corner).front()->shown_text(), "1");
    EXPECT_EQ(texts->showing_at(corner).front()->start_position(), first_start);

    // An idle label is not woken either.
    frames(90);
    ASSERT_EQ(texts->active_labels, 0);
    texts->spawn_text("Slash", FloatingText::ABILITY, Vector2(240, 150));
    texts->spawn_text("3", FloatingText::DAMAGE, corner);
    texts->spawn_text("4", FloatingText::DAMAGE, corner);
    EXPECT_EQ(texts->active_labels, 2);
    EXPECT_EQ(texts->idle_count(), texts->pool_size() - 2);
}

} // namespace
} // namespace game
