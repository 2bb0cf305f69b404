/*
 * Keeps the party's items and shows them as icons in a bar. Adding an item only appends it to the
 * owned list and to a spawn queue; a separate call then starts a coroutine that empties the queue
 * with pauses between icons, folds too many spellbooks or boss idols into one shared icon each,
 * and glides the bar into place. Tag, name and count queries read the owned list directly, so they
 * are right before the icons appear. Records are shared by reference, and the same record owned
 * twice is two entries in the list but one stacked icon.
 */
#include "scenes/managers/item_manager.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/v_box_container.h"
#include "interfaces/hud_interface.h"
#include "resources/connection_faults.h"
#include "resources/item_resource.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "resources/tag_parser.h"
#include "resources/tree_servers.h"
#include "scenes/objects/localized_label.h"
#include "services/game_manager.h"

namespace game {

namespace {
bool is_spellbook(const ItemResource& item) {
    return item.item_spell;
}
// A boss item that is also a spell is left to the spellbooks, so no item belongs to both shared
// icons.
bool is_boss_idol(const ItemResource& item) {
    return item.boss_item && !item.item_spell;
}
// Wider than is_boss_idol: boss items that are spells count here too. Only filter_queue's total
// uses it.
bool is_counted_boss_idol(const ItemResource& item) {
    return item.boss_item;
}
} // namespace

ItemManager::ItemManager(std::string name) : engine::CanvasLayer(std::move(name)) {
    set_layer(6);
    item_position_ = create_child<engine::Control>("ItemPosition");
    // Under the difficulty readout, clear of the HUD's top band.
    item_position_->set_position(engine::Vector2(BAR_LEFT, BAR_TOP));
    item_position_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    item_holder_ = item_position_->create_child<engine::GridContainer>("ItemHolder");
    item_holder_->set_columns(BAR_COLUMNS);
    item_holder_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
}

ItemManager::~ItemManager() {
    // A glide still running animates the position of a child that goes away with this node.
    if (bar_tween_) bar_tween_->kill();
}

void ItemManager::_enter_tree() {
    engine::CanvasLayer::_enter_tree();
    take_default_position();
    // Runs a generation that was asked for before the node was in the tree. The flag is cleared
    // first, so entering the tree again doesn't generate the items twice.
    if (generation_pending_) {
        generation_pending_ = false;
        run_generation();
    }
}

void ItemManager::_exit_tree() {
    if (bar_tween_) bar_tween_->kill();
    bar_tween_ = {};
    // While this flag is set add_icons returns at once, so it has to be cleared for icons to be
    // spawned after the node enters a tree again.
    spawning_items = false;
    engine::CanvasLayer::_exit_tree();
}

void ItemManager::take_default_position() {
    default_position_ = item_position_->get_position();
}

// Paths noted by record_at come first, then the spawnable lists, which are parallel: entry i of
// one belongs to entry i of the other, and the shorter one ends the search. An empty string means
// the path isn't known.
std::string ItemManager::path_of(const ItemResource* item) const {
    if (item == nullptr) return {};
    if (auto found = paths_.find(item); found != paths_.end()) return found->second;
    for (size_t i = 0; i < spawnable_items.size() && i < spawnable_paths.size(); ++i)
        if (spawnable_items[i].get() == item) return spawnable_paths[i];
    return {};
}

// --- generation and adding ------------------------------------------------------------------------

void ItemManager::generate_items() {
    if (!is_inside_tree()) {
        generation_pending_ = true;
        return;
    }
    run_generation();
}

void ItemManager::run_generation() {
    take_default_position();
    // With no item_array callback there are no names, yet the signal and the icon pass below still
    // run.
    const std::vector<std::string> names = item_array ? item_array() : std::vector<std::string>{};
    for (const std::string& name : names) {
        for (const auto& item : spawnable_items) {
            // The first spawnable record with the name is taken; a name that matches none is
            // passed over without an error.
            if (item && item->item_name == name) {
                add_item_record(item, false, true);
                break;
            }
        }
    }
    // Each item above has already emitted items_updated(false); this single true marks the end of
    // the whole batch.
    items_updated.emit(true);
    add_icons();
}

// Prefers the record already among the spawnable ones and loads from the path only if there is
// none. Sharing one record matters because icons are looked up by the record's address, and copies
// of an item stack only when that address is the same.
engine::Ref<ItemResource> ItemManager::record_at(const std::string& item_path) {
    engine::Ref<ItemResource> record;
    const std::string path = RecordLoader::normalize(item_path);
    for (size_t i = 0; i < spawnable_items.size() && i < spawnable_paths.size(); ++i)
        if (spawnable_paths[i] == path) record = spawnable_items[i];
    if (!record)
        if (RecordLoader* loader = RecordLoader::required(records, "the item bar"))
            record = loader->load<ItemResource>(path);
    if (!record) {
        engine::push_error("ItemManager: no item record at '{}'", item_path);
        return record;
    }
    // Remembered so that path_of can also answer for records that aren't among the spawnable ones.
    paths_[record.get()] = path;
    return record;
}

void ItemManager::add_item(const std::string& item_path) {
    if (engine::Ref<ItemResource> record = record_at(item_path)) add_item_record(record);
}

void ItemManager::add_purchased_item(const std::string& item_path) {
    if (engine::Ref<ItemResource> record = record_at(item_path)) add_item_record(record, true);
}

void ItemManager::add_item_record(const engine::Ref<ItemResource>& new_item, bool just_purchased, bool emit) {
    if (!new_item) return;
    GameManager* gm = game_manager;
    if (new_item->passive_tags == "idol_of_shapeshifting" && gm != nullptr)
        gm->battle().shapeshift_active = true;
    if (gm != nullptr) gm->unlock_glossary(new_item->item_name);
    // Consumables only switch on their slot in the run state and on the HUD. They leave this
    // branch without joining current_items, without an icon and without items_updated.
    if (new_item->consumable) {
        // The slot number stands in the passive tags; a slot outside the three is refused.
        int64_t slot = -1;
        // Only one or two digits are accepted, so the conversion can neither throw nor overflow:
        // "2" gives slot 2, while "" or "x1" leaves -1, and both -1 and "7" are refused below.
        const std::string& digits = new_item->passive_tags;
        if (!digits.empty() &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            digits.size() < 3)
            slot = std::stoll(digits);
        if (slot < 0 || slot >= static_cast<int64_t>(
                                    std::tuple_size_v<decltype(GameManager::RunState::owned_consumables)>)) {
            engine::push_error("ItemManager: consumable '{}' has no slot 0 to 2 ('{}')", new_item->item_name,
                               digits);
            return;
        }
        if (gm != nullptr) {
            gm->run().owned_consumables[static_cast<size_t>(slot)] = true;
            if (HudInterface* hud = gm->hud.get()) hud->update_consumable(slot, true);
        }
        return;
    }
    int64_t count = 1;
    // The coupon adds copies only to a purchase that may be repeated, and only while
    // every_other_item is set. A tag value of 1 gives two copies; zero or a negative value gives
    // the plain one.
    if (gm != nullptr && just_purchased && !new_item->buy_once && gm->run().every_other_item) {
        static const engine::StringName coupon("key_shop_coupon");
        if (gm->progress().active_skill_tags.has(coupon))
            count =
                1 + std::max<int64_t>(
                        0, static_cast<int64_t>(TagParser::number(gm->progress().active_skill_tags, coupon)));
    }
    // Both lists get the same record. The queries count each copy, and the spawn pass turns the
    // later copies into stacks on the first one's icon.
    for (int64_t i = 0; i < count; ++i) {
        current_items.push_back(new_item);
        spawn_queue.push_back(new_item);
    }
    if (emit) items_updated.emit(false);
}

// Adds one of the random drops and returns it, or returns null with nothing added when the drops
// are all disabled or there are no random streams.
engine::Ref<ItemResource> ItemManager::add_random_item() {
    const GameManager* gm = game_manager;
    engine::Array candidates;
    std::vector<engine::Ref<ItemResource>> records;
    for (const auto& item : random_drop_items) {
        if (!item) continue;
        if (gm != nullptr && gm->setup().disabled_items.has(engine::Variant(item->item_name))) continue;
        // The candidates are indices into `records`, not into random_drop_items, so skipped
        // entries leave no gaps: if the second of three drops is disabled, indices 0 and 1 stand
        // for the first and third.
        candidates.append(static_cast<int64_t>(records.size()));
        records.push_back(item);
    }
    if (records.empty()) return {};
    if (rng == nullptr) {
        ConnectionFaults::missing("random streams", "the item manager");
        return {};
    }
    const int64_t pick = rng->pick_random(RNG::LOOT, candidates).as_int();
    engine::Ref<ItemResource> item =
        records[static_cast<size_t>(std::clamp<int64_t>(pick, 0, records.size() - 1))];
    add_item_record(item);
    add_icons();
    return item;
}

void ItemManager::remove_item(const std::string& /*item_name*/) {
    items_updated.emit(false);
}

// --- queries --------------------------------------------------------------------------------------

engine::Dictionary ItemManager::get_item_tags(std::string_view targets) const {
    engine::Dictionary tags;
    static const std::array<std::string_view, 5> GROUPS{"everyone", "heroes", "back_heroes", "front_heroes",
                                                        "mobs"};
    // A group outside these five gives an empty result, "spell" among them; get_spell_tag_counts
    // covers that one.
    if (std::find(GROUPS.begin(), GROUPS.end(), targets) == GROUPS.end()) return tags;
    for (const auto& item : current_items) {
        if (!item || item->target_tags != targets) continue;
        // The whole passive tag string is the key and isn't split up. Three owned copies of one
        // item therefore give a single key with the value 3.
        const engine::Variant key(item->passive_tags);
        tags.set(key, tags.get(key, int64_t{0}).as_int() + 1);
    }
    return tags;
}

engine::Dictionary ItemManager::get_spell_tag_counts() const {
    engine::Dictionary tags;
    for (const auto& item : current_items) {
        if (!item || item->target_tags != "spell") continue;
        const engine::Variant key(item->passive_tags);
        tags.set(key, tags.get(key, int64_t{0}).as_int() + 1);
    }
    return tags;
}

std::vector<std::string> ItemManager::get_spell_tags() const {
    std::vector<std::string> spells;
    // Going through the counts lists each spell tag once, however many copies are owned.
    const engine::Dictionary counts = get_spell_tag_counts();
    for (const engine::Variant& key : counts.keys())
        spells.push_back(key.as_string());
    return spells;
}

std::vector<engine::Ref<ItemResource>> ItemManager::get_boss_item_records() const {
    std::vector<engine::Ref<ItemResource>> out;
    // Both flags are needed: a boss item that isn't buy_once is left out here, and so out of the
    // owned idols that IdolRewards filters its offers by.
    for (const auto& item : current_items)
        if (item && item->boss_item && item->buy_once) out.push_back(item);
    return out;
}

std::vector<std::string> ItemManager::get_boss_items() const {
    std::vector<std::string> out;
    for (const auto& item : get_boss_item_records()) {
        std::string path = path_of(item.get());
        // The item's name stands in when no path is known for its record.
        out.push_back(path.empty() ? item->item_name : path);
    }
    return out;
}

std::vector<std::string> ItemManager::get_item_names() const {
    std::vector<std::string> names;
    names.reserve(current_items.size());
    for (const auto& item : current_items)
        if (item) names.push_back(item->item_name);
    return names;
}

int64_t ItemManager::get_item_count(std::string_view item_name) const {
    return std::count_if(current_items.begin(), current_items.end(),
                         [item_name](const auto& item) { return item && item->item_name == item_name; });
}

ItemIcon* ItemManager::icon_for(const ItemResource* item) const {
    // Null both when the record never had an icon and when its icon has since been freed, as the
    // map holds it weakly. spawn_pass takes either as the sign to make a new one.
    auto found = item_icons_.find(item);
    return found != item_icons_.end() ? found->second.get() : nullptr;
}

ItemIcon* ItemManager::multi_icon(const std::string& key) const {
    auto found = multi_icons_.find(key);
    return found != multi_icons_.end() ? found->second.get() : nullptr;
}

std::vector<ItemIcon*> ItemManager::bar_icons() const {
    std::vector<ItemIcon*> out;
    // A node queued for deletion can remain a child until the frame ends, so such icons are
    // skipped here.
    for (engine::Node* child : item_holder_->get_children())
        if (auto* icon = dynamic_cast<ItemIcon*>(child); icon != nullptr && !icon->is_queued_for_deletion())
            out.push_back(icon);
    return out;
}

// --- the spawn pass -------------------------------------------------------------------------------

void ItemManager::add_icons() {
    // Only one pass runs at a time; items queued meanwhile are picked up by the running pass,
    // which keeps checking the queue until it is empty. Outside the tree nothing starts and the
    // queue waits for a later call.
    if (spawning_items || !is_inside_tree()) return;
    spawning_items = true;
    start_task(spawn_pass());
}

// Drops queued icons that the shared ones would replace at once. The limits are checked against
// all owned items, not the queue: when the party is over the spellbook limit and four books are
// queued, only the first gets through. The owned list isn't touched.
void ItemManager::filter_queue() {
    const int64_t books = std::count_if(current_items.begin(), current_items.end(),
                                        [](const auto& i) { return i && is_spellbook(*i); });
    const int64_t idols = std::count_if(current_items.begin(), current_items.end(),
                                        [](const auto& i) { return i && is_counted_boss_idol(*i); });
    spells_owned = books;
    std::vector<engine::Ref<ItemResource>> kept;
    bool book_kept = false, idol_kept = false;
    for (const auto& item : spawn_queue) {
        if (!item) continue;
        if (is_spellbook(*item) && books > MAX_SINGLE_SPELLBOOKS) {
            if (book_kept) continue;
            book_kept = true;
        } else if (is_boss_idol(*item) && idols > MAX_SINGLE_BOSS_ITEMS) {
            if (idol_kept) continue;
            idol_kept = true;
        }
        kept.push_back(item);
    }
    spawn_queue = std::move(kept);
}

engine::Task ItemManager::spawn_pass() {
    filter_queue();
    while (!spawn_queue.empty()) {
        engine::Ref<ItemResource> item = spawn_queue.front();
        // Taken out before the waits below, during which add_item may append to the queue.
        spawn_queue.erase(spawn_queue.begin());
        if (!item) continue;
        if (ItemIcon* icon = icon_for(item.get())) {
            icon->add_stack();
        } else {
            auto made = std::make_unique<ItemIcon>();
            made->item_resource = item;
            ItemIcon* icon_node = item_holder_->add_child(std::move(made));
            item_icons_[item.get()] = engine::WeakRef<ItemIcon>(icon_node);
        }
        // No pause follows the last icon. The very first pass shows one icon a frame; later passes
        // leave LATER_ICON_GAP_SEC between them.
        if (!spawn_queue.empty()) {
            if (first_spawn)
                co_await engine::next_frame();
            else
                co_await engine::wait_seconds(LATER_ICON_GAP_SEC);
        }
    }
    // Has to come after the queue is empty, since it removes the single icons made above.
    // spawning_items is cleared only after it, so no second pass can start before the bar is
    // settled.
    finish_multi_icons();
    first_spawn = false;
    spawning_items = false;
    start_task(place_bar());
}

engine::Task ItemManager::place_bar() {
    co_await engine::next_frame();
    co_await engine::next_frame();
    // The target is worked out after the two frames, from the spell count as it stands by then. It
    // is measured from the default position and not the present one, so repeated passes don't push
    // the bar ever lower.
    engine::Vector2 target = default_position_;
    if (spells_owned >= 1) target.y += SPELL_BAR_DROP;
    if (item_position_->get_position() == target) co_return;
    // The earlier glide is stopped first, or two tweens would write to the same position.
    if (bar_tween_) bar_tween_->kill();
    bar_tween_ = create_tween();
    bar_tween_->tween_property(item_position_->position_property(), target, BAR_GLIDE_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_IN_OUT);
}

void ItemManager::remove_icon(ItemIcon* icon) {
    // settle_multi passes on whatever multi_icon finds, which is null when there is no shared
    // icon.
    if (icon == nullptr) return;
    // The maps are keyed by record and by name, so the icon has to be searched for by value. Its
    // entries go first: a lookup made before it is freed would otherwise still find it, and a new
    // copy would stack on an icon that is leaving.
    for (auto it = item_icons_.begin(); it != item_icons_.end();) {
        if (it->second.get() == icon)
            it = item_icons_.erase(it);
        else
            ++it;
    }
    for (auto it = multi_icons_.begin(); it != multi_icons_.end();) {
        if (it->second.get() == icon)
            it = multi_icons_.erase(it);
        else
            ++it;
    }
    // Out of the bar at once; freed at the end of the frame, as a caller may still hold it.
    icon->reparent(this, false);
    icon->hide();
    icon->queue_free();
}

// Brings one kind of item in line with its limit. Up to and including the limit there is no shared
// icon; above it, one icon shows all owned items of the kind and their single icons are removed.
// It starts from the owned list each time, so running it again with nothing changed gives the same
// bar.
void ItemManager::settle_multi(const std::string& key, bool (*member)(const ItemResource&), int64_t limit,
                               const char* header, int place) {
    std::vector<engine::Ref<ItemResource>> owned;
    for (const auto& item : current_items)
        if (item && member(*item)) owned.push_back(item);
    // Comparing the function pointer tells the spellbook call from the idol call; place_bar reads
    // this count to decide whether the bar sits lower.
    if (member == &is_spellbook) spells_owned = static_cast<int64_t>(owned.size());
    ItemIcon* multi = multi_icon(key);
    if (static_cast<int64_t>(owned.size()) <= limit) {
        remove_icon(multi);
        return;
    }
    if (multi == nullptr) {
        multi = item_holder_->add_child(std::make_unique<ItemIcon>(key));
        multi_icons_[key] = engine::WeakRef<ItemIcon>(multi);
    }
    // The full list is handed over on each pass, for an existing shared icon as well as a new one,
    // so it also covers the books or idols that filter_queue kept from getting icons.
    multi->set_multi_items(owned, header);
    item_holder_->move_child(multi, place);
    std::vector<ItemIcon*> singles;
    // Two copies of one item share one icon: it is taken out once.
    for (const auto& item : owned)
        if (ItemIcon* icon = icon_for(item.get());
            icon != nullptr && std::find(singles.begin(), singles.end(), icon) == singles.end())
            singles.push_back(icon);
    for (ItemIcon* icon : singles)
        remove_icon(icon);
}

void ItemManager::finish_multi_icons() {
    settle_multi(MULTI_SPELLBOOK_KEY, &is_spellbook, MAX_SINGLE_SPELLBOOKS, ItemIcon::SPELLBOOK_HEADER, 0);
    // The spellbooks must be settled first, because the idols' place depends on the result: 1 when
    // a shared spellbook icon holds place 0, otherwise 0.
    const int idol_place = multi_icon(MULTI_SPELLBOOK_KEY) != nullptr ? 1 : 0;
    settle_multi(MULTI_BOSS_ITEM_KEY, &is_boss_idol, MAX_SINGLE_BOSS_ITEMS, ItemIcon::BOSS_ITEMS_HEADER,
                 idol_place);
}

// --- developer window -----------------------------------------------------------------------------

void ItemManager::show_debug_items() {
    // Works as a switch: a call while the list is open closes it. The pointer is cleared at once,
    // as the node itself is freed later.
    if (debug_window_ != nullptr) {
        debug_window_->queue_free();
        debug_window_ = nullptr;
        return;
    }
    auto* list = create_child<engine::VBoxContainer>("DebugItems");
    list->set_position(engine::Vector2(300.0f, 20.0f));
    debug_window_ = list;
    for (const auto& item : spawnable_items) {
        if (!item) continue;
        auto* button = list->create_child<engine::Button>(item->item_name);
        button->set_text(tree_texts(*this, "the item bar").translate(item->item_name));
        // The button's callback captures its own reference, which keeps the record alive for as
        // long as the button can be pressed, even if spawnable_items changes.
        engine::Ref<ItemResource> record = item;
        button->pressed.connect(this, [this, record] {
            add_item_record(record);
            add_icons();
        });
    }
}

} // namespace game
