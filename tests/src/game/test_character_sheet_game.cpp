// A hero's character sheet in a battle built through the composition root, used as a player uses it:
// a right press on the hero opens the sheet; typing renames the hero (an empty name is refused); the
// retire button retires only on a second press while it asks; the close button slides the sheet away
// and gives the hero back. A sheet of a party member who is not on the battlefield renames and retires
// that party entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/game_root_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"
#include "interfaces/character_sheet_interface.h"
#include "interfaces/glossary_interface.h"
#include "resources/data_catalog.h"
#include "resources/hero_gen.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/ability_panel.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stat_line.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/character_sheet.h"
#include "scenes/screens/damage_history.h"
#include "scenes/screens/glossary.h"
#include "scenes/screens/glossary_char_window.h"
#include "scenes/screens/glossary_status_window.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Vector2;

// Gives the point to click in global coordinates: a control at (100, 40) sized 60 by 20 yields
// (130, 50).
Vector2 centre(const engine::Control* c) {
    const engine::Rect2 r = c->get_global_rect();
    return r.position + r.size * 0.5f;
}

// Empties a focused name box key by key, as a player would.
void erase_text(engine::testing::Harness& h, const engine::LineEdit* box) {
    // The caret must stand behind the last character, because Backspace deletes only to its left.
    h.tap_key(engine::KEY_END);
    // The length is stored before the loop, as the text shrinks with each press. Read afresh in
    // the condition, a four-letter name would stop after two presses, with i at 2 and two letters
    // left.
    for (size_t i = 0, n = box->get_text().size(); i < n; ++i)
        h.tap_key(engine::KEY_BACKSPACE);
}

// Opens sheets on heroes that stand in a real battle. A test calls hero_in_battle() first, which
// also fills the battle pointer, and then right_press(), which returns the opened sheet. Both can
// return null, so their results are asserted before use.
class CharacterSheetGameTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        // The texts are loaded after the base set-up, for the tests that read labels and tooltips.
        load_game_texts();
    }
    Hero* hero_in_battle() {
        battle = enter_battle();
        // A fatal assertion cannot be used here, since it returns without a value and this method
        // returns a pointer. The failure is recorded and null is returned, which the caller's own
        // assertion turns into a stop.
        EXPECT_NE(battle, nullptr) << "the battle scene opens";
        if (battle == nullptr || battle->director() == nullptr) return nullptr;
        CharacterManager* director = battle->director();
        // Two heroes: retiring the last one would end the battle (and close every window with it).
        // Neither class brings a pet, which could stand over its master and take the right press.
        director->spawn_hero_from_dict(
            gm->heroes().create_hero(5.0, false, gm->get_char_resource("WARRIOR_CLASS_NAME")), true, false);
        director->spawn_hero_from_dict(
            gm->heroes().create_hero(5.0, false, gm->get_char_resource("RANGER_CLASS_NAME")), true, false);
        // The size is tested first, so front() and back() are not called on an empty list while
        // the heroes are still to arrive.
        const auto all_active = [director] {
            return director->heroes().size() == 2 && director->heroes().front()->active &&
                   director->heroes().back()->active;
        };
        // Waits in half-second steps, 5 seconds at the most, and stops as soon as both heroes are
        // active.
        for (int i = 0; i < 10 && !all_active(); ++i)
            harness->advance_seconds(0.5);
        // The front hero is the warrior, spawned first; the ranger behind it keeps the battle
        // going when the warrior is retired.
        return director->heroes().empty() ? nullptr : director->heroes().front();
    }
    CharacterSheet* right_press(Hero* hero) {
        // The position is read once, so that move, press and release land on the same point even
        // if the hero walks on.
        const Vector2 at = hero->get_global_position();
        harness->move_mouse(at);
        harness->press_mouse(at, engine::MOUSE_BUTTON_RIGHT);
        harness->release_mouse(at, engine::MOUSE_BUTTON_RIGHT);
        // The second lets the sheet finish sliding in; tests then compare its position exactly and
        // click its buttons where they come to rest.
        harness->advance_seconds(1.0);
        return open_sheet();
    }
    // The sheet opens in the run's HUD, which stands at the root beside the battle.
    CharacterSheet* open_sheet() {
        // The search goes through the whole tree by name. It gives null when no sheet is open,
        // which tests use to prove that one has closed.
        return dynamic_cast<CharacterSheet*>(harness->tree().get_root()->find_child("CharacterSheet", true));
    }
    void click(const engine::Control* c) {
        harness->click(centre(c));
        // One more frame lets the effects of the click settle before the test reads them.
        harness->advance_frames(1);
    }
    void clear_name(CharacterSheet* sheet) {
        // The click gives the box the focus; without it the keys would go elsewhere.
        click(sheet->name_box);
        erase_text(*harness, sheet->name_box);
    }
    BattleScene* battle = nullptr;
};

TEST_F(CharacterSheetGameTest, ARightPressOnAHeroOpensItsSheetWithItsStatsAbilitiesAndLog) {
    Hero* hero = hero_in_battle();
    ASSERT_NE(hero, nullptr);
    // Known figures are planted before the sheet opens, so the statistics checked further down can
    // be compared with exact values: 7 kills, 1234.5 damage and 61 seconds.
    hero->battle_stats.set(keys::ENEMIES_KILLED, int64_t{7});
    hero->battle_stats.set(keys::DAMAGE_DEALT, 1234.5);
    hero->battle_stats.set(keys::TIME_ACTIVE, int64_t{61});
    CharacterSheet* sheet = right_press(hero);
    ASSERT_NE(sheet, nullptr) << "the right press opened a sheet";
    EXPECT_EQ(sheet->hero_node.get(), hero);
    EXPECT_EQ(sheet->name_box->get_text(), hero->hero_name);
    EXPECT_EQ(sheet->hero_resource, hero->hero_resource);
    EXPECT_TRUE(sheet->combat_log_button->is_visible());
    EXPECT_TRUE(sheet->stats_toggle->is_visible());
    EXPECT_FALSE(sheet->retire_button->is_disabled());
    for (engine::Label* label : sheet->stat_labels) {
        EXPECT_FALSE(label->get_text().empty()) << label->get_name();
        EXPECT_NE(label->get_tooltip_text().find("========="), std::string::npos) << label->get_name();
    }
    EXPECT_NE(sheet->speed_label->get_tooltip_text().find("Speed:"), std::string::npos);
    EXPECT_EQ(sheet->ability_panel->name_labels[AbilityPanel::PASSIVE]->get_tr_key(),
              hero->hero_resource->passive->ability_name);
    // Exact equality holds only because right_press() has waited for the slide to end.
    EXPECT_EQ(sheet->sheet_panel->get_position(), CharacterSheet::PANEL_AT)
        << "the sheet slid into its place";
    EXPECT_FALSE(sheet->type_label->get_text().empty());

    // The statistics toggle shows the hero's battle statistics as a statistics line's details.
    click(sheet->stats_toggle);
    EXPECT_TRUE(sheet->stats_section->is_visible_in_tree());
    ASSERT_NE(sheet->stats_box, nullptr);
    EXPECT_EQ(sheet->stats_box->figures.kills, 7);
    EXPECT_EQ(sheet->stats_box->seconds_active, 61);
    EXPECT_EQ(sheet->stats_box->hero_name, hero->hero_name);
    ASSERT_NE(sheet->stats_box->parts().body.details_kills, nullptr);
    EXPECT_TRUE(sheet->stats_box->parts().body.details_kills->is_visible_in_tree());
    EXPECT_EQ(sheet->stats_box->parts().body.details_kills->get_text(), "7");
    // The expected text is made with the game's own formatter and current number style, so the
    // check does not fix one way of writing 1234.5.
    EXPECT_EQ(sheet->stats_box->parts().body.details_damage->get_text(),
              DataCatalog::num_to_string(1234.5, gm->number_style(), 2));
    // The hero stands above the veil as a copy of its own sprite, in its pose.
    auto* copy = dynamic_cast<engine::AnimatedSprite2D*>(sheet->find_child("HeroCopy", true));
    ASSERT_NE(copy, nullptr) << "a copy of the hero's sprite stands beside the sheet";
    EXPECT_TRUE(copy->get_sprite_frames()) << "the copy is not blank";
    // The hero lives in the battle and the copy in the sheet, so the hero's feet are taken through
    // the canvas transform to compare both on the screen.
    const engine::Vector2 feet = hero->sprite_holder->get_global_transform_with_canvas().get_origin();
    EXPECT_LE(copy->get_position().x, CharacterSheetInterface::FREE_LEFT_STRIP)
        << "beside the sheet's panel, over none of its text";
    // The copy's position must lie above the feet by less than 32 units: with the feet at y 200 it
    // must fall between 168 and 200, both ends excluded.
    EXPECT_LT(copy->get_position().y, feet.y) << "at the hero's height, its feet where the hero's are";
    EXPECT_GT(copy->get_position().y, feet.y - 32.0f);
    if (const char* shot = std::getenv("SHEET_SHOT")) harness->save_png(shot);
}

// The sheet's combat-log button opens the combat-log viewer on the hero's own log, over the sheet;
// Escape closes the viewer and leaves the sheet open.
TEST_F(CharacterSheetGameTest, TheCombatLogButtonOpensTheHerosLogInTheViewer) {
    Hero* hero = hero_in_battle();
    ASSERT_NE(hero, nullptr);
    // Something to show: the hero was struck and healed, as its only events.
    CombatLogBuffer& log = *hero->combat_log;
    // Events from the spawn and the battle so far are removed; otherwise the count of two lines
    // would not hold.
    log.clear();
    // The new events are dated after the log's last time, and the heal half a second after the
    // hit: a final_msec of 4000 gives 5000 and 5500.
    const int64_t now = log.final_msec + 1000;
    log.push_event(CombatLogBuffer::DAMAGE_TAKEN, 12.0, "Attack", 0, false, "Orc", "ORC_CLASS", {},
                   hero->current_health - 12.0, hero->max_health, now);
    // The health values follow from one another. A hero at 100 is left with 88 by the hit of 12,
    // and the heal of 5 brings it to 93, which is 7 below the start.
    log.push_event(CombatLogBuffer::HEAL_RECEIVED, 5.0, "Regen", 0, false, "", "", {},
                   hero->current_health - 7.0, hero->max_health, now + 500);
    CharacterSheet* sheet = right_press(hero);
    ASSERT_NE(sheet, nullptr);
    click(sheet->combat_log_button);
    harness->advance_frames(2);
    auto* viewer = dynamic_cast<DamageHistory*>(sheet->find_child("DamageHistory", true));
    ASSERT_NE(viewer, nullptr) << "the button opened the combat-log viewer";
    // The viewer must hold the hero's very buffer, not one with equal contents.
    EXPECT_EQ(viewer->combat_log, hero->combat_log);
    EXPECT_EQ(viewer->lines().size(), 2u) << "the hit and the heal, newest first";
    if (const char* shot = std::getenv("SHEET_LOG_SHOT")) harness->save_png(shot);
    harness->press_action(engine::StringName("escape"));
    harness->advance_frames(2);
    // Only the front window may answer Escape. The sheet below must be the same object and must
    // not have started to close, since a sheet that is sliding away can still be found in the
    // tree.
    EXPECT_EQ(sheet->find_child("DamageHistory", true), nullptr) << "Escape closed the viewer";
    EXPECT_EQ(open_sheet(), sheet) << "and left the sheet open";
    EXPECT_FALSE(sheet->is_closing());
}

TEST_F(CharacterSheetGameTest, TypingRenamesTheHeroButAnEmptyNameIsRefused) {
    Hero* hero = hero_in_battle();
    ASSERT_NE(hero, nullptr);
    CharacterSheet* sheet = right_press(hero);
    ASSERT_NE(sheet, nullptr);
    const std::string old_name = hero->hero_name;
    // The id is read before the rename, as the point of the test is that it outlives the name.
    const std::string id = hero->battle_stats.get(keys::HERO_ID, "").as_string();
    std::vector<std::string> announced;
    // Every announcement is kept, not just the last, so that an empty name sent in passing while
    // the box is cleared would be caught.
    sheet->name_changed.connect([&announced](const std::string& n) { announced.push_back(n); });

    clear_name(sheet);
    EXPECT_TRUE(sheet->name_box->get_text().empty());
    // The box is emptied letter by letter and each shorter text may become the name. Erasing
    // "Anna" can pass through "Ann", "An" and "A" before the empty text is refused, so only the
    // first letter is sure to remain.
    EXPECT_EQ(hero->hero_name.substr(0, 1), old_name.substr(0, 1)) << "the box emptied, the hero kept a name";
    EXPECT_FALSE(hero->hero_name.empty());
    EXPECT_FALSE(hero->battle_stats.get(keys::HERO_NAME, "").as_string().empty());

    harness->type_text("Bo");
    EXPECT_EQ(hero->hero_name, "Bo");
    EXPECT_EQ(hero->battle_stats.get(keys::HERO_NAME, "").as_string(), "Bo");
    EXPECT_EQ(hero->battle_stats.get(keys::HERO_ID, "").as_string(), id)
        << "the statistics stay under one id";
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.back(), "Bo");
    for (const std::string& n : announced)
        EXPECT_FALSE(n.empty());

    // The next battle keeps the renamed hero's statistics under the same id.
    const engine::Dictionary saved = hero->convert_to_dict();
    EXPECT_EQ(saved.get(keys::HERO_NAME, "").as_string(), "Bo");
    EXPECT_EQ(saved.get(keys::HERO_ID, "").as_string(), id);
    battle->director()->spawn_hero_from_dict(saved, true, false);
    harness->advance_seconds(1.0);
    // The newest hero is expected at the end of the list. The id and name checks below tell it
    // from the ranger, which is also not the renamed hero.
    Hero* again = battle->director()->heroes().back();
    ASSERT_NE(again, hero);
    EXPECT_EQ(again->battle_stats.get(keys::HERO_ID, "").as_string(), id);
    EXPECT_EQ(again->battle_stats.get(keys::HERO_NAME, "").as_string(), "Bo");
}

TEST_F(CharacterSheetGameTest, RetireAsksFirstForgetsTheQuestionAndRetiresOnTheSecondPress) {
    Hero* hero = hero_in_battle();
    ASSERT_NE(hero, nullptr);
    CharacterSheet* sheet = right_press(hero);
    ASSERT_NE(sheet, nullptr);
    int retired = 0;
    sheet->hero_retired.connect([&retired] { ++retired; });
    // A known supply above zero makes the loss of exactly one visible: 3 must become 2.
    gm->resources().supply_current = 3;
    const int64_t supply = gm->resources().supply_current;

    click(sheet->retire_button);
    EXPECT_EQ(sheet->retire_button->get_tr_key(), "Are you sure?");
    // Waits past the time for which the button asks. The question then lapses, so the press before
    // it no longer counts and two fresh presses are needed below.
    harness->advance_seconds(CharacterSheet::CONFIRM_SEC + 0.5);
    EXPECT_EQ(sheet->retire_button->get_tr_key(), "Retire");
    EXPECT_TRUE(hero->active);
    EXPECT_EQ(retired, 0);

    // The retired hero leaves the field (and may be freed): only its statistics are kept.
    const engine::WeakRef<Hero> kept(hero);
    // Taken before the presses, yet expected to show the retired mark afterwards: it relies on
    // sharing its entries with the hero's dictionary. A duplicate() here would keep the old value.
    const engine::Dictionary stats = hero->battle_stats;
    click(sheet->retire_button);
    click(sheet->retire_button);
    EXPECT_EQ(sheet->retire_button->get_tr_key(), "Retired!");
    EXPECT_TRUE(sheet->retire_button->is_disabled());
    EXPECT_EQ(retired, 1);
    // Both outcomes are accepted: the hero is already freed, or it still exists but is no longer
    // active.
    EXPECT_TRUE(kept.get() == nullptr || !kept.get()->active);
    EXPECT_EQ(gm->resources().supply_current, supply - 1);
    EXPECT_EQ(stats.get(keys::ALIVE, 0).as_int(), 2) << "marked retired";
    click(sheet->retire_button);
    EXPECT_EQ(retired, 1) << "a disabled button retires nothing more";
    EXPECT_EQ(open_sheet(), sheet) << "the sheet stays open";
}

TEST_F(CharacterSheetGameTest, CloseSlidesTheSheetAwayAndGivesTheHeroBack) {
    Hero* hero = hero_in_battle();
    ASSERT_NE(hero, nullptr);
    CharacterSheet* sheet = right_press(hero);
    ASSERT_NE(sheet, nullptr);
    int closed = 0;
    sheet->sheet_closed.connect([&closed] { ++closed; });
    click(sheet->close_button);
    // The signal comes with the press, before the slide ends. It is counted again after the slide
    // to show that the end of the movement does not send it a second time.
    EXPECT_EQ(closed, 1);
    // With the button disabled, a further press during the slide cannot start another close.
    EXPECT_TRUE(sheet->close_button->is_disabled());
    harness->advance_seconds(CharacterSheet::SLIDE_SEC + 0.3);
    // The sheet is looked up afresh, because the old pointer is no longer valid once the sheet has
    // gone.
    EXPECT_EQ(open_sheet(), nullptr);
    EXPECT_EQ(closed, 1);
}

TEST_F(CharacterSheetGameTest, TheGlossaryButtonOpensTheClassPageOverTheSheet) {
    Hero* hero = hero_in_battle();
    ASSERT_NE(hero, nullptr);
    CharacterSheet* sheet = right_press(hero);
    ASSERT_NE(sheet, nullptr);
    click(sheet->glossary_button);
    harness->advance_frames(1);
    // The glossary is found by its group through the interface, and cast to the concrete window
    // further down to read its pages.
    auto* glossary = dynamic_cast<GlossaryInterface*>(
        harness->tree().get_first_node_in_group(engine::StringName(GlossaryInterface::GROUP)));
    ASSERT_NE(glossary, nullptr) << "the glossary opened through the registry";
    // The cast brings both sides to the same base type, so the comparison is between pointers to
    // the same part of the object.
    EXPECT_EQ(gm->front_window(), static_cast<WindowInterface*>(glossary));
    auto* window = dynamic_cast<Glossary*>(glossary);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->char_page->char_resource, hero->hero_resource);
    // The window opened straight on this page, so there is no earlier page to return to.
    EXPECT_TRUE(window->back_button->is_disabled());
}

TEST_F(CharacterSheetGameTest, AStatusButtonOfTheSheetsAbilitiesOpensTheGlossaryOnThatStatus) {
    // This test sets up its own battle because it needs the ranger alone, as the front hero that
    // is pressed. It must not retire that hero, since losing the last one ends the battle.
    gm->restart_game();
    // Lessons are marked as seen before the scene is made, so that a tutorial does not start
    // during the test.
    for (const engine::Variant& lesson : gm->progress().tutorial.keys())
        gm->progress().tutorial.set(lesson, true);
    ASSERT_EQ(harness->set_scene(BattleScene::PATH), engine::OK);
    harness->advance_frames(1);
    battle = dynamic_cast<BattleScene*>(harness->get_scene());
    ASSERT_NE(battle, nullptr);
    CharacterManager* director = battle->director();
    director->spawn_hero_from_dict(
        gm->heroes().create_hero(5.0, false, gm->get_char_resource("RANGER_CLASS_NAME")), true, false);
    // The count is checked before front(), which must not be called on an empty list. The wait
    // ends after 5 seconds at the latest.
    for (int i = 0; i < 10 && !(director->heroes().size() == 1 && director->heroes().front()->active); ++i)
        harness->advance_seconds(0.5);
    ASSERT_FALSE(director->heroes().empty());
    CharacterSheet* sheet = right_press(director->heroes().front());
    ASSERT_NE(sheet, nullptr);
    AbilityPanel* panel = sheet->ability_panel;
    // The ability's tab is opened first, so that its status buttons are on show and can take the
    // click.
    click(panel->tab_buttons[AbilityPanel::ABILITY]);
    // The button's node is named "Status_" followed by the status key, and the same key is
    // expected as the title of the glossary page below.
    auto* marked = dynamic_cast<engine::Control*>(
        panel->status_holders[AbilityPanel::ABILITY]->get_node_or_null("Status_GLOSSARY_STATUS_MARKED"));
    ASSERT_NE(marked, nullptr) << "the ranger's ability marks its target";
    click(marked);
    harness->advance_frames(1);
    auto* window = dynamic_cast<Glossary*>(
        harness->tree().get_first_node_in_group(engine::StringName(GlossaryInterface::GROUP)));
    ASSERT_NE(window, nullptr) << "a glossary window opened";
    EXPECT_EQ(window->visible_page(), window->status_page);
    EXPECT_EQ(window->status_page->title->get_tr_key(), "GLOSSARY_STATUS_MARKED");
    EXPECT_TRUE(window->back_button->is_disabled());
}

TEST_F(CharacterSheetGameTest, AHeroThatLeftTheBattleWhileItsSheetWasOpenIsNotRetiredAgain) {
    Hero* hero = hero_in_battle();
    ASSERT_NE(hero, nullptr);
    CharacterSheet* sheet = right_press(hero);
    ASSERT_NE(sheet, nullptr);
    int retired = 0;
    sheet->hero_retired.connect([&retired] { ++retired; });
    // The hero is taken out of play behind the sheet's back, while the sheet still shows it. Its
    // pointer is not used again after this, as it may be freed in the frames that follow.
    hero->active = false;
    hero->leave_play();
    harness->advance_frames(2);
    // The supply is set only after the hero has left, so a change seen at the end can come only
    // from the button.
    gm->resources().supply_current = 3;
    // Two presses are the full sequence that retires a hero who is still there; one alone would
    // only ask and prove nothing.
    click(sheet->retire_button);
    click(sheet->retire_button);
    EXPECT_EQ(retired, 0);
    EXPECT_EQ(gm->resources().supply_current, 3) << "supply is not lowered twice";
    EXPECT_TRUE(sheet->retire_button->is_disabled());
}

// Opens sheets on entries of the party, with no battle running. The sheet works on a place in the
// party array and not on a hero node, so each test must first set a scene and fill the party.
class PartySheetTest : public GameRootTest {
protected:
    CharacterSheet* open_party_sheet(int64_t index) {
        std::unique_ptr<engine::Node> node = registry.instantiate(CharacterSheetInterface::PATH);
        // This plain pointer stays valid after the move below, because the scene takes over the
        // same object. On a failed cast the node is freed on return.
        auto* sheet = dynamic_cast<CharacterSheet*>(node.get());
        if (sheet == nullptr) return nullptr;
        // The entry must be handed over before the sheet enters the tree, since a sheet added
        // without a hero closes itself at once. The index must lie within the party.
        sheet->set_hero_dict(gm->run().party_array[index].as_dictionary(), false);
        harness->get_scene()->add_child(std::move(node));
        harness->advance_seconds(1.0);
        return sheet;
    }
};

TEST_F(PartySheetTest, APartyMemberIsRenamedAndRetiredInTheParty) {
    gm->restart_game();
    harness->set_scene(std::make_unique<engine::Node2D>("Menu"));
    // The party is emptied so that it holds exactly the two heroes added here, at index 0 and 1.
    gm->run().party_array.clear();
    gm->run().party_array.push_back(engine::Variant(gm->heroes().create_hero(3.0, true)));
    gm->run().party_array.push_back(engine::Variant(gm->heroes().create_hero(3.0, true)));
    gm->resources().supply_current = 2;
    // The second member is opened, and the first serves as the control: its name must not change,
    // and it must be the one left after the retirement.
    CharacterSheet* sheet = open_party_sheet(1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->combat_log_button->is_visible()) << "no log for a hero off the battlefield";
    EXPECT_FALSE(sheet->status_box->is_visible());
    EXPECT_FALSE(sheet->stats_toggle->is_visible());
    const std::string first = gm->run().party_array[0].as_dictionary().get(keys::HERO_NAME, "").as_string();
    // A true copy is needed, because the sheet changes the party's entry. The first name must
    // still be readable after the rename to build the expected id.
    const engine::Dictionary original = gm->run().party_array[1].as_dictionary().duplicate();

    sheet->name_box->grab_focus();
    erase_text(*harness, sheet->name_box);
    EXPECT_FALSE(gm->run().party_array[1].as_dictionary().get(keys::HERO_NAME, "").as_string().empty())
        << "an empty name is refused";
    harness->type_text("Zed");
    EXPECT_EQ(gm->run().party_array[1].as_dictionary().get(keys::HERO_NAME, "").as_string(), "Zed");
    // The expected id is the first name, a space and the class as stored: the values "Ann" and "C"
    // give "Ann C". Renaming to "Zed" must not turn it into "Zed C".
    EXPECT_EQ(gm->run().party_array[1].as_dictionary().get(keys::HERO_ID, "").as_string(),
              original.get(keys::HERO_NAME, "").as_string() + " " +
                  original.get(keys::HERO_CLASS, "").as_string())
        << "its earlier statistics stay under the id of its first name";
    EXPECT_EQ(gm->run().party_array[0].as_dictionary().get(keys::HERO_NAME, "").as_string(), first);

    harness->click(centre(sheet->retire_button));
    // The first press asks and the second retires. The party shrinks from two to one and the
    // supply drops from 2 to 1.
    harness->click(centre(sheet->retire_button));
    EXPECT_EQ(sheet->retire_button->get_tr_key(), "Retired!");
    ASSERT_EQ(gm->run().party_array.size(), 1);
    EXPECT_EQ(gm->run().party_array[0].as_dictionary().get(keys::HERO_NAME, "").as_string(), first);
    EXPECT_EQ(gm->resources().supply_current, 1);
}

TEST_F(PartySheetTest, TheShapeshiftShowsTheNextTypeBelowADimmedOneAndTheNameFontFollowsTheLanguage) {
    // The language is fixed before the sheet is made, as the type labels are compared with the
    // English short forms. The server is shared by the whole process, so the test sets the
    // language back before it ends.
    engine::TranslationServer::singleton().set_locale("en");
    gm->restart_game();
    harness->set_scene(std::make_unique<engine::Node2D>("Menu"));
    gm->run().party_array.clear();
    engine::Dictionary warrior =
        gm->heroes().create_hero(3.0, false, gm->get_char_resource("WARRIOR_CLASS_NAME"));
    // Replacing the scaling the hero was created with makes the expected type certain: the largest
    // value, 4, stands first.
    warrior.set(keys::SCALING_ARRAY, engine::Array{4, 2, 1, 0, 1, 1}); // a strength hero
    gm->run().party_array.push_back(engine::Variant(warrior));
    // Switched on before the sheet opens, so its first display already shows both types.
    gm->battle().shapeshift_active = true;
    CharacterSheet* sheet = open_party_sheet(0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FLOAT_EQ(sheet->type_label->get_modulate().a, 0.75f);
    ASSERT_TRUE(sheet->shapeshift_type_label->is_visible());
    EXPECT_NE(sheet->type_label->get_text().find("STR"), std::string::npos) << sheet->type_label->get_text();
    EXPECT_NE(sheet->shapeshift_type_label->get_text().find("DEX"), std::string::npos)
        << sheet->shapeshift_type_label->get_text();

    EXPECT_FALSE(sheet->name_box->has_theme_font_override("font"));
    // The sheet stays open while the language changes, so the font must follow the change itself
    // and not only be chosen when the sheet is built.
    for (const char* locale : {"ru", "zh_TW", "ko", "ja"}) {
        engine::TranslationServer::singleton().set_locale(locale);
        EXPECT_TRUE(sheet->name_box->has_theme_font_override("font")) << locale;
    }
    engine::TranslationServer::singleton().set_locale("en");
    EXPECT_FALSE(sheet->name_box->has_theme_font_override("font")) << "back to the theme's font";
    gm->battle().shapeshift_active = false;
}

TEST_F(PartySheetTest, ASheetWithNoHeroClosesAtOnce) {
    harness->set_scene(std::make_unique<engine::Node2D>("Menu"));
    // The sheet is made without set_hero_dict(), the call that open_party_sheet() makes before
    // adding it.
    std::unique_ptr<engine::Node> node = registry.instantiate(CharacterSheetInterface::PATH);
    auto* sheet = dynamic_cast<CharacterSheetInterface*>(node.get());
    ASSERT_NE(sheet, nullptr);
    int closed = 0;
    // Connected before the sheet enters the tree; it may close as soon as it is added, and a later
    // connection would miss the signal.
    sheet->sheet_closed.connect([&closed] { ++closed; });
    harness->get_scene()->add_child(std::move(node));
    harness->advance_frames(2);
    EXPECT_EQ(closed, 1);
    // The sheet must be gone from the tree as well as having signalled. The lookup is by name,
    // because the pointer above no longer refers to a live object.
    EXPECT_EQ(harness->find_as<CharacterSheet>("CharacterSheet"), nullptr);
}

} // namespace
} // namespace game
