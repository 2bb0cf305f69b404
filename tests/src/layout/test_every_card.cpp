// Every card whose text depends on what the game happens to roll, laid out with every record it can
// show and looked at by the layout checker in every language: the idol choice's three cards with each
// idol, the tavern's hero cards with each class (plain, evolved and ascended) and with the widest names
// the name tables make, the tavern's item cards (face and stats side, with the price and the coupon
// mark) and the reward screen's item cards with each item. A walk through the screens meets only a
// few records; these meet them all.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "interfaces/tavern_services_interface.h"
#include "resources/data_catalog.h"
#include "resources/hero_gen.h"
#include "resources/item_catalog.h"
#include "resources/item_resource.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "scenes/objects/idol_card.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/screens/after_battle_screen.h"
#include "scenes/screens/idol_choice.h"
#include "scenes/screens/tavern.h"
#include "services/game_manager.h"
#include "src/layout/game_layout_options.h"

namespace game {
namespace {

using engine::testing::LayoutChecker;
using engine::testing::LayoutFinding;

// Three cards side by side, as the tavern and the reward screen show them.
constexpr size_t CARDS_AT_ONCE = 3;
// The tavern's four places for hero cards.
constexpr size_t HERO_CARDS_AT_ONCE = 4;

// The tavern as its cards see it on the table: the game state (the run's coupon, the synergies the
// player knows) and nothing else.
class TableHost : public TavernCardHost {
public:
    TableHost(GameManager* g, engine::TextureCache* textures) : g_(g), textures_(textures) {}
    GameManager* card_game() override { return g_; }
    AudioManagerInterface* card_audio() override { return nullptr; }
    TavernBattleInterface* card_battle() override { return nullptr; }
    ItemManagerInterface* card_item_manager() override { return nullptr; }
    TavernAdventureInterface* card_adventure() override { return nullptr; }
    void bought_hero(const engine::Dictionary&, int64_t) override {}
    void remove_item(const engine::Ref<ItemResource>&) override {}
    engine::TextureCache* card_textures() override { return textures_; }

private:
    GameManager* g_;
    engine::TextureCache* textures_;
};

class EveryCard : public GameRootTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        GameRootTest::SetUp();
        load_game_texts();
        engine::TranslationServer::singleton().set_locale(GetParam());
        gm->settings().set(keys::setting::LOCALE, GetParam());
        auto made = std::make_unique<engine::Control>("CardTable");
        table = harness->set_scene_as(std::move(made));
        table->set_size(engine::Vector2(480, 270));
        auto* cloth = table->create_child<engine::ColorRect>("Cloth");
        cloth->set_color(engine::Color(0.12f, 0.1f, 0.14f));
        cloth->set_size(engine::Vector2(480, 270));
        cloth->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
        host = std::make_unique<TableHost>(gm, &harness->tree().textures());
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

    std::vector<engine::Ref<ItemResource>> records(const std::vector<std::string>& paths) const {
        std::vector<engine::Ref<ItemResource>> out = ItemCatalog::load(services->records(), paths);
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

    // Hero cards at the tavern's places in turn, each looked at alone (tilted on the board, a card
    // may reach over its neighbour's corner), face up and turned to its stats.
    // settled(card, i) checks the card once it shows its offer.
    template <class Fill, class Settled>
    void lay_out_hero_cards(const std::string& what, size_t count, Fill&& fill, Settled&& settled) {
        auto* board = table->create_child<engine::Control>("Tavern");
        board->set_size(engine::Vector2(480, 270));
        board->set_theme(Tavern::board_theme());
        for (size_t i = 0; i < count; ++i) {
            const size_t place = i % HERO_CARDS_AT_ONCE;
            auto made = std::make_unique<PurchaseButton>(harness->tree().translations(),
                                                         "PurchaseButton" + std::to_string(place + 1));
            made->tavern_node = host.get();
            PurchaseButton* card = board->add_child(std::move(made));
            card->set_position(engine::Vector2(10.0f + 93.0f * float(place), 44.0f));
            harness->advance_frames(1);
            fill(*card, i);
            card->fall_in();
            // A card slides in after the one before it and settles.
            harness->advance_seconds(2.0);
            EXPECT_FALSE(card->character_dict.is_empty()) << what << " " << i;
            settled(*card, i);
            const std::string shown =
                card->name_label->get_text() + " (" + card->class_label->get_text() + ")";
            look(what + ": " + shown);
            click(card->purchase_button);
            EXPECT_TRUE(card->showing_stats) << shown;
            look(what + " turned: " + shown);
            card->queue_free();
            // The pointer leaves the table, so the next card does not come in under a resting pointer
            // and show its tooltip over what is looked at.
            harness->move_mouse(engine::Vector2(470, 262));
            harness->advance_frames(1);
        }
        board->queue_free();
        harness->advance_frames(1);
    }

    engine::ScopedGlobalRng cosmetic_rng{7};
    std::unique_ptr<TableHost> host;
    engine::Control* table = nullptr;
    std::string findings;
};

// ROWGUARD_SCREENSHOT_DIR: each look is saved there ("<locale>_<cards>.png").

// The idol choice as a battle opens it, offering three idols at a time until each was on a card.
TEST_P(EveryCard, EveryIdolCardIsReadable) {
    auto* choice = table->add_child(std::make_unique<IdolChoice>());
    choice->rng = &services->rng();
    choice->find_item = [this](const std::string& path) {
        return services->records().load<ItemResource>(path);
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

// The classes the tavern can offer (the turret is only ever summoned).
std::vector<engine::Ref<CharClass>> offered_classes(GameManager& g) {
    std::vector<engine::Ref<CharClass>> out;
    for (const engine::Ref<CharClass>& c : g.classes().hero_resources.list())
        if (c && c->char_name != Tavern::TURRET) out.push_back(c);
    return out;
}

// The tavern's hero cards with each class the tavern can offer: as a plain offer, as its evolved form
// (the synergy's name, known to the player) and ascended with each pair of the classes ascensions are
// made from.
TEST_P(EveryCard, EveryHeroCardIsReadable) {
    const std::vector<engine::Ref<CharClass>> classes = offered_classes(*gm);
    ASSERT_GE(classes.size(), HERO_CARDS_AT_ONCE);
    for (const engine::Ref<CharClass>& c : classes)
        gm->progress().known_synergies.push_back(engine::Variant(c->char_name));
    services->rng().set_seed(99);
    lay_out_hero_cards(
        "heroes", classes.size(), [&](PurchaseButton& card, size_t i) { card.register_hero({classes[i]}); },
        [&](const PurchaseButton& card, size_t i) { EXPECT_EQ(card.current_resource, classes[i]); });
    lay_out_hero_cards(
        "evolved heroes", classes.size(),
        [&](PurchaseButton& card, size_t i) { card.register_hero({classes[i]}, true); },
        [&](const PurchaseButton& card, size_t i) {
            EXPECT_TRUE(card.character_dict.get(engine::StringName(keys::HAS_EVOLVED), false).as_bool())
                << classes[i]->char_name;
        });
    std::vector<std::pair<engine::Ref<CharClass>, engine::Ref<CharClass>>> pairs;
    for (size_t a = 0; a < HeroGen::ASCENSION_CANDIDATES.size(); ++a)
        for (size_t b = a + 1; b < HeroGen::ASCENSION_CANDIDATES.size(); ++b)
            pairs.emplace_back(gm->find_hero_class(HeroGen::ASCENSION_CANDIDATES[a]),
                               gm->find_hero_class(HeroGen::ASCENSION_CANDIDATES[b]));
    lay_out_hero_cards(
        "ascended heroes", pairs.size(),
        [&](PurchaseButton& card, size_t i) {
            ASSERT_TRUE(pairs[i].first && pairs[i].second) << "every ascension candidate is a hero class";
            card.register_hero({pairs[i].first, pairs[i].second}, false, true);
        },
        [&](const PurchaseButton& card, size_t) {
            EXPECT_TRUE(card.character_dict.get(engine::StringName(keys::IS_ASCENDED), false).as_bool());
        });
    EXPECT_TRUE(findings.empty()) << findings;
}

// The hero cards with the widest names the name tables make in the language (names, nicknames, names
// with a title, ascended names), brought back from a save as a restored tavern shows them.
TEST_P(EveryCard, TheWidestHeroNamesAreReadable) {
    const std::vector<engine::Ref<CharClass>> classes = offered_classes(*gm);
    ASSERT_FALSE(classes.empty());
    // A card to measure the names with: the name as its card shows it, wrapped in the name's box.
    auto* ruler = table->add_child(std::make_unique<PurchaseButton>(harness->tree().translations(), "Ruler"));
    harness->advance_frames(2);
    const LocalizedLabel& name = *ruler->name_label;
    const engine::TranslationServer& texts = ruler->get_tree()->translations();
    ASSERT_GT(name.get_base_font_size(), 0);
    struct Measured {
        engine::Vector2 size;
        std::string full_name;
    };
    std::vector<Measured> names;
    services->rng().set_seed(99);
    // Many more names than the tables hold: each first name and nickname turns up many times.
    constexpr int NAMES_MADE = 6000;
    for (int k = 0; k < NAMES_MADE; ++k) {
        const bool ascended = k % 5 == 0;
        const std::string made =
            services->rng().generate_character_name(texts, classes[0]->char_name, ascended);
        const std::string shown = PurchaseButton::card_name(texts, made);
        ASSERT_FALSE(shown.empty()) << made;
        names.push_back({name.measure_text(shown, name.get_base_font_size()), made});
    }
    ruler->queue_free();
    // The tallest first (the most lines), then the widest.
    std::sort(names.begin(), names.end(), [](const Measured& a, const Measured& b) {
        return a.size.y != b.size.y ? a.size.y > b.size.y : a.size.x > b.size.x;
    });
    std::vector<std::string> widest;
    for (const Measured& m : names)
        if (widest.size() < 2 * HERO_CARDS_AT_ONCE &&
            std::none_of(widest.begin(), widest.end(), [&](const std::string& w) {
                return PurchaseButton::card_name(texts, w) == PurchaseButton::card_name(texts, m.full_name);
            }))
            widest.push_back(m.full_name);
    lay_out_hero_cards(
        "widest names", widest.size(),
        [&](PurchaseButton& card, size_t i) {
            const engine::Ref<CharClass>& cls = classes[i % classes.size()];
            engine::Dictionary hero = gm->heroes().create_hero(10.0, false, cls);
            hero.set(engine::StringName(keys::HERO_NAME), widest[i]);
            engine::Dictionary saved;
            saved.set("character_dict", hero);
            saved.set("current_resource_name", cls->char_name);
            saved.set("price", int64_t{100});
            card.load_from_dict(saved, {cls});
        },
        [&](const PurchaseButton& card, size_t i) {
            EXPECT_EQ(card.name_label->get_text(), PurchaseButton::card_name(texts, widest[i]));
        });
    EXPECT_TRUE(findings.empty()) << findings;
}

// The tavern's item cards at the tavern's places with every item it can stock, face up (with the
// coupon's mark where the coupon gives the item twice) and then turned to their stats by a click.
TEST_P(EveryCard, EveryTavernItemCardIsReadable) {
    const std::vector<engine::Ref<ItemResource>> items =
        records(ItemCatalog::spawnable_items(services->records()));
    ASSERT_FALSE(items.empty());
    // The coupon at its most: the mark reads the most copies it can give.
    gm->progress().active_skill_tags.set(engine::StringName("key_shop_coupon"), 9);
    gm->run().every_other_item = true;
    size_t marked = 0;
    auto* board = table->create_child<engine::Control>("Tavern");
    board->set_size(engine::Vector2(480, 270));
    board->set_theme(Tavern::board_theme());
    in_threes(items, [&](const std::vector<engine::Ref<ItemResource>>& three) {
        std::vector<ItemPurchaseButton*> cards;
        for (size_t i = 0; i < three.size(); ++i) {
            auto made = std::make_unique<ItemPurchaseButton>(harness->tree().translations(),
                                                             "ItemPurchaseButton" + std::to_string(i + 1));
            made->tavern_node = host.get();
            auto* card = board->add_child(std::move(made));
            // The places right of the hero cards.
            card->set_position(engine::Vector2(10.0f + 93.0f * float(i + 2), 44.0f));
            card->register_item(three[i]);
            card->fall_in();
            cards.push_back(card);
        }
        harness->advance_seconds(0.5);
        for (ItemPurchaseButton* card : cards)
            if (card->coupon_label->is_visible_in_tree()) ++marked;
        // Each card on offer shows its price, written as the number style writes it, under its face
        // (the effect never grows over it).
        for (const ItemPurchaseButton* card : cards) {
            SCOPED_TRACE(card->current_item_resource->item_name);
            EXPECT_GT(card->price, 0);
            EXPECT_TRUE(card->price_box->is_visible_in_tree());
            EXPECT_EQ(card->price_label->get_text(),
                      DataCatalog::num_to_string(static_cast<double>(card->price),
                                                 GameManager::number_style_of(gm), 2));
            EXPECT_LE(card->preview_description_label->get_position().y +
                          card->preview_description_label->get_size().y + card->preview_box->get_position().y,
                      card->price_box->get_position().y);
        }
        look("tavern items: " + names(three));
        for (ItemPurchaseButton* card : cards)
            click(card->purchase_button);
        for (ItemPurchaseButton* card : cards)
            EXPECT_TRUE(card->showing_stats) << card->current_item_resource->item_name;
        look("tavern items turned: " + names(three));
        for (ItemPurchaseButton* card : cards)
            card->queue_free();
        // The pointer leaves the table, so the next cards do not come in under a resting pointer and
        // show a tooltip over what is looked at.
        harness->move_mouse(engine::Vector2(470, 262));
        harness->advance_frames(1);
    });
    EXPECT_GT(marked, 0u) << "the coupon marks the items it gives twice";
    EXPECT_TRUE(findings.empty()) << findings;
}

// The reward screen's item cards as its item panel makes them, with every item it can give.
TEST_P(EveryCard, EveryRewardItemCardIsReadable) {
    const std::vector<engine::Ref<ItemResource>> items =
        records(ItemCatalog::spawnable_items(services->records()));
    ASSERT_FALSE(items.empty());
    auto* panel = table->create_child<engine::Control>("ItemPanel");
    panel->set_position(engine::Vector2(AfterBattleScreen::WINDOW_TOP / 2.0f, AfterBattleScreen::WINDOW_TOP));
    panel->set_theme(AfterBattleScreen::card_theme());
    in_threes(items, [&](const std::vector<engine::Ref<ItemResource>>& three) {
        std::vector<ItemPurchaseButton*> cards;
        for (size_t i = 0; i < three.size(); ++i) {
            ItemPurchaseButton* card = panel->add_child(
                AfterBattleScreen::make_item_card(harness->tree().translations(), i, three[i], host.get()));
            card->fall_in();
            cards.push_back(card);
        }
        harness->advance_seconds(0.5);
        look("reward items: " + names(three));
        for (ItemPurchaseButton* card : cards)
            card->queue_free();
        // The pointer leaves the table, so the next cards do not come in under a resting pointer and
        // show a tooltip over what is looked at.
        harness->move_mouse(engine::Vector2(470, 262));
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
