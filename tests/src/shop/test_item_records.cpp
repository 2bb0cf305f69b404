// The shipped item records: every item the shop, the drops and the boss rewards name loads, shows a
// baked icon and has its texts, and the lists keep to their rules.
#include <gtest/gtest.h>

#include "build_config.h"
#include "common/record_test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/log_capture.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/json.h"
#include "engine/io/path.h"
#include "resources/item_catalog.h"
#include "resources/item_shop.h"
#include "resources/record_enums.h"
#include "resources/record_loader.h"
#include "resources/tag_registry.h"
#include "scenes/screens/battle_scene.h"

namespace game {
namespace {

namespace path = engine::path;
using engine::TranslationServer;

// Holds the shipped item records against the lists and rules that the game's code keeps about
// them. SetUp() fills the global TranslationServer from the CSV files of the data folder and
// TearDown() empties it, so no text leaks into a later test. The tests take paths from
// ItemCatalog, the shop files or BattleScene::IDOL_REWARDS, load them with item() and check the
// fields; the price test also reads the JSON directly. Several expected counts are written out, so
// adding or removing an item means changing them here.
class ItemRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TranslationServer& ts = TranslationServer::singleton();
        // The server is a singleton and may still hold texts from earlier in the process; with
        // those in place, a text absent from the CSV files could seem to be there.
        ts.clear();
        for (const auto& entry :
             std::filesystem::directory_iterator(path::join(ROWGUARD_DATA_DIR, "translations")))
            if (entry.path().extension() == ".csv") {
                // A file that fails to load is reported by its path and the loop goes on, so one
                // run names each bad file.
                EXPECT_EQ(ts.load_csv_file(entry.path().string()), engine::OK) << entry.path();
            }
        ts.set_locale("en");
    }
    void TearDown() override { TranslationServer::singleton().clear(); }
    static engine::Ref<ItemResource> item(const std::string& p) {
        return game::shared_test_records()->load<ItemResource>(p);
    }
};

TEST_F(ItemRecordsTest, EveryItemLoadsWithItsIconAndTexts) {
    // Has to exist before the first record is loaded, because the error count checked at the end
    // covers what is logged while it is alive.
    engine::LogCapture log;
    const std::vector<std::string> all = ItemCatalog::spawnable_items(*game::shared_test_records());
    // The 40 and the 7 are the ordinary and the elemental items, whose lists are counted again in
    // ShopListsHoldTheirKindsOnly. Spellbooks are counted at run time, since there may be none.
    ASSERT_EQ(all.size(), 3u + 40u + 7u + 25u + ItemCatalog::spellbooks(*game::shared_test_records()).size());
    std::set<std::string> names, tags;
    for (const std::string& p : all) {
        SCOPED_TRACE(p);
        engine::Ref<ItemResource> it = item(p);
        ASSERT_TRUE(it);
        // insert() reports false in its second member when the name was already in the set, which
        // is how a duplicate shows.
        EXPECT_TRUE(names.insert(it->item_name).second) << "item names are identities";
        // Consumables are left out because their passive_tags hold a slot digit and not an effect.
        if (!it->consumable) {
            EXPECT_TRUE(tags.insert(it->passive_tags).second) << "one item per tag";
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(path::join(path::generated_dir(), it->item_texture)))
            << it->item_texture;
        EXPECT_NE(TranslationServer::singleton().translate(it->item_name), "") << it->item_name;
        // A key without a translation comes back unchanged, so a description has to differ from
        // its key. A name may read the same in English as its key, and is therefore only required
        // not to be empty.
        EXPECT_NE(TranslationServer::singleton().translate(it->item_description), it->item_description);
        // Spell items are exempt as well: their tag names a spell, such as "spell_haste", and need
        // not be in the tag registry.
        if (!it->consumable && !it->item_spell) {
            EXPECT_TRUE(TagRegistry::get().unknown_tags(it->passive_tags).empty()) << it->passive_tags;
        }
        const std::set<std::string> scopes{"everyone",     "heroes", "back_heroes",
                                           "front_heroes", "mobs",   "spell"};
        // The whole string must be one of the six words; an empty value or a list of two scopes
        // fails.
        EXPECT_TRUE(scopes.count(it->target_tags)) << it->target_tags;
    }
    EXPECT_EQ(log.error_count(), 0u);
}

// A card prices its item from the record's base price: every item the tavern stocks or a node-map
// shop sells writes its own, a whole number above 0, and the record as loaded carries it.
TEST_F(ItemRecordsTest, EveryBuyableItemWritesItsOwnBasePrice) {
    // Reads the file without the record loader, so that a default value of ItemResource cannot
    // pass for a price the file does not write. Text that does not parse to a dictionary gives an
    // empty one, which the caller checks for.
    const auto read_json = [](const std::string& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        const std::optional<engine::Variant> parsed = engine::JSON::parse(text.str());
        return parsed && parsed->is_dictionary() ? parsed->as_dictionary() : engine::Dictionary();
    };
    // Starts with the spawnable items and then gains the stock of each shop file. A path that is
    // in both is simply checked twice.
    std::vector<std::string> buyable = ItemCatalog::spawnable_items(*game::shared_test_records());
    size_t shops = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(path::join(ROWGUARD_DATA_DIR, ItemShop::FOLDER))) {
        const engine::Dictionary shop = read_json(entry.path().string());
        const engine::Variant stock = shop.get("available_items");
        ASSERT_TRUE(stock.is_array()) << entry.path();
        ++shops;
        for (const engine::Variant& p : stock.as_array())
            buyable.push_back(p.as_string());
    }
    // With an empty shop folder the loop above would check nothing and still pass; this makes that
    // case fail.
    EXPECT_GT(shops, 0u);
    for (const std::string& p : buyable) {
        SCOPED_TRACE(p);
        const engine::Dictionary record = read_json(path::join(ROWGUARD_DATA_DIR, p + ".json"));
        ASSERT_FALSE(record.is_empty()) << "the record reads";
        const engine::Variant written = record.get("base_price");
        // The type is checked before as_int() is used, so a price that is left out or written as
        // text stops the test here.
        ASSERT_TRUE(written.is_int()) << "a whole base price of its own";
        EXPECT_GT(written.as_int(), 0);
        engine::Ref<ItemResource> it = item(p);
        ASSERT_TRUE(it);
        EXPECT_EQ(it->base_price, written.as_int());
    }
}

TEST_F(ItemRecordsTest, ConsumablesCarryTheirSlotDigits) {
    struct Case {
        const char* path;
        const char* name;
        int64_t slot;
    };
    const Case cases[] = {{"resources/items/consumables/savior_potion", "Savior Potion", 0},
                          {"resources/items/consumables/bomb", "Bomb", 1},
                          {"resources/items/consumables/mercenary_contract", "Mercenary Contract", 2}};
    for (const Case& c : cases) {
        engine::Ref<ItemResource> it = item(c.path);
        ASSERT_TRUE(it) << c.path;
        EXPECT_EQ(it->item_name, c.name);
        EXPECT_TRUE(it->consumable);
        EXPECT_EQ(ItemCatalog::consumable_slot(*it), c.slot);
    }
    // The contract has no effect: the shop does not sell it.
    const std::vector<std::string> sold = ItemCatalog::tavern_consumables();
    // Vectors compare in order, so the potion must come before the bomb.
    EXPECT_EQ(sold, (std::vector<std::string>{cases[0].path, cases[1].path}));
}

TEST_F(ItemRecordsTest, ConsumableSlotIsReadOnlyFromADigitInRange) {
    struct Case {
        const char* tag;
        bool consumable;
        int64_t slot;
    };
    // Valid slots are 0 to 2, so "3" and "-1" give -1. The whole tag must be the digit, which
    // rules out "1x" and the empty tag, and a valid digit on an item that is not consumable gives
    // -1 too. The last tag is too large for int64_t and must also end as -1.
    const Case cases[] = {
        {"0", true, 0},   {"2", true, 2}, {"3", true, -1},  {"-1", true, -1},
        {"1x", true, -1}, {"", true, -1}, {"1", false, -1}, {"99999999999999999999", true, -1}};
    for (const Case& c : cases) {
        ItemResource it;
        it.passive_tags = c.tag;
        it.consumable = c.consumable;
        EXPECT_EQ(ItemCatalog::consumable_slot(it), c.slot) << c.tag;
    }
}

TEST_F(ItemRecordsTest, ShopListsHoldTheirKindsOnly) {
    for (const std::string& p : ItemCatalog::endless_items(*game::shared_test_records())) {
        engine::Ref<ItemResource> it = item(p);
        ASSERT_TRUE(it) << p;
        EXPECT_FALSE(it->boss_item || it->consumable) << p;
        // Compares by the order of the rarity values, so it holds as long as the ones above RARE
        // have larger numbers.
        EXPECT_LE(it->rarity, RecordEnums::RARE) << p;
    }
    EXPECT_EQ(ItemCatalog::endless_items(*game::shared_test_records()).size(),
              40u + ItemCatalog::spellbooks(*game::shared_test_records()).size())
        << "all ordinary items, and the spellbooks";
    EXPECT_EQ(ItemCatalog::elemental_items().size(), 7u);
    EXPECT_EQ(ItemCatalog::random_drop_items().size(), 32u + 3u);
    // Item finds drop the 32 ordinary items of the random drops, the critical edge among them.
    const std::vector<std::string> finds = ItemCatalog::loot_drop_items();
    EXPECT_EQ(finds.size(), 32u);
    for (const std::vector<std::string>& list :
         {ItemCatalog::endless_items(*game::shared_test_records()), finds})
        EXPECT_NE(std::find(list.begin(), list.end(), "resources/items/endless/executioner_s_edge"),
                  list.end());
    for (const std::string& p : ItemCatalog::fallback_items())
        EXPECT_TRUE(item(p)) << p;
}

TEST_F(ItemRecordsTest, EverySpellbookTeachesItsSpellOnce) {
    // With no spellbooks in the catalog the checks below have nothing to hold on to, so the test
    // is reported as skipped and not as passed.
    if (ItemCatalog::spellbooks(*game::shared_test_records()).empty())
        GTEST_SKIP() << "the game holds no spell records yet";
    EXPECT_EQ(ItemCatalog::spellbooks(*game::shared_test_records()).size(), ItemCatalog::SPELLBOOKS.size());
    std::set<std::string> tags;
    for (const auto& [book, spell] : ItemCatalog::SPELLBOOKS) {
        engine::Ref<ItemResource> it = item(book);
        ASSERT_TRUE(it) << book;
        // Must come before the spell's name is read through this reference further down.
        ASSERT_TRUE(it->associated_spell) << book;
        EXPECT_TRUE(it->item_spell && it->buy_once) << book;
        EXPECT_EQ(it->target_tags, "spell");
        // The book's tag names its spell: "spell_haste" is the haste spell's, the others its name with
        // underscores.
        std::string expected = it->associated_spell->magic_name;
        // Changes the spaces and leaves the case as it is, so a spell named "Ice Wall" would need
        // the tag "Ice_Wall".
        for (char& c : expected)
            c = c == ' ' ? '_' : c;
        if (expected == "HASTE_SPELL") expected = "spell_haste";
        EXPECT_EQ(it->passive_tags, expected) << book;
        EXPECT_TRUE(tags.insert(it->passive_tags).second);
    }
}

TEST_F(ItemRecordsTest, EveryBossRewardIsAnIdolAndThePoolOutlastsItsRules) {
    std::set<std::string> rewards;
    int64_t buy_once = 0;
    for (const char* p : BattleScene::IDOL_REWARDS) {
        engine::Ref<ItemResource> it = item(p);
        ASSERT_TRUE(it) << p;
        EXPECT_TRUE(it->boss_item) << p;
        EXPECT_EQ(it->rarity, RecordEnums::LEGEND) << p;
        buy_once += it->buy_once ? 1 : 0;
        rewards.insert(p);
    }
    const std::vector<std::string> pool = ItemCatalog::boss_rewards();
    // Both sides are sets, so the order of the two lists and repeats within them do not matter,
    // but an idol found in just one of them fails.
    EXPECT_EQ(rewards, (std::set<std::string>(pool.begin(), pool.end())));
    // Three cards after at most 12 owned buy-once idols are ignored and three rerolls are spent.
    EXPECT_GT(static_cast<int64_t>(rewards.size()), 3 + 12 + 3);
    // An exact count: setting or clearing buy_once on one idol changes it, and so does adding an
    // idol that can be bought once.
    EXPECT_EQ(buy_once, 18);
}

} // namespace
} // namespace game
