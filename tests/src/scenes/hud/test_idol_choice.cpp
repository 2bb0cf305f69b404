// The boss idol choice as the player uses it: three different idols, rerolls while the skill tree
// grants them, a choice that is taken once, and a cancel that keeps the offer for the next time.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "hud_test_support.h"
#include "scenes/objects/idol_card.h"
#include "scenes/screens/idol_choice.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"

namespace game {
namespace {

// The result is the middle of the global rect: position (10, 20) and size (100, 40) give (60, 40).
// It is measured at the time of the call, so a control that has moved needs a new call.
engine::Vector2 centre(const engine::Control* c) {
    const engine::Rect2 r = c->get_global_rect();
    return r.position + r.size * 0.5f;
}

// The fixture stands a real IdolChoice in a scene and records what its two callbacks report. The
// records add up over a test: opening the screen again does not reset them.
class IdolChoiceTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        // Eight idols leave room for the tests: three shown plus two rerolls use five different
        // ones, and five owned ones still leave exactly three to draw.
        for (int i = 0; i < 8; ++i) {
            const std::string path = "idols/idol_" + std::to_string(i);
            records[path] = testing::fixture_idol("Idol " + std::to_string(i));
            pool.push_back(path);
        }
        auto scene = std::make_unique<engine::Node>("BattleScreen");
        choice = scene->create_child<IdolChoice>();
        // An unknown path would insert and return an empty Ref, since this is operator[] on a map.
        choice->find_item = [this](const std::string& path) { return records[path]; };
        choice->game_manager = gm;
        choice->audio = services->audio_manager();
        choice->rng = &services->rng();
        harness->set_scene(std::move(scene));
        // The battle pauses the game while the choice is open.
        harness->tree().set_paused(true);
    }
    // The defaults ask for a fresh offer, whose reroll count comes from the skill tag. A kept
    // offer passes its idols and a count of 0 or more, which is used in place of the skill's.
    void open(std::vector<std::string> reused = {}, int64_t reused_rerolls = -1,
              std::vector<std::string> ignore = {}) {
        IdolChoiceInterface::Offer offer;
        offer.pool = pool;
        offer.items_to_ignore = std::move(ignore);
        offer.reused_items = std::move(reused);
        offer.reused_rerolls = reused_rerolls;
        choice->open(
            offer, [this](const std::string& item) { chosen.push_back(item); },
            [this](const std::vector<std::string>& items, int64_t rerolls) {
                cancelled_items = items;
                cancelled_rerolls = rerolls;
                ++cancels;
            });
        // The tree has been paused since SetUp, so the cards have to get ready for input while
        // paused.
        harness->advance_seconds(2.5);
    }
    // The pointer first goes to a corner away from the cards, so the second move enters the card
    // anew even if the pointer was already on it. The name label is the target because the reroll
    // button may be hidden.
    void hover(IdolCard* card) {
        harness->move_mouse(engine::Vector2(10, 10));
        harness->move_mouse(centre(card->name_label()));
    }
    void set_rerolls(int64_t n) { gm->progress().skill_tags.set(engine::StringName("reroll"), n); }

    std::map<std::string, engine::Ref<ItemResource>> records;
    std::vector<std::string> pool;
    IdolChoice* choice = nullptr;
    std::vector<std::string> chosen;
    std::vector<std::string> cancelled_items;
    // Neither a real count nor the -1 of a fresh offer, so a cancel that never came cannot pass
    // for one.
    int64_t cancelled_rerolls = -2;
    int cancels = 0;
};

TEST_F(IdolChoiceTest, ThreeDifferentIdolsAndOneChoiceTakenOnce) {
    open();
    const std::vector<IdolCard*> cards = choice->item_buttons();
    ASSERT_EQ(cards.size(), 3u);
    const std::vector<std::string> shown = choice->shown_items();
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 3u);
    // Cards and shown_items() share one order, which lets the tests look up a card's record by its
    // index.
    EXPECT_EQ(cards[1]->name_label()->get_text(), records[shown[1]]->item_name);
    hover(cards[0]);
    EXPECT_FALSE(cards[0]->reroll_button()->is_visible()) << "no rerolls without the skill";
    harness->click(centre(cards[1]->select_button()));
    harness->click(centre(cards[0]->select_button())); // a second choice during the fade
    // The choice is reported only when the fade ends, and no time has passed since the clicks.
    EXPECT_TRUE(chosen.empty());
    harness->advance_seconds(IdolChoice::SELECT_FADE_SEC + 0.1);
    // Comparing the whole vector checks both that the first click won and that it was reported
    // once.
    EXPECT_EQ(chosen, std::vector<std::string>{shown[1]});
    EXPECT_FALSE(choice->is_open());
    EXPECT_EQ(cancels, 0);
}

TEST_F(IdolChoiceTest, RerollsSwapOneIdolForOneNotSeenOnThisScreen) {
    set_rerolls(2);
    open();
    std::vector<IdolCard*> cards = choice->item_buttons();
    ASSERT_EQ(cards.size(), 3u);
    std::set<std::string> seen;
    for (const std::string& s : choice->shown_items())
        seen.insert(s);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        hover(cards[0]);
        ASSERT_TRUE(cards[0]->reroll_button()->is_visible());
        // The label counts down with the rounds: "2", then "1".
        EXPECT_EQ(cards[0]->rerolls_left()->get_text(), std::to_string(2 - round));
        const std::string before = choice->shown_items()[0];
        harness->click(centre(cards[0]->reroll_button()));
        harness->advance_seconds(IdolCard::REROLL_SWAP_SEC + 0.1);
        const std::vector<std::string> now = choice->shown_items();
        EXPECT_NE(now[0], before);
        // Checked before the new idol is inserted, or the count would be 1 every time. The set
        // grows from three to five of the eight idols, so an unseen one is always left.
        EXPECT_EQ(seen.count(now[0]), 0u) << "neither a rerolled-away idol nor one on another card";
        seen.insert(now[0]);
        EXPECT_EQ(std::set<std::string>(now.begin(), now.end()).size(), 3u);
        EXPECT_EQ(cards[0]->name_label()->get_text(), records[now[0]]->item_name);
    }
    EXPECT_EQ(choice->rerolls_remaining, 0);
    // The count belongs to the screen, not to a card: rerolls spent on card 0 are gone for card 1
    // too.
    hover(cards[1]);
    EXPECT_FALSE(cards[1]->reroll_button()->is_visible());
}

// Cancelling keeps the three idols and the rerolls left; the next screen shows the same idols and
// those rerolls, even though the skill grants more.
TEST_F(IdolChoiceTest, CancelKeepsTheOfferAndItsRerolls) {
    set_rerolls(2);
    open();
    std::vector<IdolCard*> cards = choice->item_buttons();
    hover(cards[2]);
    harness->click(centre(cards[2]->reroll_button()));
    harness->advance_seconds(0.5);
    // Copied after the reroll, so it holds the swapped-in idol and not the one it replaced.
    const std::vector<std::string> offer = choice->shown_items();
    harness->click(centre(choice->cancel_button()));
    // Unlike a choice, a cancel is reported at once, with no time advanced after the click.
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(cancelled_items, offer);
    EXPECT_EQ(cancelled_rerolls, 1);
    EXPECT_FALSE(choice->is_open());
    harness->advance_frames(1);

    open(cancelled_items, cancelled_rerolls);
    const std::vector<std::string> again = choice->shown_items();
    // Compared as sets: the same idols must return, in whatever order.
    EXPECT_EQ(std::set<std::string>(again.begin(), again.end()),
              std::set<std::string>(offer.begin(), offer.end()));
    EXPECT_EQ(choice->rerolls_remaining, 1);
    harness->click(centre(choice->cancel_button()));
    // Spent rerolls stay spent.
    open(cancelled_items, 0);
    // 0 is a real count and not a request for a fresh one, although the skill still grants 2.
    EXPECT_EQ(choice->rerolls_remaining, 0);
}

TEST_F(IdolChoiceTest, OwnedIdolsAreNeverDrawnIntoAFreshOffer) {
    std::vector<std::string> owned(pool.begin(), pool.begin() + 5);
    // Draws are random, so one round proves little: with even odds, three of eight idols would
    // miss all five owned ones by luck once in 56 draws.
    for (int i = 0; i < 6; ++i) {
        open({}, -1, owned);
        for (const std::string& shown : choice->shown_items())
            EXPECT_EQ(std::count(owned.begin(), owned.end(), shown), 0) << shown;
        harness->click(centre(choice->cancel_button()));
        harness->advance_frames(1);
    }
    // A kept offer is not filtered again.
    open({pool[0], pool[1], pool[2]}, 0, owned);
    std::vector<std::string> shown = choice->shown_items();
    // Sorting takes the card order out of the comparison; the pool's first three paths are already
    // ascending.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{pool[0], pool[1], pool[2]}));
}

TEST_F(IdolChoiceTest, AnEmptiedPoolShowsFewerCardsAndCanStillBeLeft) {
    // Must come before open(), which copies the pool into the offer.
    pool.resize(2);
    set_rerolls(3);
    open();
    ASSERT_EQ(choice->item_buttons().size(), 2u);
    IdolCard* card = choice->item_buttons()[0];
    hover(card);
    harness->click(centre(card->reroll_button()));
    harness->advance_seconds(0.5);
    // Both idols of the pool are on screen, so no unseen one remains and the count stays at 3.
    EXPECT_EQ(choice->rerolls_remaining, 3) << "nothing to reroll into: the reroll is not spent";
    harness->click(centre(choice->cancel_button()));
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(cancelled_items.size(), 2u);
}

} // namespace
} // namespace game
