// The tavern's roster as the player uses it between and during adventure battles, through the harness
// with simulated input, in the game built by its composition root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/game_root_test_support.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/ui/check_box.h"
#include "engine/ui/label.h"
#include "engine/ui/option_button.h"
#include "engine/ui/tab_container.h"
#include "reports_test_support.h"
#include "resources/hero_gen.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stat_line.h"
#include "scenes/objects/stats_top_bar.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/tavern_roster.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Vector2;

// Prepares a run on gm, opens a TavernRoster over it and checks the lines it merges from the
// stored adventure totals, the current party and, during a battle, the heroes on the field. Tab 0
// is the battle and tab 1 the adventure. The run has to be complete before slide_in, because that
// call fills the lists. From a line, entry_of leads back to the merged entry, which carries the
// party member under "hero_dict"; the tests watch that this key never reaches the stored totals
// and that retiring is what writes to them. A party member made here gets an id only when one is
// given, so matching by name and class can be tested as well as matching by id.
Dictionary member(const std::string& name, const std::string& cls, const std::string& id = "") {
    Dictionary d{{keys::HERO_NAME, name}, {keys::HERO_CLASS, cls}, {keys::LEVEL, int64_t{7}}};
    if (!id.empty()) d.set(keys::HERO_ID, id);
    return d;
}

class RosterTest : public GameRootTest {
protected:
    // The class texts come on top of the report texts, because the class filter is checked by its
    // displayed words, such as "Mage/Paladin".
    void SetUp() override {
        GameRootTest::SetUp();
        testing::load_report_texts();
        (void)engine::TranslationServer::singleton().load_csv_text(
            "keys,en\nKNIGHT_CLASS_NAME,Knight\nPALADIN_CLASS_NAME,Paladin\nMAGE_T,Mage\nARCHMAGE_T,"
            "Archmage\n");
    }
    // Clears the shared translation server, which would otherwise carry these class names into the
    // next test.
    void TearDown() override {
        GameRootTest::TearDown();
        engine::TranslationServer::singleton().clear();
    }
    // Stands for the tavern between battles: a bare control owns the roster and no battle is set.
    // The roster pointer is borrowed from that control and ends with it.
    TavernRoster* open_out_of_battle() {
        auto* holder = harness->set_scene_as(std::make_unique<engine::Control>("Tavern"));
        roster = holder->add_child(TavernRoster::create());
        // Comes before slide_in, which reads the run through the game manager.
        roster->set_game_manager(gm);
        harness->advance_frames(1);
        // True puts the roster in place at once, so no slide time has to pass; the two frames
        // after it let the layout settle before positions are used for clicks.
        roster->slide_in(true);
        harness->advance_frames(2);
        return roster;
    }
    // Filtered lines are hidden, not removed, so the default call also lists hidden heroes. With
    // visible_only it returns what the player sees.
    std::vector<std::string> names(int64_t tab, bool visible_only = false) const {
        std::vector<std::string> out;
        for (StatLine* l : roster->lines(tab))
            if (!visible_only || l->is_visible()) out.push_back(l->hero_name);
        return out;
    }
    Vector2 centre(const engine::Control* c) const { return c->get_global_position() + c->get_size() / 2.0f; }
    TavernRoster* roster = nullptr;
};

TEST_F(RosterTest, BetweenBattlesTheAdventureTabListsTheTotalsAndNewHiresWithoutStoringAnything) {
    gm->run().game_mode = GameManager::ADVENTURE;
    Dictionary ann = testing::hero_stats("Ann", "KNIGHT_CLASS_NAME", 500, 12);
    Dictionary bo = testing::hero_stats("Bo", "KNIGHT_CLASS_NAME", 300, 4);
    bo.set(keys::ALIVE, int64_t{1});
    gm->run().adventure_stats = Array{ann, bo};
    // Ann is in both arrays, Bo only in the totals and Cy only in the party, so two and two
    // entries must merge into three lines.
    gm->run().party_array = Array{member("Ann", "KNIGHT_CLASS_NAME"), member("Cy", "PALADIN_CLASS_NAME")};
    open_out_of_battle();
    // Without a battle the roster opens on the adventure tab, and the battle toggle cannot be
    // used.
    EXPECT_EQ(roster->tabs->get_current_tab(), 1);
    EXPECT_TRUE(roster->adventure_toggle->is_pressed());
    EXPECT_TRUE(roster->battle_toggle->is_disabled());
    EXPECT_EQ(names(1), (std::vector<std::string>{"Ann", "Bo", "Cy"}))
        << "name order until a column is chosen";
    // Cy was hired since the last battle: level, name and class, no figures yet.
    StatLine* cy = roster->lines(1)[2];
    EXPECT_EQ(cy->hero_class, "PALADIN_CLASS_NAME");
    EXPECT_EQ(cy->parts().head.level_label->get_text(), "7");
    EXPECT_EQ(cy->figures.kills, 0);
    // Opens the details before their time label is read; a hero without figures shows a zero time
    // and not an empty label.
    cy->set_details_open(true);
    harness->advance_frames(1);
    EXPECT_EQ(cy->parts().body.time_label->get_text(), "0s");
    // A departed hero: the cross and a disabled button.
    StatLine* bo_line = roster->lines(1)[1];
    EXPECT_TRUE(bo_line->parts().head.cross_mark->is_visible());
    EXPECT_TRUE(bo_line->parts().head.log_button->is_disabled());
    // Compares the translation key, so the check does not depend on the loaded language.
    EXPECT_EQ(bo_line->parts().head.log_button->get_tr_key(), "View Sheet");
    // The party member's own dictionary is its entry's.
    EXPECT_EQ(roster->entry_of(roster->lines(1)[0])
                  .get("hero_dict")
                  .as_dictionary()
                  .get(keys::HERO_NAME)
                  .as_string(),
              "Ann");
    // The merge must work on its own entries: Cy's line and the "hero_dict" keys may exist in the
    // roster but not in the run.
    EXPECT_EQ(gm->run().adventure_stats.size(), 2) << "filling the roster stores nothing";
    EXPECT_FALSE(gm->run().adventure_stats[0].as_dictionary().has("hero_dict"));
    // Pressing the pressed toggle changes nothing.
    harness->click(centre(roster->adventure_toggle));
    EXPECT_TRUE(roster->adventure_toggle->is_pressed());
    EXPECT_EQ(roster->tabs->get_current_tab(), 1);
}

TEST_F(RosterTest, ARenamedHeroKeepsItsTotalsByItsLastingId) {
    gm->run().game_mode = GameManager::ADVENTURE;
    gm->run().adventure_stats = Array{testing::hero_stats("Ann", "KNIGHT_CLASS_NAME", 500, 12)};
    // The id is the earlier name and the class joined by a space, which ties the member to Ann's
    // totals. By name alone, "Annabel" would match nothing and get a second line.
    gm->run().party_array = Array{member("Annabel", "KNIGHT_CLASS_NAME", "Ann KNIGHT_CLASS_NAME")};
    open_out_of_battle();
    ASSERT_EQ(roster->lines(1).size(), 1u) << "one line, not the old totals and a blank newcomer";
    EXPECT_EQ(roster->lines(1)[0]->figures.kills, 12);
    // The figures come from the old totals, while the name in the entry is the party's new one.
    EXPECT_EQ(roster->entry_of(roster->lines(1)[0])
                  .get("hero_dict")
                  .as_dictionary()
                  .get(keys::HERO_NAME)
                  .as_string(),
              "Annabel");
}

TEST_F(RosterTest, RetiringBetweenBattlesMarksTheLineAndStoresTheRetirement) {
    gm->run().game_mode = GameManager::ADVENTURE;
    gm->run().adventure_stats = Array{testing::hero_stats("Ann", "KNIGHT_CLASS_NAME", 500, 12)};
    gm->run().party_array = Array{member("Ann", "KNIGHT_CLASS_NAME"), member("Cy", "PALADIN_CLASS_NAME")};
    open_out_of_battle();
    struct Case {
        size_t line;
        const char* name;
    };
    // The two cases cover both ways of storing: a hero with totals and a hero without. The line
    // numbers rely on name order, and retiring the first must not rebuild the list, since the
    // second is looked up by its old place.
    for (const Case& c : {Case{0, "Ann"}, Case{1, "Cy"}}) {
        SCOPED_TRACE(c.name);
        StatLine* line = roster->lines(1)[c.line];
        roster->retire(roster->entry_of(line), line); // what the sheet's confirmed retirement calls
        EXPECT_EQ(line->parts().head.alive_label->get_text(), "Retired!");
        EXPECT_TRUE(line->parts().head.log_button->is_disabled());
    }
    // Ann's stored totals are replaced, Cy (no totals yet) is appended; both retired.
    ASSERT_EQ(gm->run().adventure_stats.size(), 2);
    // ALIVE 2 is the retired value, and the party dictionary has been taken off before the entry
    // was stored.
    for (const engine::Variant& v : gm->run().adventure_stats) {
        EXPECT_EQ(v.as_dictionary().get(keys::ALIVE).as_int(), 2);
        EXPECT_FALSE(v.as_dictionary().has("hero_dict"));
    }
    // Ann keeps index 0 and her 12 kills, so her entry was updated with its figures and not reset.
    EXPECT_EQ(gm->run().adventure_stats[0].as_dictionary().get(keys::ENEMIES_KILLED).as_int(), 12);
}

TEST_F(RosterTest, TheClassFilterComparesClassesAndTheAliveSwitchHidesTheDeparted) {
    gm->run().game_mode = GameManager::ADVENTURE;
    auto hero = [](const std::string& name, const std::string& cls, const std::string& syn, int64_t alive) {
        Dictionary d = testing::hero_stats(name, cls);
        d.set(keys::SYN_CHARACTER_CLASS, syn);
        d.set(keys::ALIVE, alive);
        return d;
    };
    // Dee has a plain class as well, but being ascended puts her under the shared last item and
    // not under Knight.
    Dictionary asc = hero("Dee", "KNIGHT_CLASS_NAME", "", 0);
    asc.set(keys::IS_ASCENDED, true);
    gm->run().adventure_stats =
        Array{hero("Ann", "MAGE_T", "PALADIN_CLASS_NAME", 0), hero("Bo", "ARCHMAGE_T", "", 0),
              hero("Cy", "MAGE_T", "PALADIN_CLASS_NAME", 1), asc};
    open_out_of_battle();
    // Four heroes give four items: the heading, one for the pair Ann and Cy share, one for Bo, one
    // for the ascended.
    ASSERT_EQ(roster->class_filter->get_item_count(), 4);
    EXPECT_EQ(roster->class_filter->get_item_text(0), "Class Filter");
    EXPECT_EQ(roster->class_filter->get_item_text(1), "Mage/Paladin");
    // The second class is empty here, and the slash stays.
    EXPECT_EQ(roster->class_filter->get_item_text(2), "Archmage/");
    EXPECT_EQ(roster->class_filter->get_item_text(3), "Ascended Heroes");
    struct Case {
        int item;
        bool alive_only;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {1, false, {"Ann", "Cy"}}, // "Mage" does not take in the Archmage
        {1, true, {"Ann"}},        // the fallen Cy goes with the switch on
        {2, false, {"Bo"}},
        {3, false, {"Dee"}},
        {0, true, {"Ann", "Bo", "Dee"}},
        {0, false, {"Ann", "Bo", "Cy", "Dee"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // A click flips the switch, so it is made only when the case needs the other state. The
        // cases share one roster, and the state carries over from one to the next.
        if (roster->alive_switch->is_pressed() != c.alive_only) harness->click(centre(roster->alive_switch));
        roster->class_filter->choose_item(c.item);
        EXPECT_EQ(names(1, true), c.shown);
    }
    // A refill shows the first item again and keeps the chosen sort.
    harness->click(centre(roster->lists.lists[1].header->column_button(keys::HERO_NAME)));
    harness->click(centre(roster->lists.lists[1].header->column_button(keys::HERO_NAME)));
    EXPECT_EQ(names(1), (std::vector<std::string>{"Dee", "Cy", "Bo", "Ann"}));
    // Sliding in again fills the lists anew. The filter returns to item 0 while the header's sort
    // is applied to the new lines.
    roster->slide_in(true);
    harness->advance_frames(2);
    EXPECT_EQ(roster->class_filter->get_selected(), 0);
    EXPECT_EQ(names(1), (std::vector<std::string>{"Dee", "Cy", "Bo", "Ann"}));
}

TEST_F(RosterTest, DuringABattleTheBattleTabListsItsHeroesAndTheAdventurePreviewStoresNothing) {
    gm->run().game_mode = GameManager::ADVENTURE;
    gm->run().adventure_stats = Array{testing::hero_stats("Old", "KNIGHT_CLASS_NAME", 500, 12)};
    // Map, party and active flag must be on the run before the battle scene is loaded, as the
    // scene starts from them.
    gm->run().current_map = 1;
    gm->run().party_array = Array{gm->heroes().create_hero(5.0, true), gm->heroes().create_hero(5.0, true)};
    gm->run().game_active = true;
    ASSERT_EQ(harness->set_scene(BattleScene::PATH), engine::OK);
    auto* battle = dynamic_cast<BattleScene*>(harness->get_scene());
    ASSERT_NE(battle, nullptr);
    // Gives the battle time to bring both heroes onto the field; the check after it stops the test
    // if they are not there, since the later counts depend on them.
    harness->advance_seconds(3.0);
    ASSERT_EQ(battle->director()->heroes().size(), 2u);
    // The tavern shows the roster on the HUD's layer, above the battlefield's own controls.
    auto* layer = battle->add_child(std::make_unique<engine::CanvasLayer>("HudLayer"));
    layer->set_layer(10);
    roster = layer->add_child(TavernRoster::create());
    roster->set_game_manager(gm);
    // Set after the game manager and before the slide: with a battle present, the roster opens on
    // tab 0 and enables its toggle.
    roster->set_battle(battle);
    harness->advance_frames(1);
    roster->slide_in();
    int moved = 0;
    // Connected once the slide has begun, so the counters record what is emitted from here on,
    // first of all its end.
    roster->done_moving.connect([&] { ++moved; });
    int shown = 0;
    roster->shown.connect([&] { ++shown; });
    harness->advance_seconds(0.6);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(shown, 1) << "in place at the end of its slide";
    EXPECT_EQ(roster->get_position(), roster->final_pos);
    EXPECT_EQ(roster->tabs->get_current_tab(), 0);
    EXPECT_FALSE(roster->battle_toggle->is_disabled());
    EXPECT_EQ(roster->lines(0).size(), 2u);
    // One stored hero and two on the field make three lines, while the run still holds one.
    EXPECT_EQ(roster->lines(1).size(), 3u) << "the stored totals plus this battle's heroes";
    EXPECT_EQ(gm->run().adventure_stats.size(), 1) << "the preview is never stored";
    harness->click(centre(roster->adventure_toggle));
    EXPECT_EQ(roster->tabs->get_current_tab(), 1);
    // The toggles act as a pair: pressing one releases the other.
    EXPECT_FALSE(roster->battle_toggle->is_pressed());
    // Leaving also ends with done_moving, which brings the count to 2, and hides the roster; shown
    // stays as it was.
    roster->slide_out();
    harness->advance_seconds(0.4);
    EXPECT_EQ(moved, 2);
    EXPECT_FALSE(roster->is_visible());
    EXPECT_EQ(shown, 1) << "leaving is not showing";
    // Set in place at once, as the HUD's Roster button opens it: shown, without a slide.
    roster->slide_in(true);
    // Read without advancing a frame, so shown is emitted inside the call itself. Code waiting for
    // done_moving would get nothing on this path.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(roster->get_position(), roster->final_pos);
}

} // namespace
} // namespace game
