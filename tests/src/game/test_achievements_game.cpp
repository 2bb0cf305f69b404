// Achievements in the game built through its composition root, with the local store: a battle whose
// counters reach a quest's threshold unlocks it with everything the player gets for it (the profile's
// unlocked list, saved; the toast; the skill gems, collected; the store's achievement and statistic;
// the rows on the statistics screen), and what it opens is open afterwards (map 2 on the party screen,
// the duelist on the party screen and in the next battle's tavern). A total already met when a battle
// starts unlocks as it starts, and an achievement the store lost is set there again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle_census.h"
#include "common/whole_battle_test_support.h"
#include "engine/i18n/translation_server.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_tree.h"
#include "engine/store/local_store_client.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "game_services.h"
#include "resources/keys/profile_keys.h"
#include "scenes/managers/achievement_tracker.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/loot_manager.h"
#include "scenes/managers/notification_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/glossary_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/loot_object.h"
#include "scenes/objects/notification_item.h"
#include "scenes/objects/unlock_line.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/battle_stage.h"
#include "scenes/screens/glossary.h"
#include "scenes/screens/glossary_status_window.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/party_screen.h"
#include "scenes/screens/starting_party.h"
#include "scenes/screens/stats_screen.h"
#include "services/file_manager.h"
#include "services/game_manager.h"
#include "services/steam_manager.h"

namespace game {
namespace {

using engine::StringName;
using engine::Vector2;

// What the player was given for one unlock, seen as it happened.
struct Unlock {
    std::string tag;
    std::string toast_title;      // the newest card's title key, "" without a card
    int64_t toast_sentiment = -1; // and its sentiment
    int64_t gem_value = 0;        // the skill gem lying at the gem marker, 0 without one
    engine::WeakRef<LootObject> gem;
    bool gem_collected = false; // and whether the player collected it
};

class AchievementsGame : public WholeBattleTest {
protected:
    // The game's texts are read by its root; the pictures and rows are checked in English.
    void SetUp() override {
        open_game(engine::StoreFactory::LOCAL, 6);
        engine::TranslationServer::singleton().set_locale("en");
    }

    // A battle on map 1 whose unlocks are each looked at as they happen.
    BattleScene* start_battle() {
        if (WholeBattleTest::start_battle(GameManager::BATTLE) == nullptr ||
            battle->achievement_tracker() == nullptr)
            return nullptr;
        battle->achievement_tracker()->achievement_unlocked.connect(
            [this](const Achievement* a) { unlocks.push_back(look_at(*a)); });
        if (auto* stage = dynamic_cast<BattleStage*>(battle->stage()))
            stage->loot()->loot_collected.connect([this](int64_t kind) {
                if (kind != LootManagerInterface::SKILL_GEM) return;
                for (Unlock& u : unlocks)
                    if (LootObject* gem = u.gem.get(); gem != nullptr && gem->picked_up)
                        u.gem_collected = true;
            });
        return battle;
    }

    Unlock look_at(const Achievement& a) const {
        Unlock seen;
        seen.tag = a.ach_tag;
        if (HUD* hud = dynamic_cast<HUD*>(battle->hud()); hud != nullptr && hud->notifications() != nullptr) {
            const std::vector<engine::Node*> cards = hud->notifications()->get_items();
            if (!cards.empty())
                if (auto* card = dynamic_cast<NotificationItem*>(cards.back())) {
                    seen.toast_title = card->name_label->get_tr_key();
                    seen.toast_sentiment = card->get_sentiment();
                }
        }
        auto* stage = dynamic_cast<BattleStage*>(battle->stage());
        if (stage != nullptr)
            for (LootObject* pickup : stage->loot()->field())
                if (pickup->current_item == LootManagerInterface::SKILL_GEM &&
                    pickup->value == a.skill_point_value &&
                    pickup->get_global_position().distance_to(battle->gem_marker()->get_global_position()) <
                        1.0f) {
                    seen.gem_value = pickup->value;
                    seen.gem = engine::WeakRef<LootObject>(pickup);
                }
        return seen;
    }

    const Unlock* unlock_of(const std::string& tag) const {
        for (const Unlock& u : unlocks)
            if (u.tag == tag) return &u;
        return nullptr;
    }

    // The party falls; the defeat screen's button opens the battle's statistics, as a player presses it.
    StatsScreen* lose_and_open_statistics() {
        gm->dev().hero_invuln = false;
        party_falls();
        StatsScreen* screen = leave_by_the_defeat_screen();
        harness->advance_seconds(2.5);
        return screen;
    }

    void click(const engine::Control* c) {
        ASSERT_NE(c, nullptr);
        harness->click(c->get_global_position() + c->get_size() / 2.0f);
        harness->advance_frames(2);
    }

    bool profile_holds(const engine::Dictionary& achievements, const char* tag) const {
        return achievements.get(StringName(keys::achievements::UNLOCKED), engine::Array())
            .as_array()
            .has(engine::Variant(tag));
    }

    std::vector<Unlock> unlocks;
};

TEST_F(AchievementsGame, TheFirstMapsQuestsMetInABattleAreUnlockedWithAllTheyGiveAndOpenWhatTheyOpen) {
    ASSERT_NE(start_battle(), nullptr);
    gm->dev().hero_invuln = true;
    const int64_t points_before = gm->progress().skill_points;
    CharacterManager* d = battle->director();
    play([&] { return d->current_wave() >= 77; }, 60 * 60 * 60);
    ASSERT_GE(d->current_wave(), 77);

    // Wave 26 and wave 76 of map 1 met its first two quests; a hundred kills the first hunt.
    struct Given {
        const char* tag;
        const char* title;
        int64_t gems;
    };
    for (const Given& g :
         {Given{"map_1_quest1", "MAP_1_QUEST1_NAME", 200}, Given{"map_1_quest2", "MAP_1_QUEST2_NAME", 400},
          Given{"first_hunt", "FIRST_HUNT_NAME", 100}}) {
        SCOPED_TRACE(g.tag);
        const Unlock* u = unlock_of(g.tag);
        ASSERT_NE(u, nullptr) << "not unlocked in the battle";
        EXPECT_TRUE(profile_holds(gm->progress().achievements, g.tag));
        EXPECT_EQ(u->toast_title, g.title) << "its toast is the newest card over the battle";
        EXPECT_EQ(u->toast_sentiment, AchievementTracker::ACHIEVEMENT_SENTIMENT);
        EXPECT_EQ(u->gem_value, g.gems) << "its skill gem fell at the gem marker";
        EXPECT_TRUE(u->gem_collected) << "and was collected";
    }
    EXPECT_EQ(std::count_if(unlocks.begin(), unlocks.end(),
                            [](const Unlock& u) { return u.tag == "map_1_quest2"; }),
              1);
    EXPECT_FALSE(profile_holds(gm->progress().achievements, "map_1_quest3")) << "wave 101 is not reached";
    EXPECT_GE(gm->progress().skill_points - points_before, 700)
        << "the quests' and the hunt's gems were collected";
    EXPECT_EQ(services->census()->counts().achievements_unlocked, static_cast<int64_t>(unlocks.size()));

    // The store: the duelist's achievement and map 1's statistic.
    SteamManager* steam = services->steam_manager();
    EXPECT_EQ(steam->stats.get("map_1_beaten").as_int(), 1);
    EXPECT_TRUE(steam->achievements.get("duelist_unlocked", false).as_bool());

    // The statistics screen shows what the quests opened, the duelist and the Dusty Canyon.
    StatsScreen* screen = lose_and_open_statistics();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->parts().unlock_box->is_visible());
    std::vector<std::string> rows;
    for (engine::Node* n : screen->parts().unlock_rows->get_children())
        if (auto* row = dynamic_cast<UnlockLine*>(n)) {
            rows.push_back(row->unlock_text);
            EXPECT_TRUE(row->unlock_icon) << row->unlock_text;
            // Shown in words (a mob's glossary row among them), never as a key.
            EXPECT_EQ(row->text_label->get_text().find('_'), std::string::npos)
                << row->text_label->get_text();
        }
    EXPECT_NE(std::find(rows.begin(), rows.end(), "DUELIST_CLASS_NAME"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "MAP2_UNLOCKED"), rows.end());
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)harness->save_png(std::string(out) + "/stats_screen_unlocks.png");
    click(screen->parts().continue_button);
    harness->advance_seconds(1.5);
    ASSERT_NE(harness->find_name("StandInMenu"), nullptr);

    // Saved: the profile on disk holds the quests, and the local store's file the duelist.
    services->file_manager()->flush_saves();
    const engine::Dictionary saved = services->file_manager()->load_player_data();
    const engine::Dictionary saved_achievements =
        saved.get(StringName(keys::profile::ACHIEVEMENTS), engine::Dictionary()).as_dictionary();
    EXPECT_TRUE(profile_holds(saved_achievements, "map_1_quest1"));
    EXPECT_TRUE(profile_holds(saved_achievements, "map_1_quest2"));
    harness->advance_frames(150); // past the save service's batch clock
    services->file_manager()->flush_saves();
    engine::LocalStoreClient again(user_dir.file("store.save"));
    again.init(0);
    EXPECT_EQ(again.get_achievement("duelist_unlocked"), std::optional<bool>(true));

    // The party screen opens map 2 and offers the duelist.
    ASSERT_EQ(harness->set_scene(PartyScreen::PATH), engine::OK);
    harness->advance_frames(3);
    auto* party = dynamic_cast<PartyScreen*>(harness->get_scene());
    ASSERT_NE(party, nullptr);
    auto* map2 = dynamic_cast<AudioButton*>(harness->find_name("MapButton2"));
    ASSERT_NE(map2, nullptr);
    EXPECT_FALSE(map2->is_disabled());
    auto* map3 = dynamic_cast<AudioButton*>(harness->find_name("MapButton3"));
    ASSERT_NE(map3, nullptr);
    EXPECT_TRUE(map3->is_disabled()) << "map 2's own quest is still to do";
    const std::vector<engine::Ref<CharClass>>& open = party->parts().starting_party->unlocked_heroes;
    EXPECT_TRUE(std::any_of(open.begin(), open.end(), [](const engine::Ref<CharClass>& c) {
        return c && c->char_name == "DUELIST_CLASS_NAME";
    }));

    // The next battle's tavern hires duelists.
    unlocks.clear();
    ASSERT_NE(start_battle(), nullptr);
    harness->advance_frames(2);
    HUD* hud = services->run_hud();
    ASSERT_NE(hud, nullptr);
    const std::vector<std::string> hires = hud->get_possible_heroes();
    EXPECT_NE(std::find(hires.begin(), hires.end(), "DUELIST_CLASS_NAME"), hires.end());
    EXPECT_TRUE(unlocks.empty()) << "an unlocked quest is not unlocked again";
}

TEST_F(AchievementsGame, ATotalAlreadyMetUnlocksAsTheBattleStartsAndALostStoreAchievementIsSetAgain) {
    gm->progress().events.set("mob_killed", 150.0);
    gm->unlock_achievement("collector");
    SteamManager* steam = services->steam_manager();
    ASSERT_FALSE(steam->achievements.get("collector", false).as_bool());
    ASSERT_NE(start_battle(), nullptr);
    harness->advance_frames(2);
    const AchievementTracker* tracker = battle->achievement_tracker();
    EXPECT_EQ(tracker->unlocked_tags, std::vector<std::string>{"first_hunt"});
    EXPECT_TRUE(profile_holds(gm->progress().achievements, "first_hunt"));
    const auto waiting = [&](const char* tag) {
        return std::any_of(tracker->locked_achievements.begin(), tracker->locked_achievements.end(),
                           [&](const engine::Ref<Achievement>& a) { return a->ach_tag == tag; });
    };
    EXPECT_FALSE(waiting("first_hunt"));
    EXPECT_FALSE(waiting("collector")) << "an unlocked achievement is not tracked";
    EXPECT_TRUE(waiting("seasoned_hunter"));
    EXPECT_TRUE(steam->achievements.get("collector", false).as_bool()) << "the store lost it: set again";
    HUD* hud = services->run_hud();
    ASSERT_NE(hud, nullptr);
    ASSERT_EQ(hud->notifications()->get_items().size(), 1u);
    auto* card = dynamic_cast<NotificationItem*>(hud->notifications()->get_items()[0]);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->name_label->get_tr_key(), "FIRST_HUNT_NAME");
    EXPECT_EQ(services->census()->counts().achievements_unlocked, 1);
    harness->advance_seconds(1.0);
    EXPECT_TRUE(card->is_visible_in_tree());
    const engine::Rect2 screen(0, 0, engine::RenderServer::CANVAS_WIDTH, engine::RenderServer::CANVAS_HEIGHT);
    const Vector2 at = card->get_global_position();
    EXPECT_TRUE(screen.encloses(engine::Rect2(at.x, at.y - NotificationItem::CARD_HEIGHT / 2.0f,
                                              NotificationItem::CARD_WIDTH, NotificationItem::CARD_HEIGHT)))
        << "the card has slid in on screen, at " << at.x << ", " << at.y;
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)harness->save_png(std::string(out) + "/achievement_toast.png");
}

// The glossary shows every achievement with its own icon: an unlocked one in colour, with its frame on
// its page; a locked one greyed.
TEST_F(AchievementsGame, TheGlossaryShowsAnUnlockedAchievementInColourAndALockedOneGreyed) {
    gm->unlock_achievement("map_1_quest1");
    gm->show_glossary();
    harness->advance_frames(2);
    auto* g = dynamic_cast<Glossary*>(
        harness->tree().get_first_node_in_group(engine::StringName(GlossaryInterface::GROUP)));
    ASSERT_NE(g, nullptr);
    g->show_achievements();
    harness->advance_frames(2);
    GlossaryButton* won = nullptr;
    GlossaryButton* waiting = nullptr;
    for (GlossaryButton* e : g->entries()) {
        const auto* a = e->resource_to_share.as_object<Achievement>();
        if (a != nullptr && a->ach_tag == "map_1_quest1") won = e;
        if (a != nullptr && a->ach_tag == "map_1_quest2") waiting = e;
    }
    ASSERT_NE(won, nullptr);
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(won->unlocked);
    EXPECT_TRUE(won->icon->get_texture()) << "its own icon";
    EXPECT_EQ(won->icon->get_modulate(), engine::Color(1, 1, 1, 1));
    EXPECT_FALSE(waiting->unlocked);
    EXPECT_TRUE(waiting->icon->get_texture());
    EXPECT_LT(waiting->icon->get_modulate().r, 1.0f) << "greyed while locked";
    click(won);
    ASSERT_EQ(g->visible_page(), g->achievement_page);
    EXPECT_TRUE(g->achievement_page->icon->get_texture());
    EXPECT_TRUE(g->achievement_page->frame->is_visible());
    EXPECT_TRUE(g->achievement_page->frame->get_texture()) << "the unlocked frame is baked";
    if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
        (void)harness->save_png(std::string(out) + "/glossary_achievement.png");
}

} // namespace
} // namespace game
