// The reward screen's loot panel: the battle's loot tiers turned into loot pieces and resource rows,
// the list that scrolls them in, and the totals that credit them.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/string_name.h"
#include "engine/i18n/translation_server.h"
#include "engine/scene/tween.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "resources/loot_conversion.h"
#include "resources/tree_servers.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/loot_item.h"
#include "scenes/screens/after_battle_screen.h"
#include "services/adventure_manager.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::StringName;
using engine::Vector2;
namespace parts = adventure_parts;

namespace {

// The piece values of "item_values.json", read once.
const LootConversion::ValueTable& value_table() {
    // Filled on the first call and kept for the life of the process, so a later change to the file
    // is not picked up.
    static const LootConversion::ValueTable table = LootConversion::load_items_by_value();
    return table;
}

} // namespace

void AfterBattleScreen::add_loot_row(LootItem* row) {
    // One counter runs through coins, wood, ore, blueprints and refreshes, so the stripes carry on
    // from one kind to the next: rows 0, 2 and 4 get the background. A new kind of row has to pass
    // through here once, in list order.
    row->show_background = loot_row_count_ % 2 == 0;
    ++loot_row_count_;
    row->add_trauma = [this](double amount) { add_trauma(amount); };
    row->audio = ServiceRef<AudioManagerInterface>(audio_.get());
}

// Called by `opening` after the rewards are sorted and `cosmetic` is seeded. It makes the rows and
// adds up the totals; coins, wood and ore are credited later by `totals_sequence`, while the free
// refreshes are added here at once.
void AfterBattleScreen::generate_loot() {
    engine::TranslationServer& texts = tree_texts(*this, "AfterBattleScreen");
    if (adventure_ == nullptr) return;
    // The coins, tier by tier.
    const LootConversion::Result result =
        LootConversion::convert(adventure_->run.current_loot, value_table(), cosmetic);
    for (const LootConversion::Row& piece : result.rows) {
        auto* row = parts_.loot_list->create_child<LootItem>(texts, "LootRow");
        add_loot_row(row);
        row->item_name = piece.name;
        row->item_value = piece.value;
    }
    // Picks the sound and the strength of the shake when the totals come up.
    largest_loot = result.largest;
    // The route card's resources, in the rewards' order.
    int64_t refresh_count = 0;
    // The inn's refreshes and those of the route card share one row: a tag value of 2 and a reward
    // of 3 give a single row of 5.
    if (const engine::Variant* from_inn =
            adventure_->run.building_tags.getptr(StringName("building_refresh")))
        refresh_count = std::max<int64_t>(0, from_inn->as_int());
    for (const engine::Ref<MapReward>& reward : *working_rewards_) {
        if (!reward) continue;
        const std::string& tag = reward->reward_tag;
        // A negative amount counts as 0. Wood and ore still get a row then, with the value 0, but
        // add nothing to their totals.
        const int64_t amount = std::max<int64_t>(0, reward->this_reward_amount);
        if (tag == "get_resource_wood" || tag == "get_resource_ore") {
            const bool ore = tag == "get_resource_ore";
            auto* row = parts_.loot_list->create_child<LootItem>(texts, ore ? "OreRow" : "WoodRow");
            add_loot_row(row);
            row->wood = !ore;
            row->ore = ore;
            row->item_value = static_cast<double>(amount);
            (ore ? total_ore : total_wood) += amount;
        } else if (tag == "get_resource_refreshes") {
            refresh_count += amount;
        } else if (tag == "get_resource_blueprint") {
            for (int64_t i = 0; i < amount; ++i) {
                // Each blueprint is a draw of its own. An empty key ends the loop, so an amount of
                // 3 can give fewer than three rows.
                const std::string key = adventure_->random_building_unlock();
                if (key.empty()) break;
                engine::Ref<AdventureBuilding> building;
                for (const engine::Ref<AdventureBuilding>& b : blueprints)
                    if (b && b->unlock_tag == key) building = b;
                auto* row = parts_.loot_list->create_child<LootItem>(texts, "BlueprintRow");
                add_loot_row(row);
                row->item_value = 1.0;
                if (building) {
                    row->item_name = tree_texts(*this, "the loot screen").translate(BLUEPRINT_PREFIX) + " " +
                                     tree_texts(*this, "the loot screen").translate(building->building_name);
                    row->blueprint = parts::record_texture(*this, building->building_sprite);
                } else {
                    // The row stays in the list with the value 1, but without a name or a
                    // blueprint picture.
                    engine::push_error("No building record has the blueprint key \"" + key + "\"");
                }
            }
        }
    }
    if (refresh_count > 0) {
        auto* row = parts_.loot_list->create_child<LootItem>(texts, "RefreshRow");
        add_loot_row(row);
        row->refreshes = true;
        row->item_value = static_cast<double>(refresh_count);
    }
    adventure_->add_free_refreshes(refresh_count);
    // The capped number is both the one shown and the one credited in `totals_sequence`.
    total_coins = std::min<int64_t>(result.total_coins, LootConversion::AMOUNT_CAP);
}

engine::Task AfterBattleScreen::run_scroll() {
    co_await engine::next_frame();
    // Continue is already enabled during the frame waited above, so a press may have brought up
    // the totals or begun the leaving by now.
    if (totals_shown || leaving_) co_return;
    scrolling = true;
    const float start = parts_.loot_scroll->get_v_scroll();
    // The target stops SCROLL_END_MARGIN short of the end. For a short list it can lie before
    // `start`: the distance is then 0, the tween stays where it is and MIN_SCROLL_DURATION still
    // passes before the totals.
    const float target = parts_.loot_scroll->get_v_scroll_max() - SCROLL_END_MARGIN;
    const float distance = std::max(0.0f, target - start);
    const double seconds =
        std::clamp(static_cast<double>(distance) / SCROLL_SPEED, MIN_SCROLL_DURATION, MAX_SCROLL_DURATION);
    scroll_tween_ = create_tween();
    engine::ScrollContainer* scroll = parts_.loot_scroll;
    scroll_tween_
        ->tween_method<float>([scroll](const float& v) { scroll->set_v_scroll(v); }, start,
                              std::max(start, target), seconds, scroll)
        ->set_trans(engine::Tween::TRANS_SINE)
        ->set_ease(engine::Tween::EASE_IN_OUT);
    co_await engine::wait_signal(scroll_tween_->finished);
    // A press on continue clears this flag and calls `show_totals` itself, so there is nothing
    // left to do here.
    if (!scrolling) co_return;
    scrolling = false;
    show_totals();
}

// Reached from the end of the scroll and from a press on continue. The flag lets only the first
// call start `totals_sequence`, which keeps the loot from being credited twice.
void AfterBattleScreen::show_totals() {
    if (totals_shown) return;
    totals_shown = true;
    scrolling = false;
    parts_.continue_button->set_disabled(true);
    scroll_tween_ = engine::Ref<engine::Tween>();
    parts_.continue_button->set_key(CONTINUE_KEY);
    start_task(totals_sequence());
}

engine::Task AfterBattleScreen::totals_sequence() {
    // "show_totals": the total comes up.
    parts_.gold_total_label->set_key(std::to_string(total_coins));
    // Made transparent before it is shown, so the box does not flash up at full strength ahead of
    // the fade.
    parts_.totals_box->set_modulate(engine::Color(1, 1, 1, 0));
    parts_.totals_box->show();
    engine::Ref<engine::Tween> t = create_tween();
    t->tween_property(parts_.totals_box->modulate_property(), engine::Color(1, 1, 1, 1), 0.5);
    co_await engine::wait_signal(t->finished);
    // The resource labels have been paid out.
    for (LocalizedLabel* label : rewards_labels[LOOT])
        label->queue_free();
    rewards_labels[LOOT].clear();
    int64_t sound = 0;
    double shake = 0.5;
    // Tested from the top down: a largest piece of 120 misses 200 and passes 100, giving sound 2
    // and shake 0.5. Below 50 the starting values stand.
    if (largest_loot >= 200.0) {
        sound = 3;
        shake = 0.6;
    } else if (largest_loot >= 100.0) {
        sound = 2;
        shake = 0.5;
    } else if (largest_loot >= 50.0) {
        sound = 1;
        shake = 0.4;
    }
    if (AudioManager* audio = audio_.get()) audio->play_loot_sfx(sound);
    add_trauma(shake);
    if (game_manager_ != nullptr) {
        game_manager_->change_resource("coins", total_coins);
        // The card's wood and ore pay for buildings: they are credited with the coins.
        if (total_wood > 0) game_manager_->change_resource("wood", total_wood);
        if (total_ore > 0) game_manager_->change_resource("ore", total_ore);
    }
    // Continue was disabled in `show_totals` and opens again only here, after the credits, so a
    // press cannot leave the screen before the loot is paid.
    parts_.continue_button->set_disabled(false);
}

} // namespace game
