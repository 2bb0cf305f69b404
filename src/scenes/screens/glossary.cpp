/*
 * Builds and runs the glossary window: a category drop-down, a list of entries for the chosen
 * category, and one of seven pages beside it. A record can be reached by pressing its entry, which
 * goes through show_glossary_resource, or by goto_page, which finds the category that holds the
 * record, rebuilds the list and opens the record from there. Both routes share currently_showing,
 * last_pressed and the two history stacks, back_screens and forward_screens. The widgets are made
 * in the constructor, but the record lists are filled only when the window enters the tree, so
 * nothing can be listed before that.
 */
#include "scenes/screens/glossary.h"

#include <algorithm>
#include <utility>

#include "engine/i18n/translation_server.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/option_button.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "resources/glossary_catalogue.h"
#include "resources/record_loader.h"
#include "resources/tree_servers.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/glossary_button.h"
#include "scenes/objects/stage_settings.h"
#include "scenes/screens/glossary_ascensions_window.h"
#include "scenes/screens/glossary_char_window.h"
#include "scenes/screens/glossary_item_window.h"
#include "scenes/screens/glossary_page_parts.h"
#include "scenes/screens/glossary_status_window.h"
#include "services/game_manager.h"

namespace game {

using engine::Ref;
using engine::Variant;
using engine::Vector2;

using Parts = GlossaryPageParts;

namespace {

// Position is meaning here: the index of a key is the drop-down's item index, and
// _on_category_selected and build_category treat that index as a Category value. The order must
// therefore follow the enum, and a new category needs a key, an enum value and a case in the
// switch.
constexpr std::array<const char*, Glossary::CATEGORY_COUNT> CATEGORY_KEYS{
    "GLOSSARY_HEROES",    "GLOSSARY_MOBS",       "GLOSSARY_STATUSES",
    "GLOSSARY_ITEMS",     "GLOSSARY_BOSS_ITEMS", "GLOSSARY_ACHIEVEMENTS",
    "GLOSSARY_MECHANICS", "GLOSSARY_MAGIC",      "GLOSSARY_ASCENSIONS"};
// The page area starts 6 pixels right of the list, which spans x 12 to 142, and ends at y 32 + 226
// = 258, level with the list's bottom.
const Vector2 PAGE_AT{148.0f, 32.0f};
const Vector2 PAGE_SIZE{320.0f, 226.0f};
constexpr float BUTTON_PADDING = 4.0f;
constexpr float BUTTON_GAP = 4.0f;
constexpr float MIN_BUTTON_WIDTH = 24.0f;
// The close button's right edge, in line with the pages' right edge: 148 + 320 = 468.
constexpr float CLOSE_RIGHT = 468.0f;

// Compares by identity, not by content: an equal copy of a record is not held. A key of another
// type gives a null object and so false, which also keeps empty references in the list from
// matching.
template <class T> bool holds(const std::vector<Ref<T>>& list, const Variant& key) {
    const T* object = key.as_object<T>();
    return object != nullptr &&
           std::any_of(list.begin(), list.end(), [object](const Ref<T>& r) { return r.get() == object; });
}

// Nil is never the same as anything, not even another nil, so a missing target matches no record.
// Each AscensionOverviewMarker is a new object, so two of them differ here too; goto_page
// recognises a marker by its type instead.
bool same(const Variant& a, const Variant& b) {
    return !a.is_nil() && !b.is_nil() && a.get_object_id() == b.get_object_id();
}

} // namespace

Glossary::Glossary(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)), translations_(translations) {
    // The window covers the whole 480 by 270 screen area, and the positions in build() are laid
    // out within it.
    set_size(Vector2(480.0f, 270.0f));
    set_process_mode(PROCESS_MODE_ALWAYS);
    set_process(true);
    add_to_group(engine::StringName(GlossaryInterface::GROUP));
    // Building here means that every widget and page pointer is valid before _enter_tree, which
    // fills them without checking.
    build();
}

Glossary::~Glossary() = default;

std::unique_ptr<Glossary> Glossary::create(engine::TranslationServer& translations) {
    return std::make_unique<Glossary>(translations);
}

void Glossary::register_scene(engine::SceneRegistry& registry) {
    // A registry without the game's services has no texts for it: the fault, and the keys shown.
    registry.register_scene(PATH, [] { return create(texts_or_fault(nullptr, "Glossary")); });
}

// The result can be null. Callers here test it before use or pass it on as it is, and new callers
// must do the same.
GameManager* Glossary::gm() const {
    return handed_game_manager(game_manager_, "Glossary");
}

void Glossary::build() {
    // The window draws above the battle and its HUD, and away from the battle camera.
    auto* layer = create_child<engine::CanvasLayer>("Layer");
    layer->set_layer(LAYER);
    engine::Control* content =
        Parts::make<engine::Control>(layer, "Content", Vector2(), Vector2(480.0f, 270.0f));
    // The root takes no mouse input itself; the controls that do are under the canvas layer's
    // content.
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto* veil = Parts::make<engine::ColorRect>(content, "Veil", Vector2(), Vector2(480.0f, 270.0f));
    veil->set_color(engine::Color(0.0f, 0.0f, 0.0f, 0.6f));
    Parts::make<engine::Panel>(content, "Frame", Vector2(6.0f, 6.0f), Vector2(468.0f, 258.0f));
    category_selector = Parts::make<engine::OptionButton>(content, "CategorySelector", Vector2(12.0f, 10.0f),
                                                          Vector2(128.0f, 20.0f));
    // The categories are named in the tree's catalogue as the window enters it.
    for (int i = 0; i < CATEGORY_COUNT; ++i)
        category_selector->add_item(CATEGORY_KEYS[size_t(i)], i);
    category_selector->item_selected.connect(this, [this](int index) { _on_category_selected(index); });
    list_scroller = Parts::make<engine::ScrollContainer>(content, "ListScroller", Vector2(12.0f, 32.0f),
                                                         Vector2(130.0f, 226.0f));
    entry_list = list_scroller->add_child(std::make_unique<engine::VBoxContainer>("EntryList"));

    back_button = Parts::make<AudioButton>(content, "BackButton", Vector2(148.0f, 10.0f),
                                           Vector2(48.0f, 20.0f), translations_);
    back_button->set_key("GLOSSARY_BACK");
    forward_button = Parts::make<AudioButton>(content, "ForwardButton", Vector2(200.0f, 10.0f),
                                              Vector2(56.0f, 20.0f), translations_);
    forward_button->set_key("GLOSSARY_FORWARD");
    close_button = Parts::make<AudioButton>(content, "CloseButton", Vector2(414.0f, 10.0f),
                                            Vector2(54.0f, 20.0f), translations_);
    close_button->set_key("GLOSSARY_CLOSE");
    // fit_top_bar sets the widths of these three in every frame, so the buttons' own fitting is
    // turned off and cannot compete with it.
    for (AudioButton* b : {back_button, forward_button, close_button})
        b->fit_mode = AudioButton::NONE;
    // Both history stacks start empty. The disabled state of these buttons has to follow the
    // stacks from here on, because mobile_back_pressed reads the button rather than the stack.
    back_button->set_disabled(true);
    forward_button->set_disabled(true);
    back_button->pressed.connect(this, [this] { _on_back_button_pressed(); });
    forward_button->pressed.connect(this, [this] { _on_forward_button_pressed(); });
    close_button->pressed.connect(this, [this] { esc_pressed(); });

    // All the pages occupy the same rectangle, so at most one may be visible. Items and magic, and
    // likewise statuses, mechanics and achievements, use the same window class but have an
    // instance each.
    char_page = Parts::make<GlossaryCharWindow>(content, "CharPage", PAGE_AT, PAGE_SIZE, translations_);
    char_page->set_glossary(this);
    item_page = Parts::make<GlossaryItemWindow>(content, "ItemPage", PAGE_AT, PAGE_SIZE, translations_);
    magic_page = Parts::make<GlossaryItemWindow>(content, "MagicPage", PAGE_AT, PAGE_SIZE, translations_);
    status_page = Parts::make<GlossaryStatusWindow>(content, "StatusPage", PAGE_AT, PAGE_SIZE, translations_);
    mechanic_page =
        Parts::make<GlossaryStatusWindow>(content, "MechanicPage", PAGE_AT, PAGE_SIZE, translations_);
    achievement_page =
        Parts::make<GlossaryStatusWindow>(content, "AchievementPage", PAGE_AT, PAGE_SIZE, translations_);
    ascension_page = Parts::make<GlossaryAscensionsWindow>(content, "AscensionPage", PAGE_AT, PAGE_SIZE);
    ascension_page->glossary = this;
    // No page is equal to null, so this hides them all until a record is opened.
    show_page(nullptr);
}

// Fills the record lists and hands them to the pages. The order matters: ascension_heroes is
// derived from heroes, and the pages are given their lists last, once these are complete.
void Glossary::load_catalogue() {
    GameManager* g = gm();
    RecordLoader* records = GameManager::records_of(g, "the glossary's catalogue");
    // An empty catalogue stands in when there is no record loader, so the steps below run
    // unchanged and simply add nothing from it.
    const GlossaryCatalogue none;
    const GlossaryCatalogue& c = records != nullptr ? GlossaryCatalogue::get(*records) : none;
    // Heroes set before the window entered the tree are kept; the game manager's classes are used
    // only if there are none.
    if (heroes.empty() && g != nullptr) heroes = g->classes().hero_resources;
    fill_empty_from(c);
    // Without a list set beforehand, this takes each hero whose char_name is not among the
    // catalogue's exclusions, in the order of heroes. Empty references are dropped.
    if (ascension_heroes.empty()) {
        for (const Ref<CharClass>& h : heroes) {
            const auto& excluded = c.heroes_excluded_from_ascensions;
            if (h && std::find(excluded.begin(), excluded.end(), h->char_name) == excluded.end())
                ascension_heroes.push_back(h);
        }
    }
    char_page->statuses = statuses;
    char_page->set_game_manager(g);
    achievement_page->set_game_manager(g);
    ascension_page->hero_list = ascension_heroes;
    ascension_page->hero_combinations = ascension_heroes;
    ascension_page->game_manager = g;
}

void Glossary::_enter_tree() {
    // Entering the tree a second time must not reload the lists, emit glossary_opened again or
    // throw away the list the player was looking at.
    if (entered_) return;
    entered_ = true;
    const engine::TranslationServer& texts = tree_texts(*this, "the glossary");
    for (int i = 0; i < CATEGORY_COUNT; ++i)
        category_selector->set_item_text(i, texts.translate(CATEGORY_KEYS[size_t(i)]));
    // The lists have to be loaded before show_heroes, which makes its entries from them.
    load_catalogue();
    if (GameManager* g = gm()) g->glossary_opened.emit();
    show_heroes();
}

void Glossary::_process(double) {
    fit_top_bar();
}

// Lays out the top bar from the measured captions, so it follows a change of text or font by the
// next frame. Back starts at x 148 and forward follows it. With a back caption 30 wide, the button
// is 30 + 2 * 4 = 38 wide and forward starts at 148 + 38 + 4 = 190. Without a font the caption
// counts as 0 and the minimum of 24 applies.
void Glossary::fit_top_bar() {
    const auto caption_width = [](AudioButton* b) {
        const engine::Ref<engine::Font> font = b->get_theme_font("font");
        const int size = b->get_theme_font_size("font_size");
        return (font ? font->get_string_size(b->get_text(), size).x : 0.0f) + 2.0f * BUTTON_PADDING;
    };
    float x = PAGE_AT.x;
    for (AudioButton* b : {back_button, forward_button}) {
        const float w = std::max(caption_width(b), MIN_BUTTON_WIDTH);
        b->set_position(Vector2(x, b->get_position().y));
        b->set_size(Vector2(w, b->get_size().y));
        x += w + BUTTON_GAP;
    }
    // Close grows to the left from a fixed right edge: a caption 40 wide gives a width of 48 and
    // an x of 468 - 48 = 420.
    const float w = std::max(caption_width(close_button), MIN_BUTTON_WIDTH);
    close_button->set_position(Vector2(CLOSE_RIGHT - w, close_button->get_position().y));
    close_button->set_size(Vector2(w, close_button->get_size().y));
}

// --- Pages ------------------------------------------------------------------------------------------

void Glossary::show_page(engine::Control* page) {
    // A new page must be added to this list and to the one in visible_page, or it would stay on
    // show over the others.
    for (engine::Control* p : std::initializer_list<engine::Control*>{
             char_page, item_page, magic_page, status_page, mechanic_page, achievement_page, ascension_page})
        p->set_visible(p == page);
}

engine::Control* Glossary::visible_page() const {
    for (engine::Control* p : std::initializer_list<engine::Control*>{
             char_page, item_page, magic_page, status_page, mechanic_page, achievement_page, ascension_page})
        if (p->is_visible()) return p;
    return nullptr;
}

// Opens a record on the page for its type and keeps the pressed entry and the back history in
// step. With navigating set, the history is left alone because the caller has already dealt with
// it. The button may be null for a record that has no entry in the list; last_pressed is then
// empty. A type that matches no branch changes no page.
void Glossary::show_glossary_resource(std::string target_type, const Variant& target_resource,
                                      GlossaryButton* glossary_button, bool navigating, bool synergy) {
    // Pressing the entry that is already open would toggle it off, so it is set pressed again and
    // nothing else happens.
    if (glossary_button != nullptr && last_pressed.get() == glossary_button) {
        glossary_button->set_pressed_no_signal(true);
        return;
    }
    const bool shortcut = target_type == "ascension_shortcut";
    // A shortcut moves within the overview, so it must not leave a step in the back history.
    if (shortcut) navigating = true;
    const bool is_mob = glossary_button != nullptr && glossary_button->is_mob;
    if (GlossaryButton* previous = last_pressed.get()) previous->set_pressed_no_signal(false);
    // Remembers the page being left, but not when the same record is opened again or when it is
    // already on top of the stack. With A on show and an empty stack, opening B gives [A]; opening
    // B again adds nothing.
    if (!navigating && !currently_showing.is_nil() && !same(currently_showing, target_resource)) {
        if (back_screens.empty() || !same(back_screens.back(), currently_showing))
            back_screens.push_back(currently_showing);
    }
    // This only ever enables the button. Disabling it is up to _on_back_button_pressed, once it
    // has taken the last step.
    if (!back_screens.empty()) back_button->set_disabled(false);
    // A shortcut only scrolls the overview, which stays the page on show.
    if (!shortcut) currently_showing = target_resource;
    last_pressed = engine::WeakRef<GlossaryButton>(glossary_button);
    // Statuses and mechanics are both GlossaryResource, so the general type "glossary" is settled
    // by which list holds the record. Statuses are asked first.
    if (target_type == "glossary") {
        if (holds(statuses, target_resource))
            target_type = "status";
        else if (holds(mechanics, target_resource))
            target_type = "mechanic";
    }
    if (target_type == "character") {
        char_page->display_char(target_resource.as_ref<CharClass>(), is_mob, synergy);
        show_page(char_page);
    } else if (target_type == "status") {
        status_page->display_status(target_resource.as_ref<GlossaryResource>());
        show_page(status_page);
    } else if (target_type == "item" || target_type == "boss_item") {
        item_page->display_item(target_resource.as_ref<ItemResource>());
        show_page(item_page);
    } else if (target_type == "achievement") {
        achievement_page->display_ach(target_resource.as_ref<Achievement>());
        show_page(achievement_page);
    } else if (target_type == "mechanic") {
        mechanic_page->display_mechanic(target_resource.as_ref<GlossaryResource>());
        show_page(mechanic_page);
    } else if (target_type == "magic") {
        magic_page->display_magic_resource(target_resource.as_ref<MagicResource>());
        show_page(magic_page);
    } else if (shortcut) {
        ascension_page->jump_to_hero(target_resource.as_ref<CharClass>());
    }
}

void Glossary::glossary_button_pressed(const std::string& target_type, const Variant& target_resource,
                                       GlossaryButton* glossary_button) {
    // A press in the list starts a new branch: the pages that could be reached by going forward no
    // longer follow from the one being opened.
    forward_screens.clear();
    forward_button->set_disabled(true);
    show_glossary_resource(target_type, target_resource, glossary_button, false);
}

// Opens a record from its key alone, choosing the category by the key's type and then by the list
// that holds it. The chosen show_ method rebuilds the list and marks the entry. A key that no list
// holds leaves the list and page as they are, except for ascension and mod classes, which open
// without being listed.
void Glossary::goto_page(const Variant& key, bool navigating, bool from_ascension, bool is_synergy) {
    // Coming from the ascension overview, a marker is stored in place of a record, so that going
    // back leads to show_ascensions.
    if (from_ascension) {
        forward_screens.clear();
        forward_button->set_disabled(true);
        back_screens.push_back(Variant(engine::make_ref<AscensionOverviewMarker>()));
        back_button->set_disabled(false);
    }
    if (!navigating && !currently_showing.is_nil()) back_screens.push_back(currently_showing);
    if (auto* cls = key.as_object<CharClass>()) {
        // These classes may be missing from heroes, so they are sent to the hero list without a
        // check; build_category opens the page even if it made no entry for them.
        if (cls->ascension_class || cls->mod.from_mod) {
            show_heroes(key);
        } else if (holds(heroes, key)) {
            show_heroes(key, is_synergy);
        } else if (holds(mobs, key) || holds(ignored_mobs, key)) {
            show_mobs(key);
        }
    } else if (key.as_object<GlossaryResource>() != nullptr) {
        if (holds(statuses, key))
            show_statuses(key);
        else if (holds(mechanics, key))
            show_mechanics(key);
    } else if (key.as_object<ItemResource>() != nullptr) {
        if (holds(items, key))
            show_items(key);
        else if (holds(boss_idols, key))
            show_boss_items(key);
    } else if (key.as_object<Achievement>() != nullptr) {
        if (holds(achievements, key)) show_achievements(key);
    } else if (key.as_object<MagicResource>() != nullptr) {
        if (holds(magic, key)) show_magic(key);
    } else if (key.as_object<AscensionOverviewMarker>() != nullptr) {
        show_ascensions();
    }
}

// Moves one step between the stacks. With back [A, B] and C on show, it leaves back [A], forward
// [C] and B on show; pressing forward then restores back [A, B] and C.
void Glossary::_on_back_button_pressed() {
    if (back_screens.empty()) return;
    forward_screens.push_back(currently_showing);
    forward_button->set_disabled(false);
    // The key is copied because pop_back destroys the element it came from.
    const Variant key = back_screens.back();
    back_screens.pop_back();
    // Navigating is true, so goto_page does not push the page being left, which is already on the
    // forward stack.
    goto_page(key, true);
    // Checked after goto_page, when the stack has its final size for this step.
    if (back_screens.empty()) back_button->set_disabled(true);
}

void Glossary::_on_forward_button_pressed() {
    if (forward_screens.empty()) return;
    back_screens.push_back(currently_showing);
    const Variant key = forward_screens.back();
    forward_screens.pop_back();
    back_button->set_disabled(false);
    goto_page(key, true);
    if (forward_screens.empty()) forward_button->set_disabled(true);
}

// Returns true if the press was used to go back a page, and false if there was nowhere to go,
// which leaves the press to the caller.
bool Glossary::mobile_back_pressed() {
    if (back_button->is_disabled()) return false;
    _on_back_button_pressed();
    return true;
}

void Glossary::esc_pressed() {
    // queue_free leaves the window alive for a while, so another press could arrive. The flag
    // keeps glossary_closed and close_window to one call each.
    if (closed_) return;
    closed_ = true;
    if (GameManager* g = gm()) {
        g->glossary_closed.emit();
        g->close_window(this);
    }
    queue_free();
}

// --- Lists ------------------------------------------------------------------------------------------

std::vector<GlossaryButton*> Glossary::entries() const {
    std::vector<GlossaryButton*> out;
    for (engine::Node* child : entry_list->get_children())
        if (auto* entry = dynamic_cast<GlossaryButton*>(child)) out.push_back(entry);
    return out;
}

// Empties the list without destroying the entries on the spot, since this can run while one of
// them is still handling its press. They move under "Released" at once, so entries() is empty when
// the new ones are added, and are freed later if they are in the tree.
void Glossary::clear_list() {
    // The old entry must be forgotten first, or the next record shown would try to release a
    // button that has left the list.
    last_pressed = engine::WeakRef<GlossaryButton>();
    engine::Node* released = entry_list->get_node_or_null("Released");
    for (GlossaryButton* entry : entries()) {
        if (released == nullptr) released = entry_list->add_child(std::make_unique<engine::Node>("Released"));
        engine::Node* kept = released->add_child(entry_list->remove_child(entry));
        if (kept->is_inside_tree()) kept->queue_free();
    }
}

// Names are numbered from the entries present, so the first after clear_list is "Entry0". The
// record and its flags are set before set_up, which is handed neither.
GlossaryButton* Glossary::add_entry(const Variant& record, bool is_mob, bool is_mechanic, bool is_ascension) {
    auto* entry = entry_list->add_child(
        std::make_unique<GlossaryButton>(translations_, "Entry" + std::to_string(entries().size())));
    entry->resource_to_share = record;
    entry->is_mob = is_mob;
    entry->is_mechanic_resource = is_mechanic;
    entry->is_glossary_resource = !is_mechanic && record.as_object<GlossaryResource>() != nullptr;
    entry->is_ascension_button = is_ascension;
    entry->set_up(gm(), tree_texts(*this, "the glossary"));
    entry->glossary_pressed.connect(this, [this](const std::string& type, const Variant& r,
                                                 GlossaryButton* b) { glossary_button_pressed(type, r, b); });
    return entry;
}

// Puts unlocked entries first and keeps the order within both groups: locked A, unlocked B, locked
// C, unlocked D becomes B, D, A, C.
void Glossary::sort_unlocked(std::vector<GlossaryButton*>& list) {
    std::stable_partition(list.begin(), list.end(), [](const GlossaryButton* e) { return e->unlocked; });
}

// Puts the entry with id n at index n - 1 by moving one at a time. Ids 3, 1, 2 become 1, 3, 2 and
// then 1, 2, 3. An id with no entry is passed over, and an entry whose id is 0 or greater than the
// list's size is never moved itself, only shifted by the others.
void Glossary::sort_by_id(std::vector<GlossaryButton*>& list) {
    for (size_t p = 0; p <= list.size(); ++p) {
        const auto it = std::find_if(list.begin(), list.end(), [p](const GlossaryButton* e) {
            return e->id == static_cast<int64_t>(p) + 1;
        });
        if (it == list.end() || p >= list.size()) continue;
        GlossaryButton* entry = *it;
        list.erase(it);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(p, list.size())), entry);
    }
}

// Goes from the front, so each move takes a child from its own place or further back and does not
// disturb those already placed. The "Released" node ends up behind the entries.
void Glossary::apply_order(const std::vector<GlossaryButton*>& order) {
    for (size_t i = 0; i < order.size(); ++i)
        entry_list->move_child(order[i], static_cast<int>(i));
}

// Rebuilds the list for one category and, if the target is among the records, presses its entry
// and opens its page. All calls from here pass navigating as true, so rebuilding never adds to the
// history. Sorting comes last, when every entry has been set up and knows whether it is unlocked
// or which id it has.
template <class T>
void Glossary::build_category(Category category, const std::vector<Ref<T>>& records, const Variant& target,
                              const char* type, bool synergy) {
    clear_list();
    // This relies on select() not emitting item_selected; otherwise the handler would call back
    // into this method without end.
    category_selector->select(static_cast<int>(category));
    for (const Ref<T>& record : records) {
        if (!record) continue;
        const Variant v(record);
        // An ignored mob gets no entry, yet a link to it still opens its page.
        if (category == MOBS && holds(ignored_mobs, v)) {
            if (same(v, target)) show_glossary_resource("character", v, nullptr, true);
            continue;
        }
        GlossaryButton* entry = add_entry(v, category == MOBS, category == MECHANICS, false);
        if (same(v, target)) {
            // Marked without a signal, so that opening a record from the history does not count as
            // the player's press.
            entry->set_pressed_no_signal(true);
            show_glossary_resource(type, v, entry, true, category == HEROES && synergy);
        }
    }
    // Covers an ascension or mod class that is not in heroes. One that is listed was already
    // opened in the loop, and the last condition stops it from being opened twice.
    if (category == HEROES) {
        if (auto* cls = target.as_object<CharClass>();
            cls != nullptr && (cls->ascension_class || cls->mod.from_mod) && !holds(heroes, target))
            show_glossary_resource("character", target, nullptr, true);
    }
    std::vector<GlossaryButton*> order = entries();
    if (category == ACHIEVEMENTS) {
        sort_by_id(order);
    } else {
        sort_unlocked(order);
    }
    apply_order(order);
}

void Glossary::show_heroes(const Variant& target, bool synergy) {
    build_category(HEROES, heroes, target, "character", synergy);
}
void Glossary::show_mobs(const Variant& target) {
    build_category(MOBS, mobs, target, "character");
}
void Glossary::show_statuses(const Variant& target) {
    // Passes the general type "glossary", which show_glossary_resource turns into "status" for the
    // records in this list.
    build_category(STATUSES, statuses, target, "glossary");
}
void Glossary::show_items(const Variant& target) {
    build_category(ITEMS, items, target, "item");
}
void Glossary::show_boss_items(const Variant& target) {
    build_category(BOSS_ITEMS, boss_idols, target, "boss_item");
}
void Glossary::show_achievements(const Variant& target) {
    build_category(ACHIEVEMENTS, achievements, target, "achievement");
}
void Glossary::show_mechanics(const Variant& target) {
    build_category(MECHANICS, mechanics, target, "mechanic");
}
void Glossary::show_magic(const Variant& target) {
    build_category(MAGIC, magic, target, "magic");
}

// The overview has no single record, so it does not go through build_category. It sets
// currently_showing to a marker itself, which lets the back and forward stacks hold the overview
// like any other page.
void Glossary::show_ascensions() {
    clear_list();
    category_selector->select(static_cast<int>(ASCENSIONS));
    for (const Ref<CharClass>& hero : heroes)
        if (hero) add_entry(Variant(hero), false, false, true);
    currently_showing = Variant(engine::make_ref<AscensionOverviewMarker>());
    std::vector<GlossaryButton*> order = entries();
    sort_unlocked(order);
    apply_order(order);
    show_page(ascension_page);
    ascension_page->display_ascensions();
}

// Picking a category names no target, so the list changes while the page on show stays. Ascensions
// are the exception, as show_ascensions also brings up its page. An index outside the known
// categories is ignored.
void Glossary::_on_category_selected(int index) {
    switch (index) {
        case HEROES:
            show_heroes();
            break;
        case MOBS:
            show_mobs();
            break;
        case STATUSES:
            show_statuses();
            break;
        case ITEMS:
            show_items();
            break;
        case BOSS_ITEMS:
            show_boss_items();
            break;
        case ACHIEVEMENTS:
            show_achievements();
            break;
        case MECHANICS:
            show_mechanics();
            break;
        case MAGIC:
            show_magic();
            break;
        case ASCENSIONS:
            show_ascensions();
            break;
        default:
            break;
    }
}

} // namespace game
