// The glossary in a game built through the composition root, walked as a player walks it: opened on a
// class's page (no history), a status named by an ability turns the page, back and forward retrace the
// walk, a link follows the synergy teacher, a press in the list clears the way forward, Escape closes
// and the touch back request goes back first. The ascension overview builds its boxes after two frames
// and fills at most one cell per frame, only on screen, resuming where it stopped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/game_root_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/nodes2d/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/texture_rect.h"
#include "resources/achievement.h"
#include "resources/char_class.h"
#include "scenes/managers/ascension_manager.h"
#include "scenes/objects/ability_panel.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/glossary_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/status_glossary_button.h"
#include "scenes/screens/glossary.h"
#include "scenes/screens/glossary_ascensions_window.h"
#include "scenes/screens/glossary_char_window.h"
#include "scenes/screens/glossary_status_window.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Ref;
using engine::Variant;
using engine::Vector2;

// Drives the glossary with pointer and key input from the harness and reads the result off its
// pages, lists and history. The fixture opens the window through the game manager and then finds
// it in the tree by its group, so a null lookup also tells that it has closed. Presses are aimed
// at the middle of a control's global rectangle, which is why a control must be scrolled into view
// before it is clicked. Tests that need progress write it before the view that shows it is built.
// The ascension tests extend the same fixture and count frames, since that page fills over time.
Vector2 centre(const engine::Control* c) {
    const engine::Rect2 r = c->get_global_rect();
    return r.position + r.size * 0.5f;
}

class GlossaryGameTest : public GameRootTest {
protected:
    // The counters are connected before a test can open the window, so they cover every opening
    // and closing in that test. The plain Menu node gives the glossary a scene to open over.
    void SetUp() override {
        GameRootTest::SetUp();
        load_game_texts();
        harness->set_scene(std::make_unique<engine::Node2D>("Menu"));
        opened = closed = 0;
        gm->glossary_opened.connect([this] { ++opened; });
        gm->glossary_closed.connect([this] { ++closed; });
    }
    // An empty target opens the window without a page. The two frames run before the lookup, and
    // the result is null if no glossary is in the tree by then.
    Glossary* open(const Variant& target = Variant(), bool synergy = false, bool from_ascension = false) {
        gm->show_glossary(target, synergy, from_ascension);
        harness->advance_frames(2);
        return glossary();
    }
    // Looks the window up afresh on each call instead of keeping a pointer, which would dangle
    // after a close.
    Glossary* glossary() const {
        return dynamic_cast<Glossary*>(
            harness->tree().get_first_node_in_group(engine::StringName(GlossaryInterface::GROUP)));
    }
    // The extra frame lets the effects of the press settle before the caller checks them.
    void click(const engine::Control* c) {
        harness->click(centre(c));
        harness->advance_frames(1);
    }
    Ref<CharClass> hero(const char* key) { return gm->get_char_resource(key); }
    // Returns the translation key rather than the shown text, so the checks don't depend on the
    // language. Just the class and status pages are told apart; with another page or none on show
    // it returns an empty string.
    std::string page_title(Glossary* g) {
        if (g->visible_page() == g->char_page) return g->char_page->title->get_tr_key();
        if (g->visible_page() == g->status_page) return g->status_page->title->get_tr_key();
        return "";
    }
    int opened = 0;
    int closed = 0;
};

TEST_F(GlossaryGameTest, OpeningShowsTheHeroesWithTheUnmetOnesLockedAfterTheMetOnes) {
    Glossary* g = open();
    ASSERT_NE(g, nullptr) << "the glossary scene is registered in the composition root";
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(g->visible_page(), nullptr);
    EXPECT_TRUE(g->back_button->is_disabled());
    EXPECT_TRUE(g->forward_button->is_disabled());
    EXPECT_EQ(gm->front_window(), static_cast<WindowInterface*>(g));
    const std::vector<GlossaryButton*> list = g->entries();
    ASSERT_EQ(list.size(), gm->classes().hero_resources.size());
    // Measures the unlocked run at the front. The loop after it demands that the rest be locked,
    // so an unlocked entry standing behind a locked one fails.
    size_t unlocked = 0;
    while (unlocked < list.size() && list[unlocked]->unlocked)
        ++unlocked;
    EXPECT_EQ(unlocked, 5u) << "the five starters stand first";
    for (size_t i = unlocked; i < list.size(); ++i) {
        EXPECT_FALSE(list[i]->unlocked);
        EXPECT_TRUE(list[i]->is_disabled());
        EXPECT_EQ(list[i]->shown_name, "???");
    }
    // The met entries keep the catalogue's order among themselves.
    std::vector<std::string> starters;
    for (size_t i = 0; i < unlocked; ++i)
        starters.push_back(list[i]->resource_to_share.as_object<CharClass>()->char_name);
    // Built by filtering the catalogue in its own order, so comparing the two vectors checks the
    // order as well as the membership.
    std::vector<std::string> expected;
    for (const auto& r : gm->classes().hero_resources)
        if (gm->progress().glossary_unlocks.has(Variant(r->char_name))) expected.push_back(r->char_name);
    EXPECT_EQ(starters, expected);
}

TEST_F(GlossaryGameTest, LinksBackAndForwardRetraceTheWalk) {
    // Must be set before the page opens: without the known synergy the link to the teacher, used
    // further down, stays hidden.
    gm->progress().known_synergies.push_back(Variant("RANGER_CLASS_NAME"));
    Glossary* g = open(Variant(hero("RANGER_CLASS_NAME")));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(page_title(g), "RANGER_CLASS_NAME");
    EXPECT_TRUE(g->back_button->is_disabled()) << "an opening from outside records no history";
    // The screenshot is written only when the environment variable gives a path prefix; otherwise
    // the test leaves no image.
    if (const char* shot = std::getenv("GLOSSARY_SHOT")) harness->save_png(std::string(shot) + "_class.png");

    // The ranger's ability marks its target: the status button turns the page.
    AbilityPanel* panel = g->char_page->ability_panel;
    // The status button belongs to the ability tab, so that tab has to be on show before the
    // button can be clicked.
    click(panel->tab_buttons[AbilityPanel::ABILITY]);
    ASSERT_EQ(panel->current_tab(), AbilityPanel::ABILITY);
    auto* marked = dynamic_cast<StatusGlossaryButton*>(
        panel->status_holders[AbilityPanel::ABILITY]->get_node_or_null("Status_GLOSSARY_STATUS_MARKED"));
    ASSERT_NE(marked, nullptr);
    // The status buttons stand below the panel's text: the player scrolls the page down to them.
    while (!g->char_page->scroller->get_global_rect().encloses(marked->get_global_rect())) {
        // Each turn of the wheel must move the page further, or the assert ends the test. Without
        // it, a button that cannot be reached would keep this loop running forever.
        const float before = g->char_page->scroller->get_v_scroll();
        harness->wheel(centre(g->char_page->scroller), 1);
        harness->advance_frames(2);
        ASSERT_GT(g->char_page->scroller->get_v_scroll(), before) << "the page scrolls to its status buttons";
    }
    click(marked);
    EXPECT_EQ(page_title(g), "GLOSSARY_STATUS_MARKED");
    EXPECT_FALSE(g->back_button->is_disabled());
    if (const char* shot = std::getenv("GLOSSARY_SHOT")) harness->save_png(std::string(shot) + "_status.png");

    // From here the way forward holds the status page: back disables the back button and enables
    // forward, and going forward swaps them again.
    click(g->back_button);
    EXPECT_EQ(page_title(g), "RANGER_CLASS_NAME");
    EXPECT_TRUE(g->back_button->is_disabled());
    EXPECT_FALSE(g->forward_button->is_disabled());
    click(g->forward_button);
    EXPECT_EQ(page_title(g), "GLOSSARY_STATUS_MARKED");
    EXPECT_TRUE(g->forward_button->is_disabled());
    click(g->back_button);
    EXPECT_EQ(page_title(g), "RANGER_CLASS_NAME");

    // The teacher's link is found by its key and keeps the way forward.
    ASSERT_TRUE(g->char_page->synergy_goto->is_visible());
    // The walk stands on the ranger with the status page still ahead. Following the link must
    // leave that forward step in place, unlike the list press below.
    click(g->char_page->synergy_goto);
    EXPECT_EQ(page_title(g), "WARRIOR_CLASS_NAME");
    EXPECT_FALSE(g->forward_button->is_disabled());
    click(g->back_button);
    EXPECT_EQ(page_title(g), "RANGER_CLASS_NAME");

    // A press in the list clears it.
    GlossaryButton* first = g->entries().front();
    click(first);
    EXPECT_EQ(page_title(g), first->resource_to_share.as_object<CharClass>()->char_name);
    EXPECT_TRUE(g->forward_button->is_disabled());
    EXPECT_TRUE(g->forward_screens.empty());
    // Taken after the first press, which did turn the page, so the second press on the same entry
    // has to leave the size unchanged.
    const size_t history = g->back_screens.size();
    click(first);
    EXPECT_TRUE(first->is_pressed()) << "the entry on show stays pressed";
    EXPECT_EQ(g->back_screens.size(), history) << "and records nothing";
}

TEST_F(GlossaryGameTest, LockedEntriesShowWhatTheyMayAndAPageOpenedFromOutsideShowsInFull) {
    // A mob with counted kills shows the count on its silhouette.
    Glossary* g = open();
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(g->mobs.empty());
    const Ref<CharClass> mob = g->mobs.front();
    // Written before show_mobs, so that the list is made with the count in place. With 12 kills
    // the name reads "12 / " followed by the mob's kills_to_unlock.
    gm->progress().glossary_counts.set(Variant(mob->char_name), int64_t{12});
    g->show_mobs();
    GlossaryButton* entry = nullptr;
    for (GlossaryButton* e : g->entries())
        if (e->resource_to_share.as_object<CharClass>() == mob.get()) entry = e;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->counted);
    EXPECT_EQ(entry->shown_name, "12 / " + std::to_string(mob->kills_to_unlock));
    EXPECT_TRUE(entry->is_disabled());
    // Modulate multiplies the icon's colours, so black with full alpha hides the picture and keeps
    // its outline.
    EXPECT_EQ(entry->icon->get_modulate(), engine::Color(0, 0, 0, 1));

    // A locked achievement can still be opened and shows its name.
    g->show_achievements();
    const std::vector<GlossaryButton*> achievements = g->entries();
    ASSERT_FALSE(achievements.empty());
    // The comparison is strict, so a repeated id fails as well as a wrong order.
    for (size_t i = 1; i < achievements.size(); ++i)
        EXPECT_LT(achievements[i - 1]->id, achievements[i]->id);
    GlossaryButton* locked = achievements.front();
    EXPECT_FALSE(locked->unlocked);
    EXPECT_FALSE(locked->is_disabled());
    click(locked);
    EXPECT_EQ(g->visible_page(), g->achievement_page);
    EXPECT_EQ(g->achievement_page->title->get_tr_key(),
              locked->resource_to_share.as_object<Achievement>()->ach_name);

    // A locked class opened from outside shows its whole page; its entry stays locked.
    const Ref<CharClass> duelist = hero("DUELIST_CLASS_NAME");
    // Makes sure the class really is locked, or the check on its entry below would prove nothing
    // about opening a locked page.
    ASSERT_FALSE(gm->progress().glossary_unlocks.has(Variant(duelist->char_name)));
    g->goto_page(Variant(duelist), true);
    EXPECT_EQ(page_title(g), "DUELIST_CLASS_NAME");
    for (GlossaryButton* e : g->entries())
        if (e->resource_to_share.as_object<CharClass>() == duelist.get()) {
            EXPECT_FALSE(e->unlocked);
        }
}

TEST_F(GlossaryGameTest, AnUnknownTeacherIsHiddenAndTheSynergyCannotBeShown) {
    // No synergy is added to the progress here, unlike in the walk above, so the same ranger page
    // has to hide its teacher.
    Glossary* g = open(Variant(hero("RANGER_CLASS_NAME")));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->char_page->origin_names->get_text(), "???");
    EXPECT_FALSE(g->char_page->synergy_goto->is_visible());
    EXPECT_TRUE(g->char_page->synergy_toggle->is_disabled());
}

TEST_F(GlossaryGameTest, EscapeClosesWhateverTheHistoryAndTheTouchBackGoesBackFirst) {
    Glossary* g = open(Variant(hero("RANGER_CLASS_NAME")));
    ASSERT_NE(g, nullptr);
    // Moving on from inside the window leaves one step of history, the ranger, for the first back
    // request to use up.
    g->goto_page(Variant(hero("WARRIOR_CLASS_NAME")));
    harness->advance_frames(1);
    EXPECT_EQ(page_title(g), "WARRIOR_CLASS_NAME");
    gm->mobile_back_requested();
    harness->advance_frames(1);
    EXPECT_EQ(page_title(g), "RANGER_CLASS_NAME");
    EXPECT_EQ(glossary(), g) << "the first back request only went back";
    gm->mobile_back_requested();
    harness->advance_frames(2);
    EXPECT_EQ(glossary(), nullptr) << "with nothing to go back to, it closes";
    EXPECT_EQ(closed, 1);

    // Opened again with a step of history, so Escape has something it could wrongly go back to.
    // The closed counter runs on from the first half, hence 2 at the end.
    g = open(Variant(hero("RANGER_CLASS_NAME")));
    g->goto_page(Variant(hero("WARRIOR_CLASS_NAME")));
    harness->tap_key(engine::KEY_ESCAPE);
    harness->advance_frames(2);
    EXPECT_EQ(glossary(), nullptr);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(gm->front_window(), nullptr);
}

class AscensionOverviewTest : public GlossaryGameTest {
protected:
    // Calls the category handler directly and runs no frame, so a test can still see the page
    // before its boxes exist.
    GlossaryAscensionsWindow* overview(Glossary* g) {
        g->_on_category_selected(Glossary::ASCENSIONS);
        return g->ascension_page;
    }
    // Returns null when no box has that key, which callers must check.
    GlossaryAscensions* box_of(GlossaryAscensionsWindow* o, const std::string& key) {
        for (GlossaryAscensions* b : o->ascension_boxes)
            if (b->char_name == key) return b;
        return nullptr;
    }
};

TEST_F(AscensionOverviewTest, BoxesComeAfterTwoFramesAndCellsFillOnePerFrameOnlyOnScreen) {
    Glossary* g = open();
    ASSERT_NE(g, nullptr);
    GlossaryAscensionsWindow* o = overview(g);
    EXPECT_EQ(g->visible_page(), o);
    EXPECT_FALSE(o->loaded);
    EXPECT_TRUE(o->loading_cover->is_visible());
    // The frames run by open() came before the page was chosen, so the count starts here: not
    // loaded after one frame, loaded after three.
    harness->advance_frames(1);
    EXPECT_FALSE(o->loaded) << "the cover shows first";
    harness->advance_frames(2);
    ASSERT_TRUE(o->loaded);
    EXPECT_FALSE(o->loading_cover->is_visible());
    ASSERT_EQ(o->ascension_boxes.size(), gm->classes().hero_resources.size() - 1)
        << "every class but the turret";

    GlossaryAscensions* warrior = box_of(o, "WARRIOR_CLASS_NAME");
    ASSERT_NE(warrior, nullptr);
    // One cell for each other class that has a box: with 12 boxes, the warrior would have 11
    // cells.
    EXPECT_EQ(warrior->total, static_cast<int64_t>(o->ascension_boxes.size()) - 1);
    // Keeps the last locked box it meets; which one doesn't matter, since a locked box shows no
    // name and has no cells.
    GlossaryAscensions* locked = nullptr;
    for (GlossaryAscensions* b : o->ascension_boxes)
        if (!b->unlocked) locked = b;
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->title->get_text(), "???");
    EXPECT_EQ(locked->total, 0);

    // The counter spans the boxes of the page, so six frames may add at most six cells however
    // many boxes are in view.
    const int64_t before = o->cells_filled;
    harness->advance_frames(6);
    if (const char* shot = std::getenv("GLOSSARY_SHOT"))
        harness->save_png(std::string(shot) + "_ascensions.png");
    EXPECT_GT(o->cells_filled, before);
    EXPECT_LE(o->cells_filled - before, 6) << "at most one cell per rendered frame";

    // Scrolled far away, the first box stops; back in view it carries on where it stopped.
    GlossaryAscensions* first = o->ascension_boxes.front();
    o->scroller->set_v_scroll(100000.0f);
    // These frames let the scroll take effect before the index is sampled; sampled sooner, it
    // could still move and break the equality below.
    harness->advance_frames(2);
    const int64_t stopped_at = first->current_index;
    harness->advance_frames(5);
    EXPECT_EQ(first->current_index, stopped_at);
    EXPECT_FALSE(first->keep_spawning);
    o->scroller->set_v_scroll(0.0f);
    harness->advance_frames(6);
    // This holds only if the box still had cells to fill when it was scrolled away, so the number
    // of frames run before that matters.
    EXPECT_GT(first->current_index, stopped_at);
    // The index stands at the next cell to fill, so the cells below it must have kept their
    // content through the pause.
    for (int64_t i = 0; i < stopped_at; ++i)
        EXPECT_TRUE(first->spawned_buttons[size_t(i)]->filled);
}

TEST_F(AscensionOverviewTest, ThePeasantFormsOneCellWithItselfAndAMadePairOpensItsPage) {
    // The peasant and the pair's key are both unlocked before the window opens. The key comes from
    // the manager's own function, so the test doesn't depend on its format.
    gm->progress().glossary_unlocks.push_back(Variant("PEASANT_CLASS_NAME"));
    AscensionManager::ClassArray pair{hero("WARRIOR_CLASS_NAME"), hero("PEASANT_CLASS_NAME")};
    gm->progress().glossary_unlocks.push_back(Variant(AscensionManager::make_ascension_key(pair)));
    Glossary* g = open();
    ASSERT_NE(g, nullptr);
    GlossaryAscensionsWindow* o = overview(g);
    harness->advance_frames(3);
    GlossaryAscensions* peasant = box_of(o, "PEASANT_CLASS_NAME");
    ASSERT_NE(peasant, nullptr);
    EXPECT_EQ(peasant->total, 1);
    GlossaryAscensions* warrior = box_of(o, "WARRIOR_CLASS_NAME");
    ASSERT_NE(warrior, nullptr);
    // Boxes off screen don't fill, so the warrior's box has to be brought into view or the loop
    // below would wait in vain.
    o->jump_to_hero(hero("WARRIOR_CLASS_NAME"));
    // Run until the warrior's cell with the peasant is filled.
    AscendedButton* made = nullptr;
    // Filling takes many frames and the pair's position isn't assumed, so the loop stops at the
    // first cell that is filled and unlocked. The cap of 400 frames turns a missing cell into a
    // failure instead of a hang.
    for (int i = 0; i < 400 && made == nullptr; ++i) {
        harness->advance_frames(1);
        for (AscendedButton* cell : warrior->spawned_buttons)
            if (cell->filled && cell->unlocked) made = cell;
    }
    ASSERT_NE(made, nullptr);
    // Cells not filled yet are skipped, since they don't show their pair's state so far.
    for (AscendedButton* cell : warrior->spawned_buttons)
        if (cell->filled && cell != made) {
            EXPECT_TRUE(cell->is_disabled()) << "pairs never made stay dark";
        }
    // Read after the jump and just before leaving, so the last check compares the very position
    // the player left.
    const float scroll = o->scroller->get_v_scroll();
    // The signal is emitted directly, so the cell needn't lie in view as it would for a click.
    made->pressed.emit();
    harness->advance_frames(1);
    EXPECT_EQ(g->visible_page(), g->char_page);
    EXPECT_EQ(g->char_page->char_resource, made->ascended_class);
    click(g->back_button);
    EXPECT_EQ(g->visible_page(), o) << "back returns to the overview";
    EXPECT_EQ(o->scroller->get_v_scroll(), scroll);
}

} // namespace
} // namespace game
