/*
 * Builds and runs the editor that decides what an idle run buys and casts and in what order, with
 * four tabs sharing one pool of rows. make_default fills the record lists; entering the tree first
 * repairs the saved settings, then reorders the lists to match them. From then on the shown tab's
 * list leads: a move or a disable changes it, and refresh lays the rows out again and has sync
 * write the order back. Records and settings are matched by name. Edits go through Array and
 * Dictionary handles that are not stored again, so they depend on those handles sharing storage.
 */
#include "scenes/objects/idle_options.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/scene/scene_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/check_box.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "resources/char_class.h"
#include "resources/hero_unlock_table.h"
#include "resources/item_resource.h"
#include "resources/keys/profile_keys.h"
#include "resources/magic_resource.h"
#include "resources/record_loader.h"
#include "resources/tree_servers.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/magic_panel.h"
#include "scenes/objects/resource_order_row.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

namespace {
// These strings are the tab ids used throughout the editor. Each must be known to list_of, because
// build_pool and _apply_saved_order_data use its result without a null check. TAB_TEXTS runs
// parallel to this array, so both must keep the same order.
const char* const TABS[4] = {"heroes", "items", "idols", "spells"};
const char* const TAB_TEXTS[4] = {"AUTOPLAY_HEROES", "AUTOPLAY_ITEMS", "AUTOPLAY_IDOLS", "AUTOPLAY_SPELLS"};
// The switches that count as on when the settings hold no value for them; load_switches treats the
// remaining ones as off.
constexpr std::string_view FILTER_KEYS[7] = {
    keys::autoplay::BUY_NORMAL_HEROES,   keys::autoplay::BUY_SYNERGY_HEROES,
    keys::autoplay::BUY_ASCENDED_HEROES, keys::autoplay::BUY_STR_HEROES,
    keys::autoplay::BUY_DEX_HEROES,      keys::autoplay::BUY_DEF_HEROES,
    keys::autoplay::BUY_MAG_HEROES};
// Stands in for the settings while there is no game state. It is shared by all editors and emptied
// on each such access, so nothing written to it lasts until the next settings() call.
Dictionary g_empty_settings;

bool array_has_name(const Array& a, const std::string& name) {
    for (const Variant& v : a)
        if (v.as_string() == name) return true;
    return false;
}

void erase_name(Array& a, const std::string& name) {
    // Walks backwards so that removing an element does not shift those still to be checked;
    // duplicates of the name all go.
    for (int64_t i = a.size() - 1; i >= 0; --i)
        if (a[i].as_string() == name) a.remove_at(i);
}
} // namespace

// The first string is the settings key and also the check box's node name, the second the
// translation key of its caption. Order matters: the first six fill two lines of three, and the
// filters after them must stay on the lines that the shade covers.
const std::array<std::pair<std::string_view, const char*>, 13>& IdleOptions::switch_keys() {
    static const std::array<std::pair<std::string_view, const char*>, 13> table{{
        {keys::autoplay::AUTO_HERO, "AUTO_HERO"},
        {keys::autoplay::AUTO_ITEM, "AUTO_ITEM"},
        {keys::autoplay::AUTO_IDOL, "AUTO_IDOL"},
        {keys::autoplay::AUTO_ASCEND, "AUTO_ASCEND"},
        {keys::autoplay::AUTO_MAGIC, "AUTO_MAGIC"},
        {keys::autoplay::AUTO_BOMB, "AUTO_BOMB"},
        {keys::autoplay::BUY_NORMAL_HEROES, "BUY_NORMAL"},
        {keys::autoplay::BUY_SYNERGY_HEROES, "BUY_SYNERGY"},
        {keys::autoplay::BUY_ASCENDED_HEROES, "BUY_ASCENDED"},
        {keys::autoplay::BUY_STR_HEROES, "BUY_STR"},
        {keys::autoplay::BUY_DEX_HEROES, "BUY_DEX"},
        {keys::autoplay::BUY_DEF_HEROES, "BUY_DEF"},
        {keys::autoplay::BUY_MAG_HEROES, "BUY_MAG"},
    }};
    return table;
}

Array IdleOptions::authored_items(RecordLoader& records) {
    // Every ordinary item, elemental item, spellbook and consumable the game holds (the idols have
    // their own tab), in folder order.
    Array out;
    for (const std::string& path : records.list_records("resources/items", true)) {
        // Idols are ItemResource records too, so the type cannot tell them apart and the folder in
        // the path has to.
        if (path.find("/idols/") != std::string::npos) continue;
        if (engine::Ref<ItemResource> item = records.load<ItemResource>(path)) out.append(item);
    }
    return out;
}

Array IdleOptions::authored_idols(RecordLoader& records) {
    Array out;
    for (const std::string& path : records.list_records("resources/items/idols", true))
        if (engine::Ref<ItemResource> idol = records.load<ItemResource>(path)) out.append(idol);
    return out;
}

std::unique_ptr<IdleOptions> IdleOptions::make_default(GameManager* game) {
    auto editor = std::make_unique<IdleOptions>();
    editor->game_manager = game;
    // The heroes tab lists the classes the tavern may offer: the unlocked ones, and the mods' outside
    // the daily run. Locked classes and the summon-only turret have no place in it.
    if (GameManager* g = game) {
        // A class is taken when its own char_name equals the key it was looked up by. The settings
        // identify heroes by char_name, so a record that came back under another name would be
        // saved as a different hero.
        for (std::string_view key :
             HeroUnlockTable::unlocked_classes(g->progress().achievements, g->progress().skill_tags))
            if (engine::Ref<CharClass> c = g->get_char_resource(key); c && c->char_name == key)
                editor->hero_list.append(c);
        if (!g->run().daily_run)
            for (const engine::Ref<CharClass>& c : g->classes().mod_heroes)
                if (c) editor->hero_list.append(c);
    }
    if (RecordLoader* records = GameManager::records_of(game, "the autoplay editor")) {
        editor->item_list = authored_items(*records);
        editor->idol_list = authored_idols(*records);
        for (const engine::Ref<MagicResource>& s : MagicPanel::load_catalogue(*records))
            editor->magic_list.append(s);
    }
    // The pool calls this once for each row it needs. It can be replaced before the editor enters
    // the tree, as long as the result is a ResourceOrderRow.
    editor->row_template = [] { return std::make_unique<ResourceOrderRow>(); };
    return editor;
}

void IdleOptions::register_scene(engine::SceneRegistry& registry, GameManager* game) {
    // The factory outlives this call, so it holds the game state weakly and looks it up each time
    // a scene is made. If make_default gets null, the hero list simply stays empty.
    const engine::WeakRef<GameManager> state(game);
    registry.register_scene(
        PATH, [state] { return std::unique_ptr<engine::Node>(make_default(state.get()).release()); });
}

void IdleOptions::retranslate() {
    for (const auto& [button, key] : translated_buttons_)
        button->set_text(texts_->translate(key));
}

IdleOptions::IdleOptions() : engine::Control("IdleOptions") {
    set_position(Vector2(120, 20));
    set_size(Vector2(240, 240));
    auto* back = create_child<engine::ColorRect>("Back");
    back->set_color(engine::Color(0.08f, 0.06f, 0.12f, 0.92f));
    back->set_size(Vector2(240, 240));
    for (int i = 0; i < 4; ++i) {
        auto* tab = create_child<engine::Button>(std::string("Tab_") + TABS[i]);
        tab->set_toggle_mode(true);
        translated_buttons_.emplace_back(tab, TAB_TEXTS[i]);
        tab->set_position(Vector2(4.0f + 58.0f * static_cast<float>(i), 4));
        tab->set_size(Vector2(56, 14));
        tab->set_focus_mode(FOCUS_NONE);
        const std::string name = TABS[i];
        // Makes the four toggle buttons act as one group. The others are released without a
        // signal, so their handlers do not run, and a tab being switched off is ignored because
        // the newly pressed one does the work.
        tab->toggled.connect(this, [this, name](bool on) {
            if (!on) return;
            for (auto& [other, button] : tabs_)
                if (other != name) button->set_pressed_no_signal(false);
            show_resource_list(name);
        });
        tabs_.emplace_back(name, tab);
    }
    header_ = create_child<LocalizedLabel>("Header");
    header_->set_position(Vector2(8, 22));
    header_->set_size(Vector2(220, 14));
    header_->set_key("Purchase Priority");
    auto* scroll = create_child<engine::ScrollContainer>("Scroll");
    scroll->set_position(Vector2(4, LIST_TOP));
    scroll->set_size(Vector2(ResourceOrderRow::WIDTH + 12, LIST_HEIGHT));
    scroll_ = scroll;
    list_ = scroll->create_child<engine::Control>("List");
    list_->set_custom_minimum_size(Vector2(ResourceOrderRow::WIDTH, LIST_HEIGHT));
    list_->set_mouse_filter(MOUSE_FILTER_PASS);
    // The switches, three columns under the list.
    const auto& keys = switch_keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        auto* box = create_child<engine::CheckBox>(std::string(keys[i].first));
        translated_buttons_.emplace_back(box, keys[i].second);
        const float col = static_cast<float>(i % 3), line = static_cast<float>(i / 3);
        box->set_position(Vector2(4.0f + 78.0f * col, LIST_TOP + LIST_HEIGHT + 4.0f + 12.0f * line));
        box->set_size(Vector2(76, 11));
        box->set_focus_mode(FOCUS_NONE);
        const std::string key(keys[i].first);
        box->toggled.connect(this, [this, key](bool on) { _on_switch_toggled(key, on); });
        switches_.emplace_back(key, box);
    }
    // The shade over the hero purchase filters while heroes are not bought.
    shade_ = create_child<engine::ColorRect>("HeroOptionsShade");
    static_cast<engine::ColorRect*>(shade_)->set_color(engine::Color(0.05f, 0.05f, 0.08f, 0.7f));
    // Skips the two lines of action switches (24 high) and covers the three filter lines below,
    // from y = 188 to 224. A change to the line height or to the number of action switches has to
    // be carried over here.
    shade_->set_position(Vector2(4.0f, LIST_TOP + LIST_HEIGHT + 4.0f + 24.0f));
    shade_->set_size(Vector2(232, 36));
    shade_->hide();
    speed_slider_ = create_child<engine::HSlider>("EngineSpeed");
    speed_slider_->set_min(ENGINE_SPEED_MIN);
    speed_slider_->set_max(ENGINE_SPEED_MAX);
    speed_slider_->set_step(0.25);
    // Set without a signal, so that building the panel does not change the engine speed.
    speed_slider_->set_value_no_signal(1.0);
    speed_slider_->set_position(Vector2(60, 226));
    speed_slider_->set_size(Vector2(170, 10));
    speed_slider_->value_changed.connect(this, [this](double v) { _on_engine_speed_changed(v); });
    auto* speed_label = create_child<LocalizedLabel>("EngineSpeedLabel");
    speed_label->set_key("ENGINE_SPEED");
    speed_label->set_position(Vector2(4, 224));
    speed_label->set_size(Vector2(54, 12));
    hide();
}

IdleOptions::~IdleOptions() = default;

GameManager* IdleOptions::gm() const {
    return game_manager;
}

// Returns a reference into the game state, so a set() on it changes the run's settings at once.
// Without a game state the caller gets a blank dictionary, which lets the other methods work
// without a null check of their own.
Dictionary& IdleOptions::settings() const {
    GameManager* g = gm();
    if (g == nullptr) {
        g_empty_settings = Dictionary();
        return g_empty_settings;
    }
    return g->setup().autoplay_settings;
}

Array IdleOptions::key_array(std::string_view key) const {
    const Variant v = settings().get(StringName(key), Variant());
    // A missing or wrongly typed value yields a new array that is not tied to the settings, so
    // edits to it are lost unless the caller stores it. _ensure_priority_lists_exist creates the
    // arrays up front for this reason.
    return v.get_type() == Variant::ARRAY ? v.as_array() : Array();
}

// This name is the identity under which priorities, disabled lists, ascension marks and quantity
// limits are saved. Renaming a record therefore makes its saved entries stop matching.
std::string IdleOptions::name_of(const Variant& entry) {
    if (auto* c = entry.as_object<CharClass>()) return c->char_name;
    if (auto* i = entry.as_object<ItemResource>()) return i->item_name;
    if (auto* s = entry.as_object<MagicResource>()) return s->magic_name;
    return {};
}

engine::Array* IdleOptions::list_of(const std::string& tab) {
    if (tab == "heroes") return &hero_list;
    if (tab == "items") return &item_list;
    if (tab == "idols") return &idol_list;
    if (tab == "spells") return &magic_list;
    return nullptr;
}

// An id other than the first three falls through to the spells key, so callers check the tab with
// list_of first.
std::string_view IdleOptions::priority_key(const std::string& tab) {
    if (tab == "heroes") return keys::autoplay::HERO_PRIORITY;
    if (tab == "items") return keys::autoplay::ITEM_PRIORITY;
    if (tab == "idols") return keys::autoplay::IDOL_PRIORITY;
    return keys::autoplay::SPELLS_PRIORITY;
}

// Idols have no disabled list: an idol is off when it is absent from IDOL_PRIORITY. Callers handle
// the idols tab before asking for this key.
std::string_view IdleOptions::disabled_key(const std::string& tab) {
    if (tab == "heroes") return keys::autoplay::IDLE_DISABLED_HEROES;
    if (tab == "items") return keys::autoplay::IDLE_DISABLED_ITEMS;
    if (tab == "spells") return keys::autoplay::IDLE_DISABLED_SPELLS;
    return "";
}

int64_t IdleOptions::minimum_of(const std::string& tab) {
    if (tab == "heroes") return MIN_HEROES_ENABLED;
    if (tab == "idols") return MIN_IDOLS_ENABLED;
    if (tab == "items") return MIN_ITEMS_ENABLED;
    return MIN_SPELLS_ENABLED;
}

engine::Button* IdleOptions::tab_button(const std::string& tab) const {
    for (const auto& [name, button] : tabs_)
        if (name == tab) return button;
    return nullptr;
}

engine::CheckBox* IdleOptions::switch_box(const std::string& key) const {
    for (const auto& [name, box] : switches_)
        if (name == key) return box;
    return nullptr;
}

void IdleOptions::_enter_tree() {
    engine::Control::_enter_tree();
    // Guards against connecting a second locale handler when the editor leaves the tree and enters
    // it again.
    if (texts_ == nullptr) {
        // The tab and switch captions, from the tree's catalogue, follow a change of language while the
        // editor exists.
        texts_ = &tree_texts(*this, "IdleOptions");
        texts_->locale_changed.connect(this, [this] { retranslate(); });
        retranslate();
    }
    // Must come before the saved order is applied, which reads the arrays that this call creates
    // and completes.
    _ensure_priority_lists_exist();
    _apply_saved_order_data();
    GameManager* g = gm();
    if (g != nullptr && g->run().idle_mode) {
        build_pool();
        load_switches();
    }
}

// Brings settings of any age into the shape the rest of the editor expects. Arrays that exist are
// kept, unless the saved version is too old for them, and records not yet known are appended to
// the priorities.
void IdleOptions::_ensure_priority_lists_exist() {
    Dictionary& s = settings();
    const Variant version_v = s.get(StringName(keys::autoplay::IDLE_PRIORITY_VERSION), int64_t{0});
    // A missing or non-numeric version counts as 0, which triggers all the resets below.
    const int64_t version = version_v.is_num() ? version_v.as_int() : 0;
    const auto list_key = [&s](std::string_view key, bool reset) {
        const Variant v = s.get(StringName(key), Variant());
        if (reset || v.get_type() != Variant::ARRAY) s.set(StringName(key), Array());
    };
    list_key(keys::autoplay::HERO_PRIORITY, false);
    list_key(keys::autoplay::ITEM_PRIORITY, false);
    list_key(keys::autoplay::SPELLS_PRIORITY, false);
    // Disabled lists older than these versions are discarded. Settings at version 1, for example,
    // keep their disabled heroes and items but start with an empty list of disabled spells.
    // Storing PRIORITY_VERSION further down makes each reset happen once.
    list_key(keys::autoplay::IDLE_DISABLED_HEROES, version < 1);
    list_key(keys::autoplay::IDLE_DISABLED_ITEMS, version < 1);
    list_key(keys::autoplay::IDLE_DISABLED_SPELLS, version < 2);
    // New names go to the end, so the order the player has already chosen stays intact.
    const auto append_missing = [this](std::string_view key, const Array& list) {
        Array priority = key_array(key);
        for (const Variant& entry : list) {
            const std::string name = name_of(entry);
            if (!name.empty() && !array_has_name(priority, name)) priority.append(name);
        }
    };
    append_missing(keys::autoplay::HERO_PRIORITY, hero_list);
    append_missing(keys::autoplay::ITEM_PRIORITY, item_list);
    append_missing(keys::autoplay::SPELLS_PRIORITY, magic_list);
    s.set(StringName(keys::autoplay::IDLE_PRIORITY_VERSION), PRIORITY_VERSION);
    // Idols are not topped up like the other lists, since a name missing here means the idol is
    // switched off and appending it would turn it on again. Only a missing or empty list is
    // filled, with all idols enabled.
    const Variant idols = s.get(StringName(keys::autoplay::IDOL_PRIORITY), Variant());
    if (idols.get_type() != Variant::ARRAY || idols.as_array().is_empty()) {
        Array all;
        for (const Variant& entry : idol_list)
            all.append(name_of(entry));
        s.set(StringName(keys::autoplay::IDOL_PRIORITY), all);
    }
    if (s.get(StringName(keys::autoplay::ASCEND_PRIORITY), Variant()).get_type() != Variant::ARRAY)
        s.set(StringName(keys::autoplay::ASCEND_PRIORITY), Array());
    if (s.get(StringName(keys::autoplay::QUANTITY_LIMITS), Variant()).get_type() != Variant::DICTIONARY)
        s.set(StringName(keys::autoplay::QUANTITY_LIMITS), Dictionary());
}

// Reorders each record list to follow its saved names. With records A, B, C and saved names C, X,
// A the result is C, A, B: X matches no record and is skipped, and B, which is not in the saved
// order, goes last.
void IdleOptions::_apply_saved_order_data() {
    for (const char* tab : TABS) {
        Array* list = list_of(tab);
        const Array priority = key_array(priority_key(tab));
        // Marks records already placed, so a name saved twice cannot put the same record into the
        // list twice.
        std::vector<bool> taken(static_cast<size_t>(list->size()), false);
        Array ordered;
        for (const Variant& name : priority) {
            for (int64_t i = 0; i < list->size(); ++i) {
                if (taken[static_cast<size_t>(i)] || name_of((*list)[i]) != name.as_string()) continue;
                taken[static_cast<size_t>(i)] = true;
                ordered.append((*list)[i]);
                break;
            }
        }
        for (int64_t i = 0; i < list->size(); ++i)
            if (!taken[static_cast<size_t>(i)]) ordered.append((*list)[i]);
        // The array is refilled in place rather than replaced, and only after ordered holds all
        // the records.
        list->clear();
        for (const Variant& v : ordered)
            list->append(v);
    }
}

void IdleOptions::build_pool() {
    size_t longest = 0;
    // Sized for the longest of the four lists, so that switching tabs reuses rows. With 20 heroes
    // and 60 items, 60 rows are made.
    for (const char* tab : TABS)
        longest = std::max(longest, static_cast<size_t>(list_of(tab)->size()));
    grow_pool(longest);
}

void IdleOptions::grow_pool(size_t size) {
    if (!row_template) {
        // A missing template is reported only when rows are really needed; a pool that is already
        // large enough stays quiet.
        if (pool_.size() < size) engine::push_error("{}", NO_TEMPLATE_ERROR);
        return;
    }
    while (pool_.size() < size && !pool_broken_) {
        std::unique_ptr<engine::Node> made = row_template();
        auto* row = dynamic_cast<ResourceOrderRow*>(made.get());
        if (row == nullptr) {
            engine::push_error("{}", WRONG_TEMPLATE_ERROR);
            // Remembers the failure, so later refreshes neither call the template again nor repeat
            // the error.
            pool_broken_ = true;
            return;
        }
        // list_ takes ownership here; row and pool_ are plain pointers that stay valid as long as
        // list_ keeps the child.
        list_->add_child(std::move(made));
        row->move_requested.connect(this, [this](int64_t from, int64_t to) { move_requested(from, to); });
        row->disable_toggled.connect(this, [this](int64_t i) { disable_toggled(i); });
        row->ascend_toggled.connect(this, [this](int64_t i, bool on) { ascend_toggled(i, on); });
        row->glossary_requested.connect(this, [this](const engine::Variant& entry) {
            if (GameManager* g = gm()) g->show_glossary(entry);
        });
        row->quantity_changed.connect(this, [this](int64_t i, int64_t q) { quantity_changed(i, q); });
        row->release_to_pool();
        pool_.push_back(row);
    }
}

void IdleOptions::load_switches() {
    const Dictionary& s = settings();
    for (const auto& [key, box] : switches_) {
        bool fallback = false;
        for (std::string_view filter : FILTER_KEYS)
            if (key == filter) fallback = true;
        // Pressed without a signal, because the toggled handler would write the value straight
        // back and turn a mere default into a saved setting.
        box->set_pressed_no_signal(s.get(StringName(key), fallback).as_bool());
    }
    shade_->set_visible(!s.get(StringName(keys::autoplay::AUTO_HERO), false).as_bool());
}

void IdleOptions::change_visible(bool new_state) {
    if (new_state) {
        // "none" means no tab has been chosen yet, so the first opening shows heroes and later
        // ones return to the last tab. The rows are filled before the panel becomes visible.
        if (current_target_resource == "none")
            show_resource_list("heroes");
        else
            show_resource_list(current_target_resource);
    }
    set_visible(new_state);
}

void IdleOptions::show_resource_list(const std::string& target_resource) {
    if (list_of(target_resource) == nullptr) return;
    current_target_resource = target_resource;
    if (engine::Button* b = tab_button(target_resource)) b->set_pressed_no_signal(true);
    GameManager* g = gm();
    // The tab is remembered even outside idle mode, but rows are made and filled only during an
    // idle run.
    if (g == nullptr || !g->run().idle_mode) return;
    if (pool_.empty()) build_pool();
    refresh();
}

bool IdleOptions::entry_disabled(const std::string& tab, const Variant& entry) const {
    const std::string name = name_of(entry);
    if (tab == "idols") return !array_has_name(key_array(keys::autoplay::IDOL_PRIORITY), name);
    return array_has_name(key_array(disabled_key(tab)), name);
}

// Tells whether the run itself bans the entry, which is separate from the player's own switch: a
// banned entry still counts in enabled_count.
bool IdleOptions::entry_run_banned(const std::string& tab, const Variant& entry) const {
    GameManager* g = gm();
    if (g == nullptr) return false;
    const std::string name = name_of(entry);
    if (tab == "heroes") return array_has_name(g->setup().disabled_heroes, name);
    if (tab == "items" || tab == "idols") return array_has_name(g->setup().disabled_items, name);
    // Spells: those of the banned spellbooks.
    for (const Array* list : {&item_list, &idol_list})
        for (const Variant& v : *list) {
            auto* item = v.as_object<ItemResource>();
            if (item != nullptr && item->associated_spell && item->associated_spell->magic_name == name &&
                array_has_name(g->setup().disabled_items, item->item_name))
                return true;
        }
    return false;
}

int64_t IdleOptions::enabled_count(const std::string& tab) const {
    int64_t n = 0;
    // list_of is not const, hence the cast; the list is only read. The tab must be a known one,
    // since the pointer is not checked.
    const Array* list = const_cast<IdleOptions*>(this)->list_of(tab);
    for (const Variant& entry : *list)
        if (!entry_disabled(tab, entry)) ++n;
    return n;
}

// Lays the current list out on the pooled rows: row i shows entry i, and surplus rows go back to
// the pool. The settings must be up to date before the call, because the disabled state, marks and
// limits are read from them again.
void IdleOptions::refresh() {
    GameManager* g = gm();
    if (g == nullptr || !g->run().idle_mode) return;
    const std::string tab = current_target_resource;
    const Array* list = list_of(tab);
    if (list == nullptr) return;
    grow_pool(static_cast<size_t>(list->size()));
    header_->set_key(tab == "spells" ? "Casting Priority" : "Purchase Priority");
    ordered_list.clear();
    const Array ascend = key_array(keys::autoplay::ASCEND_PRIORITY);
    const Dictionary limits =
        settings().get(StringName(keys::autoplay::QUANTITY_LIMITS), Dictionary()).as_dictionary();
    for (size_t i = 0; i < pool_.size(); ++i) {
        ResourceOrderRow* row = pool_[i];
        if (static_cast<int64_t>(i) >= list->size()) {
            row->release_to_pool();
            continue;
        }
        const Variant& entry = (*list)[static_cast<int64_t>(i)];
        const std::string name = name_of(entry);
        const bool marked = tab == "heroes" && array_has_name(ascend, name);
        int64_t quantity = 0;
        if (tab == "heroes" || tab == "items") {
            const Variant q = limits.get(StringName(name), int64_t{0});
            quantity = q.is_num() ? q.as_int() : 0;
        }
        row->set_position(Vector2(0, ResourceOrderRow::HEIGHT * static_cast<float>(i)));
        row->setup(entry, static_cast<int64_t>(i), entry_disabled(tab, entry), entry_run_banned(tab, entry),
                   tab, marked, quantity);
        ordered_list.push_back(row);
    }
    list_->set_custom_minimum_size(
        Vector2(ResourceOrderRow::WIDTH,
                std::max(LIST_HEIGHT, ResourceOrderRow::HEIGHT * static_cast<float>(list->size()))));
    sync();
}

// Writes the displayed order into the saved priority of the current tab; the other tabs are
// untouched. Disabled heroes, items and spells keep their place in it, while disabled idols are
// left out, since that is what marks them as disabled.
void IdleOptions::sync() {
    const std::string tab = current_target_resource;
    Array priority = key_array(priority_key(tab));
    // If the key held no array, key_array returned a detached one. It is stored first, so that the
    // names appended below reach the settings.
    if (settings().get(StringName(priority_key(tab)), Variant()).get_type() != Variant::ARRAY)
        settings().set(StringName(priority_key(tab)), priority);
    priority.clear();
    for (ResourceOrderRow* row : ordered_list) {
        if (tab == "idols" && row->is_disabled) continue;
        priority.append(name_of(row->resource_data));
    }
}

// to_index is the gap to drop into, counted before the entry is taken out. Disabled entries cannot
// be moved, and the gap is limited to enabled_count, so nothing can be dropped further down than
// that.
void IdleOptions::move_requested(int64_t from_index, int64_t to_index) {
    const std::string tab = current_target_resource;
    Array* list = list_of(tab);
    if (list == nullptr || from_index < 0 || from_index >= list->size()) return;
    if (entry_disabled(tab, (*list)[from_index])) return;
    to_index = std::clamp<int64_t>(to_index, 0, enabled_count(tab));
    // The gaps just before and just after the entry both leave it where it is.
    if (to_index == from_index || to_index == from_index + 1) return;
    const Variant entry = (*list)[from_index];
    list->remove_at(from_index);
    // Removing the entry moves later ones up by one. Moving B from 1 to gap 4 in A B C D E leaves
    // A C D E, so the gap becomes 3 and the result is A C D B E.
    if (to_index > from_index) --to_index;
    list->insert(to_index, entry);
    refresh();
}

void IdleOptions::disable_toggled(int64_t row_index) {
    const std::string tab = current_target_resource;
    Array* list = list_of(tab);
    if (list == nullptr || row_index < 0 || row_index >= list->size()) return;
    const Variant entry = (*list)[row_index];
    const std::string name = name_of(entry);
    if (!entry_disabled(tab, entry)) {
        // Refuses to go below the tab's minimum: with exactly 3 heroes enabled the request is
        // dropped, with 4 it goes through.
        if (enabled_count(tab) <= minimum_of(tab)) return;
        if (tab == "idols") {
            Array idols = key_array(keys::autoplay::IDOL_PRIORITY);
            erase_name(idols, name);
        } else {
            Array disabled = key_array(disabled_key(tab));
            disabled.append(name);
        }
        // A disabled hero also loses its ascension mark, and enabling it again does not bring the
        // mark back.
        if (tab == "heroes") {
            Array ascend = key_array(keys::autoplay::ASCEND_PRIORITY);
            erase_name(ascend, name);
        }
        list->remove_at(row_index);
        list->append(entry);
    } else {
        // Counted while the entry is still disabled, so it is not included. With 3 of 5 enabled,
        // place is 3 and the entry is inserted at index 3, after three others.
        const int64_t place = enabled_count(tab);
        list->remove_at(row_index);
        list->insert(std::min<int64_t>(place, list->size()), entry);
        if (tab == "idols") {
            Array idols = key_array(keys::autoplay::IDOL_PRIORITY);
            idols.append(name);
        } else {
            Array disabled = key_array(disabled_key(tab));
            erase_name(disabled, name);
        }
    }
    refresh();
}

// Adds or removes one mark, then rebuilds the array in hero priority order without disabled
// heroes. With priority A, B, C and C marked, marking A gives C, A, which is rebuilt as A, C.
void IdleOptions::ascend_toggled(int64_t row_index, bool new_state) {
    if (current_target_resource != "heroes" || row_index < 0 || row_index >= hero_list.size()) return;
    const std::string name = name_of(hero_list[row_index]);
    Array ascend = key_array(keys::autoplay::ASCEND_PRIORITY);
    if (new_state && !array_has_name(ascend, name)) ascend.append(name);
    if (!new_state) erase_name(ascend, name);
    // The names are copied out before the clear below, because the array being emptied is also
    // their source.
    std::unordered_set<std::string> marked;
    for (const Variant& v : ascend)
        marked.insert(v.as_string());
    const Array priority = key_array(keys::autoplay::HERO_PRIORITY);
    const Array disabled = key_array(keys::autoplay::IDLE_DISABLED_HEROES);
    ascend.clear();
    for (const Variant& v : priority)
        if (marked.count(v.as_string()) && !array_has_name(disabled, v.as_string()))
            ascend.append(v.as_string());
}

// Heroes and items share one dictionary keyed by name. The number is stored as received, and 0 is
// what refresh shows for an entry with no limit saved.
void IdleOptions::quantity_changed(int64_t row_index, int64_t new_quantity) {
    const std::string tab = current_target_resource;
    if (tab != "heroes" && tab != "items") return;
    Array* list = list_of(tab);
    if (row_index < 0 || row_index >= list->size()) return;
    // The change reaches the settings through the dictionary that _ensure_priority_lists_exist
    // stored; the fallback given here would be a loose one.
    Dictionary limits =
        settings().get(StringName(keys::autoplay::QUANTITY_LIMITS), Dictionary()).as_dictionary();
    limits.set(StringName(name_of((*list)[row_index])), new_quantity);
}

void IdleOptions::_on_switch_toggled(const std::string& key, bool on) {
    settings().set(StringName(key), on);
    if (key == keys::autoplay::AUTO_HERO) shade_->set_visible(!on);
}

void IdleOptions::_on_engine_speed_changed(double value) {
    // Holds the speed at 0.25 or above, so a value of 0 is passed on as 0.25. The upper limit
    // comes from the slider alone.
    if (GameManager* g = gm()) g->change_engine_speed(std::max(value, ENGINE_SPEED_MIN));
}

} // namespace game
