/*
 * Builds and runs the sliding roster panel, with one stat line per hero in a battle list and an
 * adventure list. slide_in decides whether a battle's director supplies live heroes, then
 * fill_roster rebuilds the lines, the class menu and entries_ from it. Entries carry two keys of
 * the roster's own, the live hero and its saved dictionary, which show_char_stats uses to open a
 * character sheet; the sheet's signals lead back to retire and hero_name_changed. The class menu
 * and shown_choices_ must keep the same order, because _apply_filters turns the selected index
 * into a choice.
 */
#include "scenes/screens/tavern_roster.h"

#include "resources/tree_servers.h"
#include "scenes/screens/battle_scene.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/check_box.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/option_button.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/tab_container.h"
#include "engine/ui/theme.h"
#include "engine/ui/v_box_container.h"
#include "interfaces/character_sheet_interface.h"
#include "resources/class_key.h"
#include "resources/connection_faults.h"
#include "resources/data_catalog.h"
#include "resources/keys/setting_keys.h"
#include "resources/keys/unit_keys.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/ascension_manager.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stat_colors.h"
#include "scenes/objects/stat_line.h"
#include "scenes/objects/stats_top_bar.h"
#include "scenes/screens/stat_portrait.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

namespace {

// These two keys exist only in the roster's copies of the stats. hero_node refers to a live
// object, so retire erases both before an entry goes into the stored totals.
const StringName HERO_NODE("hero_node");
const StringName HERO_DICT("hero_dict");

// A missing key reads as empty text. fill_roster and add_temp_hero rely on that to notice a hero
// without a lasting id.
std::string text_of(const Dictionary& d, const char* key) {
    return d.get(StringName(key), std::string()).as_string();
}

// The parent owns the new box; the returned pointer is only borrowed and lives as long as the box
// does.
engine::CheckBox* toggle(engine::Node* parent, const char* name) {
    auto* t = parent->add_child(std::make_unique<engine::CheckBox>(name));
    t->set_toggle_mode(true);
    t->add_theme_font_size_override("font_size", 8);
    return t;
}

} // namespace

TavernRoster::TavernRoster(std::string name) : engine::Control(std::move(name)) {}

// Builds the whole panel in code, before it is in any tree. Captions therefore wait for
// _enter_tree, where translations can be reached.
std::unique_ptr<TavernRoster> TavernRoster::create() {
    auto r = std::make_unique<TavernRoster>();
    r->set_size(SIZE);
    r->set_mouse_filter(MOUSE_FILTER_STOP);
    r->final_pos = IN_TAVERN;
    // Light text on the roster's own dark panel, whatever the board around it uses.
    engine::Ref<engine::Theme> theme = engine::make_ref<engine::Theme>();
    theme->set_default_font_size(8);
    theme->set_color("font_color", "Label", engine::Color(0.94f, 0.93f, 0.88f));
    r->set_theme(theme);
    auto* panel = r->add_child(std::make_unique<engine::Panel>("RosterPanel"));
    panel->set_size(SIZE);
    auto* top = panel->add_child(std::make_unique<engine::HBoxContainer>("TopRow"));
    top->set_position(Vector2(4, 3));
    top->add_theme_constant_override("separation", 6);
    r->battle_toggle = toggle(top, "BattleToggle");
    r->adventure_toggle = toggle(top, "AdventureToggle");
    // Set silently as the starting state: the battle tab is shown, and the adventure toggle stays
    // disabled until slide_in finds an adventure running.
    r->battle_toggle->set_pressed_no_signal(true);
    r->adventure_toggle->set_disabled(true);
    r->class_filter = top->add_child(std::make_unique<engine::OptionButton>("ClassFilter"));
    r->class_filter->add_theme_font_size_override("font_size", 8);
    r->class_filter->set_custom_minimum_size(Vector2(130, 14));
    r->alive_switch = toggle(top, "AliveSwitch");
    r->tabs = panel->add_child(std::make_unique<engine::TabContainer>("RosterTabs"));
    r->tabs->set_position(Vector2(4, 20));
    r->tabs->set_size(Vector2(SIZE.x - 8, SIZE.y - 24));
    // The battle is tab 0 and the adventure tab 1. Captions, set_current_tab, sort_list and the
    // header lookups all use these numbers, so the two calls must keep their order.
    r->battle_list = r->lists.add_list(r->tabs, "BattleRoster", 0);
    r->adventure_list = r->lists.add_list(r->tabs, "AdventureRoster", 1);
    // The handlers capture the bare pointer because r gives up its ownership on return; the object
    // itself stays at the same address.
    TavernRoster* self = r.get();
    r->battle_toggle->toggled.connect(self, [self](bool on) { self->_on_tab_toggled(false, on); });
    r->adventure_toggle->toggled.connect(self, [self](bool on) { self->_on_tab_toggled(true, on); });
    r->class_filter->item_selected.connect(self, [self](int) { self->_apply_filters(); });
    r->alive_switch->toggled.connect(self, [self](bool on) {
        self->show_alive_only = on;
        self->_apply_filters();
    });
    r->lists.connect_headers(self);
    return r;
}

void TavernRoster::register_scene(engine::SceneRegistry& registry) {
    registry.register_scene(PATH, [] { return std::unique_ptr<engine::Node>(create().release()); });
}

void TavernRoster::_enter_tree() {
    engine::Control::_enter_tree();
    // A second entry would connect locale_changed again and could take the slid-in position for
    // origin, leaving slide_out nowhere to go.
    if (entered_) return;
    entered_ = true;
    // The captions are written in the tree's language, and follow a change of it.
    show_captions();
    get_tree()->translations().locale_changed.connect(this, [this] { show_captions(); });
    // Wherever the parent placed the roster becomes its resting place, so it has to be positioned
    // before it enters the tree.
    origin = get_position();
    hide();
}

void TavernRoster::show_captions() {
    const engine::TranslationServer& texts = tree_texts(*this, "the tavern roster");
    battle_toggle->set_text(texts.translate(THIS_BATTLE));
    adventure_toggle->set_text(texts.translate(ADVENTURE));
    alive_switch->set_text(texts.translate(ALIVE_ONLY));
    tabs->set_tab_title(0, texts.translate(THIS_BATTLE));
    tabs->set_tab_title(1, texts.translate(ADVENTURE));
    // The menu is empty until the first fill_roster. Only entry 0, the prompt, is rewritten here;
    // the class names below it are written by fill_roster.
    if (class_filter->get_item_count() > 0) class_filter->set_item_text(0, texts.translate(CLASS_FILTER));
}

bool TavernRoster::in_adventure() const {
    const GameManager* gm = game_manager_;
    return gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE;
}

// Picks the data source, sets the tabs, fills the lists and then moves the panel. char_manager and
// using_dicts must be set before fill_roster, which reads both.
void TavernRoster::slide_in(bool instant) {
    CharacterManager* director = nullptr;
    if (const BattleScene* battle = battle_.get(); battle != nullptr && get_tree() != nullptr)
        director = battle->director();
    char_manager = director;
    using_dicts = director == nullptr;
    // set_pressed reports back through _on_tab_toggled. Without this flag, releasing a toggle here
    // would be taken for a click, and the handler would press it again.
    toggling_ = true;
    // In an adventure with a battle running both tabs can be chosen and the battle's is opened.
    // Without one there are no battle lines, so that toggle is greyed and the adventure tab is
    // opened. In other modes the toggles and the tab are left alone.
    if (in_adventure()) {
        if (!using_dicts) {
            battle_toggle->set_disabled(false);
            adventure_toggle->set_disabled(false);
            battle_toggle->remove_theme_color_override("font_color");
            battle_toggle->set_pressed(true);
            adventure_toggle->set_pressed(false);
            tabs->set_current_tab(0);
        } else {
            adventure_toggle->set_disabled(false);
            battle_toggle->set_disabled(true);
            battle_toggle->add_theme_color_override("font_color", engine::Color(0.4f, 0.4f, 0.4f, 1.0f));
            adventure_toggle->set_pressed(true);
            battle_toggle->set_pressed(false);
            tabs->set_current_tab(1);
        }
    }
    toggling_ = false;
    in_ = true;
    show();
    show_captions();
    fill_roster();
    // Stops a slide still under way. Otherwise two tweens would pull at the position, and the
    // callback of an unfinished slide_out would hide the roster just opened.
    if (slide_) slide_->kill();
    // The instant path emits shown but not done_moving, since nothing moved.
    if (instant) {
        set_position(final_pos);
        shown.emit();
        return;
    }
    // The tavern is open while the roster moves, so the game stands paused: the slide runs anyway.
    slide_ = create_tween();
    slide_->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
    slide_->tween_property(position_property(), final_pos, SLIDE_IN_SECONDS)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_OUT);
    slide_->tween_callback(
        [this] {
            done_moving.emit();
            shown.emit();
        },
        this);
}

// Mirrors slide_in. in_ is cleared at once, but the panel stays visible until the tween ends, so
// the movement can be seen. The instant path emits no signal.
void TavernRoster::slide_out(bool instant) {
    in_ = false;
    if (slide_) slide_->kill();
    if (instant) {
        set_position(origin);
        hide();
        return;
    }
    slide_ = create_tween();
    slide_->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
    slide_->tween_property(position_property(), origin, SLIDE_OUT_SECONDS)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_IN);
    slide_->tween_callback(
        [this] {
            done_moving.emit();
            hide();
        },
        this);
}

// Makes two separate check boxes act as one choice. The first argument tells which box sent the
// signal, the second its new state; toggling_ keeps the set_pressed calls below from re-entering.
void TavernRoster::_on_tab_toggled(bool adventure, bool pressed) {
    if (toggling_) return;
    toggling_ = true;
    engine::CheckBox* own = adventure ? adventure_toggle : battle_toggle;
    engine::CheckBox* other = adventure ? battle_toggle : adventure_toggle;
    if (!pressed) {
        // The pressed toggle cannot be released: one tab is always shown.
        own->set_pressed(true);
    } else if (in_adventure()) {
        // In an adventure, pressing the adventure toggle releases the battle one and shows tab 1.
        // In other modes a press moves nothing.
        other->set_pressed(false);
        tabs->set_current_tab(adventure ? 1 : 0);
    }
    toggling_ = false;
}

// The text is both the menu caption and the key by which collect_classes finds duplicates.
// Ascended heroes all get the same text and so share one menu entry; others read as base class,
// slash, synergy class in the current language.
std::string TavernRoster::class_entry(const Dictionary& stats) const {
    const engine::TranslationServer& texts = tree_texts(*this, "the tavern roster");
    if (stats.get(StringName(keys::IS_ASCENDED), false).as_bool()) return texts.translate(ASCENDED_HEROES);
    return texts.translate(text_of(stats, keys::BASE_CHARACTER_CLASS)) + "/" +
           texts.translate(text_of(stats, keys::SYN_CHARACTER_CLASS));
}

// Fills out and keys in step, so index i means the same class in both. Two heroes of one class and
// one ascended hero give two entries in each. A repeated text is skipped in both lists, which
// keeps them aligned.
void TavernRoster::collect_classes(const Array& entries, std::vector<std::string>& out,
                                   std::vector<ClassChoice>& keys) {
    out.clear();
    keys.clear();
    for (const Variant& v : entries) {
        if (!v.is_dictionary()) continue;
        const Dictionary d = v.as_dictionary();
        const std::string text = class_entry(d);
        if (std::find(out.begin(), out.end(), text) != out.end()) continue;
        out.push_back(text);
        ClassChoice choice;
        choice.ascended = d.get(StringName(keys::IS_ASCENDED), false).as_bool();
        choice.base_key = text_of(d, keys::BASE_CHARACTER_CLASS);
        choice.synergy_key = text_of(d, keys::SYN_CHARACTER_CLASS);
        keys.push_back(choice);
    }
}

void TavernRoster::fill_roster() {
    // queue_free is deferred, so the old lines remain children for a while beside the new ones.
    // That is why lines() skips those queued for deletion.
    for (engine::VBoxContainer* list : {battle_list, adventure_list})
        for (engine::Node* child : list->get_children())
            child->queue_free();
    button_array.clear();
    entries_.clear();
    battle_stats_classes.clear();
    adv_stats_classes.clear();
    battle_choices_.clear();
    adventure_choices_.clear();
    GameManager* gm = game_manager_;

    Array battle_entries;
    if (CharacterManager* director = char_manager.get()) {
        for (Hero* hero : director->heroes()) {
            // A shallow copy, so the two roster keys added below do not end up in the hero's own
            // battle_stats. Nested values remain shared with the hero.
            Dictionary entry = hero->battle_stats.duplicate(false);
            entry.set(HERO_NODE, Variant(static_cast<engine::Object*>(hero)));
            entry.set(HERO_DICT, hero->convert_to_dict());
            battle_entries.append(entry);
        }
        for (const Variant& gone : director->dead_hero_stats) {
            // A dead hero has neither node nor dictionary left: its line is listed, but
            // show_char_stats opens no sheet for it.
            Dictionary entry = gone.is_dictionary() ? gone.as_dictionary().duplicate(false) : Dictionary();
            entry.set(HERO_NODE, Variant());
            entry.set(HERO_DICT, Variant());
            battle_entries.append(entry);
        }
        collect_classes(battle_entries, battle_stats_classes, battle_choices_);
        add_stats_to_container(battle_entries, battle_list, 0, lists.lists[0].header->is_swapped);
        // Sorting comes after the lines are added, as it works on what the list already holds.
        lists.sort_list(0);
    }
    if (in_adventure() && gm != nullptr) {
        // A preview: the stored totals with this battle's figures so far, never stored.
        Array adventure_entries = gm->merge_battle_into_adventure(battle_entries, false);
        // Out of battle no entry has a live hero, so the saved party member is attached instead.
        // It is what lets the line open a character sheet.
        if (using_dicts) {
            for (const Variant& member_value : gm->run().party_array) {
                if (!member_value.is_dictionary()) continue;
                const Dictionary member = member_value.as_dictionary();
                // A member is its entry by its lasting id (renames keep it), else by name and class.
                const std::string id = text_of(member, keys::HERO_ID);
                // Only used for a member without an id. A member named Bryn of class Mage gives
                // "Bryn Mage", compared with the entry's name and base class joined the same way.
                const std::string key =
                    text_of(member, keys::HERO_NAME) + " " + text_of(member, keys::HERO_CLASS);
                bool matched = false;
                for (const Variant& entry_value : adventure_entries) {
                    Dictionary entry = entry_value.as_dictionary();
                    const bool same = !id.empty() ? text_of(entry, keys::HERO_ID) == id
                                                  : text_of(entry, keys::HERO_NAME) + " " +
                                                            text_of(entry, keys::BASE_CHARACTER_CLASS) ==
                                                        key;
                    if (!same) continue;
                    // entry is a handle to the dictionary inside adventure_entries, so the member
                    // set here is seen when the lines are built below.
                    entry.set(HERO_DICT, member);
                    matched = true;
                }
                // A party member without any totals yet still gets a line, with the default
                // figures.
                if (!matched) adventure_entries.append(add_temp_hero(member));
            }
        }
        collect_classes(adventure_entries, adv_stats_classes, adventure_choices_);
        add_stats_to_container(adventure_entries, adventure_list, 1, lists.lists[1].header->is_swapped);
        lists.sort_list(1);
    }
    class_filter->clear();
    class_filter->add_item(tree_texts(*this, "the tavern roster").translate(CLASS_FILTER));
    // The menu follows the battle's classes whenever a battle is running, even while the adventure
    // tab is shown. The texts and shown_choices_ must come from the same source, or a selected
    // index would filter by the wrong class.
    const bool battle = char_manager.get() != nullptr;
    const std::vector<std::string>& shown = battle ? battle_stats_classes : adv_stats_classes;
    shown_choices_ = battle ? battle_choices_ : adventure_choices_;
    for (const std::string& text : shown)
        class_filter->add_item(text);
    class_filter->select(0);
}

// Adds one line per dictionary in the array and records it with its entry for the filters and
// entry_of. swapped is the header's present column state, so that new lines show the same columns
// as the header above them.
void TavernRoster::add_stats_to_container(const Array& stats_array, engine::VBoxContainer* target_container,
                                          int64_t tab_index, bool swapped) {
    GameManager* gm = game_manager_;
    const bool compact =
        gm != nullptr && gm->settings()
                             .get(StringName(keys::setting::MINIMIZE_STAT_LINES),
                                  keys::setting_start_value(keys::setting::MINIMIZE_STAT_LINES))
                             .as_bool();
    for (const Variant& v : stats_array) {
        if (!v.is_dictionary()) continue;
        const Dictionary entry = v.as_dictionary();
        auto line = std::make_unique<StatLine>();
        line->hero_texture = stat_portrait(*this, game_manager_, entry);
        line->numbers = GameManager::number_style_of(game_manager_);
        line->copy_stats(entry);
        line->is_roster_button = true;
        line->is_ascended = entry.get(StringName(keys::IS_ASCENDED), false).as_bool();
        line->set_smaller(compact);
        // Taken before the move below: the container owns the line from then on, and this pointer
        // is what the handlers and lists keep using.
        StatLine* raw = line.get();
        line->combat_log_requested.connect(
            this, [this, entry, raw](engine::Ref<CombatLogBuffer>) { show_char_stats(entry, raw); });
        line->stats_expanded.connect(
            this, [this, raw, tab_index] { start_task(lists.statline_expanded(raw, tab_index)); });
        target_container->add_child(std::move(line));
        raw->swap_categories(swapped);
        button_array.emplace_back(raw);
        // The reference is weak because the next fill_roster frees the lines, while a character
        // sheet or a filter may still ask for one.
        entries_.emplace_back(engine::WeakRef<StatLine>(raw), entry);
    }
}

Dictionary TavernRoster::add_temp_hero(const Dictionary& hero_dict) {
    GameManager* gm = game_manager_;
    const bool ascended = hero_dict.get(StringName(keys::IS_ASCENDED), false).as_bool();
    engine::Ref<CharClass> cls;
    if (gm != nullptr) {
        // An ascended class is rebuilt from its two parent classes. If a parent or the builder is
        // missing, or the build gives nothing, the plain lookup by the saved class key below is
        // tried instead.
        if (ascended) {
            AscensionManager::ClassArray parents{
                gm->get_char_resource(text_of(hero_dict, keys::ASCENDED_CLASS1)),
                gm->get_char_resource(text_of(hero_dict, keys::ASCENDED_CLASS2))};
            AscensionManager* const builder = gm->ascensions();
            if (parents[0] && parents[1] && builder != nullptr)
                cls = builder->build_ascended_charclass(parents);
        }
        if (!cls) cls = gm->get_char_resource(text_of(hero_dict, keys::HERO_CLASS));
    }
    Dictionary entry = DataCatalog::default_battle_stat_dict();
    entry.set(StringName(keys::SPECIAL_STATS), Dictionary());
    const std::string name = text_of(hero_dict, keys::HERO_NAME);
    // Without a class resource the saved key stands in for the class name too, so the entry still
    // has text to show and to filter by.
    const std::string class_key = cls ? ClassKey::of(*cls) : text_of(hero_dict, keys::HERO_CLASS);
    const std::string lasting = text_of(hero_dict, keys::HERO_ID);
    // A member saved without an id gets one made of name and class key, such as "Bryn Mage", so
    // that retire has something to find the entry by.
    entry.set(StringName(keys::HERO_ID), lasting.empty() ? name + " " + class_key : lasting);
    entry.set(StringName(keys::HERO_NAME), name);
    entry.set(StringName(keys::CHARACTER_CLASS), cls ? cls->char_name : class_key);
    entry.set(StringName(keys::BASE_CHARACTER_CLASS), cls ? cls->char_name : class_key);
    entry.set(StringName(keys::SYN_CHARACTER_CLASS), cls ? cls->synergy_name : std::string());
    // A class from a mod brings its own texture paths, including one for the synergy; other
    // classes use the texture of their art.
    if (cls && cls->mod.from_mod) {
        entry.set(StringName(keys::CHARACTER_TEXTURE), cls->mod.char_texture_path);
        entry.set(StringName(keys::MODDED_SYN_PATH), cls->mod.syn_texture_path);
    } else {
        entry.set(StringName(keys::CHARACTER_TEXTURE), cls ? cls->art.char_texture : std::string());
    }
    const Variant level = hero_dict.get(StringName(keys::LEVEL), int64_t{1});
    // Nothing has been fought yet, so the start and end levels are equal. A member without a level
    // counts as level 1.
    entry.set(StringName(keys::START_LVL), level);
    entry.set(StringName(keys::END_LVL), level);
    entry.set(StringName(keys::TIME_ACTIVE), int64_t{0});
    entry.set(HERO_NODE, Variant());
    entry.set(HERO_DICT, hero_dict);
    if (ascended && cls) {
        entry.set(StringName(keys::IS_ASCENDED), true);
        entry.set(StringName(keys::ASCENSION_TEXTURE), cls->art.char_texture);
        // ascended_from may hold fewer than two classes; each missing parent becomes empty text
        // instead of an index past the end.
        entry.set(StringName(keys::ASCENDED_CLASS1),
                  cls->saved.ascended_from.size() > 0 ? cls->saved.ascended_from[0] : std::string());
        entry.set(StringName(keys::ASCENDED_CLASS2),
                  cls->saved.ascended_from.size() > 1 ? cls->saved.ascended_from[1] : std::string());
    }
    return entry;
}

// Hides and shows lines without rebuilding them. It runs over entries_, so both tabs are filtered
// at once whichever is open.
void TavernRoster::_apply_filters() {
    const int selected = class_filter->get_selected();
    // Menu entry 0 is the prompt and means no class filter, so the choices are shifted by one:
    // selecting entry 2 reads shown_choices_[1]. An index beyond the choices also filters nothing.
    const ClassChoice* choice = selected > 0 && static_cast<size_t>(selected - 1) < shown_choices_.size()
                                    ? &shown_choices_[static_cast<size_t>(selected - 1)]
                                    : nullptr;
    for (auto& [weak, entry] : entries_) {
        StatLine* line = weak.get();
        if (line == nullptr) continue;
        // Class keys are compared, never their translations: "Mage" does not match "Archmage".
        bool class_ok = choice == nullptr;
        // A normal hero passes when its class is either half of the choice, so a choice of
        // Mage/Frost matches hero_class Mage and also hero_class Frost. An ascended choice looks
        // only at the ascended flag, and ascended lines never match a normal choice.
        if (choice != nullptr)
            class_ok = choice->ascended ? line->is_ascended
                                        : (!line->is_ascended && (line->hero_class == choice->base_key ||
                                                                  line->hero_class == choice->synergy_key));
        const bool alive_ok = !show_alive_only || line->alive == StatLine::ALIVE;
        line->set_visible(class_ok && alive_ok);
    }
}

// Opens the sheet on the live hero when there is one, otherwise on the saved dictionary. An entry
// with neither, such as a dead hero's, opens nothing.
void TavernRoster::show_char_stats(const Dictionary& target_hero_dict, StatLine* stat_line) {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) return;
    auto* hero = target_hero_dict.get(HERO_NODE).as_object<Hero>();
    const Variant dict_value = target_hero_dict.get(HERO_DICT);
    const Dictionary hero_dict = dict_value.is_dictionary() ? dict_value.as_dictionary() : Dictionary();
    // All three must hold: a battle still running, a hero object behind the entry, and that hero
    // still in the tree.
    const bool live = char_manager.get() != nullptr && hero != nullptr && hero->is_inside_tree();
    if (!live && hero_dict.is_empty()) return;
    std::unique_ptr<engine::Node> made =
        tree->get_scene_registry().instantiate(CharacterSheetInterface::PATH);
    // sheet only borrows the node that made owns. If the scene is missing or of another type, the
    // early return destroys whatever was built.
    auto* sheet = dynamic_cast<CharacterSheetInterface*>(made.get());
    if (sheet == nullptr) {
        engine::push_error("TavernRoster: no character sheet scene \"" +
                           std::string(CharacterSheetInterface::PATH) + "\" to open");
        return;
    }
    if (live) {
        sheet->set_hero_node(hero);
        if (!hero_dict.is_empty()) sheet->set_hero_dict(hero_dict, true);
    } else {
        sheet->set_hero_dict(hero_dict, false);
    }
    // The roster can be refilled while the sheet is open, which frees this line. The handlers then
    // get null, which retire and hero_name_changed both accept.
    engine::WeakRef<StatLine> line(stat_line);
    Dictionary entry = target_hero_dict;
    sheet->hero_retired.connect(this, [this, entry, line] { retire(entry, line.get()); });
    sheet->name_changed.connect(
        this, [this, line](const std::string& name) { hero_name_changed(name, line.get()); });
    // The sheet covers the canvas and places its own panel, above the open tavern on the HUD's window
    // layer; the HUD's Escape closes it first.
    if (sheet_host_ != nullptr) {
        sheet_host_->show_roster_sheet(std::move(made));
        return;
    }
    ConnectionFaults::missing("HUD to show the character sheet on", "tavern roster");
    tree->get_root()->add_child(std::move(made));
}

// Marks the entry as retired and drops its combat log. During a battle that and the line's look
// are all that change here; the stored totals are touched only when no battle is running.
void TavernRoster::retire(Dictionary battle_stats_dict, StatLine* target_stat_line) {
    battle_stats_dict.set(StringName(keys::ALIVE), int64_t{StatLine::RETIRED});
    battle_stats_dict.set(StringName(keys::COMBAT_LOG), Variant());
    GameManager* gm = game_manager_;
    if (char_manager.get() == nullptr && gm != nullptr) {
        // Out of battle the stored totals take the retirement at once (without the roster's own keys).
        Dictionary stored = battle_stats_dict.duplicate(false);
        stored.erase(HERO_NODE);
        stored.erase(HERO_DICT);
        const Variant id = stored.get(StringName(keys::HERO_ID));
        bool replaced = false;
        for (int64_t i = 0; i < gm->run().adventure_stats.size(); ++i) {
            if (!gm->run().adventure_stats[i].is_dictionary()) continue;
            // The first total with the same id is replaced, so a hero keeps one record. A hero not
            // yet in the totals is appended after the loop.
            if (gm->run().adventure_stats[i].as_dictionary().get(StringName(keys::HERO_ID)) == id) {
                gm->run().adventure_stats[i] = stored;
                replaced = true;
                break;
            }
        }
        if (!replaced) gm->run().adventure_stats.append(stored);
    }
    if (target_stat_line != nullptr) target_stat_line->retired();
}

void TavernRoster::hero_name_changed(const std::string& new_name, StatLine* stat_line) {
    if (stat_line != nullptr) stat_line->change_name(new_name);
}

// The lines of one tab in the order they are shown; any tab other than 0 means the adventure.
// Lines that a refill has already queued for deletion are left out.
std::vector<StatLine*> TavernRoster::lines(int64_t tab) const {
    std::vector<StatLine*> out;
    const engine::VBoxContainer* list = tab == 0 ? battle_list : adventure_list;
    for (engine::Node* n : list->get_children())
        if (auto* l = dynamic_cast<StatLine*>(n); l != nullptr && !l->is_queued_for_deletion())
            out.push_back(l);
    return out;
}

// Gives an empty dictionary for a line the roster does not hold. Pass a real line: null would
// match the first entry whose line is already gone.
Dictionary TavernRoster::entry_of(const StatLine* line) const {
    for (const auto& [weak, entry] : entries_)
        if (weak.get() == line) return entry;
    return {};
}

} // namespace game
