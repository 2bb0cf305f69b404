/*
 * Runs the reward screen as a chain of coroutines. Entering the tree starts `opening`, which sorts
 * the rewards, queues the hero, item and skill picks, and lets the loot scroll to its totals.
 * Continue then goes forward from loot to heroes, items and skills; `check_rewards` takes one
 * queued pick at a time and has up to three cards dealt, which end in a pick, a reroll or a
 * confirmed skip. The coroutines share `current_screen`, the queues and the flags
 * `pick_in_progress`, `is_rerolling` and `leaving_`, so a new path has to keep these up to date.
 * `leave` plays the window out and reports it.
 */
#include "scenes/screens/after_battle_screen.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/string_name.h"
#include "engine/random/global_rng.h"
#include "engine/scene/timer.h"
#include "engine/scene/tween.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/theme.h"
#include "engine/ui/v_box_container.h"
#include "interfaces/item_manager_interface.h"
#include "resources/item_catalog.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "resources/tree_servers.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/loot_item.h"
#include "scenes/objects/offer_card.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/objects/skill_choice.h"
#include "services/adventure_manager.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::StringName;
using engine::Variant;
using engine::Vector2;
namespace parts = adventure_parts;

namespace {

// Left edges of the three card places. The number of entries is also the number of hero or item
// cards dealt, and the middle entry is where a chosen card slides to.
constexpr std::array<float, 3> CARD_X{8.0f, 100.0f, 192.0f};
constexpr float CARD_Y = 30.0f;
// The panels hold the three cards; the reward list takes the column right of them.
constexpr float PANEL_WIDTH = 288.0f;
// The list starts at 288 + 4 = 292 and takes what the window has left, less a margin of 8 on the
// right.
constexpr float LIST_X = PANEL_WIDTH + 4.0f;
constexpr float LIST_WIDTH = AfterBattleScreen::WINDOW_WIDTH - LIST_X - 8.0f;
const engine::Color CARD_PLACE(0.22f, 0.18f, 0.27f, 1.0f);
// This name and the next are compared with `item_name`, so they have to match the item records
// letter for letter.
constexpr std::string_view SAVIOR_POTION = "Savior Potion";
constexpr std::string_view BOMB = "Bomb";

// The first node record of each skill effect (the lowest node number).
engine::Ref<SkillResource> first_skill_with_effect(RecordLoader& records, const std::string& effect) {
    for (const std::string& path : AfterBattleScreen::skill_paths(records)) {
        engine::Ref<SkillResource> skill = records.load<SkillResource>(path);
        if (skill && skill->skill_effect == effect) return skill;
    }
    // The caller gets a null reference after this message, and `skills_of` leaves that effect out.
    engine::push_error("No skill record grants the adventure skill \"" + effect + "\"");
    return {};
}

// Keeps the order of `effects`, but can return fewer entries than it was given, so an index into
// the result is not an index into `effects`.
std::vector<engine::Ref<SkillResource>> skills_of(RecordLoader& records,
                                                  const std::vector<std::string>& effects) {
    std::vector<engine::Ref<SkillResource>> out;
    for (const std::string& e : effects)
        if (engine::Ref<SkillResource> s = first_skill_with_effect(records, e)) out.push_back(s);
    return out;
}

// The kind of pick a reward tag queues: -1 none, else the screen and the type.
struct Queued {
    int64_t screen = -1;
    int64_t type = 0;
};
Queued queued_by(const std::string& tag) {
    using S = AfterBattleScreen;
    if (tag == "get_hero") return {S::HERO, S::NORMAL};
    if (tag == "get_synergy_hero") return {S::HERO, S::SYNERGY};
    if (tag == "get_ascended_hero") return {S::HERO, S::ASCENDED};
    // The item types double as rarities: `get_possible_items` compares them directly with
    // `item->rarity`.
    if (tag == "get_common_item") return {S::ITEM, S::COMMON};
    if (tag == "get_uncommon_item") return {S::ITEM, S::UNCOMMON};
    if (tag == "get_rare_item") return {S::ITEM, S::RARE};
    if (tag == "get_item_boss_idol") return {S::ITEM, S::BOSS};
    if (tag == "get_skill_nodes") return {S::SKILL, S::NORMAL_SKILL};
    if (tag == "get_skill_keystone") return {S::SKILL, S::KEYSTONE};
    // Resource tags end up here. They become loot rows in `generate_loot` and queue no pick.
    return {};
}

// The screen a label is filed under, by the words in its tag.
int64_t filed_under(const std::string& tag) {
    // Looks for a word inside the tag, where `queued_by` wants the whole tag. For the tags that
    // queue a pick both must name the same screen, because `check_rewards` removes one label for
    // each pick it takes: "get_item_boss_idol" is filed under ITEM and queued there too.
    if (tag.find("resource") != std::string::npos) return AfterBattleScreen::LOOT;
    if (tag.find("hero") != std::string::npos) return AfterBattleScreen::HERO;
    if (tag.find("item") != std::string::npos) return AfterBattleScreen::ITEM;
    if (tag.find("skill") != std::string::npos) return AfterBattleScreen::SKILL;
    return -1;
}

} // namespace

namespace {

// The skill records a loader lists, by node number, kept with that loader.
struct KeptSkillPaths {
    // Empty means not listed yet, which differs from a listing that found nothing; the latter is
    // kept and not repeated.
    std::optional<std::vector<std::string>> paths;
};

} // namespace

// The reference points into data kept with `records`, so it must not be used after that loader is
// gone.
const std::vector<std::string>& AfterBattleScreen::skill_paths(RecordLoader& records) {
    std::optional<std::vector<std::string>>& kept = records.kept<KeptSkillPaths>().paths;
    if (!kept) {
        std::vector<std::string> list = records.list_records("resources/skills", false);
        auto number = [](const std::string& p) {
            // The number is read after the last underscore and ends at the first character that is
            // no digit, so "_12.x" gives 12. Comparing numbers puts 9 before 12, which comparing
            // the text would not. A path without an underscore gets the largest value and sorts
            // last.
            const size_t at = p.rfind('_');
            return at == std::string::npos ? INT64_MAX : std::atoll(p.c_str() + at + 1);
        };
        // The stable sort leaves paths with equal numbers in the order the loader listed them, so
        // the first match in `first_skill_with_effect` stays the same for the same listing.
        std::stable_sort(list.begin(), list.end(),
                         [&](const std::string& a, const std::string& b) { return number(a) < number(b); });
        kept = std::move(list);
    }
    return *kept;
}

const std::vector<std::string>& AfterBattleScreen::skill_effects() {
    // The effects an ordinary skill pick can offer. Each has to be spelled like the `skill_effect`
    // of a record; one that matches none is reported when the screen is made and is not offered.
    static const std::vector<std::string> effects{"boost_str",
                                                  "boost_dex",
                                                  "boost_con",
                                                  "boost_mag",
                                                  "boost_def",
                                                  "boost_mdf",
                                                  "all_stats_up",
                                                  "action_speed_up",
                                                  "ult_speed_up",
                                                  "dex_speed",
                                                  "mag_speed_boost",
                                                  "dex_cit_chance",
                                                  "boost_crit_damage",
                                                  "str_double_damage",
                                                  "kill_frenzy",
                                                  "skill_counterpoint",
                                                  "def_thorns",
                                                  "status_resist_chance",
                                                  "skill_first_aid",
                                                  "skill_take_a_break",
                                                  "skill_lifesteal",
                                                  "skill_single_out",
                                                  "skill_opening_move",
                                                  "skill_adrenaline",
                                                  "skill_quick_learners",
                                                  "mana_regen",
                                                  "all_dmg_red",
                                                  "mod_preparation"};
    return effects;
}

const std::vector<std::string>& AfterBattleScreen::keystone_effects() {
    // The pool for keystone picks, under the same spelling rule. An effect belongs in one of the
    // two lists only, since `generate_skills` checks what the run already has for this pool alone.
    static const std::vector<std::string> effects{"key_str_mastery",
                                                  "key_dex_mastery",
                                                  "key_mag_mastery",
                                                  "key_def_mastery",
                                                  "key_battle_hardened",
                                                  "key_wide_arcs",
                                                  "key_counterattacks",
                                                  "key_ricochet_shot",
                                                  "key_robinhood",
                                                  "key_deflective_dodge",
                                                  "key_arcane_repetition",
                                                  "key_fire_damage",
                                                  "key_ice_damage",
                                                  "key_lightning_damage",
                                                  "key_def_physical",
                                                  "key_heroic_defenders",
                                                  "key_prickly_personality",
                                                  "key_regen",
                                                  "key_bloodletting",
                                                  "key_last_ditch_effort",
                                                  "key_desperate_measures",
                                                  "key_ultimate_charge",
                                                  "key_thrilling_victory",
                                                  "key_longer_debuffs",
                                                  "key_bargain_bins",
                                                  "key_shop_coupon",
                                                  "key_critical_blasts",
                                                  "key_unlucky",
                                                  "key_revenge"};
    return effects;
}

// Loads the skill, item and blueprint pools up front, so dealing later only filters them; without
// a record loader they stay empty and the window is still built. `rewards` is first read when the
// screen enters the tree, so a caller can fill it between construction and adding the node.
AfterBattleScreen::AfterBattleScreen(AdventureManager* adventure, const ScreenServices& services,
                                     ItemManagerInterface* items_service, std::string name)
    : engine::Control(std::move(name)), adventure_(adventure), game_manager_(services.game.get()),
      audio_(services.audio), items_(items_service), records_(services.records),
      textures_(services.textures) {
    services.require(ScreenServices::GAME | ScreenServices::AUDIO, "the reward screen");
    if (RecordLoader* loader = services.records_for("the reward screen")) {
        RecordLoader& records = *loader;
        skills_list = skills_of(records, skill_effects());
        keystones_list = skills_of(records, keystone_effects());
        for (const std::vector<std::string>& list :
             {ItemCatalog::tavern_consumables(), ItemCatalog::endless_items(records),
              ItemCatalog::elemental_items(), ItemCatalog::idol_items()})
            for (const std::string& path : list)
                if (engine::Ref<ItemResource> item = records.load<ItemResource>(path)) items.push_back(item);
        for (std::string_view key : AdventureManager::all_blueprints)
            if (auto b = records.load<AdventureBuilding>("resources/buildings/" + std::string(key)))
                blueprints.push_back(b);
    }
    build(services.translations_for("AfterBattleScreen"));
    set_process(true);
}

AfterBattleScreen::~AfterBattleScreen() = default;

// Together with `card_adventure`, this gives the tavern's cards what they ask of their host: hero
// and item cards get this screen as `tavern_node`.
AudioManagerInterface* AfterBattleScreen::card_audio() {
    return audio_.get();
}

TavernAdventureInterface* AfterBattleScreen::card_adventure() {
    return adventure_;
}

void AfterBattleScreen::build(engine::TranslationServer& texts) {
    set_size(Vector2(480, 270));
    set_mouse_filter(MOUSE_FILTER_STOP);
    backdrop_ = parts::rect(this, "Backdrop", Vector2(0, 0), Vector2(480, 270), Color(0, 0, 0, 0.55f));
    backdrop_->set_mouse_filter(MOUSE_FILTER_STOP);
    // Below the run's resource row, which the HUD keeps in sight.
    rest_position_ = Vector2((480 - WINDOW_WIDTH) / 2.0f, WINDOW_TOP);
    parts_.window = parts::panel(this, "Window", rest_position_, Vector2(WINDOW_WIDTH, WINDOW_HEIGHT));
    // With the pivot in the middle, the pop-in, the shrinking on leaving and the roll of the shake
    // turn and scale about the window's centre and not its top left corner.
    parts_.window->set_pivot_offset(Vector2(WINDOW_WIDTH / 2.0f, WINDOW_HEIGHT / 2.0f));
    parts_.window->set_mouse_filter(MOUSE_FILTER_STOP);
    parts::label(texts, parts_.window, "Title", Vector2(8, 2), Vector2(PANEL_WIDTH - 16, 16),
                 "Battle Rewards");

    // The index is the screen's number, as in `panels[HERO]`, so the names have to follow the
    // order of `Screens`.
    static constexpr std::array<const char*, 4> PANEL_NAMES{"LootPanel", "HeroPanel", "ItemPanel",
                                                            "SkillPanel"};
    for (size_t i = 0; i < parts_.panels.size(); ++i) {
        parts_.panels[i] =
            parts::box(parts_.window, PANEL_NAMES[i], Vector2(0, 18), Vector2(PANEL_WIDTH, 186));
        if (i != LOOT) parts_.panels[i]->hide();
    }
    // The hero and item cards are the tavern's notes and are written in its small hand; only their
    // Select button keeps the screen's size (set as each card is dealt).
    const engine::Ref<engine::Theme> cards = card_theme();
    for (Screens s : {HERO, ITEM})
        parts_.panels[s]->set_theme(cards);
    // The places where hero and item cards are dealt.
    const Vector2 place_size(OfferCard::WIDTH * CARD_SCALE + 6.0f, OfferCard::HEIGHT * CARD_SCALE + 6.0f);
    // Each place is 6 larger than the scaled card and starts 3 before it on both axes, which
    // leaves a border of 3 all round: the first card lies at (8, 30), its place at (5, 27).
    for (Screens s : {HERO, ITEM})
        for (size_t place = 0; place < CARD_X.size(); ++place)
            parts::rect(parts_.panels[s], "CardPlace" + std::to_string(place),
                        Vector2(CARD_X[place] - 3.0f, CARD_Y - 3.0f), place_size, CARD_PLACE);
    // The loot list and its totals.
    parts_.loot_scroll =
        parts_.panels[LOOT]->add_child(std::make_unique<engine::ScrollContainer>("LootScroll"));
    parts_.loot_scroll->set_position(Vector2(8, 4));
    parts_.loot_scroll->set_size(Vector2(PANEL_WIDTH - 16, 178));
    parts_.loot_scroll->set_horizontal_scroll_mode(engine::ScrollContainer::SCROLL_MODE_DISABLED);
    parts_.loot_scroll->set_clip_contents(true);
    parts_.loot_list = parts_.loot_scroll->add_child(std::make_unique<engine::VBoxContainer>("LootList"));
    parts_.loot_list->add_theme_constant_override("separation", 0);
    parts_.skill_column =
        parts::box(parts_.panels[SKILL], "SkillColumn", Vector2(6, 1), Vector2(SkillChoice::WIDTH, 184));
    // `generate_skills` finds this container by the name "Column", so the two have to change
    // together.
    auto* column = parts_.skill_column->add_child(std::make_unique<engine::VBoxContainer>("Column"));
    column->add_theme_constant_override("separation", 2);
    column->set_mouse_filter(MOUSE_FILTER_IGNORE);

    // The reward list beside the panels.
    // The reward list beside the panels: each line wraps at the font's own size, and the lines the
    // column cannot hold wait below it until the picks above are taken.
    parts::label(texts, parts_.window, "RewardHeader", Vector2(LIST_X, 22), Vector2(LIST_WIDTH, 16),
                 "Rewards");
    auto* reward_scroll = parts_.window->add_child(std::make_unique<engine::ScrollContainer>("RewardScroll"));
    reward_scroll->set_position(Vector2(LIST_X, 40));
    reward_scroll->set_size(Vector2(LIST_WIDTH, 108));
    reward_scroll->set_horizontal_scroll_mode(engine::ScrollContainer::SCROLL_MODE_DISABLED);
    reward_scroll->set_vertical_scroll_mode(engine::ScrollContainer::SCROLL_MODE_SHOW_NEVER);
    reward_scroll->set_clip_contents(true);
    reward_scroll->set_mouse_filter(MOUSE_FILTER_IGNORE);
    parts_.reward_list = reward_scroll->add_child(std::make_unique<engine::VBoxContainer>("RewardList"));
    parts_.reward_list->set_custom_minimum_size(Vector2(LIST_WIDTH, 0));
    parts_.reward_list->set_mouse_filter(MOUSE_FILTER_IGNORE);
    parts_.reward_list->add_theme_constant_override("separation", 2);
    // Stays hidden: `build_reward_list` only copies its minimum size to each line. The autowrapped
    // text needs that fixed width, and the height of 0 lets a line grow with its text.
    parts_.reward_template = parts::label(texts, parts_.reward_list, "RewardTemplate", Vector2(0, 0),
                                          Vector2(LIST_WIDTH, 0), "", engine::HorizontalAlignment::LEFT);
    parts_.reward_template->set_custom_minimum_size(Vector2(LIST_WIDTH, 0));
    parts_.reward_template->hide();
    parts_.totals_box = parts::box(parts_.window, "TotalsBox", Vector2(LIST_X, 150), Vector2(LIST_WIDTH, 40));
    parts::picture(parts_.totals_box, "CoinIcon", Vector2(0, 12), Vector2(16, 16),
                   parts::record_texture(textures_, LootItem::COIN_ICON));
    parts_.gold_total_label = parts::label(texts, parts_.totals_box, "GoldTotalLabel", Vector2(20, 10),
                                           Vector2(96, 20), "0", engine::HorizontalAlignment::LEFT);
    parts_.gold_total_label->add_theme_color_override("font_color", Color(1.0f, 0.84f, 0.0f, 1.0f));
    parts_.totals_box->hide();

    parts_.continue_button = parts::button(texts, parts_.window, "ContinueButton", CONTINUE_KEY,
                                           Vector2(WINDOW_WIDTH - 108, 205), Vector2(100, 20));
    // Opened by `opening` once the window has popped in.
    parts_.continue_button->set_disabled(true);
    parts_.continue_button->pressed.connect(this, [this] { _on_loot_continue_button_pressed(); });
    // Limits how long the first press on continue waits for the second; `confirm_skip` starts it
    // and `_on_skip_timer_timeout` takes the question back.
    parts_.skip_timer = create_child<engine::Timer>("SkipTimer");
    parts_.skip_timer->set_one_shot(true);
    parts_.skip_timer->set_wait_time(SKIP_CONFIRM_SEC);
    parts_.skip_timer->timeout.connect(this, [this] { _on_skip_timer_timeout(); });
    // The reroll button has room for its longest caption.
    parts_.reroll_holder = parts::box(parts_.window, "RerollHolder", Vector2(8, 205), Vector2(160, 20));
    parts_.reroll_button =
        parts::button(texts, parts_.reroll_holder, "RerollButton", "Reroll", Vector2(0, 0), Vector2(112, 20));
    parts_.reroll_button->pressed.connect(this, [this] { _on_reroll_pressed(); });
    parts_.reroll_counter =
        parts::label(texts, parts_.reroll_holder, "RerollCounter", Vector2(116, 0), Vector2(40, 20), "0");
    parts_.reroll_holder->hide();
}

// Collected afresh from the list's children on each call, so no separate list of rows has to be
// kept in step. The rows still belong to the list.
std::vector<LootItem*> AfterBattleScreen::loot_rows() const {
    std::vector<LootItem*> out;
    for (engine::Node* child : parts_.loot_list->get_children())
        if (auto* row = dynamic_cast<LootItem*>(child)) out.push_back(row);
    return out;
}

// --- opening -------------------------------------------------------------------------------------

void AfterBattleScreen::_enter_tree() {
    engine::Control::_enter_tree();
    // A node can enter the tree more than once. Without this flag a second entry would queue the
    // picks and make the loot rows again.
    if (opened_) return;
    opened_ = true;
    start_task(opening());
}

engine::Task AfterBattleScreen::opening() {
    // 1. The visit works on the adventure's own rewards unless it was given its own.
    working_rewards_ =
        rewards.empty() && adventure_ != nullptr ? &adventure_->run.current_map_rewards : &rewards;
    // A reference and not a copy: the entry added for the buildings and the sort below change the
    // run's own list, or `rewards` when the caller filled it.
    std::vector<engine::Ref<MapReward>>& list = *working_rewards_;
    // 2. and 3. What the standing buildings add to this visit.
    if (game_manager_ != nullptr) {
        const engine::Dictionary& tags = game_manager_->progress().active_skill_tags;
        if (const Variant* picks = tags.getptr(StringName("building_skills"));
            picks != nullptr && picks->as_int() > 0) {
            if (engine::Ref<MapReward> record =
                    records_ != nullptr ? records_->load<MapReward>(SKILL_NODE_REWARD) : nullptr) {
                // The amount is set on a duplicate, so the loaded record keeps its own. A tag
                // value of 2 gives two lines and two picks in `build_reward_list` if the record is
                // a multi-pick.
                engine::Ref<MapReward> copy = record->duplicate();
                copy->this_reward_amount = picks->as_int();
                list.push_back(copy);
            }
        }
        if (const Variant* rerolls = tags.getptr(StringName("building_reroll")))
            rerolls_remaining = std::max<int64_t>(0, rerolls->as_int());
    }
    // 4. By priority.
    std::stable_sort(list.begin(), list.end(),
                     [](const engine::Ref<MapReward>& a, const engine::Ref<MapReward>& b) {
                         // Lower numbers come first, and rewards of equal priority keep their
                         // given order. The lines, the queues and the loot rows are all filled in
                         // this order.
                         return a->priority < b->priority;
                     });
    // 5. The shake and the loot's split get a fresh seed.
    cosmetic.set_seed(engine::global_rng().randi64());
    // One draw from the global generator settles both seeds. The coin split in `generate_loot`
    // draws from `cosmetic`, so the seeding has to come before step 7.
    noise_.set_seed(cosmetic.randi64());
    // 6. The window pops in.
    parts_.window->set_scale(Vector2(0.01f, 0.01f));
    engine::Ref<engine::Tween> pop = create_tween();
    pop->tween_property(parts_.window->scale_property(), Vector2(1, 1), POP_IN_SEC)
        ->set_trans(engine::Tween::TRANS_BACK)
        ->set_ease(engine::Tween::EASE_OUT);
    // 7.
    build_reward_list();
    // Runs before the first wait, so the rows and queues are complete while the window is still
    // popping in.
    generate_loot();
    // 8.
    co_await engine::wait_signal(pop->finished);
    parts_.continue_button->set_disabled(false);
    // Checked by the button's handler besides the disabled state, so a press signal that comes
    // before the pop-in has ended is ignored.
    continue_ready_ = true;
    start_task(run_scroll());
}

void AfterBattleScreen::build_reward_list() {
    engine::TranslationServer& texts = tree_texts(*this, "AfterBattleScreen");
    for (const engine::Ref<MapReward>& reward : *working_rewards_) {
        if (!reward) continue;
        // A single pick gives one line whatever its amount. A multi-pick gives one for each unit,
        // or the default number when the amount is 0: amount 3 gives three lines, amount 0 with a
        // default of 2 gives two, and a negative amount none.
        const int64_t count = !reward->multi_pick               ? 1
                              : reward->this_reward_amount != 0 ? reward->this_reward_amount
                                                                : reward->reward_default_amount;
        for (int64_t i = 0; i < count; ++i) {
            auto* label = parts_.reward_list->create_child<LocalizedLabel>(texts, "RewardLine");
            label->set_custom_minimum_size(parts_.reward_template->get_custom_minimum_size());
            label->set_mouse_filter(MOUSE_FILTER_IGNORE);
            label->set_horizontal_alignment(engine::HorizontalAlignment::LEFT);
            label->set_autowrap_mode(engine::AutowrapMode::WORD);
            label->set_key(reward->after_screen_desc);
            const int64_t filed = filed_under(reward->reward_tag);
            // Labels and picks are added in the same pass, so the front label of a screen belongs
            // to the front pick of its queue. The labels under LOOT have no queue and are removed
            // together with the totals.
            if (filed >= 0) rewards_labels[static_cast<size_t>(filed)].push_back(label);
            const Queued q = queued_by(reward->reward_tag);
            if (q.screen == HERO) hero_rewards.push_back(q.type);
            if (q.screen == ITEM) item_rewards.push_back(q.type);
            if (q.screen == SKILL) skill_rewards.push_back(q.type);
        }
    }
}

// --- moving between screens ----------------------------------------------------------------------

bool AfterBattleScreen::room_for_hero() const {
    // When this is false, continue goes on to items, skills or leaving, and the hero picks still
    // queued are not taken. Without a game state it is false as well.
    return game_manager_ != nullptr && game_manager_->check_resource("supply_current", 1);
}

// Takes the next pick of the current screen, removes its line and starts the deal. The pick leaves
// its queue before the cards appear, so a queue holds only what is still to come; that is why an
// empty queue elsewhere means the pick on show is the last one. With nothing queued, only
// `pick_in_progress` is cleared.
void AfterBattleScreen::check_rewards() {
    auto take_label = [this](int64_t screen) {
        std::deque<LocalizedLabel*>& labels = rewards_labels[static_cast<size_t>(screen)];
        if (labels.empty()) return;
        LocalizedLabel* label = labels.front();
        labels.pop_front();
        label->queue_free();
    };
    // Cleared before the deal, as the new cards and the reroll button take no input while it is
    // set.
    pick_in_progress = false;
    if (current_screen == HERO && !hero_rewards.empty()) {
        current_hero_reward = hero_rewards.front();
        hero_rewards.pop_front();
        take_label(HERO);
        start_task(generate_heroes(current_hero_reward));
    } else if (current_screen == ITEM && !item_rewards.empty()) {
        current_item_reward = item_rewards.front();
        item_rewards.pop_front();
        take_label(ITEM);
        start_task(generate_items(current_item_reward));
    } else if (current_screen == SKILL && !skill_rewards.empty()) {
        current_skill_reward = skill_rewards.front();
        skill_rewards.pop_front();
        take_label(SKILL);
        start_task(generate_skills(current_skill_reward));
    }
}

void AfterBattleScreen::fade_change(int64_t target) {
    const int64_t from = current_screen;
    // Switched at once and not after the fade, because the reroll controls and, at the end of
    // `panel_change`, `check_rewards` go by the current screen.
    current_screen = target;
    parts_.continue_button->set_disabled(true);
    refresh_reroll_controls();
    start_task(panel_change(from, target));
}

engine::Task AfterBattleScreen::panel_change(int64_t from, int64_t to) {
    engine::Control* old_panel = parts_.panels[static_cast<size_t>(from)];
    engine::Control* new_panel = parts_.panels[static_cast<size_t>(to)];
    // The new panel starts transparent, so showing it does not cover the old one before the two
    // cross-fade.
    new_panel->set_modulate(Color(1, 1, 1, 0));
    new_panel->show();
    engine::Ref<engine::Tween> t = create_tween();
    t->set_parallel(true);
    t->tween_property(old_panel->modulate_property(), Color(1, 1, 1, 0), PANEL_FADE_SEC);
    t->tween_property(new_panel->modulate_property(), Color(1, 1, 1, 1), PANEL_FADE_SEC);
    co_await engine::wait_signal(t->finished);
    // Dealing waits for the fade, so the cards come into a panel that is fully visible.
    check_rewards();
    // Alpha 0 alone would leave the panel counting as visible. `_process` checks the loot rows as
    // long as the loot panel is, so hiding it also ends that work.
    old_panel->hide();
}

void AfterBattleScreen::_on_loot_continue_button_pressed() {
    if (leaving_ || !continue_ready_ || parts_.continue_button->is_disabled()) return;
    // 1. Still falling: everything shows at once and the totals follow.
    if (current_screen == LOOT && !totals_shown) {
        // Stopped before the position is set below, or the tween would go on moving the list.
        // Clearing `scrolling` tells a resumed `run_scroll` that the totals are taken care of.
        if (scroll_tween_) scroll_tween_->kill();
        scrolling = false;
        parts_.loot_scroll->set_v_scroll(parts_.loot_scroll->get_v_scroll_max());
        for (LootItem* row : loot_rows())
            row->just_show();
        show_totals();
        return;
    }
    // 2. After the totals: on to the first screen with picks.
    if (current_screen == LOOT) {
        // The first queue with picks wins, in the order heroes, items, skills. With no hero queued
        // and two items the screen fades to ITEM; with nothing queued it leaves.
        if (!hero_rewards.empty() && room_for_hero())
            fade_change(HERO);
        else if (!item_rewards.empty())
            fade_change(ITEM);
        else if (!skill_rewards.empty())
            fade_change(SKILL);
        else
            leave();
        return;
    }
    // 3. A pick is skipped by a second press.
    if (!confirm_skip()) return;
    continue_confirmed();
}

// Used after a confirmed skip and also after the last hero or item pick. It only moves forward:
// the item screen does not look at the hero queue, and the skill screen looks at its own alone.
void AfterBattleScreen::continue_confirmed() {
    if (current_screen == HERO) {
        if (!hero_rewards.empty() && room_for_hero()) {
            // Needed here because `generate_heroes` only empties its list of pointers. The item
            // and skill deals free the old cards themselves.
            clear_cards(HERO);
            check_rewards();
        } else if (!item_rewards.empty()) {
            fade_change(ITEM);
        } else if (!skill_rewards.empty()) {
            fade_change(SKILL);
        } else {
            leave();
        }
    } else if (current_screen == ITEM) {
        if (!item_rewards.empty())
            check_rewards();
        else if (!skill_rewards.empty())
            fade_change(SKILL);
        else
            leave();
    } else if (current_screen == SKILL) {
        if (!skill_rewards.empty())
            check_rewards();
        else
            leave();
    }
}

// The first press arms the question, changes the caption and returns false. A press while it is
// armed returns true and puts everything back, so the next pick asks again. `bypass` counts as
// confirmed without a first press.
bool AfterBattleScreen::confirm_skip(bool bypass) {
    if (skip_armed_ || bypass) {
        parts_.skip_timer->stop();
        skip_armed_ = false;
        parts_.continue_button->set_key(CONTINUE_KEY);
        return true;
    }
    skip_armed_ = true;
    parts_.skip_timer->start(SKIP_CONFIRM_SEC);
    parts_.continue_button->set_key(CONFIRM_KEY);
    return false;
}

void AfterBattleScreen::_on_skip_timer_timeout() {
    // The time is up, so the next press counts as a first one again.
    skip_armed_ = false;
    parts_.continue_button->set_key(CONTINUE_KEY);
}

// --- cards ---------------------------------------------------------------------------------------

void AfterBattleScreen::clear_cards(int64_t screen) {
    // The nodes are only queued for deletion, while the pointers are dropped at once, so later
    // loops over the cards cannot reach a node that is on its way out.
    if (screen == HERO) {
        for (PurchaseButton* card : hero_buttons)
            card->queue_free();
        hero_buttons.clear();
    } else if (screen == ITEM) {
        for (ItemPurchaseButton* card : item_buttons)
            card->queue_free();
        item_buttons.clear();
    } else if (screen == SKILL) {
        for (SkillChoice* card : skill_buttons)
            card->queue_free();
        skill_buttons.clear();
    }
}

void AfterBattleScreen::set_cards_enabled(bool enabled) {
    // Passing true changes nothing: disabled cards are replaced by newly dealt ones and not
    // enabled again.
    if (enabled) return;
    for (PurchaseButton* card : hero_buttons)
        card->set_disabled();
    for (ItemPurchaseButton* card : item_buttons)
        card->set_disabled();
    for (SkillChoice* card : skill_buttons)
        card->button->set_disabled(true);
}

engine::Task AfterBattleScreen::generate_heroes(int64_t type) {
    current_hero_reward = type;
    parts_.continue_button->set_disabled(true);
    // Only forgets the pointers. Paths that deal again on this screen call `clear_cards(HERO)`
    // first, or the old cards would stay in the panel.
    hero_buttons.clear();
    std::vector<engine::Ref<CharClass>> classes;
    if (possible_heroes) classes = possible_heroes();
    // The callback's classes come first. An unset callback or an empty answer falls back to the
    // class list of the game state.
    if (classes.empty() && game_manager_ != nullptr) classes = game_manager_->classes().hero_resources;
    for (size_t place = 0; place < CARD_X.size(); ++place) {
        auto card = std::make_unique<PurchaseButton>(tree_texts(*this, "AfterBattleScreen"),
                                                     "HeroCard" + std::to_string(place));
        card->free_hero = true;
        card->tavern_node = this;
        // A normal pick passes false for both flags; the synergy and ascended picks each set their
        // own.
        card->register_hero(classes, type == SYNERGY, type == ASCENDED);
        card->set_scale(Vector2(CARD_SCALE, CARD_SCALE));
        card->hire_button->add_theme_font_size_override("font_size", SELECT_FONT_SIZE);
        // The panel takes over the card below, so the plain pointer is kept for the signal, the
        // falling in and the list.
        PurchaseButton* raw = card.get();
        raw->hero_picked.connect(this, [this, raw] { on_hero_picked(raw); });
        raw->set_position(Vector2(CARD_X[place], CARD_Y));
        parts_.panels[HERO]->add_child(std::move(card));
        raw->fall_in();
        hero_buttons.push_back(raw);
        // Between cards the coroutine gives way for CARD_GAP_SEC, so they fall in one after
        // another while the screen goes on running.
        co_await engine::wait_seconds(CARD_GAP_SEC);
    }
    parts_.continue_button->set_disabled(false);
    refresh_reroll_controls();
}

// Reads the current state on each call, so a later pick or a reroll no longer offers a
// single-purchase item taken a moment ago. The result is in pool order; `generate_items` does the
// shuffling.
std::vector<engine::Ref<ItemResource>> AfterBattleScreen::get_possible_items(int64_t type) const {
    std::vector<engine::Ref<ItemResource>> out;
    const GameManager* g = game_manager_;
    for (const engine::Ref<ItemResource>& item : items) {
        if (!item) continue;
        if (g != nullptr && g->setup().disabled_items.has(Variant(item->item_name))) continue;
        // An exact match: a pick of one rarity is not filled up from another, so it can have fewer
        // than three candidates.
        if (item->rarity != type) continue;
        if (item->consumable) {
            // The two named consumables are held back while their slot is filled, slot 0 for the
            // potion and slot 1 for the bomb. Other consumables can be offered again and again.
            if (item->item_name == SAVIOR_POTION && g != nullptr && g->run().owned_consumables[0]) continue;
            if (item->item_name == BOMB && g != nullptr && g->run().owned_consumables[1]) continue;
        } else if (item->buy_once && adventure_ != nullptr) {
            const std::vector<std::string>& owned = adventure_->run.item_array;
            if (std::find(owned.begin(), owned.end(), item->item_name) != owned.end()) continue;
            // Items taken on this visit are already in the route screen's items.
            if (items_ != nullptr && items_->get_item_count(item->item_name) > 0) continue;
        }
        out.push_back(item);
    }
    return out;
}

engine::Ref<engine::Theme> AfterBattleScreen::card_theme() {
    // Sets nothing but the default font size, so other theme values are not touched by it. `build`
    // makes one theme and shares it between the hero and item panels.
    engine::Ref<engine::Theme> theme = engine::make_ref<engine::Theme>();
    theme->set_default_font_size(CARD_FONT_SIZE);
    return theme;
}

// Returns a card that is not yet in the tree; the caller owns it, connects its signal and adds it
// to a panel.
std::unique_ptr<ItemPurchaseButton> AfterBattleScreen::make_item_card(engine::TranslationServer& texts,
                                                                      size_t place,
                                                                      const engine::Ref<ItemResource>& item,
                                                                      TavernCardHost* host) {
    auto card = std::make_unique<ItemPurchaseButton>(texts, "ItemCard" + std::to_string(place));
    card->free_item = true;
    card->tavern_node = host;
    card->set_scale(Vector2(CARD_SCALE, CARD_SCALE));
    // The screen's size of caption takes a taller button than the tavern's, so that the letters that
    // reach below the line stay clear of the button's edge.
    card->actual_purchase_button->add_theme_font_size_override("font_size", SELECT_FONT_SIZE);
    // In the card's own units, before CARD_SCALE applies: the button ends 4 above the card's lower
    // edge and is inset by 6 on the left and right, hence the width less 12.
    card->actual_purchase_button->set_position(Vector2(6, OfferCard::HEIGHT - SELECT_BUTTON_HEIGHT - 4));
    card->actual_purchase_button->set_size(Vector2(OfferCard::WIDTH - 12, SELECT_BUTTON_HEIGHT));
    card->register_item(item);
    // A place beyond the last column is held at the last one, so place 5 lies at x 192 like place
    // 2.
    card->set_position(Vector2(CARD_X[std::min(place, CARD_X.size() - 1)], CARD_Y));
    return card;
}

engine::Task AfterBattleScreen::generate_items(int64_t type) {
    current_item_reward = type;
    parts_.continue_button->set_disabled(true);
    // On a first deal there is nothing to free. After a skip to the next item pick this is what
    // removes the old cards.
    clear_cards(ITEM);
    std::vector<engine::Ref<ItemResource>> possible = get_possible_items(type);
    engine::Array order;
    for (size_t i = 0; i < possible.size(); ++i)
        order.push_back(static_cast<int64_t>(i));
    RNG* rng = GameManager::rng_of(game_manager_, "the reward screen");
    if (rng == nullptr) co_return;
    // Shuffling indexes and taking them from the front deals without repeats: with five candidates
    // in the order 3, 0, 4, 1, 2 the cards show 3, 0 and 4. With two candidates only two cards
    // appear. The draw comes from the game's SHOP stream and not from `cosmetic`, so the shake and
    // the coin split do not affect the offer.
    rng->shuffle(RNG::SHOP, order);
    for (size_t place = 0; place < CARD_X.size() && place < possible.size(); ++place) {
        auto card =
            make_item_card(tree_texts(*this, "AfterBattleScreen"), place,
                           possible[static_cast<size_t>(order[static_cast<int64_t>(place)].as_int())], this);
        ItemPurchaseButton* raw = card.get();
        raw->item_picked.connect(this, [this, raw] { on_item_picked(raw); });
        parts_.panels[ITEM]->add_child(std::move(card));
        raw->fall_in();
        item_buttons.push_back(raw);
        co_await engine::wait_seconds(CARD_GAP_SEC);
    }
    parts_.continue_button->set_disabled(false);
    refresh_reroll_controls();
}

engine::Task AfterBattleScreen::generate_skills(int64_t type) {
    current_skill_reward = type;
    parts_.continue_button->set_disabled(true);
    clear_cards(SKILL);
    engine::Array candidates;
    const std::vector<engine::Ref<SkillResource>>& pool = type == KEYSTONE ? keystones_list : skills_list;
    for (size_t i = 0; i < pool.size(); ++i) {
        const engine::Ref<SkillResource>& s = pool[i];
        if (!s) continue;
        // Only keystones are filtered by what the run already has, and only those that do not
        // stack. Ordinary skills can be offered again.
        if (type == KEYSTONE && !s->stackable && adventure_ != nullptr &&
            adventure_->run.adventure_skills.has(StringName(s->skill_effect)))
            continue;
        // Stores the index into `pool` and not the position among the candidates, so it still
        // finds the right record after others have been left out.
        candidates.push_back(static_cast<int64_t>(i));
    }
    engine::Node* column = parts_.skill_column->get_node_or_null("Column");
    RNG* rng = GameManager::rng_of(game_manager_, "the reward screen");
    // Stops early when the candidates run out, so a pool of two gives two cards.
    for (int n = 0; rng != nullptr && n < 3 && !candidates.is_empty(); ++n) {
        const Variant pick = rng->pick_random(RNG::SHOP, candidates);
        // Each index occurs once, so erasing it by value removes just this candidate and the same
        // skill cannot come up twice in one deal. From 0, 4 and 7, a pick of 4 leaves 0 and 7.
        candidates.erase(pick);
        auto card = std::make_unique<SkillChoice>(adventure_, ServiceRef<AudioManagerInterface>(audio_.get()),
                                                  tree_texts(*this, "AfterBattleScreen"),
                                                  "SkillCard" + std::to_string(n));
        card->skill_resource = pool[static_cast<size_t>(pick.as_int())];
        SkillChoice* raw = card.get();
        raw->skill_picked.connect(this, [this, raw] { on_skill_picked(raw); });
        column->add_child(std::move(card));
        skill_buttons.push_back(raw);
        co_await engine::wait_seconds(CARD_GAP_SEC);
    }
    parts_.continue_button->set_disabled(false);
    refresh_reroll_controls();
}

void AfterBattleScreen::fade_out_background(double seconds) {
    // Fades the backdrop alone and is not waited for; the window stays up until `leaving` takes it
    // away.
    engine::Ref<engine::Tween> t = create_tween();
    t->tween_property(backdrop_->modulate_property(), Color(1, 1, 1, 0), seconds);
}

void AfterBattleScreen::on_hero_picked(PurchaseButton* card) {
    // The first card picked wins. `pick_in_progress` holds back the signals of other cards and the
    // rerolls until `check_rewards` clears it for the next deal.
    if (pick_in_progress || leaving_) return;
    pick_in_progress = true;
    if (AudioManager* audio = audio_.get()) audio->play_after_battle_effect(0);
    parts_.continue_button->set_disabled(true);
    set_cards_enabled(false);
    refresh_reroll_controls();
    start_task(after_hero_pick(card));
}

// Fades the cards not chosen while the chosen one slides to the middle place. With more heroes
// queued it then fades that card as well and deals again on the same screen; otherwise
// `continue_confirmed` finds the hero queue empty and goes on to items, skills or leaving.
engine::Task AfterBattleScreen::after_hero_pick(PurchaseButton* chosen) {
    engine::Ref<engine::Tween> fade = create_tween();
    fade->set_parallel(true);
    for (PurchaseButton* other : hero_buttons)
        if (other != chosen) fade->tween_property(other->modulate_property(), Color(1, 1, 1, 0), 0.25);
    fade->tween_property(chosen->position_property(), Vector2(CARD_X[1], CARD_Y), 0.35);
    // With all three queues empty the screen is about to leave, so the backdrop starts to clear
    // while the chosen card is still on show.
    if (hero_rewards.empty() && item_rewards.empty() && skill_rewards.empty()) fade_out_background(1.5);
    co_await engine::wait_signal(fade->finished);
    // Fading only made these cards transparent; hiding takes them out of drawing and pointer
    // input.
    for (PurchaseButton* other : hero_buttons)
        if (other != chosen) other->hide();
    co_await engine::wait_seconds(0.5);
    if (!hero_rewards.empty()) {
        engine::Ref<engine::Tween> out = create_tween();
        out->tween_property(chosen->modulate_property(), Color(1, 1, 1, 0), 0.5);
        co_await engine::wait_signal(out->finished);
        co_await engine::wait_seconds(0.5);
        clear_cards(HERO);
        check_rewards();
        parts_.continue_button->set_disabled(false);
    } else {
        continue_confirmed();
    }
}

void AfterBattleScreen::on_item_picked(ItemPurchaseButton* card) {
    if (pick_in_progress || leaving_) return;
    pick_in_progress = true;
    parts_.continue_button->set_disabled(true);
    set_cards_enabled(false);
    refresh_reroll_controls();
    start_task(after_item_pick(card));
}

// Same course as `after_hero_pick`, one screen later.
engine::Task AfterBattleScreen::after_item_pick(ItemPurchaseButton* chosen) {
    engine::Ref<engine::Tween> fade = create_tween();
    fade->set_parallel(true);
    for (ItemPurchaseButton* other : item_buttons)
        if (other != chosen) fade->tween_property(other->modulate_property(), Color(1, 1, 1, 0), 0.3);
    fade->tween_property(chosen->position_property(), Vector2(CARD_X[1], CARD_Y), 0.35);
    // The hero queue is left out of the test on purpose: the screens do not go back, so heroes
    // passed over for lack of room must not keep the backdrop up.
    if (item_rewards.empty() && skill_rewards.empty()) fade_out_background(1.5);
    co_await engine::wait_signal(fade->finished);
    for (ItemPurchaseButton* other : item_buttons)
        if (other != chosen) other->hide();
    co_await engine::wait_seconds(0.5);
    if (!item_rewards.empty()) {
        engine::Ref<engine::Tween> out = create_tween();
        out->tween_property(chosen->modulate_property(), Color(1, 1, 1, 0), 0.5);
        co_await engine::wait_signal(out->finished);
        co_await engine::wait_seconds(0.5);
        clear_cards(ITEM);
        check_rewards();
        parts_.continue_button->set_disabled(false);
    } else {
        continue_confirmed();
    }
}

void AfterBattleScreen::on_skill_picked(SkillChoice* card) {
    if (pick_in_progress || leaving_) return;
    pick_in_progress = true;
    // Skill picks shake the window. The hit is dropped if a stronger shake is still running.
    add_trauma(0.4);
    parts_.continue_button->set_disabled(true);
    set_cards_enabled(false);
    refresh_reroll_controls();
    start_task(after_skill_pick(card));
}

// The other choices go first and the chosen one half a second later. Skills are the last screen,
// so an empty queue leads straight to `leave` without passing through `continue_confirmed`.
engine::Task AfterBattleScreen::after_skill_pick(SkillChoice* chosen) {
    for (SkillChoice* other : skill_buttons)
        if (other != chosen) other->go_away();
    co_await engine::wait_seconds(0.5);
    chosen->go_away();
    co_await engine::wait_seconds(0.3);
    if (skill_rewards.empty()) {
        fade_out_background(1.0);
        co_await engine::wait_seconds(0.5);
        leave();
    } else {
        // No clearing is needed before this call, as `generate_skills` begins by dropping the old
        // cards.
        check_rewards();
        parts_.continue_button->set_disabled(false);
    }
}

// --- rerolls -------------------------------------------------------------------------------------

void AfterBattleScreen::refresh_reroll_controls() {
    parts_.reroll_holder->set_visible(current_screen != LOOT);
    parts_.reroll_counter->set_key(std::to_string(rerolls_remaining));
    // Depends on four things: rerolls left, no reroll running, no pick being played out, and a
    // screen that has cards. Code that changes one of them has to call this method afterwards, or
    // the button keeps its old state.
    parts_.reroll_button->set_disabled(
        !(rerolls_remaining > 0 && !is_rerolling && !pick_in_progress && current_screen != LOOT));
}

void AfterBattleScreen::_on_reroll_pressed() {
    if (rerolls_remaining <= 0 || is_rerolling || pick_in_progress || current_screen == LOOT || leaving_)
        return;
    // Set before the controls are refreshed, so the button is disabled before the old cards go and
    // one press costs one reroll.
    is_rerolling = true;
    --rerolls_remaining;
    refresh_reroll_controls();
    parts_.continue_button->set_disabled(true);
    start_task(reroll_sequence());
}

engine::Task AfterBattleScreen::reroll_sequence() {
    clear_cards(current_screen);
    // Gives the cards queued for deletion a frame to go before new ones with the same names are
    // added.
    co_await engine::next_frame();
    // Deals the type kept when the pick was taken, so a reroll uses up no further pick and no
    // reward line. The deal is awaited and not started as a task of its own, which keeps
    // `is_rerolling` set until the last card is out.
    if (current_screen == HERO)
        co_await generate_heroes(current_hero_reward);
    else if (current_screen == ITEM)
        co_await generate_items(current_item_reward);
    else if (current_screen == SKILL)
        co_await generate_skills(current_skill_reward);
    is_rerolling = false;
    // The deal refreshed the controls while `is_rerolling` was still set and so left the button
    // disabled; this second refresh can enable it.
    refresh_reroll_controls();
}

// --- leaving -------------------------------------------------------------------------------------

void AfterBattleScreen::leave() {
    if (leaving_) return;
    leaving_ = true;
    parts_.continue_button->set_disabled(true);
    // Emptied as soon as the leaving starts and not after the animation. This holds even when the
    // visit worked on its own `rewards`.
    if (adventure_ != nullptr) adventure_->run.current_map_rewards.clear();
    start_task(leaving());
}

engine::Task AfterBattleScreen::leaving() {
    // The pop-in played backwards: the window shrinks about its centre while the whole screen,
    // cards included, fades over the same second.
    engine::Ref<engine::Tween> t = create_tween();
    t->set_parallel(true);
    t->tween_property(parts_.window->scale_property(), Vector2(0.01f, 0.01f), 1.0)
        ->set_trans(engine::Tween::TRANS_BACK)
        ->set_ease(engine::Tween::EASE_IN);
    t->tween_property(modulate_property(), Color(1, 1, 1, 0), 1.0);
    co_await engine::wait_signal(t->finished);
    ++screens_left;
    // Emitted before the node is queued for deletion, so listeners can still read this screen.
    screen_left.emit(0);
    queue_free();
}

// --- shake ---------------------------------------------------------------------------------------

void AfterBattleScreen::add_trauma(double amount) {
    // A hit weaker than the current shake is ignored; otherwise it is added, up to 1. At 0.3 a hit
    // of 0.5 gives 0.8, while at 0.6 the same hit changes nothing. Many small hits therefore
    // cannot build up a strong shake.
    if (amount < trauma) return;
    trauma = std::min(trauma + amount, 1.0);
}

void AfterBattleScreen::_process(double delta) {
    // Rows fall as the list's visible part reaches them.
    if (parts_.panels[LOOT]->is_visible()) {
        // Both this rectangle and the rows are looked at anew each frame, since the scroll moves
        // the rows between frames.
        const engine::Rect2 visible = parts_.loot_scroll->get_global_rect();
        for (LootItem* row : loot_rows())
            row->check_visible(visible);
    }
    if (trauma <= 0.0) return;
    // Falls evenly with time, whatever the frame rate, and stops at 0. The strength used below is
    // this value raised to TRAUMA_PWR.
    trauma = std::max(0.0, trauma - DECAY * delta);
    const double a = std::pow(trauma, TRAUMA_PWR);
    noise_step_ += 1.0;
    parts_.window->set_rotation(static_cast<float>(MAX_ROLL * a * noise_.get_noise_2d(0.0, noise_step_)));
    // Worked out from the resting place and not from the last position, so the offsets do not add
    // up and the window cannot drift.
    parts_.window->set_position(
        rest_position_ +
        Vector2(static_cast<float>(MAX_OFFSET_X * a * noise_.get_noise_2d(1000.0, noise_step_)),
                static_cast<float>(MAX_OFFSET_Y * a * noise_.get_noise_2d(2000.0, noise_step_))));
    // The frame in which the shake runs out has to put the window straight, because later frames
    // return before they reach the window.
    if (trauma <= 0.0) {
        parts_.window->set_rotation(0.0f);
        parts_.window->set_position(rest_position_);
    }
}

} // namespace game
