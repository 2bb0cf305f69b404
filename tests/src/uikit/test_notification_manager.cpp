/*
 * Runs the notification manager and its cards on a simulated screen and checks stacking, expiry,
 * looks, sounds and clicks. The fixture builds the services first, then gives the manager a
 * factory that wires them into every card it makes, so whatever a test changes there must be
 * changed before it shows a card. Cards leave the manager's list at once but are freed a little
 * later, which is why the tests read the list straight away and watch the nodes through weak
 * references. Later tests go through the achievement tracker, from a reported game event to the
 * toast with its icon.
 */
#include <gtest/gtest.h>

#include "../../common/io_test_support.h"
#include "common/game_fakes.h"
#include "engine/core/log_capture.h"
#include "engine/io/path.h"
#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/timer.h"
#include "engine/ui/button.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/camera_interface.h"
#include "interfaces/notification_hud_interface.h"
#include "resources/achievement.h"
#include "resources/combat_log_buffer.h"
#include "resources/keys/setting_keys.h"
#include "scenes/managers/achievement_tracker.h"
#include "scenes/managers/notification_manager.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/notification_item.h"
#include "services/file_manager.h"
#include "services/game_manager.h"
#include "uikit_test_support.h"

namespace game {
namespace {

using engine::Vector2;
using testing::FakeCamera;

// Records what a card asks of the HUD. The log pointers are kept without ownership and serve to
// compare identity, so the test holds its own reference to the log.
class FakeHud : public engine::Node, public NotificationHudInterface {
public:
    FakeHud() : engine::Node("HUD") {}
    void show_combat_log(CombatLogBuffer* log) override { shown.push_back(log); }
    void reset_pause_focus() override { ++focus_resets; }
    std::vector<CombatLogBuffer*> shown;
    int focus_resets = 0;
};

// Tests can swap hud_ref, change settings or limits, and then call show(). The services belong to
// the scene tree, and the raw pointers here just refer to them.
class NotificationTest : public testing::UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        files = root()->create_child<FileManager>();
        // The game manager takes the file manager in its constructor, so the file manager has to
        // exist first.
        gm = root()->add_child(std::make_unique<GameManager>(files));
        add_audio();
        manager = root()->add_child(std::make_unique<NotificationManager>());
        // The lambda captures the fixture and reads its members when a card is made, not now. A
        // test can therefore set hud_ref after SetUp and the next card gets it.
        manager->notification_scene = [this] {
            std::unique_ptr<NotificationItem> card =
                NotificationItem::create(tree->translations(), &tree->textures());
            card->game_manager = gm;
            card->audio = audio;
            card->hud = hud_ref;
            return card;
        };
    }
    // The returned card belongs to the manager and is freed some time after it leaves the stack,
    // so a test that waits past that point needs a weak reference. The cast gives null if no card
    // was made.
    NotificationItem* show(int64_t sentiment = 0, int64_t size = NotificationItem::SMALL,
                           double timeout = 3.0, engine::Ref<CombatLogBuffer> log = {}) {
        return dynamic_cast<NotificationItem*>(
            manager->show_notification({}, "Title", "Desc", sentiment, size, timeout, log));
    }
    Vector2 pos(NotificationItem* card) const { return card->get_position(); }
    // Adding 0.5 before the cut rounds to the nearest frame, so 0.4 seconds becomes 24 frames even
    // if the product comes out a hair below 24.
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

    // Constructed with the fixture, so the temporary user folder is in place before SetUp creates
    // the file manager.
    TempUserDir user_dir;
    FileManager* files = nullptr;
    GameManager* gm = nullptr;
    ServiceRef<NotificationHudInterface> hud_ref;
    NotificationManager* manager = nullptr;
};

TEST_F(NotificationTest, CardsStackUpwardAndSlideIn) {
    NotificationItem* first = show();
    NotificationItem* second = show();
    // No frame has run yet, so this is the start position of the slide.
    EXPECT_FLOAT_EQ(pos(second).x, -129.0f); // starts off screen
    EXPECT_TRUE(manager->is_in_group("notification_manager"));
    seconds(0.4);
    EXPECT_FLOAT_EQ(pos(second).x, 0.0f);
    // A card's y is its vertical middle. A small card is 24 high and the stack keeps 16 free at
    // the bottom, so the lowest one stands at 16 + 12 = 28 from the screen's end.
    EXPECT_FLOAT_EQ(pos(second).y, 270.0f - 28.0f); // the newest sits lowest
    // One card further up: 16 + 24 + a gap of 6 + 12 = 58 from the bottom.
    EXPECT_FLOAT_EQ(pos(first).y, 270.0f - 58.0f);
    EXPECT_FLOAT_EQ(pos(first).x, 0.0f);
    // The first card's slide was replaced by the layout move, yet both arrive (and sound).
    EXPECT_EQ(audio->files(), (std::vector<std::string>{"notify_neutral.mp3", "notify_neutral.mp3"}));

    NotificationItem* large = show(1, NotificationItem::LARGE);
    seconds(0.4);
    // A large card is 48 high, so its middle is 24 above the margin.
    EXPECT_FLOAT_EQ(pos(large).y, 270.0f - 16.0f - 24.0f);
    // The gap above a large card uses that card's full height: 16 + 48 + 6 + 12 = 82, which puts
    // the small card at 188.
    EXPECT_FLOAT_EQ(pos(second).y, 270.0f - 16.0f - 48.0f - 6.0f - 12.0f);
}

TEST_F(NotificationTest, LimitRemovesTheOldestFirst) {
    manager->max_notifications = 2;
    NotificationItem* a = show();
    NotificationItem* b = show();
    seconds(0.4);
    NotificationItem* c = show();
    // Checked before any frame runs: the oldest card leaves the list during the call that goes
    // over the limit, while its node still lives.
    ASSERT_EQ(manager->get_items().size(), 2u);
    EXPECT_EQ(manager->get_items()[0], b);
    EXPECT_EQ(manager->get_items()[1], c);
    // The weak reference has to be taken now, while the removed card is still allocated; after the
    // wait the raw pointer would dangle.
    engine::WeakRef<NotificationItem> gone(a);
    seconds(0.5);
    EXPECT_FALSE(gone.is_valid()); // freed 0.255 s after leaving the stack
    EXPECT_FLOAT_EQ(pos(c).y, 242.0f);
    EXPECT_FLOAT_EQ(pos(b).y, 212.0f);
}

TEST_F(NotificationTest, TimeoutExpiresAndZeroStays) {
    // A timeout of zero means no expiry, not an immediate one.
    NotificationItem* stays = show(0, NotificationItem::SMALL, 0.0);
    NotificationItem* goes = show(0, NotificationItem::SMALL, 1.0);
    engine::WeakRef<NotificationItem> weak_goes(goes);
    // One second of display plus the 0.255 seconds before the freeing make 1.255, so 1.5 leaves
    // some slack.
    seconds(1.5);
    EXPECT_FALSE(weak_goes.is_valid());
    ASSERT_EQ(manager->get_items().size(), 1u);
    seconds(1.0);
    // The older card stood one place up at 212 and moves down by 24 + 6 = 30.
    EXPECT_FLOAT_EQ(pos(stays).y, 242.0f); // closed the gap
    seconds(10.0);
    EXPECT_EQ(manager->get_items().size(), 1u);
    // Calling the handler stands in for a click. A click is the way out for a card without a
    // timeout, and the list is empty before another frame runs.
    stays->_on_button_pressed();
    EXPECT_TRUE(manager->get_items().empty());
}

TEST_F(NotificationTest, RemovingAMiddleCardMovesUpperCardsDown) {
    NotificationItem* top = show();
    NotificationItem* middle = show();
    NotificationItem* bottom = show();
    seconds(0.4);
    // Positions are taken after the slide has ended; mid-move values would make the comparison
    // below meaningless.
    const float top_y = pos(top).y;
    const float bottom_y = pos(bottom).y;
    manager->remove_card(middle);
    // The node is still allocated here because freeing is delayed, so passing the pointer again is
    // valid. A second removal that took effect could shift the upper card twice.
    manager->remove_card(middle); // twice: nothing more
    seconds(0.4);
    // From 182 to 212: the upper card takes the place of the removed one, while the card below
    // stays put.
    EXPECT_FLOAT_EQ(pos(top).y, top_y + 24.0f + 6.0f);
    EXPECT_FLOAT_EQ(pos(bottom).y, bottom_y);
}

TEST_F(NotificationTest, AchievementArrivalSparksShakesAndSounds) {
    auto* camera = root()->add_child(std::make_unique<FakeCamera>());
    gm->register_camera(camera);
    // The same arrival runs with shaking allowed and then disabled. Only the camera's count may
    // differ; sparks and sound stay.
    for (bool shake_off : {false, true}) {
        SCOPED_TRACE(shake_off);
        gm->settings()[keys::setting::DISABLE_SCREEN_SHAKE] = shake_off;
        // The camera and the sound service live through both rounds, so their records are emptied
        // to count each arrival by itself.
        camera->trauma.clear();
        audio->starts.clear();
        NotificationItem* card = show(2, NotificationItem::LARGE, 5.0);
        EXPECT_EQ(card->particles->get_amount(), 18);
        // The sparks are prepared when the card is made but wait for the slide to end, as do the
        // shake and the sound.
        EXPECT_FALSE(card->particles->is_emitting());
        seconds(0.4);
        EXPECT_TRUE(card->particles->is_emitting());
        EXPECT_EQ(camera->trauma.size(), shake_off ? 0u : 1u);
        EXPECT_EQ(audio->files(), std::vector<std::string>{"achievement-sound.wav"});
        EXPECT_EQ(card->get_node_as<engine::AnimationPlayer>("AnimationPlayer")->get_assigned_animation(),
                  engine::StringName("enter"));
    }
}

TEST_F(NotificationTest, TintsBySentiment) {
    NotificationItem* neutral = NotificationItem::create(tree->translations(), &tree->textures()).release();
    std::unique_ptr<NotificationItem> owner(neutral);
    // Read before the first configure(), since a neutral card has to leave the particles in the
    // colour they came with.
    const engine::Color scene_colour = neutral->particles->get_color();
    // The tints are replaced before configure() because that call applies them.
    neutral->tint_neutral = engine::Color(0.5f, 0.5f, 0.5f, 1.0f);
    neutral->tint_negative = engine::Color(1, 0, 0, 1);
    neutral->configure({}, "t", "d", 0, NotificationItem::LARGE, 0.0, {});
    EXPECT_EQ(neutral->bg->get_modulate(), neutral->tint_neutral);
    EXPECT_EQ(neutral->particles->get_color(), scene_colour);
    // The same card is configured a second time: the negative tint now reaches the particles, and
    // the small size halves the plate's vertical scale, 48 down to 24.
    neutral->configure({}, "t", "d", -1, NotificationItem::SMALL, 0.0, {});
    EXPECT_EQ(neutral->particles->get_color(), neutral->tint_negative);
    EXPECT_FLOAT_EQ(neutral->bg->get_scale().y, 0.5f);
}

TEST_F(NotificationTest, ClickWithCombatLogOpensIt) {
    auto* hud = root()->add_child(std::make_unique<FakeHud>());
    // Set before the first show(), because the factory copies this reference into the card as it
    // makes it.
    hud_ref = ServiceRef<NotificationHudInterface>(hud);
    auto log = engine::make_ref<CombatLogBuffer>();
    NotificationItem* card = show(-1, NotificationItem::SMALL, 3.0, log);
    NotificationItem* plain = show();
    seconds(0.4);
    // Goes through the button's signal, so the connection from button to card is covered as well
    // as the handler.
    card->get_node_as<engine::Button>("Button")->pressed.emit();
    ASSERT_EQ(hud->shown.size(), 1u);
    EXPECT_EQ(hud->shown[0], log.get());
    EXPECT_EQ(hud->focus_resets, 1);
    // The clicked card has left the list at once, and the other one is untouched.
    EXPECT_EQ(manager->get_items(), std::vector<engine::Node*>{plain});
    plain->_on_button_pressed();
    // A card without a log still closes and resets the pause focus, but opens nothing, so the
    // count stays at one.
    EXPECT_EQ(hud->shown.size(), 1u);
    EXPECT_EQ(hud->focus_resets, 2);
}

TEST_F(NotificationTest, AnAchievementUnlockedInBattleShowsItsToast) {
    auto ach = engine::make_ref<Achievement>();
    ach->ach_tag = "first_blood";
    ach->ach_name = "ACH_FIRST_BLOOD";
    ach->description = "ACH_FIRST_BLOOD_DESC";
    ach->ach_icon = "assets/characters/heroes/brawler_body.png"; // any baked picture
    ach->event_target = "mobs_killed";
    ach->value_required = 1.0;
    auto missing_icon = engine::make_ref<Achievement>();
    missing_icon->ach_tag = "second_blood";
    missing_icon->ach_name = "ACH_SECOND_BLOOD";
    missing_icon->ach_icon = "assets/sprites/achievements/not_there.png";
    missing_icon->event_target = "mobs_killed";
    // Both achievements count the same event. The first report brings the total to 1 and unlocks
    // one of them; the second brings it to 2 and unlocks the other.
    missing_icon->value_required = 2.0;
    auto tracker = std::make_unique<AchievementTracker>();
    tracker->achievements = {ach, missing_icon};
    // The tracker gets its game manager and toast target before it joins the tree, since it begins
    // its work, including the reading of icons, on entering.
    tracker->set_game_manager(gm);
    tracker->toasts = manager;
    root()->add_child(std::move(tracker));

    // Capture begins once the tracker is in the tree, so the count at the end covers the two
    // reports and their toasts.
    engine::LogCapture capture;
    gm->event_report("mobs_killed", 1.0);
    ASSERT_EQ(manager->get_items().size(), 1u);
    auto* card = dynamic_cast<NotificationItem*>(manager->get_items()[0]);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->get_sentiment(), 2);
    EXPECT_EQ(card->get_size_type(), NotificationItem::LARGE);
    EXPECT_DOUBLE_EQ(card->get_timeout(), 5.0);
    // The labels are compared by translation key, so the test needs no texts in the catalogue.
    EXPECT_EQ(card->name_label->get_tr_key(), "ACH_FIRST_BLOOD");
    EXPECT_EQ(card->desc_label->get_tr_key(), "ACH_FIRST_BLOOD_DESC");
    ASSERT_NE(card->icon_rect->char_texture, nullptr);
    seconds(0.4);
    EXPECT_EQ(audio->files(), std::vector<std::string>{"achievement-sound.wav"});

    // An icon that is not there: the toast shows without one, and nothing is reported.
    gm->event_report("mobs_killed", 1.0);
    // The first toast lasts five seconds and less than one has passed, so both are in the list,
    // with the newer at index 1.
    ASSERT_EQ(manager->get_items().size(), 2u);
    EXPECT_EQ(dynamic_cast<NotificationItem*>(manager->get_items()[1])->name_label->get_tr_key(),
              "ACH_SECOND_BLOOD");
    EXPECT_EQ(capture.error_count(), 0u);
}

// The icons of the toasts still to come are read when the battle's tracker starts, so that an
// unlock shows its icon from the texture cache.
TEST_F(NotificationTest, TheIconsOfToastsStillToComeAreReadWhenTheTrackerStarts) {
    const std::string icon = "assets/characters/heroes/brawler_body.png"; // any baked picture
    const std::string path = std::string(engine::path::RES_PREFIX) + icon;
    // An earlier use could have left the picture in the cache. Removing it first means that
    // finding it later proves the tracker read it. The cache is keyed by the prefixed path, while
    // the achievement holds the bare one.
    tree->textures().erase(path);
    auto ach = engine::make_ref<Achievement>();
    ach->ach_tag = "first_blood";
    ach->ach_name = "ACH_FIRST_BLOOD";
    ach->ach_icon = icon;
    ach->event_target = "mobs_killed";
    ach->value_required = 1.0;
    auto tracker = std::make_unique<AchievementTracker>();
    tracker->achievements = {ach};
    tracker->set_game_manager(gm);
    tracker->toasts = manager;
    root()->add_child(std::move(tracker));
    // Holding this reference keeps the texture alive, so the pointer comparison below cannot match
    // a new object at a reused address.
    const engine::Ref<engine::ImageTexture> kept = tree->textures().cached(path);
    ASSERT_TRUE(kept.is_valid());

    gm->event_report("mobs_killed", 1.0);
    ASSERT_EQ(manager->get_items().size(), 1u);
    auto* card = dynamic_cast<NotificationItem*>(manager->get_items()[0]);
    ASSERT_NE(card, nullptr);
    // Identity, not equal content: the toast has to use the very object that was read in advance.
    EXPECT_EQ(card->icon_rect->char_texture.get(), kept.get());

    // No icon, or one that is not there: nothing is read and nothing reported.
    engine::LogCapture capture;
    // The size before the two calls is the baseline; a failed read must not leave an entry behind
    // either.
    const size_t cached = tree->textures().size();
    manager->preload_icon("");
    manager->preload_icon("assets/sprites/achievements/not_there.png");
    EXPECT_EQ(tree->textures().size(), cached);
    EXPECT_EQ(capture.error_count(), 0u);
}

TEST_F(NotificationTest, MissingSceneIsAnError) {
    // An empty factory must end in a null result and one logged error, not in a call through an
    // empty function.
    manager->notification_scene = nullptr;
    engine::LogCapture capture;
    EXPECT_EQ(manager->show_notification({}, "a", "b", 0, 0), nullptr);
    EXPECT_EQ(capture.errors(),
              std::vector<std::string>{"NotificationManager: notification_scene is not set."});
}

TEST_F(NotificationTest, MobileAndFinalBossLooks) {
    // Both states are set before the card is made, and together, so the expectations below hold
    // for the pair and do not show which state causes which look.
    gm->session().system = "Mobile";
    gm->battle().active_final_boss = true;
    NotificationItem* card = show();
    frames(1);
    EXPECT_EQ(card->name_label->get_base_font_size(), 15);
    EXPECT_EQ(card->desc_label->get_base_font_size(), 10);
    EXPECT_GE(card->desc_label->get_custom_minimum_size().x, 130.0f);
    EXPECT_FLOAT_EQ(card->get_modulate().a, 0.35f);
    EXPECT_FALSE(card->get_node_as<engine::Button>("Button")->is_visible());
}

// The card's texts fit its plate whatever their length: the longest achievement title on one line, the
// longest description wrapped into its box below it.
TEST_F(NotificationTest, AnAchievementCardsTextsFitItsPlate) {
    // The texts go into the catalogue before the card is shown, so its labels can resolve the keys
    // when they are laid out.
    text("en", "LONG_TITLE", "Forgotten Temple: Conqueror of Everything");
    text("en", "LONG_DESC",
         "Defeat all three bosses of the Forgotten Temple (reach wave 76) in Battle mode, twice over.");
    auto* card = dynamic_cast<NotificationItem*>(
        manager->show_notification({}, "LONG_TITLE", "LONG_DESC", 2, NotificationItem::LARGE, 5.0));
    ASSERT_NE(card, nullptr);
    // The labels need these frames to get their final sizes and font size before they are
    // measured.
    frames(2);
    // Two pixels stay free at the right edge and at the bottom. The vertical limit uses half the
    // height because positions inside a card count from its middle.
    const float right = NotificationItem::CARD_WIDTH - 2.0f;
    const float bottom = NotificationItem::CARD_HEIGHT / 2.0f - 2.0f;
    for (LocalizedLabel* label : {card->name_label, card->desc_label}) {
        SCOPED_TRACE(label->get_name().c_str());
        // Measured at the font size the label really shows, which can differ from its base size.
        const engine::Vector2 used = label->measure_text(label->get_text(), label->get_shown_font_size());
        // Without a font the measured size could be zero and every comparison below would pass
        // without proving anything.
        ASSERT_GT(used.x, 0.0f) << "measured with the game's font";
        EXPECT_LE(used.x, label->get_size().x);
        EXPECT_LE(used.y, label->get_size().y);
        // The text fits its label by the checks above; these two make sure that the label in turn
        // lies within the plate.
        EXPECT_LE(label->get_position().x + label->get_size().x, right);
        EXPECT_LE(label->get_position().y + label->get_size().y, bottom);
    }
    EXPECT_LE(card->name_label->get_position().y + card->name_label->get_size().y,
              card->desc_label->get_position().y)
        << "the title lies over no part of the description";
}

} // namespace
} // namespace game
