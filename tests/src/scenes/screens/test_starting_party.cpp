// The starting party and its loadouts, and the draggable hero figures, as a player uses them on the
// party screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/store/store_factory.h"
#include "engine/testing/harness.h"
#include "resources/keys/profile_keys.h"
#include "scenes/objects/localized_label.h"
#include "src/scenes/screens/party_screen_test_support.h"

namespace game {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// Builds a stored loadout whose ID is 0, so callers put it in loadouts[0]. Item bans and autoplay
// settings are left empty, and leaving out the second argument stores a party without hero bans.
Dictionary loadout_with(const Array& party, const Array& bans = Array()) {
    return Dictionary{{keys::loadout::ID, int64_t{0}},
                      {keys::profile::STARTING_PARTY, party},
                      {keys::profile::DISABLED_HEROES, bans},
                      {keys::profile::DISABLED_ITEMS, Array()},
                      {keys::profile::AUTOPLAY_SETTINGS, Dictionary()}};
}

// A null class becomes "None", the same word a stored party uses for an empty slot, so the result
// can be compared with plain lists of names without dereferencing a null reference.
std::vector<std::string> names(const std::vector<engine::Ref<CharClass>>& classes) {
    std::vector<std::string> out;
    for (const auto& c : classes)
        out.push_back(c ? c->char_name : "None");
    return out;
}

// Writes each case's party into the first loadout of a fresh profile, opens the screen and
// compares the party it works out. Comparing whole vectors checks order and length as well as
// names.
TEST(StartingParty, StoredPartiesMeetTheUsableSlots) {
    // extra_slots is added to the five slots a new profile has. stored is the raw saved list,
    // which may be shorter or longer than the usable slots, while shown is the resulting party
    // without its empty slots.
    struct Case {
        const char* name;
        int64_t extra_slots;
        Array stored;
        std::vector<std::string> shown;
    };
    // Missing entries are filled by slot number from the five default classes, starting over after
    // the fifth: slot 5 gets the warrior and slot 6 the rogue. In the last case slots 5 and 6 are
    // cut off, "None" in slot 0 drops out, and the locked duelist in slot 1 gives way to that
    // slot's default, the rogue. That leaves the rogue and three wizards, four names for five
    // slots.
    const std::vector<Case> cases{
        {"new profile, 5 slots",
         0,
         Array(),
         {"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME", "RANGER_CLASS_NAME", "WIZARD_CLASS_NAME",
          "CLERIC_CLASS_NAME"}},
        {"new profile, 7 slots",
         2,
         Array(),
         {"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME", "RANGER_CLASS_NAME", "WIZARD_CLASS_NAME",
          "CLERIC_CLASS_NAME", "WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME"}},
        {"5 stored, 7 slots",
         2,
         Array{"CLERIC_CLASS_NAME", "CLERIC_CLASS_NAME", "CLERIC_CLASS_NAME", "CLERIC_CLASS_NAME",
               "CLERIC_CLASS_NAME"},
         {"CLERIC_CLASS_NAME", "CLERIC_CLASS_NAME", "CLERIC_CLASS_NAME", "CLERIC_CLASS_NAME",
          "CLERIC_CLASS_NAME", "WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME"}},
        {"7 stored, 5 slots; a locked class and a None",
         0,
         Array{"None", "DUELIST_CLASS_NAME", "WIZARD_CLASS_NAME", "WIZARD_CLASS_NAME", "WIZARD_CLASS_NAME",
               "WIZARD_CLASS_NAME", "WIZARD_CLASS_NAME"},
         {"ROGUE_CLASS_NAME", "WIZARD_CLASS_NAME", "WIZARD_CLASS_NAME", "WIZARD_CLASS_NAME"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartyScreenHarness h(engine::StoreFactory::FAKE);
        // With no extra slots the tag stays unset, so those cases also cover a profile that lacks
        // the key.
        if (c.extra_slots > 0)
            h.gm->progress().skill_tags.set(Variant("skill_initial_party"), Variant(c.extra_slots));
        // An empty list writes no loadout at all, so the screen has to come up with the default
        // party by itself.
        if (!c.stored.is_empty()) h.gm->setup().loadouts[0] = Variant(loadout_with(c.stored));
        PartyScreen* screen = h.open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(names(screen->parts().starting_party->starting_party), c.shown);
        EXPECT_TRUE(screen->parts().starting_party->party_valid);
    }
}

// Fills the stand-alone lists before the screen opens, because opening it is what moves them.
// Afterwards the data must be in the selected loadout and the old lists must be empty, or the same
// data would be held in two places.
TEST(StartingParty, AnOldProfilesStandAloneListsMoveIntoTheFirstLoadoutSelected) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    h.gm->setup().starting_party = Array{"RANGER_CLASS_NAME", "RANGER_CLASS_NAME"};
    h.gm->setup().disabled_heroes = Array{"WIZARD_CLASS_NAME"};
    h.gm->setup().disabled_items = Array{"Bomb"};
    // One item disable pays for the single item ban, so "Bomb" can still be expected in the
    // loadout below.
    h.gm->progress().skill_tags.set(Variant("item_disables"), Variant(int64_t{1}));
    // A slot other than 0 shows that the move follows the selection. Both the index in loadouts
    // and the ID stored inside must come out as 3.
    h.gm->setup().selected_loadout = 3;
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    const Dictionary stored = h.gm->setup().loadouts[3].as_dictionary();
    EXPECT_EQ(stored.get(Variant(keys::loadout::ID), Variant()).as_int(), 3);
    EXPECT_EQ(stored.get(Variant(keys::profile::STARTING_PARTY), Variant()).as_array()[0].as_string(),
              "RANGER_CLASS_NAME");
    const Array items = stored.get(Variant(keys::profile::DISABLED_ITEMS), Variant()).as_array();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].as_string(), "Bomb");
    // Without a disable to spend, the migrated ban cannot stand and leaves the loadout.
    EXPECT_TRUE(h.gm->setup().starting_party.is_empty());
    EXPECT_TRUE(h.gm->setup().disabled_heroes.is_empty());
    EXPECT_TRUE(h.gm->setup().disabled_items.is_empty());
    EXPECT_EQ(names(screen->parts().starting_party->starting_party)[0], "RANGER_CLASS_NAME");
    // The other slots stay unused until they are chosen.
    EXPECT_TRUE(h.gm->setup().loadouts[0].as_dictionary().is_empty());
}

// Makes a hole in loadout 0, switches to the unused loadout 2 and comes back. The hole must be
// kept in loadout 0 and must not leak into loadout 2.
TEST(StartingParty, SwitchingLoadoutsStoresTheWorkingCopyAndAFreshSlotStartsFromTheDefaultParty) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    // Set before the screen opens, so that the check on loadout 2 can show that a fresh slot takes
    // over the current autoplay settings even though its party starts from the defaults.
    h.gm->setup().autoplay_settings.set(Variant(keys::autoplay::AUTO_HERO), Variant(true));
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    StartingParty* party = screen->parts().starting_party;
    h.open_roster();
    // Move the wizard (slot 4) onto the free... first remove slot 1's rogue by a right press.
    MovableCharacter* rogue = nullptr;
    // Figures are matched by point_id, the slot they stand on. Slot 1 holds the rogue because a
    // new profile starts with the default party.
    for (const auto& r : party->party_heroes)
        if (r.get() && r.get()->point_id == 1) rogue = r.get();
    ASSERT_NE(rogue, nullptr);
    h.harness->click(rogue->get_global_position(), engine::MOUSE_BUTTON_RIGHT);
    h.harness->advance_frames(2);
    // The removal is already in the saved loadout here, before any switch of loadouts.
    EXPECT_EQ(h.saved_party(0)[1].as_string(), "None");
    h.click(party->parts().loadout_select_buttons[2]);
    EXPECT_EQ(h.gm->setup().selected_loadout, 2);
    // The saved party has ten entries although five slots are usable, so its size does not tell
    // how many heroes will start.
    EXPECT_EQ(h.saved_party(2).size(), 10);
    EXPECT_EQ(names(party->starting_party)[1], "ROGUE_CLASS_NAME");
    EXPECT_TRUE(h.gm->setup()
                    .loadouts[2]
                    .as_dictionary()
                    .get(Variant(keys::profile::AUTOPLAY_SETTINGS), Variant())
                    .as_dictionary()
                    .get(Variant(keys::autoplay::AUTO_HERO), Variant(false))
                    .as_bool());
    // Back on the first loadout, its empty slot is empty again.
    h.click(party->parts().loadout_select_buttons[0]);
    // Five usable slots less the emptied one give four entries. The working list leaves the hole
    // out, while the saved list keeps it as "None" at index 1.
    EXPECT_EQ(party->starting_party.size(), 4u);
    EXPECT_EQ(h.saved_party(0)[1].as_string(), "None");
    // Pressing the selected loadout again changes nothing.
    const Variant before = h.gm->setup().loadouts.duplicate(true);
    h.click(party->parts().loadout_select_buttons[0]);
    // The snapshot is a deep duplicate. A shallow one would share the nested loadouts with the
    // live data, and a change made inside them would show up on both sides and go unnoticed.
    EXPECT_EQ(Variant(h.gm->setup().loadouts), before);
}

// Validity turns on how many unlocked classes are free of a ban. With six unlocked, two bans leave
// four and the party is invalid, while one ban leaves five and it is valid. The steps below cross
// that line in both directions.
TEST(StartingParty, BansNeedDisablesAndTooManyMakeThePartyInvalid) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    h.gm->progress().skill_tags.set(Variant("disable"), Variant(int64_t{2}));
    h.gm->progress().skill_tags.set(Variant("unlock_bard"), Variant(int64_t{1}));
    // Three stored bans against two disables: the first two in roster order stay.
    h.gm->setup().loadouts[0] =
        Variant(loadout_with(Array(), Array{"CLERIC_CLASS_NAME", "WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME"}));
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    StartingParty* party = screen->parts().starting_party;
    const std::vector<std::string> banned = party->get_banned_characters();
    ASSERT_EQ(banned.size(), 2u);
    EXPECT_EQ(party->disables_remaining, 0);
    // Reads the loadout itself and not the figures, to show that the surplus ban was removed from
    // the data as well as from the display.
    const Array kept =
        party->current_loadout.get(Variant(keys::profile::DISABLED_HEROES), Variant()).as_array();
    EXPECT_EQ(kept.size(), 2);
    // Six unlocked classes with two banned leave four: the party cannot start.
    EXPECT_FALSE(party->party_valid);
    // The warning takes the place of the counter while too many classes are banned.
    EXPECT_TRUE(party->parts().disable_warning->is_visible());
    EXPECT_FALSE(party->parts().disables_counter->is_visible());
    h.pick_map(1);
    // A map has been picked by now, yet the button stays disabled because of the invalid party.
    EXPECT_TRUE(screen->parts().start_button->is_disabled());
    // A tap on a banned figure lifts its ban: the party is valid again.
    h.click(screen->parts().return_to_map_list);
    h.open_roster();
    // The name comes from the copy of the ban list taken earlier, so it still identifies this
    // figure after its ban is lifted.
    MovableCharacter* first = h.roster_figure(banned[0]);
    ASSERT_NE(first, nullptr);
    h.harness->click(first->get_global_position());
    h.harness->advance_frames(2);
    EXPECT_FALSE(first->banished);
    EXPECT_TRUE(party->party_valid);
    EXPECT_EQ(party->disables_remaining, 1);
    // A tap on a free class bans it again; a further tap with no disable left is refused.
    MovableCharacter* bard = h.roster_figure("BARD_CLASS_NAME");
    ASSERT_NE(bard, nullptr);
    h.harness->click(bard->get_global_position());
    h.harness->advance_frames(2);
    EXPECT_TRUE(bard->banished);
    // Both disables are in use again, one on the other class from the stored list and one on the
    // bard, so this tap must leave the figure unbanned.
    h.harness->click(first->get_global_position());
    h.harness->advance_frames(2);
    EXPECT_FALSE(first->banished);
    EXPECT_FALSE(party->party_valid);
}

// Runs the same presses at full and at half speed. The advances are not adjusted to the speed: in
// both runs 0.05 must stay a tap and 0.2 must lift the figure.
TEST(MovableCharacter, AShortPressTapsALongPressLiftsAtAnyEngineSpeed) {
    for (double speed : {1.0, 0.5}) {
        SCOPED_TRACE(speed);
        PartyScreenHarness h(engine::StoreFactory::FAKE);
        h.gm->progress().skill_tags.set(Variant("disable"), Variant(int64_t{1}));
        PartyScreen* screen = h.open();
        ASSERT_NE(screen, nullptr);
        h.open_roster();
        h.gm->battle().engine_speed = speed;
        // The battle's speed value and the tree's time scale are changed together, so the press is
        // timed with both in agreement.
        h.harness->tree().set_time_scale(speed);
        MovableCharacter* wizard = h.roster_figure("WIZARD_CLASS_NAME");
        ASSERT_NE(wizard, nullptr);
        const engine::Vector2 at = wizard->get_global_position();
        // 0.1 s of real time: a tap, which bans the class.
        h.harness->press_mouse(at);
        h.harness->advance_seconds(0.1 * 0.5);
        EXPECT_FALSE(wizard->carried);
        h.harness->release_mouse(at);
        h.harness->advance_frames(2);
        EXPECT_TRUE(wizard->banished);
        // The second tap lifts the ban and gives back the single disable. The long press below has
        // to start from an unbanned figure, hence the assertion after it.
        h.harness->click(at);
        h.harness->advance_frames(2);
        ASSERT_FALSE(wizard->banished);
        // 0.2 s: the figure is lifted and follows the pointer.
        h.harness->press_mouse(at);
        h.harness->advance_seconds(0.2);
        EXPECT_TRUE(wizard->carried);
        // The pointer goes 5 left and 30 down. The large step down shows that the figure follows,
        // and the small step left is enough to give the tilt its negative sign.
        h.harness->move_mouse(at + engine::Vector2(-5, 30));
        EXPECT_NEAR(wizard->get_global_position().y, at.y + 30, 0.5);
        // Moving left tilts the sprite to the left, by at most 20 degrees.
        EXPECT_LT(wizard->parts().sprite->get_rotation_degrees(), 0.0f);
        EXPECT_GE(wizard->parts().sprite->get_rotation_degrees(), -20.0f);
        // Let go over nothing, it walks home and cannot be lifted on the way.
        h.harness->release_mouse(at + engine::Vector2(-5, 30));
        h.harness->advance_frames(2);
        EXPECT_FALSE(wizard->carried);
        EXPECT_FALSE(wizard->can_pick_up);
        // Half a second is enough for the walk home, after which the figure can be picked up again
        // and stands where it started.
        h.harness->advance_seconds(0.5);
        EXPECT_TRUE(wizard->can_pick_up);
        EXPECT_NEAR(wizard->get_global_position().x, at.x, 0.5);
    }
}

// Runs one party through a swap, a removal and a refill by dragging, reading the saved loadout
// after each. The roster's size must not change, because a figure that leaves it for the party is
// replaced by another of its class.
TEST(MovableCharacter, DraggingSwapsBetweenRosterAndPartyAndTheRosterKeepsOneFigurePerClass) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    StartingParty* party = screen->parts().starting_party;
    h.open_roster();
    const size_t roster_size = party->roster_heroes.size();
    // A party member (the ranger of slot 2) dropped on the roster's wizard: the slot takes the wizard.
    MovableCharacter* wizard = h.roster_figure("WIZARD_CLASS_NAME");
    ASSERT_NE(wizard, nullptr);
    // The position is kept as a value because the figure itself goes into the party. The roster's
    // wizard is looked up again after the drop and must stand on this same spot.
    const engine::Vector2 wizard_home = wizard->get_global_position();
    h.carry(h.slot(2), wizard_home, 0.05);
    EXPECT_EQ(h.saved_party(0)[2].as_string(), "WIZARD_CLASS_NAME");
    EXPECT_EQ(party->roster_heroes.size(), roster_size);
    MovableCharacter* new_wizard = h.roster_figure("WIZARD_CLASS_NAME");
    ASSERT_NE(new_wizard, nullptr);
    EXPECT_NEAR((new_wizard->get_global_position() - wizard_home).length(), 0.0f, 0.5f);
    // A party member moved from slot 0 to a free slot 6? Only 5 slots: slot 0 onto the trash zone.
    h.carry(h.slot(0), PartyScreenHarness::center(party->parts().trash_zone), 0.05);
    EXPECT_EQ(h.saved_party(0)[0].as_string(), "None");
    // The freed slot takes a roster figure dropped near it.
    MovableCharacter* rogue = h.roster_figure("ROGUE_CLASS_NAME");
    ASSERT_NE(rogue, nullptr);
    // The drop lands about 3.6 pixels from the slot's centre (3 across, 2 down), so a figure does
    // not have to hit the point exactly to be placed.
    h.carry(rogue->get_global_position(), h.slot(0) + engine::Vector2(3, 2));
    EXPECT_EQ(h.saved_party(0)[0].as_string(), "ROGUE_CLASS_NAME");
    EXPECT_EQ(party->roster_heroes.size(), roster_size);
    // Removing every member leaves an invalid party.
    for (size_t i = 0; i < 5; ++i) {
        // Aims at slot positions and not at figures, since the drags above have changed which
        // classes stand there.
        h.harness->click(h.slot(i), engine::MOUSE_BUTTON_RIGHT);
        h.harness->advance_frames(2);
    }
    EXPECT_FALSE(party->party_valid);
}

} // namespace
} // namespace game

namespace game {
namespace {

// Sends a locked figure hover, tap, long press and right click in turn. Hovering may show the name
// label, but the other inputs must have no effect.
TEST(MovableCharacter, ALockedFigureShowsItsNameOnHoverButNothingElseReacts) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    PartyScreen* screen = h.open();
    ASSERT_NE(screen, nullptr);
    h.open_roster();
    MovableCharacter* locked = nullptr;
    // The loop runs on to the last locked figure it meets. Which one it is does not matter, as the
    // checks use no class name.
    for (const auto& r : screen->parts().starting_party->roster_heroes)
        if (r.get() && r.get()->locked_character) locked = r.get();
    ASSERT_NE(locked, nullptr);
    const engine::Vector2 at = locked->get_global_position();
    int glossaries = 0;
    // Connected before the first input, so the zero expected at the end covers the hover and all
    // the presses.
    h.gm->glossary_opened.connect(locked, [&glossaries] { ++glossaries; });
    h.harness->move_mouse(at);
    h.harness->advance_frames(2);
    EXPECT_TRUE(locked->moused_over);
    EXPECT_TRUE(locked->parts().class_label->is_visible());
    EXPECT_EQ(locked->parts().sprite->get_modulate(), engine::Color(0, 0, 0, 1))
        << "drawn black, not brightened";
    h.harness->click(at);
    h.harness->press_mouse(at);
    // Longer than the 0.2 seconds that lift an unlocked figure, so a figure that stays down is
    // held by its lock and not by too short a press.
    h.harness->advance_seconds(0.3);
    EXPECT_FALSE(locked->carried);
    h.harness->release_mouse(at);
    h.harness->click(at, engine::MOUSE_BUTTON_RIGHT);
    h.harness->advance_frames(2);
    EXPECT_FALSE(locked->banished);
    EXPECT_EQ(glossaries, 0);
}

// Calls the area handlers directly, which fixes the order in which points are met. The figure
// stays at the origin, so A is 10 away, B is 6 and C is 10 on the opposite side.
TEST(MovableCharacter, TheNearestTouchedPointIsChosenAndATieKeepsTheFirstMet) {
    engine::testing::Harness harness;
    auto* root = harness.set_scene_as(std::make_unique<engine::Node2D>("Root"));
    auto* a = root->create_child<SpawnNode>("A");
    auto* b = root->create_child<SpawnNode>("B");
    auto* c = root->create_child<SpawnNode>("C");
    a->set_position(engine::Vector2(10, 0));
    b->set_position(engine::Vector2(-6, 0));
    c->set_position(engine::Vector2(-10, 0));
    auto* figure = root->create_child<MovableCharacter>(nullptr, harness.tree().translations(), "Figure");
    // The figure has to be in the carried state before points are reported to it, as the choice is
    // kept in its carry data.
    figure->picked_up();
    figure->_on_reposition_area_area_entered(a);
    EXPECT_EQ(figure->carry.closest_node, a);
    figure->_on_reposition_area_area_entered(b);
    EXPECT_EQ(figure->carry.closest_node, b) << "nearer";
    // Choosing B must also clear the mark on A, so that two points are not shown as the target at
    // once.
    EXPECT_FALSE(a->hovered);
    EXPECT_TRUE(b->hovered);
    // Once B has left, the choice falls back to A. C then arrives at the same distance of 10, and
    // a tie does not replace the current choice.
    figure->_on_reposition_area_area_exited(b);
    figure->_on_reposition_area_area_entered(c);
    EXPECT_EQ(figure->carry.closest_node, a) << "at the same distance the point met first stays";
}

} // namespace
} // namespace game

namespace game {
namespace {

// Uses the party node without its screen and gives it 64 unlocked classes, to check that the rows
// of a crowded roster still fit into the roster's height.
TEST(StartingParty, AManyClassRosterStaysAboveTheParty) {
    PartyScreenHarness h(engine::StoreFactory::FAKE);
    auto owned = std::make_unique<StartingParty>(h.gm, h.harness->tree().translations());
    // The index wraps around the available classes, so the list reaches 64 entries however few
    // there are, with repeats.
    for (int i = 0; i < 64; ++i)
        owned->unlocked_heroes.push_back(
            h.gm->classes().hero_resources[static_cast<size_t>(i) % h.gm->classes().hero_resources.size()]);
    // Ownership passes to the scene here and owned is null afterwards, so the rest of the test
    // works through the returned pointer.
    StartingParty* party = h.harness->set_scene_as(std::move(owned));
    party->generate_heroes();
    h.harness->advance_frames(3);
    // One point is expected per list entry, repeated classes included. This must hold before the
    // loop, which would pass without checking anything on an empty list.
    ASSERT_EQ(party->roster_points.size(), 64u);
    for (SpawnNode* p : party->roster_points) {
        EXPECT_GE(p->get_global_position().y, StartingParty::ROSTER_Y);
        // The small allowance absorbs float rounding for a last row that lies exactly on the lower
        // edge.
        EXPECT_LE(p->get_global_position().y, StartingParty::ROSTER_Y + StartingParty::ROSTER_HEIGHT + 0.01f);
    }
    EXPECT_TRUE(party->party_valid);
}

} // namespace
} // namespace game
