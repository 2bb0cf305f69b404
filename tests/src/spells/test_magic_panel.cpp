// The spell panel: mana regeneration and its pace under each game speed, paying, hotkeys, the
// auto-cast choice and the saved arrangement of the column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/record_test_support.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/timer.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "resources/keys/profile_keys.h"
#include "services/game_manager.h"
#include "src/spells/spells_test_support.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;

// Drives the spell panel through the SpellPanelTest fixture: make_panel builds a panel holding the
// spells whose tags it is given, and the tests then act through panel calls, simulated time or
// mouse and key input. Mana, the button list and the hotkey slots are the shared state that most
// checks come back to. Spells go by two names here, a tag such as Frost_Nova when added and a
// magic_name such as Frost Nova in settings and lookups. Tables that loop over cases build a new
// panel for each case, so mana and buttons do not carry over.
TEST_F(SpellPanelTest, EveryCatalogueSpellLoadsWithItsArt) {
    const std::vector<engine::Ref<MagicResource>> catalogue =
        MagicPanel::load_catalogue(*game::shared_test_records());
    // The loop below checks just what was loaded, so a path that failed to load has to be caught
    // by this count.
    ASSERT_EQ(catalogue.size(), MagicPanel::catalogue_paths().size());
    for (const engine::Ref<MagicResource>& s : catalogue) {
        EXPECT_GT(s->mana_cost, 0) << s->magic_name;
        EXPECT_TRUE(s->hits_heroes || s->hits_mobs) << s->magic_name;
        EXPECT_FALSE(s->magic_animation.empty()) << s->magic_name;
        // Each spellbook tag finds its own spell exactly, never a neighbour.
        std::string tag = s->magic_name == "HASTE_SPELL" ? "spell_haste" : s->magic_name;
        // The tag is rebuilt from the name by turning spaces into underscores, so Frost Nova
        // becomes Frost_Nova. HASTE_SPELL does not follow that pattern and has its tag written out
        // above.
        for (char& c : tag)
            if (c == ' ') c = '_';
        EXPECT_EQ(MagicPanel::find_spell(catalogue, MagicPanel::convert_spell_tag(tag)), s) << tag;
    }
}

struct RegenCase {
    int64_t mana;
    Variant skill; // mana_regen skill value, nil for none
    bool frenzy;
    int64_t expected;
};

TEST_F(SpellPanelTest, ARegenerationTickAddsWholeMana) {
    // A plain tick adds 1 and a frenzy tick adds 5. A skill value of 10 adds one more, while 5
    // adds nothing because only whole mana counts: 50 goes to 52 and to 51. Skill and frenzy
    // together take 0 to 6. The rows from 99 and 100 hold the cap at 100.
    const RegenCase cases[] = {
        {50, Variant(), false, 51},           {99, Variant(), true, 100},
        {100, Variant(), true, 100},          {50, Variant(int64_t{10}), false, 52},
        {50, Variant(int64_t{5}), false, 51}, {50, Variant(), true, 55},
        {0, Variant(int64_t{10}), true, 6},
    };
    for (const RegenCase& c : cases) {
        make_panel();
        // Starting from an empty dictionary keeps an earlier case's skill out, so a nil case
        // really runs without mana_regen.
        gm->progress().active_skill_tags = Dictionary();
        if (!c.skill.is_nil()) gm->progress().active_skill_tags.set(StringName("mana_regen"), c.skill);
        panel->current_mana = c.mana;
        panel->mana_frenzy_active = c.frenzy;
        // The tick is called directly, which tests the amount added apart from the timer's pace.
        panel->regenerate();
        EXPECT_EQ(panel->current_mana, c.expected) << "from " << c.mana;
        EXPECT_EQ(panel->mana_label()->get_text(), std::to_string(c.expected) + " / 100");
    }
}

TEST_F(SpellPanelTest, RegenerationKeepsPaceWithEachGameSpeed) {
    struct PaceCase {
        double factor;
        double period;
        bool paused;
    };
    // The period is one second divided by the factor, with the factor held to at least 0.25: 2.0
    // gives 0.5 s, and 0.1 gives 4 s instead of 10. Factor 0 keeps the 4 s period but pauses the
    // timer.
    const PaceCase cases[] = {{1.0, 1.0, false},       {1.5, 1.0 / 1.5, false}, {2.0, 0.5, false},
                              {3.5, 1.0 / 3.5, false}, {5.0, 0.2, false},       {0.1, 4.0, false},
                              {0.0, 4.0, true}};
    for (const PaceCase& c : cases) {
        make_panel();
        // Going to 0.1 first moves the period to 4 s, so the 1.0 case has to bring it back to 1 s
        // and cannot pass on the starting value.
        panel->change_speed_scale(0.1);
        EXPECT_NEAR(panel->regen_timer()->get_wait_time(), 4.0, 1e-9);
        panel->change_speed_scale(c.factor);
        EXPECT_NEAR(panel->regen_timer()->get_wait_time(), c.period, 1e-9) << c.factor;
        EXPECT_EQ(panel->regen_timer()->is_paused(), c.paused) << c.factor;
    }
    // In play: six seconds at factor 2.0 bring 12 mana; at factor 0 nothing grows.
    for (const double factor : GameManager::GAME_SPEEDS) {
        make_panel();
        panel->spell_cast(*spell("Mind Control"));
        ASSERT_EQ(panel->current_mana, 20);
        panel->change_speed_scale(factor);
        // The extra 0.05 s lets a tick due exactly at six seconds land inside the window.
        harness->advance_seconds(6.05);
        // Factor 0 needs its own branch, since the 0.25 minimum would otherwise predict 21. The
        // tiny addition keeps a product that falls just under a whole number from losing a tick in
        // the cast.
        const int64_t expected =
            factor <= 0.0 ? 20 : 20 + static_cast<int64_t>(6.0 * std::max(factor, 0.25) + 1e-9);
        EXPECT_EQ(panel->current_mana, expected) << "factor " << factor;
    }
}

TEST_F(SpellPanelTest, PayingDropsManaAndDimsWhatIsNoLongerAffordable) {
    make_panel({"Comet", "Mind_Control"});
    // try_cast asks whether the spell can be paid for and takes nothing; spell_cast does the
    // paying. That is why mana stands at 60 after Comet alone, 100 less 40.
    EXPECT_TRUE(panel->try_cast(*spell("Mind Control")));
    panel->spell_cast(*spell("Comet"));
    EXPECT_EQ(panel->current_mana, 60);
    EXPECT_TRUE(button("Comet")->is_affordable());
    // The 60 mana left covers Comet's 40 but not Mind Control's 80.
    EXPECT_FALSE(button("Mind Control")->is_affordable());
    // Short of mana: refused, with the notice once the panel's animation is idle.
    harness->advance_seconds(1.0);
    EXPECT_FALSE(panel->try_cast(*spell("Mind Control")));
    EXPECT_EQ(panel->not_enough_mana_played(), 1);
    EXPECT_EQ(panel->needed_mana_bar()->get_value(), 80.0);
    // Paying more than there is leaves 0, never less.
    panel->spell_cast(*spell("Mind Control"));
    EXPECT_EQ(panel->current_mana, 0);
}

TEST_F(SpellPanelTest, HotkeysGoToTheFirstNineSpellsAndMoveOnRequest) {
    make_panel({"Comet", "Healing_Light", "Lightning_Bolt", "Frost_Nova", "Entangle", "spell_haste", "Aegis",
                "Lightning_Storm", "Chain_Lightning", "Empower"});
    ASSERT_EQ(panel->current_buttons.size(), 10u);
    for (size_t i = 0; i < 9; ++i) {
        // shortcut_number counts from 0 while the label shows the key, so slot 0 reads "1". A
        // button without a hotkey holds -1 and hides its label.
        EXPECT_EQ(panel->current_buttons[i]->shortcut_number, static_cast<int64_t>(i));
        EXPECT_EQ(panel->current_buttons[i]->shortcut_label()->get_text(), std::to_string(i + 1));
    }
    MagicButton* tenth = button("Empower");
    EXPECT_EQ(tenth->shortcut_number, -1);
    EXPECT_FALSE(tenth->shortcut_label()->is_visible());

    // Hovering the second spell (the column unfolded) and pressing hotkey 1 gives it 1 and moves the
    // first to 2; nothing is chosen.
    int chosen = 0;
    panel->magic_pressed.connect(panel, [&chosen](MagicResource*) { ++chosen; });
    harness->click(panel->expand_button()->get_global_rect().get_center());
    // The column needs time to unfold before the button positions used by the mouse moves below
    // can be relied on.
    harness->advance_seconds(0.6);
    ASSERT_TRUE(panel->expanded);
    harness->move_mouse(button("Healing Light")->get_global_rect().get_center());
    // Hovering is what makes the number key assign a slot instead of choosing a spell, so it has
    // to hold before the key is pressed.
    ASSERT_TRUE(button("Healing Light")->moused_over);
    harness->tap_key(engine::KEY_1);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(button("Healing Light")->shortcut_number, 0);
    EXPECT_EQ(button("Comet")->shortcut_number, 1);
    // The slot table and the number kept on the button describe the same assignment from two ends
    // and must change together.
    EXPECT_EQ(panel->assigned_shortcuts[0], button("Healing Light"));
    EXPECT_EQ(panel->assigned_shortcuts[1], button("Comet"));
    // Away from the buttons, hotkey 2 chooses the spell in slot 2.
    harness->move_mouse(engine::Vector2(300, 200));
    harness->tap_key(engine::KEY_2);
    EXPECT_EQ(chosen, 1);
    // Slot order and column order are separate: Healing Light holds hotkey 1 while Comet stands
    // first in the column.
    EXPECT_EQ(panel->current_buttons.front(), button("Comet"));
    EXPECT_FALSE(panel->expanded) << "choosing a spell folds the column";
    // The tenth spell, given hotkey 1 while every slot is taken, leaves its former holder without one.
    panel->button_shortcut_change(tenth, 0);
    EXPECT_EQ(tenth->shortcut_number, 0);
    EXPECT_EQ(button("Healing Light")->shortcut_number, -1);
    EXPECT_FALSE(button("Healing Light")->shortcut_label()->is_visible());
}

TEST_F(SpellPanelTest, ASpellTagAddsOneButtonAndASecondSpellRevealsTheExpandButton) {
    // Repeated tags collapse into one button, and a difference in letter case does not make a new
    // spell.
    make_panel({"Comet", "Comet", "comet"});
    EXPECT_EQ(panel->current_buttons.size(), 1u);
    EXPECT_FALSE(panel->expand_button()->is_visible());
    panel->add_spell("Frost_Nova");
    panel->add_spell("Aegis");
    EXPECT_TRUE(panel->expand_button()->is_visible());
    // Two spells were added after the first, yet the animation has played once, so it marks the
    // button's appearance and not each addition.
    EXPECT_EQ(panel->other_spells_played(), 1);
    // An unknown tag is ignored and leaves the three buttons as they are.
    panel->add_spell("No_Such_Spell");
    EXPECT_EQ(panel->current_buttons.size(), 3u);
}

// One automatic choice: the tags to add, the mana at hand, and the two settings lists, which use
// magic_name and not tags.
struct AutoCase {
    const char* what;
    std::vector<const char*> tags;
    int64_t mana;
    std::vector<std::string> priority;
    std::vector<std::string> disabled;
    std::string expected; // "" for none
};

TEST_F(SpellPanelTest, AutoCastFollowsThePriorityList) {
    // Comet costs 40, so the 74 mana row fails on the 75 mana threshold and not on the price. In
    // the row with three spells, Simulacrum is listed first but is too dear at 80, so the choice
    // moves on to Aegis. A list with entries is also a limit: a spell it does not name is never
    // picked, even when everything named is disabled or absent.
    const AutoCase cases[] = {
        {"below 75 mana", {"Comet"}, 74, {}, {}, ""},
        {"too dear", {"Simulacrum"}, 80, {}, {}, ""},
        {"no spells", {}, 100, {}, {}, ""},
        {"first listed affordable",
         {"Comet", "Frost_Nova", "Aegis"},
         80,
         {"Simulacrum", "Aegis", "Comet"},
         {},
         "Aegis"},
        {"disabled skipped", {"Comet", "Aegis"}, 100, {"Aegis", "Comet"}, {"Aegis"}, "Comet"},
        {"all listed disabled", {"Comet", "Aegis"}, 100, {"Aegis", "Comet"}, {"Aegis", "Comet"}, ""},
        {"not listed", {"Comet"}, 100, {"Aegis"}, {}, ""},
        {"one spell, empty list", {"Comet"}, 100, {}, {}, "Comet"},
    };
    for (const AutoCase& c : cases) {
        make_panel();
        for (const char* tag : c.tags)
            panel->add_spell(tag);
        panel->current_mana = c.mana;
        Array priority, disabled;
        for (const std::string& n : c.priority)
            priority.append(n);
        for (const std::string& n : c.disabled)
            disabled.append(n);
        // Both lists are written for each case, empty ones included, so no case runs on the
        // settings of the one before.
        gm->setup().autoplay_settings.set(StringName(keys::autoplay::SPELLS_PRIORITY), priority);
        gm->setup().autoplay_settings.set(StringName(keys::autoplay::IDLE_DISABLED_SPELLS), disabled);
        MagicResource* picked = panel->try_auto_cast();
        EXPECT_EQ(picked != nullptr ? picked->magic_name : std::string(), c.expected) << c.what;
    }
    // With an empty list the pick is a seeded draw among the affordable spells.
    make_panel({"Comet", "Frost_Nova", "Aegis", "Simulacrum"});
    panel->current_mana = 80;
    gm->setup().autoplay_settings.set(StringName(keys::autoplay::SPELLS_PRIORITY), Array());
    // One draw could miss Simulacrum by luck. If it were wrongly among four equal choices, twenty
    // draws would all miss it about 0.3 percent of the time.
    for (int i = 0; i < 20; ++i) {
        MagicResource* picked = panel->try_auto_cast();
        ASSERT_NE(picked, nullptr);
        EXPECT_NE(picked->magic_name, "Simulacrum");
    }
}

// Settings to load, with the column order and the nine hotkey slots expected back; an empty string
// is a free slot.
struct ArrangementCase {
    const char* what;
    Dictionary settings;
    std::vector<std::string> order;
    std::vector<std::string> hotkeys;
};

Array names(std::initializer_list<const char*> list) {
    Array out;
    for (const char* n : list)
        out.append(std::string(n));
    return out;
}

TEST_F(SpellPanelTest, TheArrangementIsSavedAndRestoredAsFarAsItFits) {
    // In the second case the order drops Ghost, the blank and the repeat, leaving Frost Nova, and
    // the unnamed Comet and Aegis follow in their old order. For its hotkeys, Aegis keeps slot 0
    // and Comet slot 3, the repeat and Ghost leave slots 1 and 2 free, and the tenth entry is
    // beyond the nine slots. Frost Nova, still without a key, takes the first free slot, 1. In the
    // last case the number is ignored as an order while the short hotkey list is still used.
    const ArrangementCase cases[] = {
        {"whole",
         Dictionary{{StringName("version"), int64_t{1}},
                    {StringName("button_order"), names({"Aegis", "Comet", "Frost Nova"})},
                    {StringName("hotkeys"), names({"Frost Nova", "", "Aegis", "", "", "", "", "", "Comet"})}},
         {"Aegis", "Comet", "Frost Nova"},
         {"Frost Nova", "", "Aegis", "", "", "", "", "", "Comet"}},
        {"old keys, unknown and repeated names",
         Dictionary{{StringName("order"), names({"Ghost", "Frost Nova", "", "Frost Nova"})},
                    {StringName("shortcuts"),
                     names({"Aegis", "Aegis", "Ghost", "Comet", "", "", "", "", "", "Frost Nova"})}},
         {"Frost Nova", "Comet", "Aegis"},
         {"Aegis", "Frost Nova", "", "Comet", "", "", "", "", ""}},
        {"no keys",
         Dictionary{{StringName("version"), int64_t{1}}},
         {"Comet", "Frost Nova", "Aegis"},
         {"Comet", "Frost Nova", "Aegis", "", "", "", "", "", ""}},
        {"wrong types",
         Dictionary{{StringName("button_order"), int64_t{3}}, {StringName("hotkeys"), names({"Aegis"})}},
         {"Comet", "Frost Nova", "Aegis"},
         {"Aegis", "Comet", "Frost Nova", "", "", "", "", "", ""}},
    };
    for (const ArrangementCase& c : cases) {
        make_panel({"Comet", "Frost_Nova", "Aegis"});
        panel->load_magic_settings(c.settings);
        const Dictionary saved = panel->save_magic_settings();
        EXPECT_EQ(saved.get(StringName("version"), Variant()).as_int(), 1) << c.what;
        const Array order = saved.get(StringName("button_order"), Array()).as_array();
        const Array hotkeys = saved.get(StringName("hotkeys"), Array()).as_array();
        ASSERT_EQ(order.size(), static_cast<int64_t>(c.order.size())) << c.what;
        for (size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(order[static_cast<int64_t>(i)].as_string(), c.order[i]) << c.what << " order " << i;
        ASSERT_EQ(hotkeys.size(), 9) << c.what;
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(hotkeys[static_cast<int64_t>(i)].as_string(), c.hotkeys[i])
                << c.what << " hotkey " << i;
        // What was saved restores to the same arrangement on a new panel.
        const Dictionary again = saved.duplicate(true);
        // The new panel starts in another order, so hotkey 1 shows whether the load took effect:
        // the "whole" case must give Frost Nova, where the starting order would give Aegis.
        make_panel({"Aegis", "Comet", "Frost_Nova"});
        panel->load_magic_settings(again);
        EXPECT_EQ(panel->save_magic_settings().get(StringName("button_order"), Array()).as_array().size(), 3);
        EXPECT_EQ(panel->save_magic_settings().get(StringName("hotkeys"), Array()).as_array()[0].as_string(),
                  c.hotkeys[0].empty() ? std::string("Aegis") : c.hotkeys[0])
            << c.what;
    }
}

TEST_F(SpellPanelTest, SettingsHandedOverBeforeThePanelStartsApplyWhenItStarts) {
    // Built by hand instead of through make_panel, because the settings have to arrive before the
    // panel enters the scene.
    auto made = std::make_unique<MagicPanel>(harness->tree().translations());
    made->possible_spells = MagicPanel::load_catalogue(*game::shared_test_records());
    made->current_magics = {MagicPanel::find_spell(made->possible_spells, "Comet"),
                            MagicPanel::find_spell(made->possible_spells, "Aegis")};
    made->load_magic_settings(Dictionary{{StringName("button_order"), names({"Aegis", "Comet"})},
                                         {StringName("hotkeys"), names({"Aegis"})}});
    // Ownership passes to the harness here and the fixture keeps a plain pointer; entering the
    // scene is what starts the panel and applies the held settings.
    panel = harness->set_scene_as(std::move(made));
    EXPECT_FALSE(panel->is_visible()) << "hidden until shown";
    // Comet comes first in current_magics, so Aegis in front can only come from the saved order.
    EXPECT_EQ(panel->current_buttons.front()->magic_resource->magic_name, "Aegis");
    EXPECT_EQ(button("Aegis")->shortcut_number, 0);
    // Comet is missing from the saved hotkeys and takes the next free slot.
    EXPECT_EQ(button("Comet")->shortcut_number, 1);
    EXPECT_TRUE(panel->expand_button()->is_visible());
}

} // namespace
} // namespace game
