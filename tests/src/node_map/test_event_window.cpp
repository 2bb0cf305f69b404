// The event window's rules on small dialogues of the test's own, in the game built through its
// composition root: the dice check against its difficulty with the party's helpers, the changes made
// only when the window closes and in their order, the party conditions, which side a speaker stands
// on, timed lines, the scroll of its text column, and portraits only from the game's folders.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/game_root_test_support.h"
#include "engine/random/random_number_generator.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "resources/keys/unit_keys.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/dice_outcome.h"
#include "scenes/objects/event_dice_tray.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/dialogue_box.h"
#include "scenes/screens/event_window.h"

namespace game {
namespace {

using engine::Vector2;

// The class keys handed to Dialogue::parse for the dialogues below. The option tags and the party
// classes in these tests use the same four strings, while a speaker tag such as WIZARD drops the
// ending.
const Dialogue::Rules RULES{
    {"WARRIOR_CLASS_NAME", "WIZARD_CLASS_NAME", "ROGUE_CLASS_NAME", "CLERIC_CLASS_NAME"}};

// Builds the two closing sections for options 1 to n, numbered from 1 as in the dialogue text. For
// n = 1 it gives "~ option_1_success" with the line "Won." and "~ option_1_failed" with "Lost."; n
// has to match the number of options written above it.
std::string outcomes(int n) {
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += "~ option_" + std::to_string(i) + "_success\n: Won.\n~ option_" + std::to_string(i) +
               "_failed\n: Lost.\n";
    return out;
}

// Holds the steps the tests share: party() fills the run, open() parses a text and shows the
// window, read_all() clicks through its lines and choose() answers. The window belongs to the
// scene once added, so the tests work with a plain pointer that goes stale when the window is
// freed.
class EventWindowTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        load_game_texts();
        auto scene = std::make_unique<engine::Control>("Scene");
        scene->set_size(Vector2(480, 270));
        // The windows are added to this node, so it has to be in place before the first open().
        root = harness->set_scene_as(std::move(scene));
    }
    // Heroes of the given classes, each with a name of its own and a picture.
    void party(const std::vector<std::string>& classes,
               const std::string& picture = "assets/characters/heroes/warrior.png") {
        engine::Array heroes;
        for (size_t i = 0; i < classes.size(); ++i) {
            engine::Dictionary hero;
            // Names follow the position in the list: the third class becomes "Hero3". Tests use
            // this to tell which member was picked for a line.
            hero.set(keys::HERO_NAME, "Hero" + std::to_string(i + 1));
            hero.set(keys::HERO_CLASS, classes[i]);
            hero.set(keys::TEXTURE, picture);
            heroes.push_back(hero);
        }
        // Replaces the whole party, so a test can call this again for its next case, and an empty
        // list leaves no heroes.
        gm->run().party_array = heroes;
    }
    // Parses the text and puts a window for it into the scene. It returns null after recording a
    // failure when the text does not parse, so callers check the pointer first. The path is passed
    // along with the text and matters where a test looks at the title.
    EventWindow* open(const std::string& text,
                      const std::string& path = "resources/events/test_event.dialogue") {
        std::vector<std::string> errors;
        engine::Ref<Dialogue> d = Dialogue::parse(text, path, RULES, errors);
        // EXPECT and not ASSERT, because a fatal gtest assertion can only be used in a function
        // that returns void; the null return below takes its place.
        EXPECT_TRUE(d) << (errors.empty() ? "" : errors[0]);
        if (!d) return nullptr;
        auto w = std::make_unique<EventWindow>(rng, services->screen_services());
        // Set before the window joins the tree, so the dialogue is there when the window starts to
        // run.
        w->dialogue_resource = d;
        EventWindow* window = root->add_child(std::move(w));
        harness->advance_frames(2);
        return window;
    }
    // Shows every line of the dialogue: clicks until it has no more.
    void read_all(EventWindow* w) {
        // A line still being typed takes two clicks, one to finish the typing and one to move on.
        // Thirty clicks therefore cover the longest text here, twelve lines with about 24 clicks;
        // a test with more than fifteen lines would need a higher limit.
        for (int i = 0; i < 30; ++i) {
            w->handle_click();
            harness->advance_frames(1);
        }
        harness->advance_seconds(2.0);
    }
    // Presses an option and hands the tray a roll; until the outcome's line is typed.
    void choose(EventWindow* w, size_t button, int64_t roll) {
        // The index counts from 0 while the dialogue counts from 1, so buttons[0] is option 1. A
        // roll of 0 stands for an option without dice and leaves the tray alone; otherwise the
        // result is emitted directly, which makes the outcome known in advance.
        click(w->buttons[button]);
        if (roll > 0) w->dice_tray()->dice_result.emit(roll);
        // Stops after 600 frames even if the event has not finished and reports nothing itself, so
        // callers assert event_finished afterwards.
        for (int i = 0; i < 600 && !w->event_finished; ++i)
            harness->advance_frames(1);
    }

    // A fixed seed, so the window's random picks repeat from run to run.
    engine::RandomNumberGenerator rng{5};
    engine::Control* root = nullptr;
};

TEST_F(EventWindowTest, ADiceRollCountsEveryHelperAgainstTheDifficulty) {
    struct Case {
        const char* what;
        int64_t roll;
        std::vector<std::string> party;
        int64_t minimum;
        bool success;
        // The number of helper rows expected in the panel, which is also the bonus, since a helper
        // adds 1.
        size_t rows;
    };
    // The option names the warrior and wizard classes, so rogues and clerics add nothing. Success
    // means roll plus helpers reaches the minimum: 5 + 2 = 7 meets 7, 5 + 1 = 6 misses it, and 11
    // + 0 misses 12. Equality counts as success.
    const Case cases[] = {
        {"two helpers lift a 5 to 7",
         5,
         {"WARRIOR_CLASS_NAME", "WIZARD_CLASS_NAME", "ROGUE_CLASS_NAME"},
         7,
         true,
         2},
        {"one helper leaves a 5 at 6", 5, {"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME"}, 7, false, 1},
        {"two of one class both help", 5, {"WARRIOR_CLASS_NAME", "WARRIOR_CLASS_NAME"}, 7, true, 2},
        {"no helper, the roll alone", 7, {"ROGUE_CLASS_NAME", "CLERIC_CLASS_NAME"}, 7, true, 0},
        {"a roll just short", 11, {"ROGUE_CLASS_NAME", "CLERIC_CLASS_NAME"}, 12, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        party(c.party);
        EventWindow* w =
            open("picture assets/events/lost_cart.png\n~ start\n: A test.\noption 1 dice_roll " +
                 std::to_string(c.minimum) + " WARRIOR_CLASS_NAME WIZARD_CLASS_NAME: Try\n" + outcomes(1));
        ASSERT_NE(w, nullptr);
        read_all(w);
        ASSERT_EQ(w->buttons.size(), 1u);
        choose(w, 0, c.roll);
        ASSERT_TRUE(w->event_finished);
        DiceOutcome* panel = w->outcome();
        ASSERT_NE(panel, nullptr);
        // The compact row shows the bare roll, whereas total() further down includes the helpers:
        // for the first case 5 here and 7 there.
        EXPECT_EQ(panel->compact_total()->get_text(), std::to_string(c.roll));
        EXPECT_EQ(panel->modifier_rows().size(), c.rows);
        for (engine::Control* row : panel->modifier_rows())
            EXPECT_EQ(dynamic_cast<LocalizedLabel*>(row->find_child("Amount"))->get_text(), "+ 1");
        EXPECT_EQ(panel->total(), c.roll + int64_t(c.rows));
        EXPECT_EQ(panel->succeeded(), c.success);
        EXPECT_EQ(panel->total_icon()->get_modulate(),
                  c.success ? DiceOutcome::SUCCESS : DiceOutcome::FAILURE);
        EXPECT_EQ(panel->compact_icon()->get_modulate(), panel->total_icon()->get_modulate());
        EXPECT_EQ(panel->difficulty_label()->get_text(), "Difficulty: " + std::to_string(c.minimum));
        EXPECT_EQ(w->dialogue_box->dialogue_line().text, c.success ? "Won." : "Lost.");
        panel->expand_details();
        EXPECT_FALSE(panel->compact_row()->is_visible());
        EXPECT_TRUE(panel->details()->is_visible());
        // The removal is deferred, so a frame has to pass before the next case opens its own
        // window in the same scene.
        w->queue_free();
        harness->advance_frames(1);
    }
}

TEST_F(EventWindowTest, ChangesWaitForTheCloseAndApplyInTheirOrder) {
    party({"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME"});
    struct Case {
        // The coins really taken are the smaller of the balance and the loss: 30 held and 50 lost
        // takes 30, 80 held takes the full 50, and an empty purse gives nothing. The balance never
        // goes below zero.
        int64_t coins, lose, spent;
    };
    for (const Case& c : {Case{30, 50, 30}, Case{80, 50, 50}, Case{0, 10, 0}}) {
        SCOPED_TRACE("losing " + std::to_string(c.lose) + " of " + std::to_string(c.coins));
        // The starting values are set before the listeners connect, so the recorded order holds
        // just the changes made by the window.
        gm->set_coin_balance(engine::Variant(c.coins), true);
        gm->run().rations = 10;
        gm->run().fatigue = 1;
        std::vector<std::string> order;
        engine::Connection r =
            gm->rations_changed.connect([&](int64_t v) { order.push_back("rations " + std::to_string(v)); });
        engine::Connection f =
            gm->fatigue_changed.connect([&](int64_t v) { order.push_back("fatigue " + std::to_string(v)); });
        engine::Connection g =
            gm->coins_changed.connect([&](int64_t v) { order.push_back("coins " + std::to_string(v)); });
        // Both outcomes carry the same three consequences, because the test does not control which
        // way the stat check falls. Their order in the text, rations, gold, fatigue, is the order
        // expected at the close.
        EventWindow* w =
            open("picture assets/events/lost_cart.png\n~ start\n: Toss.\noption 1 stat_check: Toss\n"
                 "~ option_1_success\nconsequence add_rations 3\nconsequence lose_gold " +
                 std::to_string(c.lose) +
                 "\nconsequence lose_fatigue 1\n: Won.\n~ option_1_failed\nconsequence add_rations 3\n"
                 "consequence lose_gold " +
                 std::to_string(c.lose) + "\nconsequence lose_fatigue 1\n: Lost.\n");
        ASSERT_NE(w, nullptr);
        read_all(w);
        choose(w, 0, 0);
        ASSERT_TRUE(w->event_finished);
        EXPECT_EQ(w->queued_consequences().size(), 3u);
        EXPECT_TRUE(order.empty()) << "nothing changes before the window closes";
        EXPECT_EQ(gm->run().rations, 10);
        ASSERT_NE(w->continue_button(), nullptr);
        click(w->continue_button());
        // Waits a little longer than the leaving takes, since the changes are applied as part of
        // it and not at the click.
        harness->advance_seconds(AdventureWindow::LEAVE_SECONDS + 0.2);
        EXPECT_EQ(gm->run().rations, 13);
        EXPECT_EQ(gm->run().fatigue, 0);
        EXPECT_EQ(gm->resources().coins, c.coins - c.spent);
        // A coin signal is expected even when the balance stays the same: the third case starts at
        // 0, loses nothing and still records "coins 0".
        EXPECT_EQ(order, (std::vector<std::string>{"rations 13", "coins " + std::to_string(c.coins - c.spent),
                                                   "fatigue 0"}));
        // The listeners hold a reference to this pass's order list, while gm lives on into the
        // next pass. Left connected, they would write to a destroyed vector.
        r.disconnect();
        f.disconnect();
        g.disconnect();
    }
}

TEST_F(EventWindowTest, PartyConditionsMatchTwoMembers) {
    engine::RandomNumberGenerator local(3);
    // This window is never added to the scene; the check needs only the run's party. The generator
    // is declared first, so it is destroyed after the window.
    EventWindow w(local, services->screen_services());
    struct Case {
        std::vector<std::string> party, targets;
        bool matched;
    };
    // Two targets need two different members. A lone wizard does not satisfy both the wizard
    // target and "any", and two warrior targets need two warriors, so a warrior with a rogue
    // fails.
    const Case cases[] = {
        {{"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME"}, {"any", "any"}, true},
        {{"WARRIOR_CLASS_NAME"}, {"any", "any"}, false},
        {{}, {"any", "any"}, false},
        {{"WARRIOR_CLASS_NAME", "WIZARD_CLASS_NAME"}, {"WIZARD_CLASS_NAME", "any"}, true},
        {{"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME"}, {"WIZARD_CLASS_NAME", "any"}, false},
        {{"WIZARD_CLASS_NAME"}, {"WIZARD_CLASS_NAME", "any"}, false},
        {{"WARRIOR_CLASS_NAME", "WARRIOR_CLASS_NAME"}, {"WARRIOR_CLASS_NAME", "WARRIOR_CLASS_NAME"}, true},
        {{"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME"}, {"WARRIOR_CLASS_NAME", "WARRIOR_CLASS_NAME"}, false},
    };
    for (const Case& c : cases) {
        party(c.party);
        // Asks the same question four times, as the answer must not change from one call to the
        // next.
        for (int shuffle = 0; shuffle < 4; ++shuffle)
            EXPECT_EQ(w.has_party_members(c.targets), c.matched) << c.party.size() << " heroes";
    }
}

TEST_F(EventWindowTest, SpeakersFillTheLeftThenTheRightSideAndKeepTheirSide) {
    party({"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME", "WIZARD_CLASS_NAME"});
    EventWindow* w = open("picture assets/events/lost_cart.png\n~ start\n: Narration.\nany: One.\nany: Two.\n"
                          "any: Three.\nWIZARD: Four.\noption 1 stat_check: Go\n" +
                          outcomes(1));
    ASSERT_NE(w, nullptr);
    read_all(w);
    // One box per line shown, in the order of the text, so index 0 is the narration and index 4
    // the wizard's line.
    const std::vector<DialogueBox*> boxes = w->dialogue_boxes();
    ASSERT_EQ(boxes.size(), 5u);
    // Narration: no portrait, no name.
    EXPECT_FALSE(boxes[0]->left_portrait()->is_visible());
    EXPECT_FALSE(boxes[0]->right_portrait()->is_visible());
    EXPECT_FALSE(boxes[0]->name_background()->is_visible());
    // Which heroes get picked for "any" is left to chance, so the test reads the names from the
    // two sides and compares the boxes with those instead of fixed names.
    const std::string left = w->characters.hero_left.hero_name;
    const std::string right = w->characters.hero_right.hero_name;
    EXPECT_NE(left, SpeakerSide::BLANK);
    EXPECT_NE(right, SpeakerSide::BLANK);
    EXPECT_NE(left, right) << "two party members, one a side";
    // The same tag twice: left, then right; then the left side again.
    EXPECT_TRUE(boxes[1]->left_portrait()->is_visible());
    EXPECT_FALSE(boxes[1]->right_portrait()->is_visible());
    EXPECT_EQ(boxes[1]->name_label()->get_text(), left);
    EXPECT_EQ(boxes[1]->name_background()->get_color(), DialogueBox::LEFT_COLOR);
    EXPECT_TRUE(boxes[2]->right_portrait()->is_visible());
    EXPECT_EQ(boxes[2]->name_label()->get_text(), right);
    EXPECT_EQ(boxes[2]->name_background()->get_color(), DialogueBox::RIGHT_COLOR);
    EXPECT_TRUE(boxes[3]->left_portrait()->is_visible());
    EXPECT_EQ(boxes[3]->name_label()->get_text(), left);
    EXPECT_EQ(w->characters.hero_left.hero_class, "any") << "a side keeps the tag that filled it";
    // A third speaker once both sides are taken speaks from the left.
    EXPECT_TRUE(boxes[4]->left_portrait()->is_visible());
}

TEST_F(EventWindowTest, AClassTagFillsASideWithAMemberOfThatClass) {
    party({"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME", "WIZARD_CLASS_NAME"});
    EventWindow* w =
        open("picture assets/events/lost_cart.png\n~ start\nWIZARD: One.\nany: Two.\nWIZARD: Three.\n"
             "option 1 stat_check: Go\n" +
             outcomes(1));
    ASSERT_NE(w, nullptr);
    read_all(w);
    // The wizard is third in the party, hence "Hero3". The later "any" line must pick one of the
    // other two for the right side.
    EXPECT_EQ(w->characters.hero_left.hero_name, "Hero3") << "the wizard speaks the wizard's line";
    EXPECT_EQ(w->characters.hero_left.hero_class, "WIZARD");
    EXPECT_NE(w->characters.hero_right.hero_name, "Hero3");
    EXPECT_NE(w->characters.hero_right.hero_name, SpeakerSide::BLANK);
    EXPECT_EQ(w->dialogue_boxes()[2]->name_label()->get_text(), "Hero3") << "and keeps the left side";
}

TEST_F(EventWindowTest, WithFewerThanTwoHeroesEveryLineStandsOnTheLeftAsBlank) {
    party({"WARRIOR_CLASS_NAME"});
    EventWindow* w =
        open("picture assets/events/lost_cart.png\n~ start\nany: One.\nany: Two.\nWIZARD: Three.\n"
             "option 1 stat_check: Go\n" +
             outcomes(1));
    ASSERT_NE(w, nullptr);
    read_all(w);
    for (DialogueBox* box : w->dialogue_boxes()) {
        EXPECT_TRUE(box->left_portrait()->is_visible());
        EXPECT_FALSE(box->right_portrait()->is_visible());
        EXPECT_EQ(box->name_label()->get_text(), SpeakerSide::BLANK);
        // Compares texture pointers, so it relies on the texture store giving out the same object
        // for the same picture.
        EXPECT_EQ(box->left_portrait()->get_texture().get(),
                  baked_texture(harness->tree().textures(), DialogueBox::LEFT_PORTRAIT).get())
            << "the left side's default picture";
    }
}

TEST_F(EventWindowTest, APortraitOutsideTheGamesFoldersShowsTheDefaultPicture) {
    // An absolute path, one climbing out of the folder, and a picture under assets/. The first two
    // must fall back to the default, the last must not.
    for (const char* path : {"/etc/passwd.png", "../../secret.png", "assets/characters/heroes/warrior.png"}) {
        SCOPED_TRACE(path);
        party({"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME"}, path);
        EventWindow* w =
            open("picture assets/events/lost_cart.png\n~ start\nany: One.\noption 1 stat_check: Go\n" +
                 outcomes(1));
        ASSERT_NE(w, nullptr);
        harness->advance_frames(2);
        CharIcon* portrait = w->dialogue_boxes()[0]->left_portrait();
        // rfind with position 0 tests whether the path begins with "assets/".
        const bool inside = std::string(path).rfind("assets/", 0) == 0;
        // The default may sit in either texture field. For the path inside assets/ the comparison
        // must be false, so both fields have to differ from the default picture.
        EXPECT_EQ(portrait->char_texture.get() ==
                          baked_texture(harness->tree().textures(), DialogueBox::LEFT_PORTRAIT).get() ||
                      portrait->get_texture().get() ==
                          baked_texture(harness->tree().textures(), DialogueBox::LEFT_PORTRAIT).get(),
                  !inside);
        w->queue_free();
        harness->advance_frames(1);
    }
}

TEST_F(EventWindowTest, ATimedLineMovesOnByItselfUnlessAClickMovedOnFirst) {
    party({"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME"});
    // Fifty letters typed, then one second before the next line.
    const std::string fifty(50, 'a');
    EventWindow* w =
        open("picture assets/events/lost_cart.png\n~ start\nany: " + fifty +
             " [auto]\nany: Next.\nany: Last. [0.5]\n: End.\noption 1 stat_check: Go\n" + outcomes(1));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->dialogue_box->is_typing);
    harness->advance_seconds(50 * DialogueBox::LETTER_SECONDS - 0.1);
    ASSERT_TRUE(w->dialogue_box->is_typing);
    // Steps frame by frame to the moment typing ends, so the one-second wait is measured from
    // there and not from an estimate.
    for (int i = 0; i < 30 && w->dialogue_box->is_typing; ++i)
        harness->advance_frames(1);
    ASSERT_FALSE(w->dialogue_box->is_typing);
    // The two waits bracket the one second: at 0.9 s the next line must be absent, at 1.05 s it
    // must be there.
    harness->advance_seconds(0.9);
    EXPECT_EQ(w->dialogue_boxes().size(), 1u) << "not yet";
    harness->advance_seconds(0.15);
    ASSERT_EQ(w->dialogue_boxes().size(), 2u) << "1.0 s after typing ended";
    EXPECT_EQ(w->dialogue_box->dialogue_line().text, "Next.");
    // "Next." has no time: it waits for a click, which brings "Last." (0.5 s); a click moves on before.
    harness->advance_seconds(2.0);
    EXPECT_EQ(w->dialogue_boxes().size(), 2u);
    w->handle_click();
    harness->advance_seconds(0.2);
    ASSERT_EQ(w->dialogue_box->dialogue_line().text, "Last.");
    w->handle_click(); // skips the typing
    w->handle_click(); // moves on at once
    ASSERT_EQ(w->dialogue_box->dialogue_line().text, "End.");
    // Longer than the 0.5 s that "Last." carried, so a timer left over from it would have run out
    // within this wait.
    harness->advance_seconds(1.0);
    EXPECT_EQ(w->dialogue_boxes().size(), 4u) << "the stale timer of \"Last.\" moves nothing";
    EXPECT_EQ(w->dialogue_box->dialogue_line().text, "End.");
}

TEST_F(EventWindowTest, TheTextColumnScrollsToItsEndAndNeverBackwardsInNegativeTime) {
    party({"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME"});
    // Twelve wrapping lines make the column taller than the view; without that there would be
    // nothing to scroll, which the check on end guards.
    std::string lines;
    for (int i = 0; i < 12; ++i)
        lines +=
            "any: Line number " + std::to_string(i) + " of a long talk that wraps over more than one row.\n";
    EventWindow* w = open("picture assets/events/lost_cart.png\n~ start\n" + lines +
                          "option 1 stat_check: Go\n" + outcomes(1));
    ASSERT_NE(w, nullptr);
    read_all(w);
    harness->advance_seconds(30.0);
    const float end = w->content()->get_size().y - EventWindow::VIEW_H;
    ASSERT_GT(end, 0.0f);
    // The target is the column height less the view height, limited to what the scroll container
    // allows, with one pixel of tolerance.
    EXPECT_NEAR(w->scroll()->get_v_scroll(), std::min(end, w->scroll()->get_v_scroll_max()), 1.0f);
    // The column shrinks below the view: the scroll goes there at once instead of in negative time.
    for (DialogueBox* box : w->dialogue_boxes())
        if (box != w->dialogue_box) box->hide();
    // Hiding all boxes but the last takes effect through the layout, so a few frames pass before
    // the new scroll is looked at.
    harness->advance_frames(3);
    EXPECT_TRUE(w->scroll_tween);
    harness->advance_frames(2);
    EXPECT_LE(w->scroll()->get_v_scroll(), 1.0f);
}

TEST_F(EventWindowTest, TheTitleIsTheEventsFileName) {
    party({"WARRIOR_CLASS_NAME", "ROGUE_CLASS_NAME"});
    // The title comes from the path: folder and extension fall away, the underscore becomes a
    // space and both words get a capital, so broken_wagon.dialogue reads "Broken Wagon".
    EventWindow* w =
        open("picture assets/events/lost_cart.png\n~ start\n: A.\noption 1 stat_check: Go\n" + outcomes(1),
             "resources/events/broken_wagon.dialogue");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title()->get_text(), "Broken Wagon");
}

} // namespace
} // namespace game
