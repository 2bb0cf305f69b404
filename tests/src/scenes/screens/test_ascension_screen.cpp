/*
 * Runs the ascension screen against a real party of battle heroes, with a recording spawner and a
 * recording audio manager in place of the battle director and the sound. A test makes evolved
 * heroes, opens the screen with them, drags figures onto the two plinths and checks the pair, the
 * result and what the battle looks like after the screen closes. Figures keep the order of the
 * heroes passed in, so figure(0) belongs to the first hero. The screen frees itself when it
 * closes, so closing is checked through a weak reference. A last test at the end covers the small
 * display of an ascended class by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../uikit/uikit_test_support.h"
#include "common/game_fakes.h"
#include "common/hero_test_support.h"
#include "common/io_test_support.h"
#include "common/record_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/render/image.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_registry.h"
#include "engine/ui/texture_rect.h"
#include "resources/connection_faults.h"
#include "resources/keys/unit_keys.h"
#include "resources/record_loader.h"
#include "scenes/managers/ascension_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/ascension_figure.h"
#include "scenes/screens/ascension_input.h"
#include "scenes/screens/ascension_preview_figure.h"
#include "scenes/screens/ascension_screen.h"
#include "scenes/screens/ascension_stand_point.h"
#include "services/file_manager.h"

namespace game {
namespace {

using engine::Ref;
using engine::Vector2;
using engine::WeakRef;

// The battle director as the screen sees it: it records the heroes it is asked to spawn.
class RecordingSpawner : public engine::Node, public AscensionHeroSpawner {
public:
    RecordingSpawner() : engine::Node("CharacterManager") {}
    std::vector<engine::Dictionary> spawned;
    // The dictionary is kept and no hero is created, so after an ascension the battle holds just
    // the heroes that were there before and did not leave.
    void spawn_hero_from_dict(const engine::Dictionary& hero_dict, bool, bool) override {
        spawned.push_back(hero_dict);
    }
};

class AscensionScreenTest : public testing::HeroTest {
protected:
    TempUserDir user_dir;
    void SetUp() override {
        // The base set-up comes first because it provides the harness, the scene and the game
        // manager used below.
        HeroTest::SetUp();
        engine::Node* root = harness->tree().get_root();
        game = gm;
        engine::TranslationServer::singleton().set_locale("en");
        audio = root->add_child(std::make_unique<testing::RecordingAudioManager>());
        spawner = scene->create_child<RecordingSpawner>();
        // Four of ten places are taken, so a normal ascension has room: two heroes leave and one
        // joins, which gives 3.
        game->resources().supply_max = 10;
        game->resources().supply_current = 4;
    }
    // The screen's game state keeps its files, in a user folder of the test's own.
    FileManager* make_file_manager(engine::Node* root) override { return root->create_child<FileManager>(); }
    void TearDown() override {
        // The registry is a singleton shared by the whole process, and one test registers a
        // glossary that refers to its own local log. Taking it out here keeps later tests from
        // calling into that log, even if the test stopped early.
        engine::SceneRegistry::get_singleton().unregister_scene(GameManager::GLOSSARY_SCENE);
        HeroTest::TearDown();
    }

    // The record comes from a set shared between tests, so it must not be changed by a test.
    static Ref<CharClass> record(const std::string& name) {
        Ref<CharClass> c = game::shared_test_records()->load<CharClass>("resources/heroes/" + name);
        EXPECT_TRUE(c) << name;
        return c;
    }
    // An evolved hero of a shipped class, standing in the battle away from the screen's figures.
    Hero* evolved(const std::string& cls, double level = 5.0) {
        // The number of heroes in the battle makes each name unique and moves each hero one pixel
        // on: a cleric added as the third is "cleric2" at x = 602.
        const int n = static_cast<int>(director->heroes.size());
        return add_hero(record(cls), cls + std::to_string(n), level, Vector2(600.0f + float(n), 300.0f),
                        nullptr, true, [](Hero& h) { h.has_evolved = true; });
    }
    // Opens the screen with these heroes and waits until every figure stands on its point.
    AscensionScreen* open(const std::vector<Hero*>& heroes) {
        // The battle and the heroes are handed over before add_child, so the screen has them when
        // it enters the tree.
        auto made = AscensionScreen::create(harness->tree().translations());
        made->set_battle(game, audio, ServiceRef<AscensionHeroSpawner>(spawner));
        for (Hero* h : heroes)
            made->characters.emplace_back(h);
        screen = scene->add_child(std::move(made));
        screen_ref = WeakRef<AscensionScreen>(screen);
        // The signals are counted and not just noted, so a test can tell one exchange from two
        // after a double click.
        screen->finished.connect(screen, [this] { ++finished; });
        screen->cancelled.connect(screen, [this] { ++cancelled; });
        // At most 600 frames are spent waiting, so a figure that never arrives fails the check
        // below instead of hanging the run.
        for (int i = 0; i < 600 && !settled(); ++i)
            harness->advance_frames(1);
        EXPECT_TRUE(settled());
        harness->advance_seconds(0.6); // the plinths land
        return screen;
    }
    // The state is checked first because none_of is also true for an empty list: before the first
    // figure has entered, nobody is walking either.
    bool settled() const {
        if (screen->get_state() != AscensionScreen::State::CHOOSING) return false;
        return std::none_of(screen->ascension_characters.begin(), screen->ascension_characters.end(),
                            [](AscensionFigure* f) { return f->is_walking(); });
    }
    AscensionFigure* figure(size_t i) const { return screen->ascension_characters.at(i); }
    // Press and hold on a figure, carry it to a place, let go, and wait for it to walk home.
    void drag(AscensionFigure* f, Vector2 to) {
        // The button is held for 0.25 s before the move, which lifts the figure, as a press
        // without a hold is a mere click. The second afterwards covers the walk to its new place.
        harness->drag(f->get_global_position(), to, 6, engine::MOUSE_BUTTON_LEFT, 0.25);
        harness->advance_seconds(1.0);
    }
    // The first figure goes to plinth 1 and the second to plinth 2, so they become char1 and char2
    // in this order.
    void to_plinths(AscensionFigure* a, AscensionFigure* b) {
        drag(a, screen->plinth_point1->get_global_position());
        drag(b, screen->plinth_point2->get_global_position());
    }
    void click(engine::Control* c) {
        harness->click(c->get_global_position() + c->get_size() * 0.5f);
        harness->advance_frames(1);
    }
    // Runs frames until the continue button shows (at most five seconds); the frames it took.
    int wait_for_continue() {
        // Gives 0 when the button is already visible and 300 when it never shows. The helper does
        // not fail by itself, so callers notice a timeout through their later checks.
        int frames = 0;
        while (!screen->continue_button->is_visible() && frames < 300) {
            harness->advance_frames(1);
            ++frames;
        }
        return frames;
    }
    int sound_count(std::string_view file) const {
        const std::vector<std::string> files = audio->files();
        return static_cast<int>(std::count(files.begin(), files.end(), std::string(file)));
    }

    TempUserDir dir;
    GameManager* game = nullptr;
    testing::RecordingAudioManager* audio = nullptr;
    RecordingSpawner* spawner = nullptr;
    AscensionScreen* screen = nullptr;
    // Tells whether the screen still exists. The plain pointer above dangles once the screen has
    // closed and must not be used then.
    WeakRef<AscensionScreen> screen_ref;
    int finished = 0;
    int cancelled = 0;
};

// Two different classes make a pair and the same class twice does not, except for peasants, who
// can ascend just with each other. A peasant on either plinth also changes the header, whether the
// pair is valid or not.
TEST_F(AscensionScreenTest, PairValidity) {
    struct Case {
        const char* a;
        const char* b;
        bool valid;
        const char* header;
    };
    const Case cases[] = {
        {"warrior", "wizard", true, AscensionScreen::HEADER_KEY},
        {"warrior", "warrior", false, AscensionScreen::HEADER_KEY},
        {"peasant", "warrior", false, AscensionScreen::PEASANT_HEADER_KEY},
        {"peasant", "peasant", true, AscensionScreen::PEASANT_HEADER_KEY},
    };
    // Each round opens a new screen with two new heroes. Those of earlier rounds stay in the
    // battle but are not passed to the screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " + " + c.b);
        Hero* a = evolved(c.a);
        Hero* b = evolved(c.b);
        open({a, b});
        to_plinths(figure(0), figure(1));
        ASSERT_EQ(screen->char1, figure(0));
        ASSERT_EQ(screen->char2, figure(1));
        EXPECT_EQ(screen->header->get_tr_key(), c.header);
        EXPECT_EQ(screen->is_pair_valid(), c.valid);
        EXPECT_EQ(screen->is_result_shown(), c.valid);
        EXPECT_EQ(screen->ascend_button->is_visible(), c.valid);
        if (c.valid) {
            ASSERT_TRUE(screen->ascended_resource);
            // The saved class names are in alphabetical order whatever the plinths, so the
            // expected pair is sorted before comparing.
            std::vector<std::string> from{a->character_class_name, b->character_class_name};
            std::sort(from.begin(), from.end());
            EXPECT_EQ(screen->ascended_resource->saved.ascended_from, from);
            EXPECT_EQ(screen->outcome.result_holder->get_position(),
                      screen->outcome.result_final->get_position());
        } else {
            // For a refused pair the result panel must not have reached its final place, even
            // though both plinths are taken.
            EXPECT_NE(screen->outcome.result_holder->get_position(),
                      screen->outcome.result_final->get_position());
        }
        click(screen->cancel_button);
        // Half a second is longer than the closing slide, after which the screen must have freed
        // itself.
        harness->advance_seconds(0.5);
        EXPECT_FALSE(screen_ref.is_valid());
    }
}

// A game state never handed the ascension builder: the pair is refused and the fault reported.
TEST_F(AscensionScreenTest, WithoutTheBuilderAPairIsRefusedAndTheFaultReported) {
    // Taking the builder away turns a pair that is valid elsewhere, warrior and wizard, into a
    // refused one.
    game->set_ascensions(nullptr);
    // The fault list is static, so it is emptied before the test to count its own faults and again
    // at the end to leave none for later tests.
    ConnectionFaults::clear();
    open({evolved("warrior"), evolved("wizard")});
    to_plinths(figure(0), figure(1));
    EXPECT_FALSE(screen->is_pair_valid());
    EXPECT_FALSE(screen->is_result_shown());
    EXPECT_FALSE(screen->ascended_resource);
    bool reported = false;
    for (const ConnectionFaults::Fault& fault : ConnectionFaults::faults())
        reported |= fault.what == "ascension builder" && fault.where == "game state";
    EXPECT_TRUE(reported) << ConnectionFaults::describe();
    ConnectionFaults::clear();
}

// Follows one ascension from the preview to the exchange. The third hero takes no part and must
// still be in the battle at the end.
TEST_F(AscensionScreenTest, AscendReplacesTheTwoHeroesByTheNewOne) {
    Hero* warrior = evolved("warrior", 7.0);
    Hero* wizard = evolved("wizard", 12.0);
    Hero* bystander = evolved("cleric", 3.0);
    // The two heroes are freed by the exchange, so whether they still exist can be asked through
    // weak references alone.
    WeakRef<Hero> warrior_ref(warrior), wizard_ref(wizard);
    open({warrior, wizard, bystander});
    to_plinths(figure(0), figure(1));
    ASSERT_TRUE(screen->is_pair_valid());
    // The preview: the combined class, its icon, not yet discovered.
    ASSERT_TRUE(screen->ascended_resource);
    EXPECT_TRUE(screen->ascended_resource->ascension_class);
    EXPECT_TRUE(screen->outcome.result_char_icon->get_texture());
    EXPECT_EQ(screen->outcome.result_char_name_label->get_tr_key(), AscensionScreen::UNKNOWN_RESULT_KEY);
    // Levels 7 and 12 must give 13, and the spawned hero is checked for the same number further
    // down.
    EXPECT_DOUBLE_EQ(screen->ascended_hero.get("level").as_float(), 13.0);

    // Two quick clicks on the ascend button start one ascension.
    const Vector2 ascend_at =
        screen->ascend_button->get_global_position() + screen->ascend_button->get_size() * 0.5f;
    // The second click arrives with the ascension already begun. It must not start another one,
    // which the single count of each sound proves.
    harness->click(ascend_at);
    harness->click(ascend_at);
    wait_for_continue();
    EXPECT_EQ(sound_count(AudioManager::ASCEND_SFX), 1);
    EXPECT_EQ(sound_count(AudioManager::COMBINE_SUCCESS_SFX), 1);
    EXPECT_TRUE(screen->outcome.ascended_sprite->is_visible());
    EXPECT_EQ(screen->outcome.class_name_label->get_tr_key(), screen->ascended_resource->char_name);
    EXPECT_EQ(screen->outcome.ascended_name->get_text(),
              screen->ascended_hero.get(keys::HERO_NAME).as_string());
    // Neither figure can be picked up any more.
    EXPECT_FALSE(figure(2)->is_pickable());

    // Two quick clicks on continue: one exchange.
    const Vector2 continue_at =
        screen->continue_button->get_global_position() + screen->continue_button->get_size() * 0.5f;
    harness->click(continue_at);
    harness->click(continue_at);
    harness->advance_seconds(1.0);

    // One entry, although continue was clicked twice.
    ASSERT_EQ(spawner->spawned.size(), 1u);
    const engine::Dictionary& joined = spawner->spawned[0];
    EXPECT_DOUBLE_EQ(joined.get("level").as_float(), 13.0);
    EXPECT_TRUE(joined.get(keys::IS_ASCENDED).as_bool());
    EXPECT_EQ(joined.get(keys::ASCENDED_CLASS1).as_string(), "WARRIOR_CLASS_NAME");
    EXPECT_EQ(joined.get(keys::ASCENDED_CLASS2).as_string(), "WIZARD_CLASS_NAME");
    // Both left by ascension (statistics say "ascended", 3) and the party lost one place of supply.
    EXPECT_FALSE(warrior_ref.is_valid());
    EXPECT_FALSE(wizard_ref.is_valid());
    ASSERT_EQ(director->dead_hero_stats.size(), 2u);
    for (const engine::Dictionary& stats : director->dead_hero_stats)
        EXPECT_EQ(stats.get(keys::ALIVE).as_int(), 3);
    // Two of the four places come back and the new hero takes one: 4 - 2 + 1 = 3.
    EXPECT_EQ(game->resources().supply_current, 3);
    // The bystander is alone because the recording spawner creates no hero for the dictionary it
    // gets.
    EXPECT_EQ(director->heroes, std::vector<Character*>{bystander});
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(screen_ref.is_valid());
}

TEST_F(AscensionScreenTest, CancelLeavesThePartyUnchanged) {
    // The same promise is checked for both ways out, the button and the call from outside. Heroes
    // of the first round stay in the battle, so the list to compare with is taken anew each time.
    for (bool remote : {false, true}) {
        SCOPED_TRACE(remote ? "cancel_remotely" : "cancel button");
        finished = cancelled = 0;
        Hero* a = evolved("warrior");
        Hero* b = evolved("wizard");
        const std::vector<Character*> heroes_before = director->heroes;
        open({a, b});
        to_plinths(figure(0), figure(1));
        ASSERT_TRUE(screen->is_pair_valid());
        if (remote) {
            screen->cancel_remotely();
        } else {
            click(screen->cancel_button);
        }
        harness->advance_seconds(0.5);
        EXPECT_EQ(cancelled, 1);
        EXPECT_EQ(finished, 0);
        EXPECT_FALSE(screen_ref.is_valid());
        // Both the heroes and their order must be the same as before the screen opened.
        EXPECT_EQ(director->heroes, heroes_before);
        EXPECT_TRUE(spawner->spawned.empty());
        EXPECT_TRUE(director->dead_hero_stats.empty());
        EXPECT_EQ(game->resources().supply_current, 4);
    }
}

// Walks one screen through a chain of moves in which each step builds on the plinths left by the
// one before, so the drags cannot be reordered.
TEST_F(AscensionScreenTest, EmptyPlinthDraggingOffAndSwappingOnto) {
    Hero* warrior = evolved("warrior");
    Hero* wizard = evolved("wizard");
    Hero* cleric = evolved("cleric");
    open({warrior, wizard, cleric});
    drag(figure(0), screen->plinth_point1->get_global_position());
    EXPECT_EQ(screen->char1, figure(0));
    EXPECT_FALSE(screen->is_result_shown()) << "one plinth is empty";
    EXPECT_FALSE(screen->ascend_button->is_visible());

    drag(figure(1), screen->plinth_point2->get_global_position());
    ASSERT_TRUE(screen->is_result_shown());

    // Back onto its own stand point: the plinth empties and the result goes.
    drag(figure(1), screen->stand_points[1]->get_global_position());
    // An emptied plinth is a null figure, and the figure's place is its own stand point again.
    EXPECT_EQ(screen->char2, nullptr);
    EXPECT_EQ(figure(1)->position_node, screen->stand_points[1]);
    EXPECT_FALSE(screen->is_result_shown());
    EXPECT_FALSE(screen->ascend_button->is_visible());

    drag(figure(1), screen->plinth_point2->get_global_position());
    ASSERT_TRUE(screen->is_pair_valid());
    // The cleric dropped onto the wizard: the two swap, and the result is the new pair's.
    drag(figure(2), screen->plinth_point2->get_global_position());
    // The wizard does not go back to point 1, where it came from, but takes the point the cleric
    // left, number 2.
    EXPECT_EQ(screen->char2, figure(2));
    EXPECT_EQ(figure(1)->position_node, screen->stand_points[2]);
    ASSERT_TRUE(screen->is_pair_valid());
    // Warrior and cleric are now on the plinths, and the names come out sorted, so the cleric is
    // first.
    EXPECT_EQ(screen->ascended_resource->saved.ascended_from,
              (std::vector<std::string>{"CLERIC_CLASS_NAME", "WARRIOR_CLASS_NAME"}));
    EXPECT_TRUE(screen->ascend_button->is_visible());

    // Swapping the two plinth figures keeps a pair of two different figures.
    drag(figure(0), screen->plinth_point2->get_global_position());
    // The warrior was carried from plinth 1 onto the cleric on plinth 2, so the two figures trade
    // places and neither plinth is left empty.
    EXPECT_EQ(screen->char1, figure(2));
    EXPECT_EQ(screen->char2, figure(0));
    EXPECT_TRUE(screen->is_pair_valid());
}

TEST_F(AscensionScreenTest, HeroLeavingTheBattleTakesItsFigureAndThePairAway) {
    Hero* warrior = evolved("warrior");
    Hero* wizard = evolved("wizard");
    open({warrior, wizard});
    to_plinths(figure(0), figure(1));
    ASSERT_TRUE(screen->is_pair_valid());
    AscensionFigure* wizard_figure = figure(1);
    // Taken before the hero leaves, because its figure is freed with it and the plain pointer
    // cannot be asked afterwards.
    WeakRef<AscensionFigure> wizard_figure_ref(wizard_figure);
    wizard->leave_play();
    harness->advance_seconds(0.5);
    EXPECT_FALSE(wizard_figure_ref.is_valid());
    EXPECT_EQ(screen->ascension_characters.size(), 1u);
    EXPECT_EQ(screen->char2, nullptr);
    EXPECT_FALSE(screen->plinth_point2->occupied);
    EXPECT_FALSE(screen->is_pair_valid());
    EXPECT_FALSE(screen->is_result_shown());
    EXPECT_FALSE(screen->ascend_button->is_visible());
    // The button is hidden and cannot be clicked, so its handler is called directly. Without a
    // valid pair it must do nothing and leave the screen in its choosing state.
    screen->_on_ascend_button_pressed();
    EXPECT_EQ(screen->get_state(), AscensionScreen::State::CHOOSING);
}

// The wizard leaves when the ascension has played but continue has not been pressed yet. The
// exchange must check both heroes again at that moment, and it ends as a cancel.
TEST_F(AscensionScreenTest, HeroLeavingDuringTheAscensionCancelsTheExchange) {
    Hero* warrior = evolved("warrior");
    Hero* wizard = evolved("wizard");
    WeakRef<Hero> warrior_ref(warrior);
    open({warrior, wizard});
    to_plinths(figure(0), figure(1));
    click(screen->ascend_button);
    wait_for_continue();
    wizard->leave_play();
    harness->advance_frames(2);
    // Read after the wizard has left, so a change caused by its leaving is not taken for one made
    // by the exchange.
    const int64_t supply = game->resources().supply_current;
    click(screen->continue_button);
    harness->advance_seconds(1.0);
    EXPECT_TRUE(spawner->spawned.empty());
    EXPECT_TRUE(warrior_ref.is_valid()) << "the remaining hero stays";
    EXPECT_EQ(game->resources().supply_current, supply);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(finished, 0);
}

TEST_F(AscensionScreenTest, FullSupplyStillCountsTheAscendedHero) {
    // More heroes than places (the places were lowered during the run): the new hero takes the place
    // the first hero gave back even though the count stays above the limit.
    game->resources().supply_max = 2;
    game->resources().supply_current = 4;
    open({evolved("warrior"), evolved("wizard")});
    to_plinths(figure(0), figure(1));
    click(screen->ascend_button);
    wait_for_continue();
    // The capture starts after the ascension has played, so the one expected warning belongs to
    // the click on continue.
    engine::LogCapture log;
    click(screen->continue_button);
    EXPECT_EQ(spawner->spawned.size(), 1u);
    EXPECT_EQ(game->resources().supply_current, 3) << "two heroes left, one joined";
    EXPECT_EQ(log.warning_count(), 1u);
}

// Points are counted from 0, so the 23rd has index 22. A party of 22 finds the points from there
// on disabled, a party of 23 finds every point usable.
TEST_F(AscensionScreenTest, StandPointsFromThe23rdOpenOnlyForLargerParties) {
    for (int count : {22, 23}) {
        SCOPED_TRACE(count);
        std::vector<Hero*> heroes;
        for (int i = 0; i < count; ++i)
            heroes.push_back(evolved(i % 2 ? "warrior" : "wizard"));
        open(heroes);
        ASSERT_EQ(screen->ascension_characters.size(), static_cast<size_t>(count));
        for (size_t i = 0; i < screen->stand_points.size(); ++i)
            EXPECT_EQ(screen->stand_points[i]->disable, count == 22 && i >= 22) << i;
        // While a figure is carried, a free point past the 22nd opens only for the larger party.
        AscensionFigure* f = figure(0);
        // The mouse is pressed and held without moving, which lifts the figure and keeps it
        // carried while the zones are checked.
        harness->press_mouse(f->get_global_position());
        harness->advance_seconds(0.25);
        ASSERT_TRUE(f->is_carried());
        EXPECT_EQ(screen->stand_points[30]->is_zone_open(), count == 23);
        EXPECT_TRUE(screen->stand_points[0]->is_zone_open()) << "the carried figure's own point";
        // Released where it was lifted, the figure goes back to its own point.
        harness->release_mouse(f->get_global_position());
        harness->advance_seconds(0.5);
        // The screen is closed before the heroes leave, so their leaving does not disturb figures
        // on an open screen. The battle is then empty for the larger party.
        screen->cancel_remotely();
        harness->advance_seconds(0.5);
        for (Hero* h : heroes)
            h->leave_play();
        harness->advance_frames(2);
    }
}

TEST_F(AscensionScreenTest, DiscoveredPairShowsItsClassAndOpensTheGlossary) {
    testing::CallLog calls;
    // The fake glossary writes into the local log by reference. TearDown removes the registration
    // when the test is over.
    engine::SceneRegistry::get_singleton().register_scene(std::string(GameManager::GLOSSARY_SCENE), [&calls] {
        return std::make_unique<testing::FakeGlossary>(&calls);
    });
    // Undiscovered: a black icon, "???", and the glossary button takes no clicks.
    open({evolved("warrior"), evolved("wizard")});
    to_plinths(figure(0), figure(1));
    ASSERT_TRUE(screen->is_result_shown());
    EXPECT_FALSE(screen->is_result_discovered());
    EXPECT_EQ(screen->outcome.result_char_icon->get_self_modulate(), engine::Color(0, 0, 0, 1));
    EXPECT_EQ(screen->outcome.result_char_name_label->get_tr_key(), "???");
    click(screen->glossary_button);
    // An empty log proves that the click on an undiscovered result did not open the glossary.
    EXPECT_TRUE(calls.empty());
    screen->cancel_remotely();
    harness->advance_seconds(0.5);

    // Discovery is stored in the game state under the key of the class pair, so it is unlocked
    // between two screens and the second one must find it.
    game->unlock_glossary(AscensionManager::get_ascension_key("WARRIOR_CLASS_NAME", "WIZARD_CLASS_NAME"));
    open({evolved("warrior"), evolved("wizard")});
    to_plinths(figure(0), figure(1));
    ASSERT_TRUE(screen->is_result_discovered());
    EXPECT_EQ(screen->outcome.result_char_icon->get_self_modulate(), engine::Color(1, 1, 1, 1));
    ASSERT_TRUE(screen->ascended_resource);
    EXPECT_EQ(screen->outcome.result_char_name_label->get_tr_key(), screen->ascended_resource->char_name);
    // The shown name is the class's display name, never its pair key.
    EXPECT_NE(screen->outcome.result_char_name_label->get_tr_key(),
              screen->ascended_hero.get(keys::BASE_CLASS).as_string());
    EXPECT_FALSE(screen->outcome.result_char_name_label->get_tr_key().empty());
    click(screen->glossary_button);
    ASSERT_EQ(calls.size(), 1u);
    // The tail of the logged call pins the last four arguments, and the rest of the text is left
    // open.
    EXPECT_NE(calls[0].find(", true, true, false)"), std::string::npos) << calls[0];
}

// Runs the same ascension twice, without and with an extra click, and compares the frames each
// takes until the continue button shows.
TEST_F(AscensionScreenTest, ClickingDuringTheAscensionSpeedsUpTheRest) {
    int frames[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        const bool click_during = run == 1;
        open({evolved("warrior"), evolved("wizard")});
        to_plinths(figure(0), figure(1));
        click(screen->ascend_button);
        // Sent straight after the click on ascend, so it lands while the ascension is playing.
        if (click_during) harness->click(Vector2(400.0f, 250.0f));
        frames[run] = wait_for_continue();
        // Let the ascension end: a click on continue while it plays would speed it up too.
        harness->advance_seconds(0.5);
        EXPECT_DOUBLE_EQ(screen->animater->get_speed_scale(),
                         click_during ? AscensionScreen::FAST_SPEED : 1.0);
        click(screen->continue_button);
        // Counts the frames until the screen is gone, with 120 as a bound in case it never closes.
        int closing = 0;
        while (screen_ref.is_valid() && closing < 120) {
            harness->advance_frames(1);
            ++closing;
        }
        EXPECT_FALSE(screen_ref.is_valid());
        // The closing slide of 0.3 s takes 18 frames at normal speed (the click itself takes four).
        if (click_during) {
            // The faster speed also holds for the closing slide, so hardly any of it is left once
            // the click's own frames have passed.
            EXPECT_LE(closing, 4);
        } else {
            // Of the 18 frames at normal speed about four pass inside the click, which leaves 14
            // or so, hence a lower bound of 12.
            EXPECT_GE(closing, 12);
        }
    }
    // The hurried run must be more than three times as fast as the other.
    EXPECT_LT(frames[1] * 3, frames[0]);
}

TEST_F(AscensionScreenTest, TheBattleBehindTheScreenIsNotClicked) {
    Hero* warrior = evolved("warrior");
    Hero* wizard = evolved("wizard");
    open({warrior, wizard});
    // A hero of the battle standing right under the first figure.
    Hero* behind = add_hero(record("cleric"), "behind", 5.0, figure(0)->get_global_position());
    scene->move_child(behind, 0); // the battle's units come before the screen in the tree
    // An inactive hero could not be grabbed anyway, and the test would then prove nothing.
    ASSERT_TRUE(behind->active);
    int battle_grabs = 0;
    game->hero_grabbed.connect(behind, [&battle_grabs](engine::Node*) { ++battle_grabs; });
    drag(figure(0), screen->plinth_point1->get_global_position());
    EXPECT_EQ(screen->char1, figure(0));
    EXPECT_EQ(battle_grabs, 0);
    // The hero behind must still be exactly where it was placed, on the first figure's point,
    // although the drag began on top of it.
    EXPECT_EQ(behind->get_global_position(), screen->stand_points[0]->get_global_position());
}

// Does not use open(), which waits until the figures stand. Here they have to be caught while
// still walking.
TEST_F(AscensionScreenTest, FiguresWalkInFromTheNearerEntrance) {
    std::vector<Hero*> heroes;
    for (int i = 0; i < 4; ++i)
        heroes.push_back(evolved("warrior"));
    auto made = AscensionScreen::create(harness->tree().translations());
    made->set_battle(game, audio, ServiceRef<AscensionHeroSpawner>(spawner));
    for (Hero* h : heroes)
        made->characters.emplace_back(h);
    screen = scene->add_child(std::move(made));
    harness->advance_seconds(0.45); // the slide-in and the first figure
    ASSERT_FALSE(screen->ascension_characters.empty());
    AscensionFigure* first = figure(0);
    // Still left of its point, the first figure must have come from the left entrance.
    EXPECT_LT(first->get_global_position().x, screen->stand_points[0]->get_global_position().x);
    // Figures enter one after another, so up to 120 frames are allowed for the fourth. The loop
    // stops as soon as it appears, while it is still on its way.
    for (int i = 0; i < 120 && screen->ascension_characters.size() < 4; ++i)
        harness->advance_frames(1);
    ASSERT_EQ(screen->ascension_characters.size(), 4u);
    // Point 3 lies right of the split: its figure comes from the right.
    EXPECT_GT(figure(3)->get_global_position().x, screen->stand_points[3]->get_global_position().x);
    EXPECT_EQ(figure(0)->input_layer, AscensionScreen::FIGURE_INPUT_LAYER);
    EXPECT_EQ(screen->stand_points[3]->id, 3);
}

} // namespace
} // namespace game

namespace game {
namespace {

// The display needs no battle, so a bare harness is enough, with a user folder for the picture
// made by the test.
class TempAscendedCharTest : public ::testing::Test {
protected:
    TempUserDir dir;
    engine::testing::Harness harness;
};

TEST_F(TempAscendedCharTest, ShowsTheClassStripAsSquareFramesAndItsName) {
    // A width of 100 is no multiple of 32 on purpose: three frames use 96 pixels, and the 4 left
    // over must not become a fourth.
    engine::Image strip = engine::Image::create(100, 32);
    strip.fill(engine::Color(1, 0, 0, 1));
    const std::string path = engine::path::join(engine::path::user_dir(), "strip.png");
    ASSERT_EQ(strip.save_png(path), engine::OK);
    auto cls = engine::make_ref<CharClass>();
    cls->char_name = "Brave Sorcerer";
    cls->art.char_texture = path;

    auto* root = harness.set_scene(std::make_unique<engine::Node>("Bench"));
    auto with_class = std::make_unique<TempAscendedChar>(harness.tree().translations());
    // The class is set before the node enters the tree, so it is there when the display is built.
    // The second node gets none, to show the empty case.
    with_class->char_resource = cls;
    TempAscendedChar* shown = root->add_child(std::move(with_class));
    TempAscendedChar* empty = root->create_child<TempAscendedChar>(harness.tree().translations(), "Empty");
    harness.advance_frames(1);

    ASSERT_TRUE(shown->sprite->get_sprite_frames());
    EXPECT_EQ(shown->sprite->get_sprite_frames()->get_frame_count(engine::StringName("default")), 3)
        << "three whole 32-pixel frames in 100 pixels";
    EXPECT_EQ(shown->label->get_tr_key(), "Brave Sorcerer");
    // Either no frames at all or an empty "default" animation passes, because both draw nothing.
    EXPECT_FALSE(empty->sprite->get_sprite_frames() &&
                 empty->sprite->get_sprite_frames()->get_frame_count(engine::StringName("default")) > 0);
    EXPECT_TRUE(empty->label->get_tr_key().empty());
}

} // namespace
} // namespace game
