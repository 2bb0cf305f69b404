// The reference screens read in every language the game ships: the glossary's pages (a hero with a
// long description, a mob, a status, an item, an idol, an achievement, a mechanic, a spell and the
// ascension overview), walked as a player walks them. With ROWGUARD_SCREENSHOT_DIR set, each page is
// also written there as a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/game_root_test_support.h"
#include "common/layout_checker.h"
#include "engine/i18n/translation_server.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/check_box.h"
#include "engine/ui/label.h"
#include "engine/ui/option_button.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/tab_container.h"
#include "resources/hero_gen.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/ascension_manager.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/ability_panel.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/glossary_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/character_sheet.h"
#include "scenes/screens/damage_history.h"
#include "scenes/screens/glossary.h"
#include "scenes/screens/glossary_ascensions_window.h"
#include "scenes/screens/glossary_char_window.h"
#include "scenes/screens/glossary_page_parts.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/stats_screen.h"
#include "scenes/screens/tavern_roster.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Variant;

// The tests that loop over these codes put the code into each picture's name, so one language's
// pictures do not overwrite another's.
const std::vector<std::string> LOCALES{"en", "de", "ru", "fr", "ja", "zh"};
// A hero's name in a statistics line's narrow column is cut at its end: the full name shows in the
// line's details and on the character sheet.
constexpr const char* LONG_NAMES = "*/StatLine*/Header/NameLabel";

// Tests here change the locale and the texts of the translation server, a singleton that outlives
// the test, so what they change there can reach later tests unless it is put back.
class ReferenceScreensTest : public GameRootTest {
protected:
    // The base fixture goes first, since the lines after it use its harness. The texts are loaded
    // before a screen is opened, and the bare node serves as the current scene, so the glossary
    // can be shown without a battle behind it.
    void SetUp() override {
        GameRootTest::SetUp();
        load_game_texts();
        harness->set_scene(std::make_unique<engine::Node2D>("Menu"));
    }
    // A test that loops over the languages ends on the last one, and this puts the shared server
    // back to English for whichever test runs next, even when an assertion cut the test short.
    void TearDown() override {
        engine::TranslationServer::singleton().set_locale("en");
        GameRootTest::TearDown();
    }
    // The screen as it is now, with a picture of it: every text of the window on show (the nodes
    // below `window`) readable by the layout checker.
    void shot(const std::string& name, const std::string& window) {
        // The picture is taken before the checks, so a page that fails them still leaves one to
        // look at. The result of the write is dropped on purpose: a picture that can't be saved
        // does not fail the test.
        if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
            (void)harness->save_png(std::string(out) + "/" + name + ".png");
        // The checker goes over the whole scene tree, so its findings are narrowed to paths with
        // the window as one of their parts and something below it. A finding on the HUD behind a
        // sheet, for instance, is left out, and so are the name labels that LONG_NAMES allows to
        // be cut.
        std::vector<engine::testing::LayoutFinding> own;
        for (auto& f : engine::testing::LayoutChecker().check(harness->tree(), name))
            if (engine::testing::glob_match("*/" + window + "/*", f.path) &&
                !engine::testing::glob_match(LONG_NAMES, f.path))
                own.push_back(std::move(f));
        // This is an expectation rather than an assertion, so the font sizes are still checked
        // when the layout has findings, and one run reports both.
        EXPECT_TRUE(own.empty()) << engine::testing::LayoutChecker::describe(own);
        expect_own_font_sizes(name, window);
    }
    // The window's captions are drawn at the font size they were made with: the layout gives them
    // room rather than shrinking them.
    void expect_own_font_sizes(const std::string& name, const std::string& window) {
        // The window is looked up by node name at any depth. The assertion below returns from this
        // helper only: the calling test is marked as failed but carries on.
        engine::Node* root = harness->tree().get_root()->find_child(window, true);
        ASSERT_NE(root, nullptr) << name;
        // A depth-first walk with its own stack instead of recursion. Children are pushed before
        // their parent is judged, so a node that is no control, or is skipped, does not cut off
        // what lies below it.
        std::vector<engine::Node*> stack{root};
        while (!stack.empty()) {
            engine::Node* node = stack.back();
            stack.pop_back();
            for (engine::Node* child : node->get_children())
                stack.push_back(child);
            auto* control = dynamic_cast<engine::Control*>(node);
            // Visibility counts the ancestors too, so captions on a hidden page or tab are passed
            // over; each page has to be on show when its shot is taken.
            if (control == nullptr || !control->is_visible_in_tree()) continue;
            // Zero means that the node is of neither kind handled below, and the comparison is
            // then skipped.
            int64_t base = 0;
            int64_t shown = 0;
            if (auto* label = dynamic_cast<LocalizedLabel*>(node)) {
                base = label->get_base_font_size();
                shown = label->get_shown_font_size();
            } else if (auto* button = dynamic_cast<AudioButton*>(node)) {
                // A label reports its shown size itself, while for a button the size in effect is
                // read from its theme. With a base of 16 and a theme size of 14 the check fails
                // and names the node's path.
                base = button->get_base_font_size();
                shown = button->get_theme_font_size("font_size");
            }
            if (base > 0) {
                EXPECT_EQ(shown, base) << "[" << name << "] " << node->get_path() << " shrank its text";
            }
        }
    }
    // A class resource as the target opens the glossary on that class, while the empty default
    // names no entry. The screen is found through its group after a few frames; the result is null
    // if none is there, so callers assert it before use.
    Glossary* open_glossary(const Variant& target = Variant()) {
        gm->show_glossary(target, false, false);
        harness->advance_frames(3);
        return dynamic_cast<Glossary*>(
            harness->tree().get_first_node_in_group(engine::StringName(GlossaryInterface::GROUP)));
    }
    // The frames after the escape let the closing take effect before a following open_glossary
    // looks for a glossary in the same group.
    void close_glossary(Glossary* g) {
        g->esc_pressed();
        harness->advance_frames(2);
    }
};

// Global coordinates make controls with different parents comparable. The control must not be
// null.
engine::Rect2 rect_of(const engine::Control* c) {
    return c->get_global_rect();
}

// Below: b starts at or under a's bottom.
bool below(const engine::Control* a, const engine::Control* b) {
    // Only the vertical positions count, with half a pixel allowed for rounding: if a starts at
    // 100 and is 40 high, b passes from 139.5 on.
    return rect_of(b).position.y >= rect_of(a).position.y + rect_of(a).size.y - 0.5f;
}

// A class page in a language whose description takes several lines: the synergy heading, the
// abilities and the resistances follow it down; each grade stands apart from its caption and from
// the next; the page scrolls to show its last line.
TEST_F(ReferenceScreensTest, ALongDescriptionPushesTheRestOfTheClassPageDown) {
    engine::TranslationServer& ts = engine::TranslationServer::singleton();
    // The language is set before the glossary opens, so the page is first laid out with the German
    // text and gives the short position to compare with.
    ts.set_locale("de");
    Glossary* g = open_glossary(Variant(gm->get_char_resource("WARRIOR_CLASS_NAME")));
    ASSERT_NE(g, nullptr);
    GlossaryCharWindow* page = g->char_page;
    ASSERT_EQ(g->visible_page(), page);
    // The resource holds a translation key, not the text itself, which is why the test can
    // lengthen the description by replacing the translation.
    const std::string key = page->char_resource->char_description;
    const std::string one_line = *ts.text_in("de", key);
    harness->advance_frames(2);
    const float short_origin = rect_of(page->origin_row).position.y;
    // The same page with a description four times as long.
    ts.add_translation("de", key, one_line + " " + one_line + " " + one_line + " " + one_line);
    // Showing the same class again makes the page take up the replaced text; the frames after it
    // let the layout settle before positions are read.
    page->display_char(page->char_resource);
    harness->advance_frames(2);
    EXPECT_GE(page->description->get_line_count(), 5);
    EXPECT_TRUE(below(page->description, page->origin_row)) << "the heading follows the description";
    // Standing below the description could also hold for a heading that never moved, so this asks
    // for a real shift of more than 32 pixels from the short page.
    EXPECT_GT(rect_of(page->origin_row).position.y, short_origin + 32.0f);
    EXPECT_TRUE(below(page->origin_row, page->ability_panel));
    EXPECT_TRUE(below(page->ability_panel, page->resistances_label));
    EXPECT_TRUE(below(page->resistances_label, page->weaknesses_label));
    // Captions and grades are paired by index and compared from left to right. A caption at x 10
    // that is 30 wide needs its grade at 42 or further; a grade ending at 60 needs the next
    // caption at 64 or further. The last grade has no next one, hence the guard.
    for (size_t i = 0; i < page->grade_labels.size(); ++i) {
        const engine::Rect2 caption = rect_of(page->grade_captions[i]);
        const engine::Rect2 grade = rect_of(page->grade_labels[i]);
        EXPECT_GE(grade.position.x, caption.position.x + caption.size.x + 2.0f)
            << "a space after the caption";
        if (i + 1 < page->grade_labels.size()) {
            EXPECT_GE(rect_of(page->grade_captions[i + 1]).position.x, grade.position.x + grade.size.x + 4.0f)
                << "a gap before the next grade";
        }
    }
    // The page is taller than its box: the wheel brings the weaknesses into view.
    ASSERT_GT(page->scroller->get_v_scroll_max(), page->scroller->get_v_scroll_page());
    // The wheel turns one step at a time at the middle of the box and stops once the label lies
    // fully inside. The limit of 20 keeps a page that does not scroll from looping forever, so the
    // condition is checked again afterwards.
    for (int i = 0; i < 20 && !rect_of(page->scroller).encloses(rect_of(page->weaknesses_label)); ++i) {
        harness->wheel(rect_of(page->scroller).get_center(), 1);
        harness->advance_frames(2);
    }
    EXPECT_TRUE(rect_of(page->scroller).encloses(rect_of(page->weaknesses_label)));
    // Another class opens at the top of its page.
    page->display_char(gm->get_char_resource("RANGER_CLASS_NAME"));
    // No frame passes between display_char and this check, so the scroll position has to be reset
    // within that call and not at a later layout.
    EXPECT_EQ(page->scroller->get_v_scroll(), 0.0f);
    close_glossary(g);
}

// An ability whose description runs long: its status buttons stand below the description's last
// line, the panel grows to hold them and the class page makes room for it.
TEST_F(ReferenceScreensTest, AbilityPanelsGrowWithALongDescription) {
    engine::TranslationServer& ts = engine::TranslationServer::singleton();
    Glossary* g = open_glossary(Variant(gm->get_char_resource("RANGER_CLASS_NAME")));
    ASSERT_NE(g, nullptr);
    // This pointer is used again after display_char below, so the test relies on the page keeping
    // its panel and refilling it rather than making a new one.
    AbilityPanel* panel = g->char_page->ability_panel;
    const std::string key = panel->ability->ability_desc;
    const std::string text = *ts.text_in("en", key);
    // The original text is kept in a local variable, so it can be put back at the end.
    ts.add_translation("en", key, text + " " + text + " " + text + " " + text);
    g->char_page->display_char(g->char_page->char_resource);
    harness->advance_frames(2);
    LocalizedLabel* desc = panel->desc_labels[AbilityPanel::ABILITY];
    EXPECT_GE(desc->get_line_count(), 6);
    // HEIGHT is the mark that a panel with a long description has to exceed.
    EXPECT_GT(panel->get_size().y, AbilityPanel::HEIGHT);
    const engine::Rect2 d = desc->get_global_rect();
    EXPECT_GE(d.size.y, desc->get_layout().size.y) << "the description's box holds all its lines";
    // The two checks hold the status buttons between the description's bottom and the panel's
    // bottom: the first fails if they overlap the text, the second if the panel did not grow
    // enough.
    EXPECT_GE(panel->status_holders[AbilityPanel::ABILITY]->get_global_rect().position.y,
              d.position.y + d.size.y);
    EXPECT_LE(panel->status_holders[AbilityPanel::ABILITY]->get_global_rect().get_end().y,
              panel->get_global_rect().get_end().y)
        << "inside the panel";
    EXPECT_TRUE(below(panel, g->char_page->resistances_label)) << "the page makes room below the panel";
    // The English text goes back into the shared server for later tests. Only expectations stand
    // between the change and this line, so a failed check does not skip it.
    ts.add_translation("en", key, text);
    close_glossary(g);
}

// Every spell's page shows its icon and its example picture: their files are there.
TEST_F(ReferenceScreensTest, EverySpellPageHasItsIconAndExample) {
    Glossary* g = open_glossary();
    ASSERT_NE(g, nullptr);
    // Without this an empty spell list would pass, as the loop below would check nothing.
    ASSERT_FALSE(g->magic.empty());
    for (const engine::Ref<MagicResource>& spell : g->magic) {
        // Expectations let the loop go on after a miss, so one run names each spell with a missing
        // picture along with the path it asked for.
        EXPECT_TRUE(GlossaryPageParts::art(*g, spell->magic_icon))
            << spell->magic_name << ": " << spell->magic_icon;
        EXPECT_TRUE(GlossaryPageParts::art(*g, spell->sample_art))
            << spell->magic_name << ": " << spell->sample_art;
    }
    close_glossary(g);
}

// An entry whose name is longer than the list is wide wraps and grows: its whole name shows.
TEST_F(ReferenceScreensTest, AGlossaryEntryWithALongNameGrowsToShowItWhole) {
    engine::TranslationServer::singleton().set_locale("de");
    Glossary* g = open_glossary();
    ASSERT_NE(g, nullptr);
    g->show_mechanics();
    harness->advance_frames(2);
    // Records that at least one name really wrapped. If no name did, the growth check below would
    // never run and the test would prove nothing.
    bool grew = false;
    for (GlossaryButton* entry : g->entries()) {
        const engine::Rect2 name = rect_of(entry->name_label);
        // The name must end inside its entry, give or take half a pixel, and its box must be as
        // tall as its laid-out text, so lines are neither cut off nor drawn over the next entry.
        EXPECT_LE(name.size.y + name.position.y, rect_of(entry).position.y + rect_of(entry).size.y + 0.5f);
        EXPECT_GE(name.size.y, entry->name_label->get_layout().size.y) << entry->shown_name;
        if (entry->name_label->get_line_count() > 1) {
            grew = true;
            EXPECT_GT(entry->get_size().y, GlossaryButton::HEIGHT) << entry->shown_name;
        }
    }
    EXPECT_TRUE(grew) << "a German mechanic's name takes two lines";
    close_glossary(g);
}

// The roster's captions are in the language of the game, and follow a change of language at once.
TEST_F(ReferenceScreensTest, TheRostersCaptionsFollowTheLanguage) {
    engine::TranslationServer& ts = engine::TranslationServer::singleton();
    // The battle and its roster are built in Russian. The loop's first pass checks the captions as
    // built, and its second changes the language while the roster is open.
    ts.set_locale("ru");
    BattleScene* battle = enter_battle();
    ASSERT_NE(battle, nullptr);
    HUD* hud = dynamic_cast<HUD*>(harness->tree().get_first_node_in_group(engine::StringName("hud")));
    ASSERT_NE(hud, nullptr);
    hud->show_tavern(true);
    harness->advance_seconds(1.5);
    auto* roster = dynamic_cast<TavernRoster*>(harness->tree().get_root()->find_child("TavernRoster", true));
    ASSERT_NE(roster, nullptr);
    for (const char* locale : {"ru", "de"}) {
        SCOPED_TRACE(locale);
        ts.set_locale(locale);
        harness->advance_frames(2);
        // The roster's constants are translation keys, so the expected caption is looked up for
        // the locale instead of being written out here.
        EXPECT_EQ(roster->battle_toggle->get_text(), *ts.text_in(locale, TavernRoster::THIS_BATTLE));
        EXPECT_EQ(roster->adventure_toggle->get_text(), *ts.text_in(locale, TavernRoster::ADVENTURE));
        EXPECT_EQ(roster->alive_switch->get_text(), *ts.text_in(locale, TavernRoster::ALIVE_ONLY));
        EXPECT_EQ(roster->tabs->get_tab_title(0), *ts.text_in(locale, TavernRoster::THIS_BATTLE));
        EXPECT_EQ(roster->tabs->get_tab_title(1), *ts.text_in(locale, TavernRoster::ADVENTURE));
        EXPECT_EQ(roster->class_filter->get_item_text(0), *ts.text_in(locale, TavernRoster::CLASS_FILTER));
    }
}

// A class's synergy view and an ascended class's page with its two parents, in every language.
TEST_F(ReferenceScreensTest, SynergyAndAscendedClassPagesInEveryLanguage) {
    gm->progress().known_synergies.push_back(Variant("RANGER_CLASS_NAME"));
    gm->progress().glossary_unlocks.push_back(Variant("PEASANT_CLASS_NAME"));
    // The ascended class is known in the unlock list by a key made from its two parents. Building
    // it with make_ascension_key keeps the test in step with the form the game uses.
    AscensionManager::ClassArray pair{gm->get_char_resource("WARRIOR_CLASS_NAME"),
                                      gm->get_char_resource("PEASANT_CLASS_NAME")};
    gm->progress().glossary_unlocks.push_back(Variant(AscensionManager::make_ascension_key(pair)));
    for (const std::string& locale : LOCALES) {
        SCOPED_TRACE(locale);
        engine::TranslationServer::singleton().set_locale(locale);
        // The second argument asks for the synergy view, which open_glossary always passes as
        // false, so the call is made directly here. The toggle checked below shows that the view
        // really came up.
        gm->show_glossary(Variant(gm->get_char_resource("RANGER_CLASS_NAME")), true, false);
        harness->advance_frames(3);
        auto* g = dynamic_cast<Glossary*>(
            harness->tree().get_first_node_in_group(engine::StringName(GlossaryInterface::GROUP)));
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(g->char_page->synergy_toggle->is_pressed());
        shot("glossary_synergy_" + locale, "Glossary");

        g->_on_category_selected(Glossary::ASCENSIONS);
        harness->advance_frames(3);
        GlossaryAscensionsWindow* o = g->ascension_page;
        o->jump_to_hero(gm->get_char_resource("WARRIOR_CLASS_NAME"));
        AscendedButton* made = nullptr;
        // The cells may take a number of frames to appear, so the boxes are searched again after
        // each frame until one is both filled and unlocked. The wait ends after 400 frames, and
        // the assertion below then reports that none was found.
        for (int i = 0; i < 400 && made == nullptr; ++i) {
            harness->advance_frames(1);
            for (GlossaryAscensions* box : o->ascension_boxes)
                for (AscendedButton* cell : box->spawned_buttons)
                    if (cell->filled && cell->unlocked) made = cell;
        }
        ASSERT_NE(made, nullptr);
        shot("glossary_overview_" + locale, "Glossary");
        // Emitting the signal stands in for a click, so the cell need not be scrolled into view.
        made->pressed.emit();
        harness->advance_frames(3);
        ASSERT_EQ(g->visible_page(), g->char_page);
        // An ascended class has two parents, and both buttons must be on show.
        EXPECT_TRUE(g->char_page->synergy_goto->is_visible());
        EXPECT_TRUE(g->char_page->synergy_goto_2->is_visible());
        shot("glossary_ascended_" + locale, "Glossary");
        close_glossary(g);
    }
}

TEST_F(ReferenceScreensTest, EveryGlossaryCategoryAndPageInEveryLanguage) {
    for (const engine::Ref<CharClass>& c : gm->classes().hero_resources)
        gm->progress().glossary_unlocks.push_back(Variant(c->char_name));
    for (const std::string& locale : LOCALES) {
        SCOPED_TRACE(locale);
        engine::TranslationServer::singleton().set_locale(locale);
        Glossary* g = open_glossary();
        ASSERT_NE(g, nullptr);
        // These lists belong to the glossary, so their records can be unlocked only once it is
        // open. Choosing a category afterwards lets its entries be read with the unlocks in place.
        for (const auto& m : g->mobs)
            gm->progress().glossary_unlocks.push_back(Variant(m->char_name));
        for (const auto* list : {&g->items, &g->boss_idols})
            for (const auto& item : *list)
                gm->progress().glossary_unlocks.push_back(Variant(item->item_name));
        for (const auto& spell : g->magic)
            gm->progress().glossary_unlocks.push_back(Variant(spell->magic_name));
        for (int category = 0; category < Glossary::CATEGORY_COUNT; ++category) {
            g->_on_category_selected(category);
            harness->advance_frames(2);
            const std::vector<GlossaryButton*> list = g->entries();
            EXPECT_FALSE(list.empty()) << "the category " << category << " lists its records";
            int shown = 0;
            // At most three pages are opened in each category to bound the run. Only opened
            // entries count: if entry 0 is locked and the next three are not, entries 1, 2 and 3
            // are shown, and their indices go into the picture names.
            for (size_t i = 0; i < list.size() && shown < 3; ++i) {
                // Locked entries are passed over, except achievements, whose pages are opened
                // whether unlocked or not.
                if (!list[i]->unlocked && category != Glossary::ACHIEVEMENTS) continue;
                list[i]->pressed.emit();
                harness->advance_frames(3);
                shot("glossary_" + locale + "_" + std::to_string(category) + "_" + std::to_string(i),
                     "Glossary");
                ++shown;
            }
            // A category in which no entry could be opened is still checked once, as its bare
            // list.
            if (shown == 0) shot("glossary_" + locale + "_" + std::to_string(category), "Glossary");
        }
        close_glossary(g);
    }
}

// Each language gets a battle of its own, and the screens are opened over it in turn: sheet,
// combat log, roster, then the statistics for four kinds of ending. Each is closed or left before
// the next, so that a shot looks at the window it names.
TEST_F(ReferenceScreensTest, SheetCombatLogRosterAndStatisticsInEveryLanguage) {
    for (const std::string& locale : LOCALES) {
        SCOPED_TRACE(locale);
        engine::TranslationServer::singleton().set_locale(locale);
        gm->run().game_mode = GameManager::ADVENTURE;
        BattleScene* battle = enter_battle();
        ASSERT_NE(battle, nullptr);
        CharacterManager* director = battle->director();
        director->spawn_hero_from_dict(
            gm->heroes().create_hero(5.0, false, gm->get_char_resource("WARRIOR_CLASS_NAME")), true, false);
        director->spawn_hero_from_dict(
            gm->heroes().create_hero(5.0, false, gm->get_char_resource("RANGER_CLASS_NAME")), true, false);
        // Time for the spawned heroes to be in place; the test then works with the first one the
        // director lists.
        harness->advance_seconds(6.0);
        ASSERT_FALSE(director->heroes().empty());
        Hero* hero = director->heroes().front();
        // Something in the combat log: hits of a long-named attacker and a heal.
        CombatLogBuffer& log = *hero->combat_log;
        // The made-up events are timed from the log's own last moment, so they come after whatever
        // the battle has already logged.
        const int64_t now = log.final_msec + 1000;
        // Six hits, 400 ms apart, of 12 to 17 damage, with the flag set on the third alone. For a
        // hero at 100 health the logged health runs 100, 88, 76, 64, 52, 40. The heal below comes
        // at 3000 ms, after the last hit at 2000.
        for (int i = 0; i < 6; ++i)
            log.push_event(CombatLogBuffer::DAMAGE_TAKEN, 12.0 + i, "WARRIOR_PASSIVE", 0, i == 2, "Orc",
                           "GOBLIN_SKIRMISHER_MOB_NAME", {}, hero->current_health - 12.0 * i,
                           hero->max_health, now + 400 * i);
        log.push_event(CombatLogBuffer::HEAL_RECEIVED, 5.0, "Regen", 0, false, "", "", {},
                       hero->current_health - 7.0, hero->max_health, now + 3000);
        const engine::Vector2 at = hero->get_global_position();
        // The pointer is moved onto the hero before the right button goes down, as a player would
        // do it; the click there is what opens the character sheet.
        harness->move_mouse(at);
        harness->press_mouse(at, engine::MOUSE_BUTTON_RIGHT);
        harness->release_mouse(at, engine::MOUSE_BUTTON_RIGHT);
        harness->advance_seconds(1.0);
        auto* sheet =
            dynamic_cast<CharacterSheet*>(harness->tree().get_root()->find_child("CharacterSheet", true));
        ASSERT_NE(sheet, nullptr);
        shot("sheet_" + locale, "CharacterSheet");
        click(sheet->stats_toggle);
        harness->advance_seconds(0.5);
        shot("sheet_stats_" + locale, "CharacterSheet");
        click(sheet->combat_log_button);
        harness->advance_frames(3);
        shot("combat_log_" + locale, "DamageHistory");
        // Escape is sent twice because the combat log was opened from the sheet: one press for
        // each window, with frames between them so the first is handled before the second.
        harness->press_action(engine::StringName("escape"));
        harness->advance_frames(2);
        harness->press_action(engine::StringName("escape"));
        harness->advance_seconds(1.0);

        HUD* hud = dynamic_cast<HUD*>(harness->tree().get_first_node_in_group(engine::StringName("hud")));
        ASSERT_NE(hud, nullptr);
        hud->show_tavern(true);
        harness->advance_seconds(1.5);
        shot("roster_" + locale, "TavernRoster");
        auto* roster =
            dynamic_cast<TavernRoster*>(harness->tree().get_root()->find_child("TavernRoster", true));
        ASSERT_NE(roster, nullptr);
        click(roster->adventure_toggle);
        harness->advance_frames(2);
        EXPECT_EQ(roster->tabs->get_current_tab(), 1);
        shot("roster_adventure_" + locale, "TavernRoster");
        hud->hide_tavern();
        harness->advance_seconds(1.0);

        engine::Array heroes;
        // Deep copies, so that what the statistics screen does with these records does not touch
        // the living heroes.
        for (Hero* h : director->heroes())
            heroes.push_back(h->battle_stats.duplicate(true));
        const std::string mvp = hero->hero_name;
        for (const char* kind : {"won", "lost", "daily", "adventure"}) {
            // Only the won and the adventure endings count as a success; the lost and the daily
            // ones show the other outcome.
            const bool won = std::string(kind) == "won" || std::string(kind) == "adventure";
            const bool adventure = std::string(kind) == "adventure";
            gm->run().daily_run = std::string(kind) == "daily";
            // The daily run is given the endless mode, and won and lost fall through to the plain
            // battle. The mode is set before the results are shown, so it is in place when the
            // screen is filled.
            gm->run().game_mode = adventure             ? GameManager::ADVENTURE
                                  : gm->run().daily_run ? GameManager::ENDLESS
                                                        : GameManager::BATTLE;
            // Large and mixed values give the lines something to fit, whole numbers and fractions
            // alike. The best hero is named after one in the battle, so the name matches a record
            // in the list handed over.
            const engine::Dictionary results{{"success", won},
                                             {"map_name", std::string(GameManager::MAP_NAMES[1])},
                                             {"kills", int64_t{412}},
                                             {keys::DAMAGE_DEALT, 123456.0},
                                             {"wave_reached", int64_t{33}},
                                             {"item_bought", int64_t{4}},
                                             {"highest_hero_level", 17.0},
                                             {"coins_collected", 2500.0},
                                             {"skill_gems_collected", 3.0},
                                             {"mvp", mvp},
                                             {"mvp_kills", 40.0},
                                             {"mvp_assists", 12.0}};
            auto* results_node = dynamic_cast<BattleResultsInterface*>(
                harness->tree().get_first_node_in_group(engine::StringName(BattleResults::GROUP)));
            ASSERT_NE(results_node, nullptr);
            // The list is copied again for each ending, so changes made to it while one is shown
            // do not carry over to the next.
            results_node->show_results(results, heroes.duplicate(true), {}, {}, adventure, {});
            harness->advance_seconds(4.0);
            shot(std::string("stats_") + kind + "_" + locale, "StatsScreen");
            auto* stats =
                dynamic_cast<StatsScreen*>(harness->tree().get_root()->find_child("StatsScreen", true));
            ASSERT_NE(stats, nullptr);
            // The shot above was taken before a tab was clicked, so the walk starts at the second
            // tab. Disabled tabs are skipped, as a click would not select them.
            for (int tab = 1; tab < stats->parts().tabs->get_tab_count(); ++tab) {
                if (stats->parts().tabs->is_tab_disabled(tab)) continue;
                // The tab's rectangle is relative to its container, so the container's position is
                // added to reach the tab's middle on screen: a container at (100, 50) with a tab
                // at (80, 0) sized 60 by 20 is clicked at (210, 60).
                const engine::Rect2 r = stats->parts().tabs->get_tab_rect(tab);
                harness->click(stats->parts().tabs->get_global_position() + r.position + r.size / 2.0f);
                harness->advance_frames(3);
                EXPECT_EQ(stats->parts().tabs->get_current_tab(), tab);
                shot(std::string("stats_") + kind + "_tab" + std::to_string(tab) + "_" + locale,
                     "StatsScreen");
            }
        }
        gm->run().daily_run = false;
    }
}

} // namespace
} // namespace game
