// The node map's content as the game ships it: every event file loads without a fault and names a
// picture the art baker made, the events together use every part of the dialogue format and every
// change an event can make, and every shop loads with a stock of sellable items and a keeper's picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "common/record_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "resources/char_class.h"
#include "resources/dialogue.h"
#include "resources/item_catalog.h"
#include "resources/item_resource.h"
#include "resources/item_shop.h"
#include "resources/record_loader.h"

namespace game {
namespace {

// Turns an asset's project path into a path on disk and looks for a file there; the picture itself
// is not opened.
bool baked(const std::string& asset) {
    return std::filesystem::exists(engine::path::globalize(std::string(engine::path::RES_PREFIX) + asset));
}

// Collects the class names the dialogue parser accepts from the hero records, leaving out classes
// not marked as heroes. A record that does not load as a CharClass is passed over without a
// failure.
Dialogue::Rules game_rules() {
    Dialogue::Rules rules;
    RecordLoader& records = *game::shared_test_records();
    for (const std::string& path : records.list_records("resources/heroes", true))
        if (engine::Ref<CharClass> cls = records.load<CharClass>(path))
            if (cls->is_hero) rules.class_keys.push_back(cls->char_name);
    return rules;
}

TEST(NodeMapContent, EveryEventLoadsAndTogetherTheyUseTheWholeFormat) {
    const Dialogue::Rules rules = game_rules();
    // A floor for the list above: records skipped during loading would show up here as too few
    // classes.
    ASSERT_GE(rules.class_keys.size(), 40u);
    std::vector<std::string> faults;
    const std::vector<engine::Ref<Dialogue>> events = Dialogue::load_folder(rules, faults);
    // Reports the faults one by one, so a single run names them all instead of stopping at the
    // first.
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
    EXPECT_GE(events.size(), 12u);
    // These sets and flags gather over all events and are judged after the loop, so one event need
    // not use the whole format. Only the dice flag starts anew per event.
    std::set<std::string> changes, checks, times;
    bool helped = false, condition = false, otherwise = false, jump = false, narration = false, any = false,
         classed = false;
    for (const engine::Ref<Dialogue>& event : events) {
        SCOPED_TRACE(event->resource_path());
        EXPECT_TRUE(baked(event->picture())) << "its picture " << event->picture();
        bool dice = false;
        for (const Dialogue::Step& step : event->steps()) {
            switch (step.op) {
                case Dialogue::Op::LINE:
                    narration = narration || step.character.empty();
                    // Tests for a beginning of "any", so a tag that adds something after it still
                    // counts as any; a named speaker without it counts as a class tag.
                    any = any || step.character.rfind("any", 0) == 0;
                    classed = classed || (!step.character.empty() && step.character.rfind("any", 0) != 0);
                    // Times other than "auto" are counted together, so "0.5" and "2" both go in as
                    // "seconds".
                    if (!step.time.empty()) times.insert(step.time == "auto" ? "auto" : "seconds");
                    break;
                case Dialogue::Op::OPTION:
                    checks.insert(step.type);
                    dice = dice || step.type == "dice_roll";
                    helped = helped || !step.tags.empty();
                    break;
                case Dialogue::Op::CONSEQUENCE:
                    changes.insert(step.type);
                    break;
                case Dialogue::Op::IF_PARTY:
                    condition = true;
                    break;
                case Dialogue::Op::JUMP:
                    // A jump without a target title is counted as the otherwise part of a
                    // condition, and only one with a title as a real jump.
                    if (!step.target_title.empty())
                        jump = true;
                    else
                        otherwise = true;
                    break;
                case Dialogue::Op::END:
                    break;
            }
        }
        EXPECT_TRUE(dice) << "every event offers a dice roll";
    }
    for (const Dialogue::ConsequenceRange& range : Dialogue::CONSEQUENCES)
        EXPECT_TRUE(changes.count(std::string(range.type))) << "no event makes the change " << range.type;
    // Equality works both ways: both kinds of check must appear, and a third kind would fail as
    // well.
    EXPECT_EQ(checks, (std::set<std::string>{"dice_roll", "stat_check"}));
    EXPECT_EQ(times, (std::set<std::string>{"auto", "seconds"}));
    EXPECT_TRUE(helped && condition && otherwise && jump && narration && any && classed);
}

TEST(NodeMapContent, EveryShopSellsItemsItsButtonsCanDeliver) {
    RecordLoader& records = *game::shared_test_records();
    const std::vector<std::string> paths = records.list_records(ItemShop::FOLDER, false);
    ASSERT_GE(paths.size(), 2u);
    engine::TranslationServer& texts = engine::TranslationServer::singleton();
    // The texts must be loaded before the comparisons below, which take a translation equal to its
    // key as a missing one.
    texts.load_folder(engine::path::join(engine::path::data_dir(), "translations"));
    texts.set_locale("en");
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        engine::Ref<ItemShop> shop = records.load<ItemShop>(path);
        ASSERT_TRUE(shop);
        EXPECT_FALSE(shop->shop_name.empty());
        EXPECT_TRUE(baked(shop->shopkeep)) << "the keeper's picture " << shop->shopkeep;
        EXPECT_NE(texts.translate(shop->intro_text), shop->intro_text);
        EXPECT_NE(texts.translate(shop->purchase_text), shop->purchase_text);
        // An empty stock would let the loop below pass without checking an item.
        ASSERT_FALSE(shop->available_items.empty());
        for (const std::string& item_path : shop->available_items) {
            engine::Ref<ItemResource> item = records.load<ItemResource>(item_path);
            ASSERT_TRUE(item) << item_path;
            EXPECT_FALSE(item->boss_item) << "idols are not sold in shops";
            if (item->consumable) {
                // A negative slot means the catalog has no place for the item, so a consumable
                // needs 0 or more; other items are not asked for one.
                EXPECT_GE(ItemCatalog::consumable_slot(*item), 0) << item_path;
            }
        }
    }
    // Texts used by key outside the shop records, checked the same way: a result equal to the key
    // counts as untranslated.
    for (const char* key : {"NODE_MAP_ENTER", "NODE_SHOP_LEAVE", "NODE_SHOP_EMPTY", "EVENT_DICE_DETAILS",
                            "EVENT_DICE_ROLL", "EVENT_DICE_TOTAL"})
        EXPECT_NE(texts.translate(key), key) << key;
}

} // namespace
} // namespace game
