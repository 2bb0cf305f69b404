// The combat-log viewer: the last 30 seconds of one hero's log as lines and a health graph, hovering
// the graph, and the inspection text of a cast.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fake_director.h"
#include "common/io_test_support.h"
#include "engine/testing/harness.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/texture_rect.h"
#include "reports_test_support.h"
#include "resources/ability_report.h"
#include "resources/target_hit_report.h"
#include "scenes/objects/damage_line.h"
#include "scenes/objects/health_graph.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stat_colors.h"
#include "scenes/screens/damage_history.h"

namespace game {
namespace {

using engine::Vector2;
using E = CombatLogBuffer;

// Checks how one hero's combat log becomes report text, list lines and a health graph. The first
// two tests give hand-built cast reports straight to DamageHistory::format_ability_report and look
// at the text that comes back. The others use the CombatLogWindow fixture: events go into a log, a
// window reading that log is put into a harness, and the test inspects the lines and the graph or
// sends mouse and key input. The window belongs to the harness, so the fixture's raw pointer to it
// is good only while that scene lives. The helper here makes a target with a name and a class and
// leaves its hit figures at their defaults.
engine::Ref<TargetHitReport> target(const char* name, const char* cls) {
    auto t = engine::make_ref<TargetHitReport>();
    t->target_name = name;
    t->target_class = cls;
    return t;
}

// Takes a dodge, a critical hit and a heal through one report. The text is compared as a whole, so
// a change of spacing, order or rounding in any line fails the test. Some figures are set on
// purpose although no line may show them, such as the crit rolls of the first and the last target.
TEST(CombatLogInspection, OneCastWithADodgedACriticalAndAHealedTarget) {
    engine::TranslationServer texts;
    testing::load_report_texts(texts);
    AbilityReport ar;
    ar.cast_id = 42;
    ar.ability_key = "fireball";
    ar.caster_name = "Mira";
    ar.caster_class = "WIZARD_CLASS_NAME";
    ar.reason = "Ability";
    ar.is_aoe = true;
    ar.hit_count = 1;
    ar.tags.append("magic_damage");
    ar.tags.append("burn:3");

    auto dodged = target("Bo", "KNIGHT_CLASS_NAME");
    dodged->hp_before = 120, dodged->hp_after = 120, dodged->hp_max = 200;
    dodged->evaded = true;
    // Chances are fractions, while rolls are on a scale of a hundred: 0.25 prints as 25.0%, and a
    // roll of 12 lies below 25, which agrees with evaded being true. Keep flag and roll in step
    // when changing these numbers, or the report would describe an impossible cast.
    dodged->rolls.evade_chance = 0.25, dodged->rolls.evade_roll = 12;
    dodged->rolls.crit_chance = 0.1, dodged->rolls.crit_roll = 50; // no crit line for a dodged target
    dodged->damage.damage_potential = 80;
    // 80.4 prints as 80. The value after defence is left at its default, so the "After" line reads
    // Mag=0 even though the reduction beside it reads 30.0%.
    dodged->damage.magic_base = 80.4;
    dodged->damage.magic_reduction = 0.3;
    ar.add_target_report(dodged);

    auto critical = target("Cy", "ROGUE_CLASS_NAME");
    // The halves are chosen to pin the rounding of a single target's figures: 60.5 prints as 61
    // and 89.5 as 90.
    critical->hp_before = 150, critical->hp_after = 60.5, critical->hp_max = 150;
    critical->crit = true;
    critical->rolls.evade_chance = 0.05, critical->rolls.evade_roll = 80;
    // Only this target has a block chance, and only its part of the report has a "Block" line. The
    // roll of 40 is above 10, so the line ends in FAIL.
    critical->rolls.block_chance = 0.1, critical->rolls.block_roll = 40;
    critical->rolls.crit_chance = 0.2, critical->rolls.crit_roll = 7;
    critical->damage.damage_potential = 100;
    critical->damage.magic_base = 119.6;
    critical->damage.magic_after_mdef = 89.5;
    // Reductions keep one decimal in the text, so 0.254 becomes 25.4%.
    critical->damage.magic_reduction = 0.254;
    critical->damage.weakness_resist_mult = 1.25;
    // These two feed the "TagMgr" line, which shows the damage on both sides of the tag step. They
    // are equal here, hence 90 -> 90.
    critical->damage.pre_tag_damage = 89.5, critical->damage.post_tag_damage = 89.5;
    critical->damage.final_damage = 89.5;
    ar.add_target_report(critical);

    auto healed = target("Di", "CLERIC_CLASS_NAME");
    healed->hp_before = 40, healed->hp_after = 70.7, healed->hp_max = 100;
    // The heal flag changes three things in the text: the outcome reads HEAL, the amount is
    // written as "Healing Received: +31" instead of damage taken, and the 30.7 goes into the
    // healing total and not into the damage total.
    healed->was_heal = true;
    healed->rolls.crit_chance = 0.3, healed->rolls.crit_roll = 3; // no crit line for a heal
    healed->damage.use_defense = false;
    healed->damage.damage_potential = 30.7;
    healed->damage.final_damage = 30.7;
    // A result text is added in brackets after the outcome, giving "HEAL [Overheal]". The other
    // two targets leave it unset and show no brackets.
    healed->result = "Overheal";
    ar.add_target_report(healed);

    // The totals and the single targets treat fractions differently: 89.5 is 89 in "Total Damage"
    // but 90 in the target's own line. "Hits: 2" is the three targets less the dodged one, so the
    // heal counts as a hit, while the "Hit Count: 1" above it is the report's own hit_count field.
    const std::string expected = "Ability: fireball\n"
                                 "Caster: Mira (WIZARD_CLASS_NAME)\n"
                                 "Cast ID: 42\n"
                                 "--------------------------\n"
                                 "Reason: Ability\n"
                                 "AOE: YES   Hit Count: 1\n"
                                 "Tags: magic_damage, burn:3\n"
                                 "--------------------------\n"
                                 "Targets: 3\n"
                                 "Total Damage: 89\n"  // 0 + 89.5 with the fraction dropped
                                 "Total Healing: 30\n" // 30.7 with the fraction dropped
                                 "Hits: 2   Crits: 1   Dodged: 1   Blocked: 0\n"
                                 "==========================\n"
                                 "Target 1: Bo (KNIGHT_CLASS_NAME)\n"
                                 "HP: 120 / 200  ->  120 / 200\n"
                                 "Outcome: DODGED\n"
                                 "Damage Taken: -0\n"
                                 "Dodge:  25.0% (roll 12) -> SUCCESS\n"
                                 "\n"
                                 "Damage Breakdown:\n"
                                 "  Use Defense: YES\n"
                                 "  Potential:   80\n"
                                 "  Base:   Phys=0  Mag=80\n"
                                 "  After:  Phys=0 (Reduction  0.0%)  Mag=0 (Reduction 30.0%)\n"
                                 "  Multiplier:   x1.00\n"
                                 "  TagMgr: 0 -> 0\n"
                                 "--------------------------\n"
                                 "Target 2: Cy (ROGUE_CLASS_NAME)\n"
                                 "HP: 150 / 150  ->  61 / 150\n"
                                 "Outcome: HIT (CRIT)\n"
                                 "Damage Taken: -90\n"
                                 "Dodge:   5.0% (roll 80) -> FAIL\n"
                                 "Block:  10.0% (roll 40) -> FAIL\n"
                                 "Crit:   20.0% (roll 7) -> SUCCESS\n"
                                 "\n"
                                 "Damage Breakdown:\n"
                                 "  Use Defense: YES\n"
                                 "  Potential:   100\n"
                                 "  Base:   Phys=0  Mag=120\n"
                                 "  After:  Phys=0 (Reduction  0.0%)  Mag=90 (Reduction 25.4%)\n"
                                 "  Multiplier:   x1.25\n"
                                 "  TagMgr: 90 -> 90\n"
                                 "--------------------------\n"
                                 "Target 3: Di (CLERIC_CLASS_NAME)\n"
                                 "HP: 40 / 100  ->  71 / 100\n"
                                 "Outcome: HEAL [Overheal]\n"
                                 "Healing Received: +31\n"
                                 "\n"
                                 "Damage Breakdown:\n"
                                 "  Use Defense: NO\n"
                                 "  Potential:   31\n"
                                 "  Base:   Phys=0  Mag=0\n"
                                 "  After:  Phys=0 (Reduction  0.0%)  Mag=0 (Reduction  0.0%)\n"
                                 "  Multiplier:   x1.00\n"
                                 "  TagMgr: 0 -> 0\n"
                                 "--------------------------\n";
    EXPECT_EQ(DamageHistory::format_ability_report(texts, ar, NumberStyle{}), expected);

    // Without a name, tags or targets.
    AbilityReport bare;
    bare.ability_key = "slash";
    // With an empty name the heading shows the key instead.
    bare.ability_name = "";
    const std::string text = DamageHistory::format_ability_report(texts, bare, NumberStyle{});
    // Only the lines that stand in for absent data are searched for here, since the full layout is
    // already pinned by the comparison above.
    EXPECT_NE(text.find("Ability: slash\n"), std::string::npos);
    EXPECT_NE(text.find("Tags: (none)\n"), std::string::npos);
    EXPECT_NE(text.find("Targets: 0\n"), std::string::npos);
}

// The two catalogues are given different languages, so a text fetched from the wrong one shows up
// as a word of the other language.
TEST(CombatLogInspection, TheReportSpeaksTheCatalogueItIsHandedNotTheGamesDefaultOne) {
    AbilityReport bare;
    bare.ability_key = "slash";
    engine::TranslationServer german;
    testing::load_report_texts(german, "de");
    testing::load_report_texts(engine::TranslationServer::singleton(), "en");
    const std::string in_german = DamageHistory::format_ability_report(german, bare, NumberStyle{});
    EXPECT_NE(in_german.find("Fähigkeit: slash\n"), std::string::npos) << in_german;
    EXPECT_NE(in_german.find("Tags: (keine)\n"), std::string::npos) << in_german;
    // Looks for a leftover English word anywhere in the report, which would mean that one of its
    // texts had bypassed the catalogue passed in.
    EXPECT_EQ(in_german.find("Ability"), std::string::npos) << in_german;

    // And the other way round: a German default does not leak into an English report.
    engine::TranslationServer english;
    testing::load_report_texts(english, "en");
    // The singleton was loaded in English above, so it has to be switched before the second half
    // can tell the two catalogues apart.
    engine::TranslationServer::singleton().set_locale("de");
    const std::string in_english = DamageHistory::format_ability_report(english, bare, NumberStyle{});
    EXPECT_NE(in_english.find("Ability: slash\n"), std::string::npos) << in_english;
    EXPECT_EQ(in_english.find("Fähigkeit"), std::string::npos) << in_english;
    // The singleton outlives this test, so its German setting must not reach the tests that run
    // after it in the same process.
    engine::TranslationServer::singleton().clear();
}

// --- the window through the harness -------------------------------------------------------------------

class CombatLogWindow : public ::testing::Test {
protected:
    // Gives each test a fresh harness, the English texts and an empty log for one hero. No window
    // exists yet: a test fills the log first and then calls open().
    void SetUp() override {
        harness = std::make_unique<engine::testing::Harness>();
        testing::load_report_texts();
        log = engine::make_ref<CombatLogBuffer>();
        log->char_name = "Ann";
        log->char_class = "KNIGHT_CLASS_NAME";
    }
    // The harness goes first, and the window with it, so no control is alive when the texts are
    // cleared. After this the window pointer must not be used.
    void TearDown() override {
        harness.reset();
        engine::TranslationServer::singleton().clear();
    }
    // Adds one event with a maximum health of 100, so hp can be read as a percentage. The log's
    // end is raised to the latest time pushed and never moved back by an earlier one; the thirty
    // listed seconds and the tooltip's times are counted back from that end.
    void push(int32_t type, double amount, int64_t t, double hp, const char* reason = "Attack",
              int64_t cast = 0, bool crit = false, double chance = 0.0) {
        log->push_event(type, amount, reason, cast, crit, "Goblin", "GOBLIN_CLASS_NAME", engine::Variant(),
                        hp, 100.0, t, "", chance);
        log->final_msec = std::max(log->final_msec, t);
    }
    // The log is handed over before the window enters the scene. The harness takes ownership
    // through the move and returns the raw pointer that is kept in window. The two frames let the
    // window build and lay out its content, so that positions and sizes can be read afterwards.
    DamageHistory* open() {
        auto w = DamageHistory::create(harness->tree().translations());
        w->combat_log = log;
        window = harness->set_scene_as(std::move(w));
        harness->advance_frames(2);
        return window;
    }
    // Collects the result text of each line from top to bottom, so one comparison checks the
    // choice of events, their order and their wording.
    std::vector<std::string> results() const {
        std::vector<std::string> out;
        for (DamageLine* l : window->lines())
            out.push_back(l->result);
        return out;
    }
    // Where point i of the graph is on the canvas.
    Vector2 point_on_screen(size_t i) const {
        HealthGraph* g = window->graph();
        // Graph points are relative to the graph's own corner, so its global position is added to
        // get a place the mouse can be moved to.
        return g->get_global_position() + g->points()[i];
    }

    // Declared ahead of the harness, so it is constructed before it and destroyed after it.
    TempUserDir user_dir;
    std::unique_ptr<engine::testing::Harness> harness;
    engine::Ref<CombatLogBuffer> log;
    DamageHistory* window = nullptr;
};

// The log ends at 40,000 ms, so the list reaches back to 10,000 ms inclusive. Of the eight events
// one is too old and two are ability or ultimate uses, which leaves five lines.
TEST_F(CombatLogWindow, ListsTheLastThirtySecondsNewestFirstAndPlotsOnlyHealthChanges) {
    push(E::DAMAGE_TAKEN, 5, 9999, 95);   // 30,001 ms before the latest: out
    push(E::DAMAGE_TAKEN, 10, 10000, 90); // exactly 30,000 ms before: listed
    push(E::ABILITY_USED, 0, 12000, 90);  // never a line
    push(E::DODGE, 0, 15000, 90, "Attack", 7, false, 0.125);
    push(E::HEAL_RECEIVED, 20, 20000, 100, "Regen");
    push(E::BLOCK, 0, 25000, 100, "Attack", 0, false, 0.3);
    push(E::ULTIMATE_USED, 0, 30000, 100);
    push(E::DAMAGE_TAKEN, 40, 40000, 60, "Attack", 9, true);
    open();
    EXPECT_EQ(results(), (std::vector<std::string>{"-40", "BLOCKED", "+20", "DODGED", "-10"}));
    const std::vector<DamageLine*> lines = window->lines();
    // The critical hit: its mark and an inspect button for its cast.
    EXPECT_TRUE(lines[0]->mark_label->is_visible());
    // The mark label has two uses: the word for a critical hit here, and the chance of a block or
    // a dodge in the lines below.
    EXPECT_EQ(lines[0]->mark_label->get_text(), "CRIT!");
    EXPECT_TRUE(lines[0]->inspect_button->is_visible());
    // A block without a cast: its chance, no inspect button.
    EXPECT_EQ(lines[1]->mark_label->get_text(), "30.00%");
    EXPECT_FALSE(lines[1]->inspect_button->is_visible());
    // A regeneration shows no causing character and no critical mark; heals are green.
    EXPECT_FALSE(lines[2]->name_label->is_visible());
    EXPECT_FALSE(lines[2]->mark_label->is_visible());
    // A dodge reads "DODGED" with the reason "Attack", its chance with two decimals, and can be inspected.
    EXPECT_EQ(lines[3]->reason, "Attack");
    EXPECT_EQ(lines[3]->mark_label->get_text(), "12.50%");
    EXPECT_TRUE(lines[3]->inspect_button->is_visible());
    EXPECT_TRUE(lines[3]->name_label->is_visible());
    // The graph: the three health changes only, oldest at the left edge, full health at the top.
    HealthGraph* g = window->graph();
    // The dodge and the block change no health and add no point. This has to be an ASSERT because
    // the next lines index the points.
    ASSERT_EQ(g->points().size(), 3u);
    EXPECT_FLOAT_EQ(g->points()[0].x, 0.0f);
    EXPECT_FLOAT_EQ(g->points()[2].x, g->get_size().x);
    EXPECT_FLOAT_EQ(g->points()[1].y, 0.0f);
    // Height runs downwards from full health: 90 of 100 is a tenth of the graph's height below the
    // top edge.
    EXPECT_NEAR(g->points()[0].y, 0.1f * g->get_size().y, 1e-3);
}

TEST_F(CombatLogWindow, ALineShowsTheCausingCharactersPortraitFromItsPath) {
    // Units keep their portraits as picture paths: the line loads the picture; a path outside the
    // game's folders shows nothing.
    const struct {
        engine::Variant portrait;
        bool shown;
    } cases[] = {
        {engine::Variant(engine::StringName("assets/characters/heroes/knight.png")), true},
        {engine::Variant(std::string("assets/characters/heroes/knight.png")), true},
        {engine::Variant(std::string("/etc/hostname.png")), false},
        {engine::Variant(), false},
    };
    // The times are a second apart, which makes the order of the lines definite, and all four lie
    // well within the listed thirty seconds.
    int64_t t = 1000;
    for (const auto& c : cases) {
        log->push_event(E::DAMAGE_TAKEN, 5, "Attack", 0, false, "Goblin", "GOBLIN_CLASS_NAME", c.portrait, 90,
                        100, t);
        log->final_msec = t;
        t += 1000;
    }
    open();
    const std::vector<DamageLine*> lines = window->lines(); // newest first
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[std::size(cases) - 1 - i];
        EXPECT_EQ(lines[i]->portrait->get_texture() != nullptr, c.shown) << c.portrait.stringify();
    }
}

TEST_F(CombatLogWindow, ASingleHitShowsOneLineAndNoGraphAndOneInstantSpansOneMillisecond) {
    push(E::DAMAGE_TAKEN, 10, 5000, 90);
    open();
    EXPECT_EQ(results().size(), 1u);
    // One health change is listed but gives no curve, so the graph is left without points.
    EXPECT_TRUE(window->graph()->points().empty());

    HealthGraph graph;
    graph.set_size(Vector2(100, 50));
    engine::Array events;
    engine::PackedInt32Array ids;
    for (int i = 0; i < 3; ++i) {
        // All three events share one time, so the span between first and last is zero. Counting it
        // as one millisecond avoids dividing by zero and puts each point at x = 0. Health runs
        // 150, 90, 30 against a maximum of 100, so the first value lies above the scale.
        events.append(engine::Dictionary{{"etype", int64_t{E::DAMAGE_TAKEN}},
                                         {"amount", 5.0},
                                         {"t_msec", int64_t{700}},
                                         {"hp_cur", 150.0 - 60.0 * i},
                                         {"hp_max", 100.0}});
        ids.append(i);
    }
    ids.append(3); // the shorter list sets the count
    graph.set_events_with_ids(events, ids);
    ASSERT_EQ(graph.points().size(), 3u);
    for (const Vector2& p : graph.points())
        EXPECT_FLOAT_EQ(p.x, 0.0f);
    // Health outside 0 to the largest maximum is drawn at the top or bottom edge.
    EXPECT_FLOAT_EQ(graph.points()[0].y, 0.0f);
    // Health 30 of 100 leaves 70% of the height above the point: 50 * 0.7 = 35.
    EXPECT_FLOAT_EQ(graph.points()[2].y, 50.0f * (1.0f - 30.0f / 100.0f)); // the largest maximum is 100
}

// The points lie at 1, 11 and 21 seconds and the log ends at 31. The dodge that ends it is not
// plotted, which shows that the tooltip counts from the end of the log and not from the last
// point: 31 - 11 = 20 seconds for the heal.
TEST_F(CombatLogWindow, HoveringAPointNamesItOnceHighlightsItsLineAndShowsWhenAndHowMuch) {
    push(E::DAMAGE_TAKEN, 10, 1000, 90);
    push(E::HEAL_RECEIVED, 25, 11000, 100, "Healing");
    push(E::DAMAGE_TAKEN, 35, 21000, 65);
    push(E::DODGE, 0, 31000, 65, "Attack", 0, false, 0.2); // the log ends 10 s after the last plotted point
    open();
    HealthGraph* g = window->graph();
    ASSERT_EQ(g->points().size(), 3u);
    std::vector<int64_t> hovered;
    g->hovered_event.connect(window, [&](int64_t id) { hovered.push_back(id); });
    harness->move_mouse(point_on_screen(1) + Vector2(1, 1));
    harness->move_mouse(point_on_screen(1) + Vector2(2, 0)); // the same point again
    harness->advance_frames(2);
    // Two moves near the same point give one signal, because it is sent when the hovered point
    // changes and not on each mouse move.
    ASSERT_EQ(hovered.size(), 1u);
    EXPECT_EQ(g->hovered_index(), 1);
    // 20 seconds before the end of the log's window, and the heal's amount.
    EXPECT_TRUE(g->tooltip()->is_visible());
    EXPECT_EQ(g->tooltip()->get_text(), "20.00s  +25");
    // The heal's line is highlighted.
    DamageLine* heal_line = nullptr;
    for (DamageLine* l : window->lines())
        if (l->result == "+25") heal_line = l;
    ASSERT_NE(heal_line, nullptr);
    EXPECT_EQ(heal_line->get_self_modulate(), stat_colors::PALE_GOLDENROD);
    // Away from every point the tooltip goes; coming back names the point again.
    harness->move_mouse(point_on_screen(1) + Vector2(30, 30));
    EXPECT_FALSE(g->tooltip()->is_visible());
    EXPECT_EQ(g->hovered_index(), -1);
    harness->move_mouse(point_on_screen(2) - Vector2(1, 0)); // the last point is on the right edge
    harness->advance_frames(2);
    // Two signals after three stages: leaving a point resets the index to -1 without sending the
    // signal.
    EXPECT_EQ(hovered.size(), 2u);
    EXPECT_EQ(g->tooltip()->get_text(), "10.00s  -35");
    // Moving on to another point gives the earlier line its normal colour back, so two lines are
    // not highlighted together.
    EXPECT_EQ(heal_line->get_self_modulate(), engine::Color::white());
    // The picture is written only when the variable names a folder. The result is dropped, so a
    // failed save does not fail the test.
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)harness->save_png(std::string(out) + "/combat_log.png");
}

TEST_F(CombatLogWindow, InspectingWithoutADirectorOpensThePanelAndEscapeClosesTheWindow) {
    push(E::DAMAGE_TAKEN, 10, 1000, 90, "Attack", 5);
    open();
    bool closed = false;
    window->window_closed.connect([&] { closed = true; });
    EXPECT_FALSE(window->details_panel->is_visible());
    engine::Button* inspect = window->lines()[0]->inspect_button;
    // A few pixels in from the button's top left corner, so that the click lands inside it and not
    // on its edge.
    harness->click(inspect->get_global_position() + Vector2(4, 4));
    EXPECT_TRUE(window->details_panel->is_visible());
    // The details panel is still open at this point, and one Escape closes the whole window, not
    // just the panel. The signal is sent and the node has left the scene a frame later, so window
    // may not be used from here on.
    harness->tap_key(engine::KEY_ESCAPE);
    harness->advance_frames(1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(harness->find_name("DamageHistory"), nullptr);
}

TEST_F(CombatLogWindow, InspectingACastShowsTheReportOfTheDirectorItWasHanded) {
    push(E::DAMAGE_TAKEN, 10, 1000, 90, "Attack", 5);
    testing::FakeDirector director;
    auto report = engine::make_ref<AbilityReport>();
    report->cast_id = 5;
    report->ability_key = "fireball";
    report->caster_name = "Mira";
    report->caster_class = "WIZARD_CLASS_NAME";
    report->reason = "Ability";
    // Reports are kept by cast ID. The 5 here must match the cast of the event pushed above, since
    // that number links a line to its report.
    director.kept_reports[5] = report;
    // Repeats the steps of open() by hand, because the director has to be set before the window is
    // moved into the harness.
    auto w = DamageHistory::create(harness->tree().translations());
    w->combat_log = log;
    w->set_battle_director(ServiceRef<BattleDirectorInterface>(&director));
    window = harness->set_scene_as(std::move(w));
    harness->advance_frames(2);
    harness->click(window->lines()[0]->inspect_button->get_global_position() + Vector2(4, 4));
    EXPECT_TRUE(window->details_panel->is_visible());
    // The label is compared with the formatter's own output, so this checks which report was
    // picked and that it was shown whole. The wording itself is pinned by the first test.
    EXPECT_EQ(
        window->details_label->get_tr_key(),
        DamageHistory::format_ability_report(window->get_tree()->translations(), *report, NumberStyle{}));
}

TEST_F(CombatLogWindow, WithoutALogTheWindowIsEmptyAndCloses) {
    // Replaces the log made in SetUp with an empty reference, so the window has to cope with a
    // null log when it is built.
    log = engine::Ref<CombatLogBuffer>();
    open();
    EXPECT_TRUE(window->lines().empty());
    harness->click(dynamic_cast<engine::Control*>(window->find_child("CloseButton"))->get_global_position() +
                   Vector2(4, 4));
    EXPECT_EQ(harness->find_name("DamageHistory"), nullptr);
}

// The hero's name and class in the window's head stand one under the other, each in a box as tall as
// its font's line, in Latin and in the wide font of Chinese and Korean alike.
TEST_F(CombatLogWindow, TheHeroesNameAndClassKeepApartInEveryScript) {
    struct Case {
        const char* locale;
        const char* name;
        const char* cls;
    };
    for (const Case& c : {Case{"en", "Wolffist", "Warrior"}, Case{"zh", "狼之拳", "战士"},
                          Case{"ko", "늑대의 주먹", "전사"}}) {
        SCOPED_TRACE(c.locale);
        // Each pass builds its own harness and log, so the layout of one script cannot affect the
        // next. The TearDown that the test framework runs after the loop then finds an empty
        // harness pointer, and resetting that does nothing.
        SetUp();
        // The texts go into the tree's own catalogue because open() passes that one to the window.
        testing::load_report_texts(harness->tree().translations(), c.locale);
        log->char_name = c.name;
        log->char_class = c.cls;
        push(E::DAMAGE_TAKEN, 10, 1000, 90);
        open();
        const engine::Rect2 name = window->header_name->get_global_rect();
        const engine::Rect2 cls = window->header_class->get_global_rect();
        EXPECT_GE(name.size.y, window->header_name->get_combined_minimum_size().y) << "the name's line fits";
        EXPECT_GE(cls.size.y, window->header_class->get_combined_minimum_size().y) << "the class's line fits";
        // Together with the next check this forms a chain from top to bottom: name, class, list.
        // Touching edges are allowed, overlapping ones are not.
        EXPECT_LE(name.get_end().y, cls.position.y) << "the class stands under the name";
        EXPECT_LE(cls.get_end().y, window->list_scroll->get_global_rect().position.y) << "above the list";
        TearDown();
    }
}

} // namespace
} // namespace game
