// The statistics line's figures and the list sort, as the statistics screen and the roster show them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/scene/node.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "reports_test_support.h"
#include "resources/keys/unit_keys.h"
#include "resources/mod_loader.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/special_stat.h"
#include "scenes/objects/stat_colors.h"
#include "scenes/objects/stat_line.h"
#include "scenes/objects/stat_list_sort.h"

namespace game {
namespace {

using engine::Dictionary;

// Checks the figures a statistics line shows, the sorting of such lines in a list, and which
// portrait paths may be read. StatLineTest builds a dictionary of one hero's values, show() turns
// it into a line on the screen with its details open, and the tests read the labels. SortFixture
// sets the sort values directly on bare lines and reads back the order of the node names. The
// column presses, the time and name formats and the path rules are checked by calling the
// functions themselves. Texts are loaded into the shared catalogue after the base set-up and
// cleared once the base has taken the screen down.
class StatLineTest : public engine::testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        testing::load_report_texts();
    }
    void TearDown() override {
        UiTest::TearDown();
        engine::TranslationServer::singleton().clear();
    }
    // Statistics and number style are set before the line joins the screen, which then owns it.
    // The line is returned with its details opened, so a test may read the header and the body
    // alike. A test that shows several lines in turn frees each with queue_free() and runs a
    // frame, as the deletion is deferred.
    StatLine* show(const Dictionary& stats, NumberStyle numbers = {}) {
        auto line = std::make_unique<StatLine>();
        line->copy_stats(stats);
        line->numbers = numbers;
        StatLine* shown = screen->add_child(std::move(line));
        frames(1);
        // The details as the player opens them.
        shown->parts().head.details_button->set_pressed(true);
        frames(1);
        EXPECT_TRUE(shown->details_open());
        return shown;
    }
};

// The owner's number style reaches every figure of the line: its header, its details and the special
// statistics below them.
TEST_F(StatLineTest, TheNumberStyleItIsHandedWritesEveryFigure) {
    Dictionary d = testing::hero_stats("Ann", "KNIGHT_CLASS_NAME");
    d.set(keys::DAMAGE_DEALT, 2e12);
    // The special amount differs from the damage, so a label that shows the wrong one of the two
    // is noticed.
    d.set(keys::SPECIAL_STATS, Dictionary{{engine::Variant("bonus_damage"), engine::Variant(3e12)}});
    StatLine* plain = show(d);
    // The header keeps one decimal and the details keep two, in the plain and in the scientific
    // style.
    EXPECT_EQ(plain->parts().head.damage_label->get_text(), "2.0t");
    EXPECT_EQ(plain->parts().body.details_damage->get_text(), "2.00t");
    plain->queue_free();
    frames(1);
    StatLine* scientific = show(d, NumberStyle{true});
    EXPECT_EQ(scientific->parts().head.damage_label->get_text(), "2.0e+12");
    EXPECT_EQ(scientific->parts().body.details_damage->get_text(), "2.00e+12");
    // Checked before the child is fetched, so that a missing row ends the test here.
    ASSERT_EQ(scientific->parts().body.special_list->get_child_count(), 1);
    frames(1);
    auto* special = dynamic_cast<SpecialStat*>(scientific->parts().body.special_list->get_child(0));
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->amount_label->get_text(), "3.00e+12");
}

// The preventable part is potential minus unblockable, and the shown share is how much of it was
// not taken. For potential 120, unblockable 20 and taken 70 that is 1 - 50 / 100 = 50%. Aggro is
// the attack rate times this share: 4 * 0.5 = 2.0. With nothing preventable both figures are zero,
// whatever the attack rate.
TEST_F(StatLineTest, DefenceEfficiencyAndAggroFollowThePreventableShare) {
    struct Case {
        const char* what;
        double potential, unblockable, taken, atkpm;
        const char* shown;
        const char* aggro;
    };
    const Case cases[] = {
        {"never attacked", 0, 0, 0, 5, "0%", "0.0"},
        {"taken no more than the unblockable part", 100, 40, 30, 10, "100%", "10.0"},
        {"unblockable above potential", 50, 80, 90, 10, "0%", "0.0"},
        {"an eighth taken rounds half away from zero", 100, 0, 12.5, 2, "88%", "1.8"},
        {"half of what could be prevented", 120, 20, 70, 4, "50%", "2.0"},
        {"took more than could be prevented", 100, 0, 150, 3, "0%", "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dictionary d = testing::hero_stats("Ann", "KNIGHT_CLASS_NAME");
        d.set(keys::POTENTIAL_DAMAGE, c.potential);
        d.set(keys::UNBLOCKABLE_DAMAGE_TAKEN, c.unblockable);
        d.set(keys::DAMAGE_TAKEN, c.taken);
        // The rate is scaled by the unrounded share: 2 * 0.875 = 1.75 is shown as 1.8 next to a
        // share displayed as 88%.
        d.set(keys::ATTACKS_TAKEN_DPS, c.atkpm);
        StatLine* line = show(d);
        EXPECT_EQ(line->parts().body.mitigation_label->get_text(), c.shown);
        EXPECT_EQ(line->parts().head.aggro_label->get_text(), c.aggro);
        line->queue_free();
        frames(1);
    }
}

TEST_F(StatLineTest, MitigationShareIsClampedUnlessNegativeIsAllowed) {
    EXPECT_DOUBLE_EQ(StatLine::get_mitigation_percent(0, 10), 0.0);
    // A potential of zero or less gives 0 and is not used as a divisor.
    EXPECT_DOUBLE_EQ(StatLine::get_mitigation_percent(-5, 1), 0.0);
    EXPECT_DOUBLE_EQ(StatLine::get_mitigation_percent(100, 150), 0.0);
    // Taking 150 of 100 is 1 - 1.5 = -0.5. The flag lets that through, where the call above cuts
    // it off at 0.
    EXPECT_DOUBLE_EQ(StatLine::get_mitigation_percent(100, 150, true), -0.5);
    // A negative amount taken would give 1.2, so the share is held at 1.
    EXPECT_DOUBLE_EQ(StatLine::get_mitigation_percent(100, -20), 1.0);
    // 1 - 1 / 8 is 87.5%, which rounds up to 88%.
    EXPECT_EQ(StatLine::get_mitigation_percent_str(8, 1), "88%");
    EXPECT_EQ(StatLine::get_mitigation_percent_str(100, 150, true), "-50%");
}

// Minutes are not carried over into hours: 3725 seconds are 62 * 60 + 5 and read "62:05". The
// seconds get a leading zero only in the form with minutes.
TEST_F(StatLineTest, TimeIsSecondsBelowAMinuteAndMinutesWithTwoDigitSecondsAbove) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0s"}, {59, "59s"}, {60, "1:00"}, {65, "1:05"}, {3725, "62:05"}};
    engine::TranslationServer texts;
    testing::load_report_texts(texts);
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(StatLine::format_time(seconds, texts), text) << seconds;
}

// The rest of each word is put in lower case, as THORNS shows, and a doubled underscore leaves a
// single space and no empty word. An empty key gives an empty name.
TEST_F(StatLineTest, SnakeKeysBecomeTitleCaseNames) {
    const std::pair<const char*, const char*> cases[] = {{"summon_damage", "Summon Damage"},
                                                         {"THORNS_damage", "Thorns Damage"},
                                                         {"burn", "Burn"},
                                                         {"a__b", "A B"},
                                                         {"", ""}};
    for (const auto& [key, name] : cases)
        EXPECT_EQ(StatLine::title_case_from_snake(key), name) << key;
}

TEST_F(StatLineTest, HealersShowHealingPerSecondWithItsTooltip) {
    struct Case {
        double healing;
        bool hps;
    };
    // Against 100 damage, 201 healing switches the line over and exactly 200 does not, so the
    // limit itself still counts as a damage dealer.
    for (const Case& c : {Case{201, true}, Case{200, false}, Case{0, false}}) {
        SCOPED_TRACE(c.healing);
        Dictionary d = testing::hero_stats("Cleo", "CLERIC_CLASS_NAME", 100, 0, c.healing);
        // The two rates differ, so the number alone tells which of them was chosen. The caption
        // and the tooltip have to follow the same choice.
        d.set(keys::DAMAGE_DEALT_DPS, 7.0);
        d.set(keys::HEALING_DEALT_DPS, 33.0);
        StatLine* line = show(d);
        EXPECT_EQ(line->parts().body.per_second_label->get_text(), c.hps ? "33" : "7");
        EXPECT_EQ(line->parts().body.per_second_label->get_tooltip_text(), c.hps ? "Healing per second" : "");
        EXPECT_EQ(line->parts().body.per_second_caption->get_text(), c.hps ? "HPS:" : "DPS:");
        line->queue_free();
        frames(1);
    }
}

// The limits differ by place. A special statistic's name gets a tooltip from 14 characters on, the
// hero's name in the header only from 15. An amount gets one from a million on, where the tooltip
// gives the number in full.
TEST_F(StatLineTest, LongNamesAndBigSpecialAmountsGetTooltips) {
    Dictionary d = testing::hero_stats("Fourteen Chars", "KNIGHT_CLASS_NAME");
    d.set(keys::SPECIAL_STATS, Dictionary{{"thorns_damage_x", 999999.0}, // "Thorns Damage X" is 15
                                          {"summon_damage", 1000000.0},  // "Summon Damage" is 13
                                          {"bleed_damage_a", 12.5}});    // "Bleed Damage A" is 14
    StatLine* line = show(d);
    EXPECT_EQ(line->parts().head.name_label->get_tooltip_text(), "");
    ASSERT_TRUE(line->parts().body.special_panel->is_visible());
    std::vector<SpecialStat*> rows;
    for (engine::Node* n : line->parts().body.special_list->get_children())
        rows.push_back(dynamic_cast<SpecialStat*>(n));
    ASSERT_EQ(rows.size(), 3u);
    // The label adds a colon to the name, while the tooltip shows the name without it. The length
    // is judged without the colon: "Summon Damage:" would have 14 characters and still gets no
    // tooltip.
    EXPECT_EQ(rows[0]->name_label->get_text(), "Thorns Damage X:");
    EXPECT_EQ(rows[0]->name_label->get_tooltip_text(), "Thorns Damage X");
    EXPECT_EQ(rows[0]->amount_label->get_tooltip_text(), "");
    EXPECT_EQ(rows[1]->name_label->get_tooltip_text(), "");
    EXPECT_EQ(rows[1]->amount_label->get_tooltip_text(), "1000000");
    EXPECT_EQ(rows[2]->name_label->get_tooltip_text(), "Bleed Damage A");
    EXPECT_EQ(rows[2]->amount_label->get_text(), "13"); // below 1000: whole numbers

    // This name has 14 characters, the same length as the first one, and stays without a tooltip.
    // The one after it has 15 and gets one.
    StatLine* longer = show(testing::hero_stats("Fifteen Charss", "KNIGHT_CLASS_NAME"));
    EXPECT_EQ(longer->parts().head.name_label->get_tooltip_text(), "");
    StatLine* longest = show(testing::hero_stats("Fifteen Chars!!", "KNIGHT_CLASS_NAME"));
    EXPECT_EQ(longest->parts().head.name_label->get_tooltip_text(), "Fifteen Chars!!");
    EXPECT_FALSE(longest->parts().body.special_panel->is_visible());
}

TEST_F(StatLineTest, AliveStatesMarkThePortraitAndLabel) {
    struct Case {
        int64_t alive;
        const char* label;
        bool cross, ascended;
    };
    // Both 1 and 2 cross out the portrait and differ only in the label. 3 has a mark of its own
    // and no cross.
    const Case cases[] = {{0, "Alive", false, false},
                          {1, "DEAD", true, false},
                          {2, "Retired!", true, false},
                          {3, "ASCENDED", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alive);
        Dictionary d = testing::hero_stats("Bo", "KNIGHT_CLASS_NAME");
        d.set(keys::ALIVE, c.alive);
        auto made = std::make_unique<StatLine>();
        made->copy_stats(d);
        // Must be set before the line joins the screen, which is why show() is not used here. It
        // makes the log button read "View Sheet", and that button is disabled for each state other
        // than 0.
        made->is_roster_button = true;
        StatLine* line = screen->add_child(std::move(made));
        frames(1);
        EXPECT_EQ(line->parts().head.alive_label->get_text(), c.label);
        EXPECT_EQ(line->parts().head.cross_mark->is_visible(), c.cross);
        EXPECT_EQ(line->parts().head.ascended_mark->is_visible(), c.ascended);
        EXPECT_EQ(line->parts().head.log_button->is_disabled(), c.alive != 0)
            << "a roster line of a departed hero";
        EXPECT_EQ(line->parts().head.log_button->get_tr_key(), "View Sheet");
        line->queue_free();
        frames(1);
    }
}

// --- the list sort -----------------------------------------------------------------------------------

TEST(StatListSort, ThreePressesRunLargestFirstThenReverseThenNameOrder) {
    // Each step gives the column pressed and whether its arrow was showing, then the state
    // expected afterwards. The arrow matters for the name column: the plain name order and a first
    // press on that column share category and direction, and only the arrow tells them apart.
    struct Step {
        const char* press;
        bool arrow_before;
        const char* category;
        SortDirection direction;
        bool arrow;
    };
    // One list's presses in order, each starting from the state the one before left.
    const Step steps[] = {
        {"kills", false, "kills", SortDirection::Descending, true},
        {"kills", true, "kills", SortDirection::Ascending, true},
        {"kills", true, keys::HERO_NAME, SortDirection::Descending, false},
        // The name column from the plain name order shows the arrow without changing the order...
        {"hero_name", false, keys::HERO_NAME, SortDirection::Descending, true},
        // ...and its next press reverses.
        {"hero_name", true, keys::HERO_NAME, SortDirection::Ascending, true},
        {"damage", true, "damage", SortDirection::Descending, true},
        // The swap's empty name: every line the same key, the arrow hidden.
        {"", true, "", SortDirection::Descending, true},
        {"damage", true, "damage", SortDirection::Descending, true},
    };
    ListSortState state;
    // Before the first press the category is the word "None" and not an empty text; the empty text
    // is a category of its own in the steps below.
    EXPECT_EQ(state.current_category, "None");
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string("press ") + s.press);
        // Changes the state in place and returns whether the pressed column should now show its
        // arrow. The state is carried from step to step, so the steps cannot be reordered.
        const bool arrow = stat_list::advance_sort_state(state, s.press, s.arrow_before);
        EXPECT_EQ(state.current_category, s.category);
        EXPECT_EQ(state.current_sort, s.direction);
        EXPECT_EQ(arrow, s.arrow);
    }
}

class SortFixture : public engine::testing::UiTest {
protected:
    engine::VBoxContainer* list = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        list = screen->add_child(std::make_unique<engine::VBoxContainer>("List"));
    }
    // The tag becomes the node's name, so lines whose heroes share a name can still be told apart
    // in the result. The sort values are written straight into the fields, without a statistics
    // dictionary.
    StatLine* line(const std::string& name, int64_t kills, double damage, const std::string& tag) {
        auto l = std::make_unique<StatLine>(true, tag);
        l->hero_name = name;
        l->figures.kills = kills;
        l->figures.damage = damage;
        return list->add_child(std::move(l));
    }
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (engine::Node* n : list->get_children())
            out.push_back(n->get_name());
        return out;
    }
};

// The cases run on one list, each starting from the order the one before it left. That is how
// equal names show whether the sort is stable: b2 stands before b1 in the later cases because the
// damage sort put it there.
TEST_F(SortFixture, TiesFallBackToNamesThenKeepTheirPlace) {
    line("bea", 3, 10, "b1");
    line("Ann", 3, 10, "a1");
    line("cid", 9, 5, "c");
    line("ann", 3, 10, "a2");
    line("Bea", 1, 99, "b2");
    struct Case {
        const char* key;
        bool ascending;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Largest first; equal kills by name A to Z, equal names (any case) in their previous order.
        {"kills", false, {"c", "a1", "a2", "b1", "b2"}},
        {"kills", true, {"b2", "a1", "a2", "b1", "c"}},
        {"damage", false, {"b2", "a1", "a2", "b1", "c"}},
        // Texts: descending runs A to Z, ascending Z to A.
        // ("bea" and "Bea" are one name: they keep the order the sort before left them in.)
        {"hero_name", false, {"a1", "a2", "b2", "b1", "c"}},
        {"hero_name", true, {"c", "b2", "b1", "a1", "a2"}},
        // A key no line has: all equal, so the name decides.
        {"", false, {"a1", "a2", "b2", "b1", "c"}},
        {"None", false, {"a1", "a2", "b2", "b1", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.ascending ? " up" : " down"));
        // The last argument is the key that settles ties. It runs A to Z in both directions of the
        // main key: with kills ascending, the three lines with 3 kills still read a1, a2, b1.
        stat_list::sort_vbox_children(list, SortKey(c.key), c.ascending, false, SortKey(keys::HERO_NAME));
        EXPECT_EQ(order(), c.expected);
    }
}

// Each sort here has to swap the two lines: the order goes from a, b to b, a, then back, then to
// b, a again. A sort that did nothing would therefore fail at each step.
TEST_F(SortFixture, KeysComeFromFieldsChildrenMetadataOrFunctions) {
    StatLine* a = line("x", 0, 0, "a");
    StatLine* b = line("y", 0, 0, "b");
    a->set_meta("rank", int64_t{2});
    b->set_meta("rank", int64_t{5});
    // Without a direction the larger value comes first, so rank 5 stands above rank 2.
    stat_list::sort_vbox_children(list, SortKey("rank"));
    EXPECT_EQ(order(), (std::vector<std::string>{"b", "a"}));
    // A function key computes its value from the node, here 9 for a and 1 for b.
    stat_list::sort_vbox_children(list, SortKey([](const engine::Node& n) {
                                      return engine::Variant(n.get_name() == "a" ? int64_t{9} : int64_t{1});
                                  }));
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b"}));
    a->parts().head.header->set_meta("weight", true);
    b->parts().head.header->set_meta("weight", false);
    // The part before the colon names a child of the line and the part after it the value to read
    // there. Booleans compare as 0 and 1, so ascending puts false first.
    stat_list::sort_vbox_children(list, SortKey("Header:weight"), true);
    EXPECT_EQ(order(), (std::vector<std::string>{"b", "a"}));
    // A missing child gives nil and no failure, and nil is turned into an empty text for the
    // comparison, as the last normalise check shows.
    EXPECT_TRUE(stat_list::read_key(*a, SortKey("Missing:weight")).is_nil());
    EXPECT_EQ(stat_list::normalise(engine::Variant(true), false).as_int(), 1);
    // Texts are put in lower case unless the second argument asks to keep their case, which is why
    // "Ann" and "ann" tie in the test above.
    EXPECT_EQ(stat_list::normalise(engine::Variant("AbC"), false).as_string(), "abc");
    EXPECT_EQ(stat_list::normalise(engine::Variant("AbC"), true).as_string(), "AbC");
    EXPECT_EQ(stat_list::normalise(engine::Variant(), false).as_string(), "");
    list->queue_free();
    frames(1);
    // A null list is accepted and left alone. The freed list must not be passed here, as its
    // pointer no longer refers to a live node.
    stat_list::sort_vbox_children(nullptr, SortKey("kills")); // nothing to sort
}

} // namespace
} // namespace game

namespace game {
namespace {

// Portrait paths come from saves, statistics and mods: only pictures inside the game's data folder or
// the mods folder are read.
TEST(StatPortraits, OnlyPicturesInsideTheGameOrModFoldersAreRead) {
    const std::string mods = ModLoader::get_mods_directory();
    struct Case {
        std::string path;
        bool safe;
    };
    // A path has to pass on both its folder and its file type. The ".tres" case lies in a
    // permitted folder and is still refused, and the cases with ".." begin with a permitted folder
    // but lead out of it, so comparing the beginning of the raw text would not be enough.
    const Case cases[] = {
        {"assets/characters/heroes/knight.png", true},
        {"res://assets/characters/heroes/knight.png", true},
        {"assets/../../../../etc/passwd.png", false},
        {"res://../secret.png", false},
        {"assets/characters/heroes/knight.tres", false},
        {"user://profile.png", false},
        {"/etc/hostname.png", false},
        {mods + "/my_mod/hero.png", true},
        {mods + "/../outside.png", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stat_colors::is_safe_portrait_path(c.path), c.safe) << c.path;
    // Created before the portrait is requested, so that it is already listening when the warning
    // is written.
    engine::LogCapture log;
    const engine::Node outside;
    // A refused path gives an empty result and a warning that quotes the path.
    EXPECT_FALSE(stat_colors::load_portrait(outside, "/etc/hostname.png"));
    EXPECT_TRUE(log.has_warning("Refused the picture \"/etc/hostname.png\"")) << "a refused path is reported";
}

} // namespace
} // namespace game
