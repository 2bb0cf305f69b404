// Every screen and window of the game, reached as a player reaches it (clicks, keys, the pointer held
// over what shows a tooltip) in the game built through its composition root, looked at by the layout
// checker in English and in every language the game ships. What the checker finds must be on the list
// of known open findings below; a listed finding that no longer occurs fails too, so the list only
// shrinks.
//
// ROWGUARD_LAYOUT_FINDINGS_DIR: each walk writes what it found there ("findings_<locale>.txt").
// ROWGUARD_SCREENSHOT_DIR: each look is saved there ("<locale>_<screen>.png").
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/layout_checker.h"
#include "engine/i18n/translation_server.h"
#include "engine/random/global_rng.h"
#include "engine/ui/option_button.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "resources/char_class.h"
#include "resources/data_catalog.h"
#include "resources/hero_gen.h"
#include "resources/item_resource.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/magic_resource.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/item_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/glossary_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/objects/skill_node.h"
#include "scenes/objects/skill_tooltip.h"
#include "scenes/screens/ascension_screen.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/character_sheet.h"
#include "scenes/screens/clarity_menu.h"
#include "scenes/screens/credits_screen.h"
#include "scenes/screens/damage_history.h"
#include "scenes/screens/glossary.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/idol_choice.h"
#include "scenes/screens/main_menu.h"
#include "scenes/screens/party_screen.h"
#include "scenes/screens/settings_menu.h"
#include "scenes/screens/skill_screen.h"
#include "scenes/screens/starting_party.h"
#include "scenes/screens/stats_screen.h"
#include "scenes/screens/tavern.h"
#include "services/fade_manager.h"
#include "src/adventure/adventure_test_support.h"
#include "src/layout/game_layout_options.h"

namespace game {
namespace {

using engine::testing::glob_match;
using engine::testing::LayoutChecker;
using engine::testing::LayoutFinding;

// A finding that is known and not fixed yet: the screen and the node path of the text (patterns where
// '*' stands for anything), the locales it shows in (patterns, separated by spaces), and why it is
// still there.
struct KnownFinding {
    const char* screen;
    const char* path;
    const char* locale;
    const char* reason;
};

// The known open findings: none today, so every finding fails the walk. Should a finding ever have
// to wait for its fix, it is listed here with its reason; the walk also fails on an entry that no
// longer occurs, so the list only shrinks.
const std::vector<KnownFinding> KNOWN = {};

class EveryScreenWalk : public AdventureGameTest {
protected:
    // The game as a new profile opens it: the adventure's own start (lessons seen, the game opened)
    // is left to the walk's adventure.
    void SetUp() override {
        GameRootTest::SetUp();
        adventure = services->adventure_manager();
        ASSERT_NE(adventure, nullptr);
        // One day for every run of the walk, the one whose texts are the longest.
        pin_store_clock(*services, LONGEST_DAILY_WAIT_TIME);
        // One seed for every run too: the game's streams otherwise start from the machine's entropy.
        // Seeded, the idols offered, the tavern's stock and the reward items are the same on any
        // machine, in any build.
        services->seed(uint64_t{WALK_SEED});
    }

    static constexpr int64_t WALK_SEED = 20270101;
    // How long the walk's battle fights on before a hero's combat log is looked at.
    static constexpr double FULL_LOG_SECONDS = 12.0;
    // The looks' own draws (the cards' tilt, the idols' float) repeat too.
    engine::ScopedGlobalRng cosmetic_rng_{uint64_t{WALK_SEED}};

    void walk(const std::string& locale) {
        locale_ = locale;
        load_game_texts();
        engine::TranslationServer::singleton().set_locale(locale);
        gm->settings().set(keys::setting::LOCALE, locale);
        // A profile that has the endless map open.
        gm->progress().endless_unlocked = true;

        front_end();
        party_screen();
        skill_screen();
        glossary();
        battle();
        skill_gems();
        tutorial();
        statistics();
        adventure_route();

        report();
    }

    // --- Looking ---------------------------------------------------------------------------------------
    // Lets slides and fits end, then looks at the screen as it is drawn.
    void look(const std::string& screen, double settle_seconds = 0.6) {
        harness->advance_seconds(settle_seconds);
        std::vector<LayoutFinding> found =
            LayoutChecker(game_layout_options()).check(harness->tree(), screen);
        findings_.insert(findings_.end(), found.begin(), found.end());
        looked_.push_back(screen);
        if (const char* dir = std::getenv("ROWGUARD_SCREENSHOT_DIR")) {
            std::string name = screen;
            for (char& c : name)
                if (c == ' ' || c == '/' || c == ':' || c == ',' || c == '(' || c == ')') c = '_';
            (void)harness->save_png(std::string(dir) + "/" + locale_ + "_" + name + ".png");
        }
    }
    void unreachable(const std::string& what) { ADD_FAILURE() << "the walk could not reach " << what; }

    template <class T> T* find(std::string_view name) const {
        return dynamic_cast<T*>(harness->tree().get_root()->find_child(name, true));
    }
    void click_at(const engine::Control* c, const std::string& what = "") {
        if (c == nullptr || !c->is_visible_in_tree())
            return unreachable(what.empty() ? std::string(c != nullptr ? c->get_path() : "a control") : what);
        harness->click(c->get_screen_rect().get_center());
        harness->advance_frames(2);
    }
    void escape() {
        harness->press_action(engine::StringName("escape"));
        harness->release_action(engine::StringName("escape"));
        harness->advance_frames(2);
    }
    void finish_fade() {
        for (int i = 0; i < 240 && services->fade_manager()->is_fading(); ++i)
            harness->advance_frames(1);
        harness->advance_frames(2);
    }
    void choose(engine::OptionButton* options, int index) {
        click_at(options);
        options->choose_item(index);
        harness->advance_frames(2);
    }

    // --- The front end ---------------------------------------------------------------------------------
    MainMenu* open_menu() {
        gm->session().game_opened = true;
        services->fade_manager()->fade_to_scene(GameManager::MAIN_MENU_SCENE);
        finish_fade();
        return dynamic_cast<MainMenu*>(harness->get_scene());
    }

    void front_end() {
        MainMenu* menu = open_menu();
        if (menu == nullptr) return unreachable("the main menu");
        look("main menu");

        click_at(menu->settings_button);
        auto* settings = find<SettingsMenu>("SettingsMenu");
        if (settings == nullptr) return unreachable("the settings");
        look("settings");
        click_at(settings->parts().clarity_button);
        if (find<ClarityMenu>("ClarityMenu") == nullptr) return unreachable("the clarity menu");
        look("clarity");
        escape();
        escape();

        click_at(menu->credits_button);
        auto* credits = find<CreditsScreen>("CreditsScreen");
        if (credits == nullptr) return unreachable("the credits");
        look("credits");
        click_at(credits->close_button);
    }

    // --- Party screen ----------------------------------------------------------------------------------
    void party_screen() {
        // The item disables bought.
        gm->progress().skill_tags.set(engine::Variant("item_disables"), engine::Variant(int64_t{1}));
        if (harness->set_scene(PartyScreen::PATH) != engine::OK) return unreachable("the party screen");
        harness->advance_frames(3);
        auto* screen = dynamic_cast<PartyScreen*>(harness->get_scene());
        if (screen == nullptr) return unreachable("the party screen");
        look("party: map list");

        const std::pair<const char*, const char*> maps[] = {
            {"MapButton1", "party: normal map"},
            {"MapButton99", "party: endless map"},
            {"MapButton100", "party: daily"},
        };
        for (const auto& [button, name] : maps) {
            auto* b = dynamic_cast<engine::Control*>(harness->find_name(button));
            if (b == nullptr) {
                unreachable(name);
                continue;
            }
            click_at(b);
            look(name);
            if (std::string_view(button) == "MapButton100") {
                click_at(screen->parts().show_leaderboard);
                look("party: daily leaderboard", 1.5);
                engine::Node* board = harness->tree().get_root()->find_child("DailyLeaderboard", true);
                click_at(board != nullptr
                             ? dynamic_cast<engine::Control*>(board->find_child("CloseButton", true))
                             : nullptr,
                         "the leaderboard's close button");
            }
            click_at(screen->parts().return_to_map_list);
        }

        click_at(screen->parts().starting_party->parts().show_item_disable, "the item disables button");
        look("party: item disables");
        click_at(dynamic_cast<engine::Control*>(
            screen->parts().item_disable.screen->get_node_or_null("CloseButton")));

        click_at(screen->parts().starting_party->parts().expand_button, "the expand party button");
        look("party: expanded party");
        click_at(screen->parts().starting_party->parts().expand_button, "the expand party button");

        click_at(screen->parts().adventure_toggle);
        look("party: adventure");
    }

    // --- Skill screen ----------------------------------------------------------------------------------
    void skill_screen() {
        if (harness->set_scene(SkillScreen::PATH) != engine::OK) return unreachable("the skill screen");
        harness->advance_frames(3);
        auto* screen = dynamic_cast<SkillScreen*>(harness->get_scene());
        if (screen == nullptr) return unreachable("the skill screen");
        look("skills");
        // The pointer held over a few nodes shows their tooltips.
        int shown = 0;
        for (int id : {84, 0, 86}) {
            auto* node = dynamic_cast<engine::Node2D*>(
                screen->skill_tree->get_node_or_null(SkillNode::NAME_PREFIX + std::to_string(id)));
            if (node == nullptr) continue;
            harness->move_mouse(node->get_global_transform_with_canvas().get_origin());
            harness->advance_seconds(0.5);
            for (engine::Node* child : screen->get_children())
                if (auto* t = dynamic_cast<SkillTooltip*>(child); t && !t->is_leaving()) {
                    look("skills: tooltip " + std::to_string(id), 0.1);
                    ++shown;
                }
        }
        if (shown == 0) unreachable("a skill tooltip");
        harness->move_mouse(engine::Vector2(2, 2));
    }

    // --- Glossary --------------------------------------------------------------------------------------
    Glossary* open_glossary() {
        MainMenu* menu = open_menu();
        if (menu == nullptr) return nullptr;
        click_at(menu->appendix_button);
        harness->advance_frames(3);
        return find<Glossary>("Glossary");
    }
    // Every hero, monster, item and spell of the glossary met, so that each has its page.
    void meet_everything(Glossary* g) {
        for (int c = 0; c < g->category_selector->get_item_count(); ++c) {
            choose(g->category_selector, c);
            for (GlossaryButton* entry : g->entries()) {
                const engine::Variant& r = entry->resource_to_share;
                std::string name;
                if (auto* cls = r.as_object<CharClass>()) name = cls->char_name;
                if (auto* item = r.as_object<ItemResource>()) name = item->item_name;
                if (auto* spell = r.as_object<MagicResource>()) name = spell->magic_name;
                if (!name.empty() && !gm->progress().glossary_unlocks.has(engine::Variant(name)))
                    gm->progress().glossary_unlocks.push_back(engine::Variant(name));
            }
        }
        escape();
    }

    void glossary() {
        Glossary* g = open_glossary();
        if (g == nullptr) return unreachable("the glossary");
        meet_everything(g);
        g = open_glossary();
        if (g == nullptr) return unreachable("the glossary");
        const int categories = g->category_selector->get_item_count();
        for (int c = 0; c < categories; ++c) {
            choose(g->category_selector, c);
            const std::string category = "glossary " + std::to_string(c);
            look(category, 0.3);
            for (GlossaryButton* entry : g->entries()) {
                if (entry->is_disabled() || !entry->is_visible_in_tree()) continue;
                // Scrolled to, as the wheel would, then pressed.
                g->list_scroller->set_v_scroll(entry->get_position().y - 40.0f);
                harness->advance_frames(2);
                click_at(entry);
                look(category + ": " + entry->get_name(), 0.1);
            }
        }
        escape();
    }

    // --- A battle --------------------------------------------------------------------------------------
    // A fresh run on the first map, with the lessons seen or not, one frame in.
    BattleScene* start_battle(bool lessons_seen) {
        // A battle of its own, whatever mode the party screen was left in.
        gm->run().game_mode = GameManager::BATTLE;
        gm->run().daily_run = false;
        gm->restart_game();
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, lessons_seen);
        gm->run().current_map = 1;
        // The battle rolls its stock and its foes from the walk's seed, whatever the screens before drew.
        services->rng().set_seed(WALK_SEED);
        if (harness->set_scene(BattleScene::PATH) != engine::OK) return nullptr;
        harness->advance_frames(1);
        return dynamic_cast<BattleScene*>(harness->get_scene());
    }
    // The run given up as the pause menu's Main Menu does: the HUD goes with the battle.
    void leave_battle() {
        if (HUD* hud = services->run_hud()) hud->on_quit_button_pressed();
        finish_fade();
        harness->advance_seconds(1.0);
    }

    void battle() {
        BattleScene* scene = start_battle(true);
        if (scene == nullptr) return unreachable("a battle");
        CharacterManager* d = scene->director();
        for (const char* cls : {"WARRIOR_CLASS_NAME", "RANGER_CLASS_NAME", "WIZARD_CLASS_NAME"})
            d->spawn_hero_from_dict(gm->heroes().create_hero(5.0, false, gm->get_char_resource(cls)), true,
                                    false);
        harness->advance_seconds(2.0);
        HUD* hud = services->run_hud();
        if (hud == nullptr) return unreachable("the battle HUD");
        look("battle HUD");
        tavern(hud);

        if (auto* items = dynamic_cast<ItemManager*>(scene->item_manager())) {
            for (const char* item :
                 {"fine_weapons", "heavy_weapons", "boots_of_speed", "cape_of_agility", "leech_fang",
                  "hooded_garb", "battle_horn", "blessed_chalice", "amulet_of_clarity", "hunter_s_mark",
                  "improved_staves", "manual_of_might"})
                items->add_item(std::string("resources/items/endless/") + item);
        }
        look("battle: item bar full");

        while (!d->map_started && harness->get_scene() == scene)
            harness->advance_frames(10);
        d->spawn_boss();
        d->spawn_boss();
        look("battle: boss bars", 1.5);

        escape();
        look("battle: pause menu");
        escape();

        // The idols offered are drawn from the seed too, however the fight before went in this build.
        services->rng().set_seed(WALK_SEED);
        if (d->add_idol()) {
            harness->advance_seconds(1.0);
            click_at(hud->idol_button());
            look("battle: idol choice", 2.0);
            escape();
        } else {
            unreachable("the idol choice");
        }

        // The sheet of a hero, its combat log, and the roster.
        // The fight goes on a while first, so that the hero's log holds more lines than its window shows.
        harness->advance_seconds(FULL_LOG_SECONDS);
        if (d->heroes().empty()) unreachable("a hero's sheet: no hero is left");
        if (!d->heroes().empty()) {
            Hero* hero = d->heroes().front();
            const engine::Vector2 at = hero->get_global_transform_with_canvas().get_origin();
            harness->move_mouse(at);
            harness->press_mouse(at, engine::MOUSE_BUTTON_RIGHT);
            harness->release_mouse(at, engine::MOUSE_BUTTON_RIGHT);
            harness->advance_seconds(1.0);
            if (auto* sheet = find<CharacterSheet>("CharacterSheet")) {
                look("battle: character sheet");
                click_at(sheet->combat_log_button);
                look("battle: combat log");
                auto* viewer = find<DamageHistory>("DamageHistory");
                if (viewer == nullptr) {
                    unreachable("the combat log");
                } else {
                    EXPECT_GT(viewer->list->get_size().y, viewer->list_scroll->get_size().y)
                        << "the combat log looked at is full: its list runs on past the window";
                }
                escape();
                escape();
            } else {
                unreachable("the character sheet");
            }
        }
        click_at(hud->roster_button());
        harness->advance_seconds(1.0);
        if (auto* tavern = dynamic_cast<Tavern*>(hud->tavern())) {
            if (engine::Control* roster_button = tavern->roster_button) {
                click_at(roster_button);
                look("battle: roster", 1.0);
                escape();
            } else {
                unreachable("the roster");
            }
        }
        escape();

        // Two evolved heroes and a full meter open the ascension screen.
        if (d->heroes().size() >= 2) {
            for (Hero* h : {d->heroes()[0], d->heroes()[1]}) {
                h->has_evolved = true;
                d->report_evolved(h);
            }
            // The kills of a short meter, as the battle counts them.
            d->ascension().set_kills_needed(4);
            d->ascension().increase(4.0);
            harness->advance_seconds(1.0);
            if (hud->ascension_button()->is_visible_in_tree() && !hud->ascension_button()->is_disabled()) {
                click_at(hud->ascension_button());
                look("battle: ascension", 2.0);
                escape();
            } else {
                unreachable("the ascension screen");
            }
        }

        leave_battle();
    }

    // The tavern as a player opens it a few waves in: coins to spend and places in the party, its
    // stock of heroes and items, one hero card turned to its stats, and two restocks bought.
    void tavern(HUD* hud) {
        auto* shop = dynamic_cast<Tavern*>(hud->tavern());
        if (shop == nullptr) return unreachable("the tavern");
        gm->get_coins(2000);
        click_at(hud->hire_button(), "the tavern button");
        look("battle: tavern open", 1.5);
        int stocked = 0;
        for (const PurchaseButton* card : shop->buttons)
            stocked += card->is_visible() && !card->character_dict.is_empty() ? 1 : 0;
        EXPECT_GE(stocked, 2) << "the tavern offers heroes";
        for (PurchaseButton* card : shop->buttons)
            if (card->is_visible() && !card->went_away) {
                click_at(card->purchase_button, "a hero card");
                look("battle: tavern hero stats", 0.3);
                click_at(card->purchase_button, "a hero card");
                break;
            }
        for (int restock = 1; restock <= 2; ++restock) {
            click_at(shop->refresh_button, "the tavern's refresh button");
            look("battle: tavern restocked " + std::to_string(restock), 2.0);
        }
        click_at(hud->hire_button(), "the tavern button");
        harness->advance_seconds(1.0);
    }

    // A skill gem landing: the tome hangs out with its count, under the tavern board's lower edge.
    void skill_gems() {
        if (start_battle(true) == nullptr) return unreachable("a battle");
        HUD* hud = services->run_hud();
        if (hud == nullptr) return unreachable("the battle HUD");
        harness->advance_seconds(1.0);
        hud->got_skill_gem(engine::Vector2(240, 150), 1234);
        harness->advance_seconds(1.9);
        look("battle: skill gems");
        leave_battle();
    }

    void tutorial() {
        if (start_battle(false) == nullptr) return unreachable("a battle with lessons");
        harness->advance_seconds(3.0);
        look("battle: tutorial");
        leave_battle();
    }

    // --- Statistics ------------------------------------------------------------------------------------
    void statistics() {
        struct Case {
            const char* name;
            bool success;
            bool daily;
        };
        for (const Case c : {Case{"statistics: won", true, false}, Case{"statistics: lost", false, false},
                             Case{"statistics: daily", false, true}}) {
            gm->run().game_mode = c.daily ? GameManager::ENDLESS : GameManager::BATTLE;
            gm->run().daily_run = c.daily;
            auto made = StatsScreen::create(services->screen_services());
            engine::Array heroes;
            for (const char* cls : {"KNIGHT_CLASS_NAME", "RANGER_CLASS_NAME", "WIZARD_CLASS_NAME"}) {
                engine::Dictionary h = DataCatalog::default_battle_stat_dict();
                h.set(keys::HERO_ID, std::string("Ann ") + cls);
                h.set(keys::HERO_NAME, "Ann");
                h.set(keys::CHARACTER_CLASS, cls);
                h.set(keys::BASE_CHARACTER_CLASS, cls);
                h.set(keys::DAMAGE_DEALT, 12345.0);
                h.set(keys::ENEMIES_KILLED, int64_t{40});
                heroes.append(h);
            }
            made->battle_stats_array = heroes;
            made->results_stats =
                engine::Dictionary{{"success", c.success},        {"map_name", "Forest"},
                                   {"kills", int64_t{412}},       {keys::DAMAGE_DEALT, 123456.0},
                                   {"wave_reached", int64_t{33}}, {"item_bought", int64_t{4}},
                                   {"highest_hero_level", 17.0},  {"coins_collected", 2500.0},
                                   {"skill_gems_collected", 3.0}, {"mvp", "Ann"},
                                   {"mvp_kills", 40.0},           {"mvp_assists", 12.0}};
            harness->set_scene_as(std::move(made));
            look(c.name, StatsScreen::SLIDE_SECONDS + 0.5);
        }
        gm->run().daily_run = false;
    }

    // --- The adventure ---------------------------------------------------------------------------------
    // A reward of the route's own list with the amount a card rolled.
    engine::Ref<MapReward> rolled(const char* file, int64_t amount) const {
        engine::Ref<MapReward> r =
            services->records().load<MapReward>(std::string("resources/map_rewards/") + file)->duplicate();
        r->this_reward_amount = amount;
        return r;
    }
    // Waits until the reward screen shows this panel with Continue open to presses.
    bool reward_panel_shown(AfterBattleScreen* screen, int64_t panel) {
        return wait_for([&] {
            return reward() == screen && screen->current_screen == panel &&
                   !screen->parts().continue_button->is_disabled();
        });
    }

    // The route's first step with its three cards, the last step with the final boss, and the reward
    // screen after a battle: the loot, then a hero, an item and a skill to pick (each skipped by the two
    // presses of Continue; the first shows its confirmation).
    void adventure_route() {
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        start_run();
        if (route() == nullptr || !route()->step_shown) return unreachable("the adventure's route");
        look("adventure: route");

        adventure->run.current_map_rewards = {rolled("hero", 1), rolled("common_item", 1), rolled("skill", 1),
                                              rolled("wood", 40), rolled("blueprint", 1)};
        adventure->run.current_loot =
            engine::Array{int64_t{230}, int64_t{60}, int64_t{130}, int64_t{0}, int64_t{700}, int64_t{1200}};
        services->fade_manager()->fade_to_scene(TraverseScreen::PATH);
        AfterBattleScreen* screen = nullptr;
        if (!wait_for([&] {
                return (screen = reward()) != nullptr && !screen->parts().continue_button->is_disabled();
            }))
            return unreachable("the reward screen");
        look("adventure: rewards loot", 0.5);
        // The first press shows every row and the totals, the next goes on to the picks.
        click_at(screen->parts().continue_button);
        if (!wait_for(
                [&] { return screen->totals_shown && !screen->parts().continue_button->is_disabled(); }))
            return unreachable("the loot's totals");
        // Continue is pressed once the window has come to rest after the totals.
        look("adventure: rewards totals", 0.5);
        click_at(screen->parts().continue_button);
        for (const auto& [panel, name] : {std::pair{AfterBattleScreen::HERO, "adventure: rewards hero"},
                                          std::pair{AfterBattleScreen::ITEM, "adventure: rewards item"},
                                          std::pair{AfterBattleScreen::SKILL, "adventure: rewards skill"}}) {
            if (!reward_panel_shown(screen, panel)) return unreachable(name);
            look(name, 0.5);
            click_at(screen->parts().continue_button);
            if (panel == AfterBattleScreen::HERO) look("adventure: rewards skip", 0.1);
            click_at(screen->parts().continue_button);
        }
        if (shown_route() == nullptr) return unreachable("the route after the rewards");

        adventure->run.current_battle = TraverseScreen::FINAL_STEP - 1;
        if (open_route() == nullptr) return unreachable("the route's last step");
        look("adventure: final step");
    }

    // --- The verdict -----------------------------------------------------------------------------------
    static bool in_locales(const KnownFinding& k, const std::string& locale) {
        std::string_view list = k.locale;
        while (!list.empty()) {
            const size_t space = list.find(' ');
            if (glob_match(list.substr(0, space), locale)) return true;
            if (space == std::string_view::npos) break;
            list.remove_prefix(space + 1);
        }
        return false;
    }
    static bool known(const KnownFinding& k, const LayoutFinding& f, const std::string& locale) {
        return in_locales(k, locale) && glob_match(k.screen, f.screen) && glob_match(k.path, f.path);
    }

    void report() {
        std::string unknown, listing;
        std::vector<bool> seen(std::size(KNOWN), false);
        for (const LayoutFinding& f : findings_) {
            listing += f.describe() + "\n";
            bool listed = false;
            for (size_t k = 0; k < std::size(KNOWN); ++k)
                if (known(KNOWN[k], f, locale_)) {
                    seen[k] = true;
                    listed = true;
                }
            if (!listed) unknown += "  " + f.describe() + "\n";
        }
        std::string gone;
        for (size_t k = 0; k < std::size(KNOWN); ++k)
            if (!seen[k] && in_locales(KNOWN[k], locale_))
                gone += std::string("  {\"") + KNOWN[k].screen + "\", \"" + KNOWN[k].path + "\", \"" +
                        KNOWN[k].locale + "\"}\n";
        if (const char* dir = std::getenv("ROWGUARD_LAYOUT_FINDINGS_DIR")) {
            std::ofstream out(std::string(dir) + "/findings_" + locale_ + ".txt");
            out << "screens looked at: " << looked_.size() << "\n" << listing;
        }
        EXPECT_TRUE(unknown.empty()) << "findings not on the list of known ones in " << locale_ << ":\n"
                                     << unknown;
        EXPECT_TRUE(gone.empty()) << "known findings that no longer occur in " << locale_
                                  << " (take them off the list):\n"
                                  << gone;
        EXPECT_GE(looked_.size(), 30u) << "the walk looked at every screen";
    }

    std::string locale_;
    std::vector<LayoutFinding> findings_;
    std::vector<std::string> looked_;
};

class EveryScreen : public EveryScreenWalk {};

TEST_F(EveryScreen, InEnglish) {
    walk("en");
}

class EveryScreenInLocale : public EveryScreenWalk, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryScreenInLocale, Walk) {
    walk(GetParam());
}

std::vector<std::string> translated_locales() {
    std::vector<std::string> out;
    for (std::string_view locale : GameManager::added_languages)
        if (locale != "en") out.emplace_back(locale);
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, EveryScreenInLocale, ::testing::ValuesIn(translated_locales()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
} // namespace game
