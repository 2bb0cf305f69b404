// Every card whose text depends on what the game happens to roll, laid out with every record it can
// show and looked at by the layout checker in every language: the idol choice's three cards with each
// idol, the tavern's item cards (face and stats side, with the price) and the reward screen's item
// cards with each item. A walk through the screens meets only a few records; these meet them all.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/game_root_test_support.h"
#include "common/layout_checker.h"
#include "engine/i18n/translation_server.h"
#include "engine/random/global_rng.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "resources/item_catalog.h"
#include "resources/item_resource.h"
#include "resources/record_loader.h"
#include "scenes/objects/idol_card.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/screens/after_battle_screen.h"
#include "scenes/screens/idol_choice.h"
#include "scenes/screens/tavern.h"
#include "src/layout/game_layout_options.h"

namespace game {
namespace {

using engine::testing::LayoutChecker;
using engine::testing::LayoutFinding;

// Three cards side by side, as the tavern and the reward screen show them.
constexpr size_t CARDS_AT_ONCE = 3;

class EveryCard : public GameRootTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        load_game_texts();
        engine::TranslationServer::singleton().set_locale(GetParam());
        gm->settings().set("locale", GetParam());
        auto made = std::make_unique<engine::Control>("CardTable");
        table = harness->set_scene_as(std::move(made));
        table->set_size(engine::Vector2(480, 270));
        auto* cloth = table->create_child<engine::ColorRect>("Cloth");
        cloth->set_color(engine::Color(0.12f, 0.1f, 0.14f));
        cloth->set_size(engine::Vector2(480, 270));
        cloth->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
        harness->advance_frames(1);
    }

    // What the checker finds on the table now, for the report.
    void look(const std::string& what) {
        harness->advance_frames(2);
        const std::vector<LayoutFinding> found =
            LayoutChecker(game_layout_options()).check(harness->tree(), what);
        if (!found.empty()) findings += LayoutChecker::describe(found);
        if (const char* dir = std::getenv("ROWGUARD_SCREENSHOT_DIR")) {
            std::string name = GetParam() + "_" + what;
            for (char& c : name)
                if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
            (void)harness->save_png(std::string(dir) + "/" + name.substr(0, 80) + ".png");
        }
    }

    static std::vector<engine::Ref<ItemResource>> records(const std::vector<std::string>& paths) {
        std::vector<engine::Ref<ItemResource>> out = ItemCatalog::load(paths);
        EXPECT_EQ(out.size(), paths.size()) << "every record loads";
        return out;
    }
    static std::string names(const std::vector<engine::Ref<ItemResource>>& items) {
        std::string out;
        for (const auto& item : items)
            out += (out.empty() ? "" : ", ") + item->item_name;
        return out;
    }
    // The records in threes (the last three wrap round to the first records).
    template <class F> static void in_threes(const std::vector<engine::Ref<ItemResource>>& all, F&& lay_out) {
        for (size_t first = 0; first < all.size(); first += CARDS_AT_ONCE) {
            std::vector<engine::Ref<ItemResource>> three;
            for (size_t k = 0; k < CARDS_AT_ONCE && k < all.size(); ++k)
                three.push_back(all[(first + k) % all.size()]);
            lay_out(three);
        }
    }

    engine::ScopedGlobalRng cosmetic_rng{7};
    engine::Control* table = nullptr;
    std::string findings;
};

// ROWGUARD_SCREENSHOT_DIR: each look is saved there ("<locale>_<cards>.png").

// The idol choice as a battle opens it, offering three idols at a time until each was on a card.
TEST_P(EveryCard, EveryIdolCardIsReadable) {
    auto* choice = table->add_child(std::make_unique<IdolChoice>());
    choice->find_item = [](const std::string& path) {
        return RecordLoader::singleton().load<ItemResource>(path);
    };
    const std::vector<std::string> idols = ItemCatalog::boss_rewards();
    ASSERT_GE(idols.size(), CARDS_AT_ONCE);
    for (size_t first = 0; first < idols.size(); first += CARDS_AT_ONCE) {
        IdolChoiceInterface::Offer offer;
        for (size_t k = 0; k < CARDS_AT_ONCE; ++k)
            offer.pool.push_back(idols[(first + k) % idols.size()]);
        bool backed_out = false;
        choice->open(offer, nullptr, [&](const std::vector<std::string>&, int64_t) { backed_out = true; });
        harness->advance_seconds(3.0);
        std::string shown;
        for (const std::string& path : choice->shown_items())
            shown += " " + path.substr(path.rfind('/') + 1);
        ASSERT_EQ(choice->item_buttons().size(), CARDS_AT_ONCE) << shown;
        look("idol choice:" + shown);
        choice->_on_cancel_button_pressed();
        EXPECT_TRUE(backed_out);
        harness->advance_frames(2);
    }
    EXPECT_TRUE(findings.empty()) << findings;
}

// The tavern's item cards at the tavern's places with every item it can stock, face up and then turned
// to their stats by a click.
TEST_P(EveryCard, EveryTavernItemCardIsReadable) {
    const std::vector<engine::Ref<ItemResource>> items = records(ItemCatalog::spawnable_items());
    ASSERT_FALSE(items.empty());
    auto* board = table->create_child<engine::Control>("Tavern");
    board->set_size(engine::Vector2(480, 270));
    board->set_theme(Tavern::board_theme());
    in_threes(items, [&](const std::vector<engine::Ref<ItemResource>>& three) {
        std::vector<ItemPurchaseButton*> cards;
        for (size_t i = 0; i < three.size(); ++i) {
            auto* card = board->add_child(
                std::make_unique<ItemPurchaseButton>("ItemPurchaseButton" + std::to_string(i + 1)));
            // The places right of the hero cards.
            card->set_position(engine::Vector2(10.0f + 93.0f * float(i + 2), 44.0f));
            card->register_item(three[i]);
            card->fall_in();
            cards.push_back(card);
        }
        harness->advance_seconds(0.5);
        look("tavern items: " + names(three));
        for (ItemPurchaseButton* card : cards)
            click(card->purchase_button);
        for (ItemPurchaseButton* card : cards)
            EXPECT_TRUE(card->showing_stats) << card->current_item_resource->item_name;
        look("tavern items turned: " + names(three));
        for (ItemPurchaseButton* card : cards)
            card->queue_free();
        harness->advance_frames(1);
    });
    EXPECT_TRUE(findings.empty()) << findings;
}

// The reward screen's item cards as its item panel makes them, with every item it can give.
TEST_P(EveryCard, EveryRewardItemCardIsReadable) {
    const std::vector<engine::Ref<ItemResource>> items = records(ItemCatalog::spawnable_items());
    ASSERT_FALSE(items.empty());
    auto* panel = table->create_child<engine::Control>("ItemPanel");
    panel->set_position(engine::Vector2(AfterBattleScreen::WINDOW_TOP / 2.0f, AfterBattleScreen::WINDOW_TOP));
    panel->set_theme(AfterBattleScreen::card_theme());
    in_threes(items, [&](const std::vector<engine::Ref<ItemResource>>& three) {
        std::vector<ItemPurchaseButton*> cards;
        for (size_t i = 0; i < three.size(); ++i) {
            ItemPurchaseButton* card =
                panel->add_child(AfterBattleScreen::make_item_card(i, three[i], nullptr));
            card->fall_in();
            cards.push_back(card);
        }
        harness->advance_seconds(0.5);
        look("reward items: " + names(three));
        for (ItemPurchaseButton* card : cards)
            card->queue_free();
        harness->advance_frames(1);
    });
    EXPECT_TRUE(findings.empty()) << findings;
}

std::vector<std::string> every_locale() {
    return {GameManager::added_languages.begin(), GameManager::added_languages.end()};
}

INSTANTIATE_TEST_SUITE_P(EveryCard, EveryCard, ::testing::ValuesIn(every_locale()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
} // namespace game
