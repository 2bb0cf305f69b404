// The run's owned items and the item bar: copies, coupons, the folding of many spellbooks and boss
// idols into one icon at the head of the bar, the tag counts the battle reads, consumables and the
// rebuild from the saved names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "hud_test_support.h"
#include "scenes/managers/item_manager.h"
#include "scenes/objects/item_icon.h"
#include "services/game_manager.h"

namespace game {
namespace {

using testing::fixture_consumable;
using testing::fixture_idol;
using testing::fixture_item;
using testing::fixture_spellbook;

// Puts one ItemManager on an otherwise bare screen and logs its items_updated notices in updates.
// The scene owns the manager and the harness takes the scene, so items is a borrowed pointer that
// lasts only as long as that scene.
class ItemManagerTest : public GameRootTest {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        auto scene = std::make_unique<engine::Node>("Screen");
        items = scene->create_child<ItemManager>();
        // Game state and random source are set before the harness takes the scene, so the manager
        // has both by the time it is in play.
        items->game_manager = gm;
        items->rng = &services->rng();
        harness->set_scene(std::move(scene));
        items->items_updated.connect([this](bool finished) { updates.push_back(finished); });
    }
    // Runs the spawn pass to its end.
    void settle() {
        items->add_icons();
        // The cap of 600 frames makes a spawn pass that never ends show up as failed expectations
        // instead of a test run that hangs.
        for (int i = 0; i < 600 && items->spawning_items; ++i)
            harness->advance_frames(1);
        // A few frames more, so that the expectations read the bar after the pass and not in the
        // very frame that ended it.
        harness->advance_frames(3);
    }

    ItemManager* items = nullptr;
    std::vector<bool> updates;
};

// Both adds pass the same record, and the icon is looked up by that record's address. The copies
// share an icon, but the name list keeps one entry per copy, which is what lets a saved game
// restore the count.
TEST_F(ItemManagerTest, TwoCopiesShowAsOneIconCountingTwo) {
    auto amulet = fixture_item("Amulet");
    items->add_item_record(amulet);
    items->add_item_record(amulet);
    settle();
    ASSERT_EQ(items->bar_icons().size(), 1u);
    ItemIcon* icon = items->icon_for(amulet.get());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->stacks, 2);
    EXPECT_EQ(icon->count_label()->get_text(), "2");
    EXPECT_EQ(icon->item_icon()->get_tooltip_text(), "Amulet x2\n-----\nAmulet heals 5");
    EXPECT_EQ(items->get_item_count("Amulet"), 2);
    EXPECT_EQ(items->get_item_names(), (std::vector<std::string>{"Amulet", "Amulet"}));
}

// The shop coupon adds copies to a purchase of a normal item on every other purchase only.
TEST_F(ItemManagerTest, ShopCouponAddsCopiesToEveryOtherPurchase) {
    // Extra copies need the flag for every other item, a real purchase and an item that is not
    // limited to one. Each of the last three rows breaks exactly one of these and falls back to a
    // single copy.
    struct Case {
        bool every_other;
        bool purchased;
        bool buy_once;
        int64_t copies;
    };
    const Case cases[] = {
        {true, true, false, 3}, {false, true, false, 1}, {true, false, false, 1}, {true, true, true, 1}};
    // A coupon value of 2 means two copies on top of the one bought, hence 1 + 2 = 3 in the first
    // row.
    gm->progress().active_skill_tags.set(engine::StringName("key_shop_coupon"), int64_t{2});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // A fresh name per row keeps the counts apart; with one shared name the second row would
        // start from the three copies of the first.
        auto item = fixture_item("Ring" + std::to_string(n++));
        item->buy_once = c.buy_once;
        gm->run().every_other_item = c.every_other;
        updates.clear();
        items->add_item_record(item, c.purchased);
        EXPECT_EQ(items->get_item_count(item->item_name), c.copies);
        EXPECT_EQ(updates, std::vector<bool>{false}) << "one notice per purchase";
        EXPECT_EQ(gm->run().every_other_item, c.every_other) << "the shop flips it, not the item bar";
    }
}

TEST_F(ItemManagerTest, FourthSpellbookFoldsTheBooksIntoOneIconAtTheHead) {
    items->add_item_record(fixture_item("Amulet"));
    // Three books stay below the folding limit, so the bar holds the amulet and three separate
    // books, four icons in all, and no folded icon exists yet.
    for (int i = 0; i < 3; ++i)
        items->add_item_record(fixture_spellbook("Book" + std::to_string(i), "spell_" + std::to_string(i)));
    settle();
    EXPECT_EQ(items->bar_icons().size(), 4u);
    EXPECT_EQ(items->multi_icon(ItemManager::MULTI_SPELLBOOK_KEY), nullptr);
    // The fourth book reaches the limit. The three icons already on the bar have to go as well,
    // which takes the bar from four icons down to two.
    items->add_item_record(fixture_spellbook("Book3", "spell_3"));
    settle();
    ItemIcon* books = items->multi_icon(ItemManager::MULTI_SPELLBOOK_KEY);
    ASSERT_NE(books, nullptr);
    const std::vector<ItemIcon*> bar = items->bar_icons();
    ASSERT_EQ(bar.size(), 2u) << "the four books fold into one icon beside the amulet";
    // The amulet was bought first, yet the folded icon stands before it: its place is fixed and
    // does not follow the order of purchase.
    EXPECT_EQ(bar[0], books);
    EXPECT_EQ(books->stacks, 4);
    EXPECT_EQ(books->count_label()->get_text(), "4");
    EXPECT_EQ(books->item_icon()->get_tooltip_text(), "Spellbooks x4\n-----\nBook0\nBook1\nBook2\nBook3");
    EXPECT_EQ(items->spells_owned, 4);
    // The bar glides to its lower place over BAR_GLIDE_SEC; the extra tenth of a second makes sure
    // the glide has ended before the position is read.
    harness->advance_seconds(ItemManager::BAR_GLIDE_SEC + 0.1);
    EXPECT_FLOAT_EQ(items->item_position()->get_position().y,
                    items->default_position().y + ItemManager::SPELL_BAR_DROP)
        << "the bar makes room for the spell panel";
}

// A spellbook bought twice has one icon: folding takes that icon out once, quietly.
TEST_F(ItemManagerTest, TwoCopiesOfABookFoldWithTheOthersWithoutComplaint) {
    engine::LogCapture log;
    // Two copies of one book and one each of two others make four books but only three icons. The
    // limit counts copies, so they fold, and removing one icon per copy would go after the first
    // icon twice.
    const auto twice = fixture_spellbook("Book0", "spell_0");
    items->add_item_record(twice);
    items->add_item_record(twice);
    items->add_item_record(fixture_spellbook("Book1", "spell_1"));
    items->add_item_record(fixture_spellbook("Book2", "spell_2"));
    settle();
    ItemIcon* books = items->multi_icon(ItemManager::MULTI_SPELLBOOK_KEY);
    ASSERT_NE(books, nullptr);
    EXPECT_EQ(items->bar_icons(), std::vector<ItemIcon*>{books});
    EXPECT_EQ(books->stacks, 4);
    EXPECT_EQ(log.error_count(), 0u) << (log.errors().empty() ? "" : log.errors().front());
}

TEST_F(ItemManagerTest, FiveBossIdolsFoldIntoOneIconSecondAfterTheSpellbooks) {
    // Four spellbooks come first so that their folded icon takes the head of the bar and the
    // idols' place behind it can be checked.
    for (int i = 0; i < 4; ++i)
        items->add_item_record(fixture_spellbook("Book" + std::to_string(i), "spell_" + std::to_string(i)));
    // Five idols under four names: the one owned twice counts as two towards the limit and gets a
    // single tooltip line marked x2, placed where its first copy was bought.
    auto twice = fixture_idol("Idol of Giants", false);
    for (const auto& idol : {fixture_idol("Idol of Glass"), twice, fixture_idol("Idol of Ruin"), twice,
                             fixture_idol("Idol of Steel")})
        items->add_item_record(idol);
    settle();
    ItemIcon* idols = items->multi_icon(ItemManager::MULTI_BOSS_ITEM_KEY);
    ASSERT_NE(idols, nullptr);
    const std::vector<ItemIcon*> bar = items->bar_icons();
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[1], idols);
    EXPECT_EQ(idols->stacks, 5);
    EXPECT_TRUE(idols->idol_glow_emitting());
    EXPECT_EQ(idols->item_icon()->get_tooltip_text(),
              "Boss Idols x5\n-----\nIdol of Glass\nIdol of Giants x2\nIdol of Ruin\nIdol of Steel");
    // Only the idols sold once count as owned idols for the idol choice.
    EXPECT_EQ(items->get_boss_items(),
              (std::vector<std::string>{"Idol of Glass", "Idol of Ruin", "Idol of Steel"}));
}

TEST_F(ItemManagerTest, TagCountsByGroupAndSpells) {
    // Owned twice, so its tag counts 2 while the heroes group still holds one distinct tag. In the
    // table below, count is the copies behind a tag and size the number of different tags.
    auto salve = fixture_item("Salve", "healing_up", "heroes");
    items->add_item_record(salve);
    items->add_item_record(salve);
    items->add_item_record(fixture_item("Whetstone", "damage_up", "front_heroes"));
    items->add_item_record(fixture_item("Curse", "slow", "mobs"));
    items->add_item_record(fixture_spellbook("Storm Book", "spell_storm"));
    items->add_item_record(fixture_spellbook("Storm Book 2", "spell_storm"));
    struct Case {
        const char* targets;
        const char* tag;
        int64_t count;
        int64_t size;
    };
    // The last four rows expect an empty dictionary. Spellbooks are owned here, but the spell
    // group stays empty because their tags are read through get_spell_tags, and a group name that
    // nothing uses is no error.
    const Case cases[] = {{"heroes", "healing_up", 2, 1},
                          {"front_heroes", "damage_up", 1, 1},
                          {"mobs", "slow", 1, 1},
                          {"everyone", "", 0, 0},
                          {"back_heroes", "", 0, 0},
                          {"spell", "", 0, 0},
                          {"nobody", "", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targets);
        const engine::Dictionary tags = items->get_item_tags(c.targets);
        EXPECT_EQ(tags.size(), c.size);
        if (c.size > 0) {
            EXPECT_EQ(tags.get(engine::Variant(std::string(c.tag)), int64_t{0}).as_int(), c.count);
        }
    }
    // Two different books carry the same spell: the list names it once, while the counts keep
    // both.
    EXPECT_EQ(items->get_spell_tags(), std::vector<std::string>{"spell_storm"});
    EXPECT_EQ(
        items->get_spell_tag_counts().get(engine::Variant(std::string("spell_storm")), int64_t{0}).as_int(),
        2);
}

TEST_F(ItemManagerTest, ConsumablesTakeTheirSlotAndNeverEnterTheBar) {
    struct Case {
        const char* slot;
        int owned; // -1: refused
    };
    // The slot comes as text. Only 0, 1 and 2 name a slot; a number outside that range, a word and
    // an empty text are all refused without touching any slot.
    const Case cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", -1}, {"-1", -1}, {"bomb", -1}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        gm->run().owned_consumables = {false, false, false};
        updates.clear();
        items->add_item_record(fixture_consumable("Potion", c.slot));
        // Checks all three slots, not just the one taken. For a refused row owned is -1, which
        // equals no slot, so all three must still be false.
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(gm->run().owned_consumables[static_cast<size_t>(slot)], slot == c.owned);
        EXPECT_TRUE(items->current_items.empty());
        EXPECT_TRUE(updates.empty());
    }
    // Even a full spawn pass finds nothing to show, since the consumables never became items.
    settle();
    EXPECT_TRUE(items->bar_icons().empty());
}

// The rebuild from the saved names: one notice per restored item, then one final one; a name no
// record has is left out and so disappears from the names written back.
TEST_F(ItemManagerTest, GenerationRestoresKnownNamesAndDropsUnknownOnes) {
    items->spawnable_items = {fixture_item("Amulet"), fixture_item("Ring")};
    // Four saved names, one of them without a record: the three restored items give three false
    // notices and the end of the rebuild gives the true one.
    items->item_array = [] { return std::vector<std::string>{"Ring", "Lost Relic", "Amulet", "Ring"}; };
    items->generate_items();
    EXPECT_EQ(updates, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(items->get_item_names(), (std::vector<std::string>{"Ring", "Amulet", "Ring"}));
    // The first pass puts up one icon per frame.
    EXPECT_EQ(items->bar_icons().size(), 1u);
    harness->advance_frames(1);
    EXPECT_EQ(items->bar_icons().size(), 2u);
    // The last restored name is a second Ring. It joins the icon already there, so this frame ends
    // the first pass with a stack of 2 and no third icon.
    harness->advance_frames(1);
    EXPECT_FALSE(items->first_spawn);
    EXPECT_EQ(items->icon_for(items->spawnable_items[1].get())->stacks, 2);
}

TEST_F(ItemManagerTest, RandomItemSkipsDisabledItemsAndGivesNoneWhenAllAre) {
    items->random_drop_items = {fixture_item("Amulet"), fixture_item("Ring")};
    gm->setup().disabled_items = engine::Array();
    gm->setup().disabled_items.append(std::string("Amulet"));
    // Five draws, because a single one could give Ring by luck: with an even pick between two
    // items, a draw that ignored the disabled list would pass all five only once in 32 runs.
    for (int i = 0; i < 5; ++i) {
        engine::Ref<ItemResource> got = items->add_random_item();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->item_name, "Ring");
    }
    gm->setup().disabled_items.append(std::string("Ring"));
    EXPECT_FALSE(items->add_random_item());
    // Each successful draw also added its item, and the draw that gave none added nothing, so the
    // count stays at five.
    EXPECT_EQ(items->get_item_count("Ring"), 5);
}

} // namespace
} // namespace game
