// The status icon row, run headless in the harness as a unit in battle shows it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/image.h"
#include "engine/scene/animation_player.h"
#include "engine/testing/harness.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "resources/keys/status_keys.h"
#include "scenes/objects/status_icon.h"
#include "scenes/objects/status_manager.h"

namespace {

using game::StatusIcon;
using game::StatusManager;

// Builds a fresh scene for each test: a unit with a status row hanging above it. The harness owns
// the scene and moves its time forward, so animations and expiries progress only when a test
// advances frames or seconds.
class StatusRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<engine::testing::Harness>();
        auto scene = std::make_unique<engine::Node2D>("Battle");
        auto* unit = scene->create_child<engine::Node2D>("Unit");
        // Together with the row's own offset this fixes where the row lands on screen: 200 - 24 =
        // 176 across and 150 - 40 = 110 down. The screenshot test counts pixels around that point,
        // so moving either node means moving its band too.
        unit->set_position(engine::Vector2(200.0f, 150.0f));
        row = unit->create_child<StatusManager>();
        row->set_position(engine::Vector2(-24.0f, -40.0f));
        // Ownership of the whole tree passes to the harness here. The row pointer taken above
        // stays good because moving the unique_ptr does not move the nodes.
        harness->set_scene(std::move(scene));
    }
    // Runs the expiries to their end.
    void finish_expiries() { harness->advance_seconds(StatusIcon::EXPIRE_SEC + 0.1); }
    // Counter 0 holds the buffs, 1 the debuffs and 2 the generic statuses.
    std::string counter_text(int i) const { return row->get_counter_label(i)->get_text(); }

    std::unique_ptr<engine::testing::Harness> harness;
    // Not owned: it points into the scene held by the harness and is valid only as long as that
    // scene is.
    StatusManager* row = nullptr;
};

TEST(StatusIconTable, EveryListedStatusShowsItsIconAndEveryIconIsBaked) {
    // Statuses that borrow a picture, as status to icon name. The values written as plain strings
    // are icon names that differ from every status listed in this test.
    const std::map<std::string_view, std::string_view> shared = {
        {game::keys::status::DOUBLE_STR, game::keys::status::BUFF},
        {game::keys::status::DOUBLE_DEX, game::keys::status::BUFF},
        {game::keys::status::DOUBLE_MAG, game::keys::status::BUFF},
        {game::keys::status::DOUBLE_DEF, game::keys::status::BUFF},
        {game::keys::status::GAIN_POWER, game::keys::status::BUFF},
        {game::keys::status::HIGHLIGHTED, game::keys::status::GOADING},
        {game::keys::status::MAJOR_REGEN, game::keys::status::REGEN},
        {game::keys::status::SLOW, "slowed"},
        {game::keys::status::EVADE_NEXT, "speed_up"},
        {game::keys::status::STUN, "stunned"},
        {game::keys::status::ENCHANTED_DAMAGE, "mag_enchant"},
        {game::keys::status::RIPOSTE, game::keys::status::DUEL},
        {game::keys::status::PARRY_STANCE, game::keys::status::DUEL},
        {game::keys::status::BIG_DEF, game::keys::status::DEF_UP},
        {game::keys::status::SUPER_VENGEANCE, game::keys::status::VENGEANCE},
        {game::keys::status::STRONG_CURSE, game::keys::status::CURSE},
        {game::keys::status::BOUNTY_CLAIM, game::keys::status::MONEYBAGS},
        {game::keys::status::DUELING, "dueling_stacks"}};
    // Statuses whose icon carries the same name as the status itself. They still need an entry in
    // the table, since a name the table lacks gives "default" and not itself.
    const std::vector<std::string_view> own = {game::keys::status::BUFF,
                                               game::keys::status::BURN,
                                               game::keys::status::GOADING,
                                               game::keys::status::POISON,
                                               game::keys::status::MARKED,
                                               game::keys::status::SHIELD,
                                               game::keys::status::REGEN,
                                               game::keys::status::HASTE,
                                               game::keys::status::UNASSUMING,
                                               game::keys::status::INVULNERABLE,
                                               game::keys::status::SUPER_HASTE,
                                               game::keys::status::AUTO_CRIT,
                                               game::keys::status::MONEYBAGS,
                                               game::keys::status::DUEL,
                                               game::keys::status::CURSE,
                                               game::keys::status::RELOADING,
                                               game::keys::status::DEF_UP,
                                               game::keys::status::FEAR,
                                               game::keys::status::ROOTED,
                                               game::keys::status::AEGIS_MARK,
                                               game::keys::status::RUNIC_MARK,
                                               game::keys::status::VENGEANCE,
                                               game::keys::status::REVERBERATING_MARK,
                                               game::keys::status::OFF_BALANCE,
                                               game::keys::status::FROZEN,
                                               game::keys::status::ARMOR_BREAK,
                                               game::keys::status::CHEATED_DEATH,
                                               game::keys::status::THRILL,
                                               game::keys::status::DAZED,
                                               game::keys::status::CONFUSION,
                                               game::keys::status::QUICK_LEARNING,
                                               game::keys::status::ICE_SHIELD,
                                               game::keys::status::LIFELINK,
                                               game::keys::status::DOOM,
                                               game::keys::status::BLINDED,
                                               game::keys::status::SIMULACRUM,
                                               game::keys::status::STORM,
                                               game::keys::status::OILY,
                                               game::keys::status::WET,
                                               game::keys::status::BRITTLE,
                                               game::keys::status::FLEETING,
                                               game::keys::status::HIGH_ROLLER};
    ASSERT_EQ(own.size(), 42u);
    for (const auto& [status, icon] : shared)
        EXPECT_EQ(StatusManager::icon_name_for(status), icon) << status;
    for (std::string_view status : own)
        EXPECT_EQ(StatusManager::icon_name_for(status), status) << status;
    // The two lists cover the table completely: 42 with their own icon plus 18 that share one make
    // 60. A status added to the table without being listed here changes the size and fails this
    // line.
    EXPECT_EQ(StatusManager::mapped_statuses().size(), 60u);
    // The lookup takes whole names only: a longer name that merely begins like a listed status
    // falls back to the default icon, and so does an empty one.
    EXPECT_EQ(StatusManager::icon_name_for("armor_break_stacks"), "default");
    EXPECT_EQ(StatusManager::icon_name_for(""), "default");

    // 47 icons and the default, each baked.
    ASSERT_EQ(StatusManager::icon_names().size(), 48u);
    // The 47 come from the lists above: 42 own names plus the five that appear only as a shared
    // target, namely "slowed", "speed_up", "stunned", "mag_enchant" and "dueling_stacks".
    for (std::string_view name : StatusManager::icon_names()) {
        // No separator is put between the two parts, so ICON_DIR must already end with whatever
        // belongs before the file name.
        const std::string path = std::string(StatusManager::ICON_DIR) + std::string(name) + ".png";
        EXPECT_TRUE(engine::FileSystem::current().exists(engine::path::globalize(path))) << path;
    }
}

// Five icons still fit side by side and the sixth switches the row to its counters. The switch
// back waits until an icon has really left, not just until its status is gone.
TEST_F(StatusRowTest, SixthIconCollapsesAndRowExpandsOnlyAfterTheExpiryEnds) {
    for (std::string_view s : {game::keys::status::BUFF, game::keys::status::HASTE, game::keys::status::BURN,
                               game::keys::status::POISON, game::keys::status::SLOW})
        row->add_or_refresh_tag(s);
    harness->advance_frames(1);
    EXPECT_FALSE(row->using_multi_tag);
    EXPECT_TRUE(row->get_icon_box()->is_visible());
    EXPECT_FALSE(row->get_collapsed_view()->is_visible());

    row->add_or_refresh_tag(game::keys::status::SHIELD);
    // Checked without advancing a frame: the collapse happens inside the call that adds the sixth
    // status.
    EXPECT_TRUE(row->using_multi_tag);
    EXPECT_FALSE(row->get_icon_box()->is_visible());
    EXPECT_TRUE(row->get_collapsed_view()->is_visible());

    row->remove_a_tag(game::keys::status::BURN);
    // Halfway through the expiry there are five current icons and one expiring, which is still six
    // in total.
    harness->advance_seconds(StatusIcon::EXPIRE_SEC / 2.0);
    EXPECT_TRUE(row->using_multi_tag) << "the expiring icon still counts toward the threshold";
    finish_expiries();
    EXPECT_FALSE(row->using_multi_tag);
    EXPECT_TRUE(row->get_icon_box()->is_visible());
    // The expired icon is kept for reuse, so the six icons made so far are now five current and
    // one pooled.
    EXPECT_EQ(row->pooled_effects.size(), 1u);
    EXPECT_EQ(row->current_effects.size(), 5u);
}

TEST_F(StatusRowTest, CollapsedCountersShowBuffsDebuffsAndAGenericIconWithoutNumber) {
    for (std::string_view s :
         {game::keys::status::BUFF, game::keys::status::HASTE, game::keys::status::SHIELD,
          game::keys::status::BURN, game::keys::status::POISON, game::keys::status::SIMULACRUM})
        row->add_or_refresh_tag(s);
    // Three buffs, two debuffs and one generic status add up to the six that collapse the row. The
    // counters checked below are shown only in that state.
    ASSERT_TRUE(row->using_multi_tag);
    EXPECT_EQ(row->positive_effects, 3);
    EXPECT_EQ(row->negative_effects, 2);
    EXPECT_EQ(row->generic_effects, 1);
    EXPECT_TRUE(row->get_counter_icon(0)->is_visible());
    EXPECT_EQ(counter_text(0), "3");
    EXPECT_EQ(counter_text(1), "2");
    EXPECT_TRUE(row->get_counter_icon(2)->is_visible());
    // A single generic status shows its picture alone. The second half of the test has three of
    // them, and there the number appears.
    EXPECT_FALSE(row->get_counter_label(2)->is_visible());

    // "cheated_death", "fleeting" and "reloading" count as generic too; no buff left hides its counter.
    row->reset();
    // The icons being reset still count toward the threshold while they expire. Waiting for them
    // to reach the pool lets the next six statuses collapse the row by themselves.
    finish_expiries();
    for (std::string_view s :
         {game::keys::status::CHEATED_DEATH, game::keys::status::FLEETING, game::keys::status::RELOADING,
          game::keys::status::BURN, game::keys::status::STUN, game::keys::status::CURSE})
        row->add_or_refresh_tag(s);
    EXPECT_EQ(row->generic_effects, 3);
    EXPECT_FALSE(row->get_counter_icon(0)->is_visible());
    EXPECT_EQ(counter_text(2), "3");
}

TEST_F(StatusRowTest, StatusBackDuringItsExpiryReusesTheIconAndPopsIn) {
    row->add_or_refresh_tag(game::keys::status::BURN);
    // Kept so that the checks below can compare identity: the same icon object must come back, not
    // a new one that looks alike.
    StatusIcon* icon = row->current_effects.front();
    row->remove_a_tag(game::keys::status::BURN);
    harness->advance_seconds(StatusIcon::EXPIRE_SEC / 3.0);
    row->add_or_refresh_tag(game::keys::status::BURN, 2);
    // A count of one shows that no second icon was made while the first was on its way out.
    EXPECT_EQ(row->get_icon_count(), 1);
    ASSERT_EQ(row->current_effects.size(), 1u);
    EXPECT_EQ(row->current_effects.front(), icon);
    EXPECT_TRUE(row->expiring_effects.empty());
    // An icon called back from its expiry enters again with "popin", whereas one that was only
    // fading plays "refresh".
    EXPECT_EQ(icon->get_animation_player()->get_current_animation(), engine::StringName("popin"));
    // Goes well past the moment when the interrupted expiry would have ended. If it were still
    // running, it would clear the tag and send the icon to the pool.
    finish_expiries();
    EXPECT_EQ(icon->tag, game::keys::status::BURN) << "the old expiry must not return the icon";
}

TEST_F(StatusRowTest, SharedIconsAreSeparateIconsAndStackNumbersShowAboveOne) {
    // Both statuses map to the "buff" picture. Icons are kept per status and not per picture, so
    // two must appear.
    row->add_or_refresh_tag(game::keys::status::DOUBLE_STR);
    row->add_or_refresh_tag(game::keys::status::GAIN_POWER, 2);
    ASSERT_EQ(row->current_effects.size(), 2u);
    StatusIcon* a = row->current_effects[0];
    StatusIcon* b = row->current_effects[1];
    EXPECT_NE(a, b);
    // Without this check the comparison below would also pass with two icons that both lack a
    // picture.
    ASSERT_TRUE(a->icon);
    EXPECT_EQ(a->icon, b->icon);
    EXPECT_EQ(a->icon, row->status_icons.at("buff"));
    EXPECT_FALSE(a->get_stack_label()->is_visible());
    EXPECT_TRUE(b->get_stack_label()->is_visible());
    EXPECT_EQ(b->get_stack_label()->get_text(), "2");

    // The given number replaces the old one and is not added to it: 2 followed by 3 shows "3", not
    // "5".
    row->add_or_refresh_tag(game::keys::status::GAIN_POWER, 3);
    EXPECT_EQ(b->get_stack_label()->get_text(), "3");
    row->add_or_refresh_tag(game::keys::status::GAIN_POWER, 1);
    EXPECT_FALSE(b->get_stack_label()->is_visible());
    // A status unknown to the table, even with zero stacks, still gets an icon, with the default
    // picture and at the end of the row.
    row->add_or_refresh_tag("unknown_status", 0);
    EXPECT_EQ(row->current_effects.back()->icon, row->status_icons.at("default"));
}

// The stack number enters the icon only once it has a number to show, and then stays for the icon's
// later statuses, hidden while they have a single stack.
TEST_F(StatusRowTest, StackLabelJoinsTheIconWhenItFirstShowsANumber) {
    row->add_or_refresh_tag(game::keys::status::BURN, 1);
    ASSERT_EQ(row->current_effects.size(), 1u);
    StatusIcon* icon = row->current_effects.front();
    engine::Label* label = icon->get_stack_label();
    ASSERT_NE(label, nullptr);
    // The label exists from the start and can be asked for, but stays outside the tree as long as
    // the icon has had no number to show.
    EXPECT_FALSE(label->is_inside_tree());
    EXPECT_EQ(label->get_parent(), nullptr);

    row->add_or_refresh_tag(game::keys::status::BURN, 4);
    EXPECT_EQ(icon->get_stack_label(), label);
    EXPECT_EQ(label->get_parent(), icon);
    EXPECT_TRUE(label->is_visible_in_tree());
    EXPECT_EQ(label->get_text(), "4");

    row->remove_a_tag(game::keys::status::BURN);
    finish_expiries();
    // The pool holds just the icon that showed "4". Its next status has one stack, so the label
    // must be hidden and its old text cleared, though it remains a child of the icon.
    row->add_or_refresh_tag(game::keys::status::POISON, 1);
    ASSERT_EQ(row->current_effects.front(), icon) << "the pooled icon is used again";
    EXPECT_EQ(label->get_parent(), icon);
    EXPECT_FALSE(label->is_visible());
    EXPECT_EQ(label->get_text(), "");
}

TEST_F(StatusRowTest, FadingIconRefreshedPlaysRefreshAtFullOpacity) {
    row->add_or_refresh_tag(game::keys::status::POISON);
    StatusIcon* icon = row->current_effects.front();
    row->fade_a_tag(game::keys::status::POISON);
    harness->advance_seconds(StatusIcon::FADING_SEC / 2.0);
    // A loose bound: it proves that the fade is under way without depending on the exact curve.
    EXPECT_LT(icon->get_modulate().a, 0.9f);
    row->add_or_refresh_tag(game::keys::status::POISON);
    // No time passes between the refresh and this check, so full opacity must be restored by the
    // call itself and not by the animation.
    EXPECT_FLOAT_EQ(icon->get_modulate().a, 1.0f);
    EXPECT_EQ(icon->get_animation_player()->get_current_animation(), engine::StringName("refresh"));
    // Fading or removing a status without an icon changes nothing.
    row->fade_a_tag(game::keys::status::BURN);
    row->remove_a_tag(game::keys::status::BURN);
    EXPECT_EQ(row->current_effects.size(), 1u);
}

TEST_F(StatusRowTest, ResetExpiresEveryIconIntoThePoolAndLaterStatusesReuseThem) {
    for (std::string_view s : {game::keys::status::BUFF, game::keys::status::BURN, game::keys::status::WET})
        row->add_or_refresh_tag(s);
    row->reset();
    EXPECT_TRUE(row->current_effects.empty());
    // reset() does not empty the row at once. It moves the current icons to the expiring ones, and
    // they reach the pool only when their expiry ends.
    EXPECT_EQ(row->expiring_effects.size(), 3u);
    finish_expiries();
    EXPECT_TRUE(row->expiring_effects.empty());
    EXPECT_EQ(row->pooled_effects.size(), 3u);
    for (StatusIcon* icon : row->pooled_effects) {
        // A pooled icon must carry no trace of its last status, neither a tag nor a visible
        // picture, until it is taken again.
        EXPECT_EQ(icon->tag, "");
        EXPECT_FALSE(icon->is_visible());
    }
    row->add_or_refresh_tag(game::keys::status::STUN);
    // The icon count covers pooled icons as well as shown ones: one current plus two pooled make
    // three, so nothing new was made.
    EXPECT_EQ(row->get_icon_count(), 3);
    EXPECT_EQ(row->pooled_effects.size(), 2u);
}

TEST(StatusIconStock, PlannedIconsAreMadeAFewAtATimeAndATakenOneIsNotMadeAgain) {
    auto stock = engine::make_ref<game::StatusIconStock>();
    stock->prepare_over_frames(40);
    EXPECT_EQ(stock->waiting_count(), 0u) << "planning makes nothing yet";
    // One round of the plan: how many icons are taken first, then what fill_some() must return and
    // the totals it must leave.
    struct Step {
        size_t take;
        bool more_to_come;
        size_t made, waiting;
    };
    // 16 a call; three taken between the first two calls; the last call finds nothing left to make.
    const Step steps[] = {{0, true, 16, 16}, {3, true, 32, 29}, {0, false, 40, 37}, {0, false, 40, 37}};
    for (const Step& step : steps) {
        for (size_t i = 0; i < step.take; ++i)
            EXPECT_NE(stock->take(), nullptr);
        // Traced for a plan of 40: the first call makes 16. Three are taken, leaving 13, and the
        // second call brings that to 29 with 32 made. Only 8 remain for the third, which therefore
        // reports that nothing more is to come. Taking an icon lowers the waiting count but never
        // the made count, so taken icons are not made again.
        EXPECT_EQ(stock->fill_some(16), step.more_to_come);
        EXPECT_EQ(stock->made_count(), step.made);
        EXPECT_EQ(stock->waiting_count(), step.waiting);
    }
    // Icons made at once count toward the plan too.
    auto ready = engine::make_ref<game::StatusIconStock>();
    ready->prepare(10);
    // The plan is a total, not an addition: with 10 already made, 12 leaves two to make, which a
    // single call covers.
    ready->prepare_over_frames(12);
    EXPECT_FALSE(ready->fill_some(16));
    EXPECT_EQ(ready->made_count(), 12u);
}

TEST_F(StatusRowTest, NewIconsComeFromTheStockUntilItRunsOutAndAPooledIconGoesFirst) {
    auto stock = engine::make_ref<game::StatusIconStock>();
    stock->prepare(2);
    ASSERT_EQ(stock->waiting_count(), 2u);
    row->set_icon_stock(stock.get());
    const std::string_view statuses[] = {game::keys::status::BURN, game::keys::status::POISON,
                                         game::keys::status::SLOW};
    // The stock of two serves the first two statuses. The third finds it empty, and the row makes
    // that icon itself.
    const size_t waiting_after[] = {1, 0, 0};
    for (size_t i = 0; i < std::size(statuses); ++i) {
        // The stacks run 1, 2, 3 along the row, so the first icon must hide its number and the
        // other two show theirs.
        row->add_or_refresh_tag(statuses[i], static_cast<int64_t>(i) + 1);
        EXPECT_EQ(stock->waiting_count(), waiting_after[i]) << statuses[i];
    }
    // Stock icons or not, the row shows each status in order of arrival, with its picture and number.
    ASSERT_EQ(row->current_effects.size(), 3u);
    EXPECT_EQ(row->get_icon_count(), 3);
    for (size_t i = 0; i < std::size(statuses); ++i) {
        StatusIcon* icon = row->current_effects[i];
        EXPECT_EQ(icon->tag, statuses[i]);
        EXPECT_EQ(icon->get_parent(), row->get_icon_box());
        EXPECT_EQ(icon->get_index(), static_cast<int>(i));
        EXPECT_TRUE(icon->is_inside_tree());
        // status_names is looked up by status, while status_icons, used in the shared icon test,
        // is looked up by icon name.
        EXPECT_EQ(icon->get_sprite()->get_texture(), row->status_names.at(std::string(statuses[i])));
        EXPECT_EQ(icon->get_stack_label()->is_visible(), i > 0) << statuses[i];
    }

    // A status gone leaves its icon in the row's pool, which the next status takes before the stock.
    stock->prepare(1);
    row->remove_a_tag(game::keys::status::POISON);
    finish_expiries();
    ASSERT_EQ(row->pooled_effects.size(), 1u);
    row->add_or_refresh_tag(game::keys::status::STUN);
    // Still one waiting: had the row gone to the stock before its own pool, this would be zero.
    EXPECT_EQ(stock->waiting_count(), 1u);
    EXPECT_EQ(row->get_icon_count(), 3);
    EXPECT_EQ(row->current_effects.back()->tag, game::keys::status::STUN);
    // The reused icon sat in the middle of the row as POISON. It must move behind SLOW to the last
    // place, so that the order of arrival holds for reused icons too.
    EXPECT_EQ(row->current_effects.back()->get_index(), 2);
    // An icon of the stock expires into the row's pool like any other.
    row->remove_a_tag(game::keys::status::BURN);
    finish_expiries();
    // STUN had emptied the pool, so the single icon in it now is the one that showed BURN.
    EXPECT_EQ(row->pooled_effects.size(), 1u);
    EXPECT_EQ(row->current_effects.size(), 2u);
}

// The row of a unit with six statuses, as the player sees it: the collapsed counters over the unit.
TEST_F(StatusRowTest, ScreenshotOfAUnitWithSixStatusesShowsTheRow) {
    if (!harness->is_rendering()) GTEST_SKIP() << "no off-screen renderer";
    for (std::string_view s : {game::keys::status::BUFF, game::keys::status::HASTE, game::keys::status::BURN,
                               game::keys::status::POISON, game::keys::status::STUN})
        row->add_or_refresh_tag(s);
    // Gives the entry animations time to play, so that the picture shows the row at rest.
    harness->advance_seconds(0.5);
    const engine::Image five = harness->capture();
    row->add_or_refresh_tag(game::keys::status::SIMULACRUM);
    harness->advance_seconds(0.5);
    const engine::Image six = harness->capture();
    const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR");
    // The pictures are written only when a directory is given. A failed save is ignored on
    // purpose, as the checks below work on the images in memory.
    if (out != nullptr) {
        (void)five.save_png(std::string(out) + "/status_row_five.png");
        (void)six.save_png(std::string(out) + "/status_row_six.png");
    }
    // Count painted pixels in the band above the unit: five icons and then three counters.
    const auto painted = [](const engine::Image& img, int x0, int x1) {
        int n = 0;
        // The top left corner serves as the background color, so nothing may be drawn there.
        const uint32_t bg = img.get_pixel(0, 0).to_rgba32();
        // The row starts at 176 across and 110 down, so icons 16 pixels high lie within the rows
        // 105 to 129 with a small margin on either side.
        for (int y = 105; y < 130; ++y)
            for (int x = x0; x < x1; ++x)
                n += img.get_pixel(x, y).to_rgba32() != bg ? 1 : 0;
        return n;
    };
    // An icon has 16 x 16 = 256 pixels. Asking for more than 100 each on average leaves room for
    // the transparent parts of a picture.
    EXPECT_GT(painted(five, 170, 260), 5 * 100) << "five icons of 16 x 16";
    EXPECT_GT(painted(six, 170, 260), 3 * 100) << "three counters";
    // This tells the collapsed row from a longer one: a sixth icon beside the others would not
    // paint less than five do.
    EXPECT_LT(painted(six, 170, 260), painted(five, 170, 260));
}

} // namespace
