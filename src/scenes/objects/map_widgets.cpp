/*
 * Builds a map button, a quest list and a history row from child controls made in code. The
 * constructors lay out the fixed parts with empty or placeholder content. MapButton and
 * MapHistoryLine fill in the real content once, on entering the tree, so their map or history data
 * has to be assigned before that. QuestBox is instead refilled by each setup_from_map call, and
 * its row heights are corrected a frame later, when the labels can be measured.
 */
#include "scenes/objects/map_widgets.h"

#include <algorithm>

#include "engine/core/string_name.h"
#include "engine/i18n/translation_server.h"
#include "engine/scene/task.h"
#include "engine/ui/check_box.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "resources/achievement.h"
#include "resources/keys/profile_keys.h"
#include "resources/tree_servers.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;
namespace parts = adventure_parts;

namespace {

constexpr const char* DEFAULT_ICON = "res://assets/backgrounds/maps/unknown_map.png";

// A missing key or a value that is not a list counts as not won, and entries that are not text are
// passed over.
bool achievement_won(const Dictionary& achievements, const std::string& tag) {
    const Variant list = achievements.get(StringName(keys::achievements::UNLOCKED), Variant());
    if (!list.is_array()) return false;
    for (const Variant& v : list.as_array())
        if (v.is_text() && v.as_string() == tag) return true;
    return false;
}

// Turns the value under the key into label text: 7 gives "7", while a missing or non-numeric value
// gives "0".
std::string plain_number(const Dictionary& d, const char* key) {
    const Variant v = d.get(StringName(key), int64_t{0});
    return std::to_string(v.is_num() ? v.as_int() : 0);
}

} // namespace

// --- map button ------------------------------------------------------------------------------------

MapButton::MapButton(engine::TranslationServer& translations, std::string name)
    : AudioButton(translations, std::move(name)) {
    set_focus_mode(FOCUS_NONE);
    // Has no size or picture yet; _enter_tree sets both once the button's own size and map are
    // known.
    background = parts::picture(this, "Background", Vector2(1, 1), Vector2(0, 0), {});
    background->set_stretch_mode(engine::TextureRect::STRETCH_KEEP_ASPECT_COVERED);
    background->set_modulate(Color(0.55f, 0.55f, 0.55f, 1.0f));
    background->set_clip_contents(true);
    name_label = parts::label(translations, this, "NameLabel", Vector2(NAME_LEFT, 0), Vector2(1, 1), "",
                              engine::HorizontalAlignment::LEFT);
    name_label->fit_mode = LocalizedLabel::NONE;
    name_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    lock_marker = parts::picture(this, "Lock", Vector2(0, 0), Vector2(10, 10), {});
    lock_marker->hide();
    // Shares its corner with the daily marker below. The two do not collide, because _enter_tree
    // shows at most one of them, by map id.
    endless_marker =
        parts::rect(this, "EndlessMarker", Vector2(2, 2), Vector2(4, 4), Color(1.0f, 0.84f, 0.0f, 1.0f));
    endless_marker->hide();
    daily_marker =
        parts::rect(this, "DailyMarker", Vector2(2, 2), Vector2(4, 4), Color(0.35f, 0.6f, 1.0f, 1.0f));
    daily_marker->hide();
    // Reads map_resource when the press happens, not when the signal is connected, so the map can
    // be assigned after construction.
    pressed.connect(this, [this] { map_selected.emit(map_resource); });
}

void MapButton::_enter_tree() {
    // Stands outside the shown_ check, so the lock gets its picture even while no map is set.
    // Testing for an existing texture avoids loading it again on each entry.
    if (auto* lock = dynamic_cast<engine::TextureRect*>(lock_marker); lock != nullptr && !lock->get_texture())
        lock->set_texture(baked_texture(*this, "res://assets/sprites/status/lock.png"));
    // shown_ is set only when there is a map, so a button that enters without one can still be
    // filled on a later entry. Once filled, a new map or size is not picked up here.
    if (!shown_ && map_resource) {
        shown_ = true;
        // The name is a label of its own over the picture (a button's caption would lie under it), in
        // the room the markers leave, on two lines where one is too short.
        const Vector2 size = get_size();
        // The picture starts at (1, 1), so taking 2 off each dimension leaves a border one unit
        // wide on all sides.
        background->set_size(size - Vector2(2, 2));
        background->set_texture(parts::record_texture(*this, map_resource->battle_map_texture));
        // The lock is 10 by 10: 13 from the right edge leaves a gap of 3, and the y centres it. On
        // a button 30 high it sits at y 10.
        lock_marker->set_position(Vector2(size.x - 13, (size.y - 10) / 2.0f));
        const Vector2 name_size(size.x - NAME_LEFT - NAME_RIGHT, size.y);
        name_label->set_size(name_size);
        name_label->set_custom_minimum_size(name_size);
        name_label->set_key(map_resource->map_name);
        if (map_resource->map_id == ENDLESS_MAP) {
            endless_marker->show();
            set_modulate(GOLD_TINT);
        } else if (map_resource->map_id == DAILY_MAP) {
            daily_marker->show();
        }
    }
    AudioButton::_enter_tree();
}

void MapButton::_setup_button() {
    // The sounds are connected at construction; the caption is the name label's.
}

// Disabling and locking are two separate reasons to block the button, and it is enabled only when
// both are off. After set_locked(true), set_map_disabled(false) leaves it blocked;
// set_locked(false) then frees it.
void MapButton::set_map_disabled(bool value) {
    disabled_ = value;
    set_disabled(value || locked_);
}

void MapButton::set_locked(bool value) {
    locked_ = value;
    set_disabled(value || disabled_);
    lock_marker->set_visible(value);
    set_tooltip_text(tooltip_);
}

// tooltip_ keeps the translated text, not the key, so set_locked can apply it again without
// another lookup.
void MapButton::set_tooltip(const std::string& new_text) {
    tooltip_ = tree_texts(*this, "MapButton").translate(new_text);
    set_tooltip_text(tooltip_);
}

// --- quest box -------------------------------------------------------------------------------------

QuestBox::QuestBox(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)), translations_(translations) {
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    // add_child takes over the unique_ptr; row_list is only a borrowed pointer, valid as long as
    // the box keeps the child.
    row_list = add_child(std::make_unique<engine::VBoxContainer>("RowList"));
    row_list->set_position(Vector2(8, 4));
    row_list->set_mouse_filter(MOUSE_FILTER_IGNORE);
    row_list->add_theme_constant_override("separation", 2);
    header_row = parts::box(row_list, "HeaderRow", Vector2(0, 0), Vector2(216, 16));
    header_row->set_custom_minimum_size(Vector2(216, 16));
    parts::label(translations, header_row, "HeaderLabel", Vector2(0, 0), Vector2(216, 16), "PARTY_QUESTS")
        ->fit_mode = LocalizedLabel::NONE;
    template_row = parts::box(row_list, "TemplateRow", Vector2(0, 0), Vector2(216, 16));
    template_row->set_custom_minimum_size(Vector2(216, 16));
    auto* tick = template_row->create_child<engine::CheckBox>("Check");
    tick->set_position(Vector2(0, 2));
    tick->set_size(Vector2(12, 12));
    tick->set_toggle_mode(true);
    parts::label(translations, template_row, "Text", Vector2(16, 0), Vector2(200, 16), "",
                 engine::HorizontalAlignment::LEFT);
    template_row->hide();
}

// Returns the quest rows alone. The header and template are permanent children of the same column,
// and rows queued for deletion stay children for a while, so without the last test a refill would
// hand out dying rows beside the new ones.
std::vector<engine::Control*> QuestBox::rows() const {
    std::vector<engine::Control*> out;
    for (engine::Node* child : row_list->get_children())
        if (child != header_row && child != template_row && !child->is_queued_for_deletion())
            if (auto* c = dynamic_cast<engine::Control*>(child)) out.push_back(c);
    return out;
}

void QuestBox::setup_from_map(const engine::Ref<AdventureMap>& map_resource,
                              const engine::Dictionary& achievements) {
    for (engine::Control* row : rows()) {
        // queue_free deletes later, so the old row is hidden at once to keep it from showing next
        // to its replacement.
        row->hide();
        row->queue_free();
    }
    if (!map_resource || map_resource->quests.empty()) {
        hide();
        return;
    }
    // Counts only the rows really made, so skipped quests leave no gap in the names: of three
    // paths whose second fails to load, the rows are QuestRow0 and QuestRow1.
    int64_t n = 0;
    for (const std::string& path : map_resource->quests) {
        if (path.empty()) continue;
        engine::Ref<Achievement> quest = Achievement::load(path);
        if (!quest) continue;
        engine::Control* row =
            parts::box(row_list, "QuestRow" + std::to_string(n++), Vector2(0, 0), Vector2(row_width, 16));
        row->set_custom_minimum_size(Vector2(row_width, 16));
        auto* tick = row->create_child<engine::CheckBox>("Check");
        tick->set_position(Vector2(0, 2));
        tick->set_size(Vector2(12, 12));
        tick->set_toggle_mode(true);
        // Sets the tick without the toggle signal, so filling the list is not mistaken for a
        // click.
        tick->set_pressed_no_signal(achievement_won(achievements, quest->ach_tag));
        LocalizedLabel* text =
            parts::label(translations_, row, "Text", Vector2(16, 0), Vector2(row_width - 16, 16),
                         quest->description, engine::HorizontalAlignment::LEFT);
        // A long quest takes more lines at the font's own size.
        text->fit_mode = LocalizedLabel::NONE;
        text->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
        text->set_vertical_alignment(engine::VerticalAlignment::TOP);
    }
    // The fitting waits for a frame, so it is started only inside the tree; until it runs, each
    // new row is 16 high.
    if (is_inside_tree()) start_task(fit_rows());
}

engine::Task QuestBox::fit_rows() {
    // The labels take their text in the frame they enter; then each row is as tall as its lines.
    co_await engine::next_frame();
    // The constructor made the header 216 wide; this brings it to the current row_width.
    header_row->set_custom_minimum_size(Vector2(row_width, 16));
    if (auto* header = header_row->get_node_as<LocalizedLabel>("HeaderLabel"))
        header->set_size(Vector2(row_width, 16));
    // The rows are asked for after the wait, not before it, so no pointer is held across a frame
    // in which setup_from_map may have replaced them.
    for (engine::Control* row : rows()) {
        auto* text = row->get_node_as<LocalizedLabel>("Text");
        if (text == nullptr) continue;
        // One line is the least a row can be: a text needing 10 still gets 16, and one needing 28
        // gets 28.
        const float height = std::max(16.0f, text->get_combined_minimum_size().y);
        text->set_size(Vector2(row_width - 16, height));
        // The column places its children by their minimum size. Growing only the label would let a
        // long quest run into the row below.
        row->set_custom_minimum_size(Vector2(row_width, height));
        row->set_size(Vector2(row_width, height));
    }
}

// Walks the whole column with its own stack instead of recursion and makes each control ignore the
// mouse, so the ticks only display. It reaches just the rows that exist now, so it has to be
// called again after setup_from_map builds new ones.
void QuestBox::deactivate_check_boxes() {
    std::vector<engine::Node*> pending{row_list};
    while (!pending.empty()) {
        engine::Node* n = pending.back();
        pending.pop_back();
        if (auto* c = dynamic_cast<engine::Control*>(n)) c->set_mouse_filter(MOUSE_FILTER_IGNORE);
        for (engine::Node* child : n->get_children())
            pending.push_back(child);
    }
}

// --- map history row -------------------------------------------------------------------------------

MapHistoryLine::MapHistoryLine(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    set_size(Vector2(WIDTH, HEIGHT));
    set_custom_minimum_size(Vector2(WIDTH, HEIGHT));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    icon = parts::picture(this, "Icon", Vector2(0, 1), Vector2(28, 16), {});
    icon->set_stretch_mode(engine::TextureRect::STRETCH_KEEP_ASPECT_COVERED);
    icon->set_clip_contents(true);
    // Each column starts 2 after the one before it ends: the icon covers 0 to 28, the name 30 to
    // 120, the difficulty 122 to 152, the kills 154 to 188 and the losses 190 to 220. Widening one
    // means moving all those to its right.
    name_label = parts::label(translations, this, "NameLabel", Vector2(30, 1), Vector2(90, 16), "",
                              engine::HorizontalAlignment::LEFT);
    difficulty_label =
        parts::label(translations, this, "DifficultyLabel", Vector2(122, 1), Vector2(30, 16), "0");
    kills_label = parts::label(translations, this, "KillsLabel", Vector2(154, 1), Vector2(34, 16), "0");
    lost_label = parts::label(translations, this, "LostLabel", Vector2(190, 1), Vector2(30, 16), "0");
}

void MapHistoryLine::_enter_tree() {
    engine::Control::_enter_tree();
    // The flag keeps a row that leaves and re-enters the tree from being filled again.
    if (filled_) return;
    filled_ = true;
    // Has to come before setup, which replaces this picture only when a known map matches and has
    // a texture of its own.
    icon->set_texture(baked_texture(*this, DEFAULT_ICON));
    setup(map_history_dict);
}

void MapHistoryLine::setup(const Dictionary& new_dict) {
    map_history_dict = new_dict;
    // The history is loose data, so a name that is missing or not text becomes an empty string,
    // which matches no map and leaves the label untouched.
    const Variant name = new_dict.get(StringName("map_name"), std::string());
    const std::string map_name = name.is_text() ? name.as_string() : std::string();
    // The search does not stop at the first match: if two maps share a name, the last one with a
    // texture gives the icon.
    for (const engine::Ref<AdventureMap>& m : possible_maps)
        if (m && !map_name.empty() && m->map_name == map_name)
            if (engine::Ref<engine::Texture> t = parts::record_texture(*this, m->battle_map_texture))
                icon->set_texture(t);
    if (!map_name.empty()) name_label->set_key(map_name);
    difficulty_label->set_key(plain_number(new_dict, "difficulty"));
    kills_label->set_key(plain_number(new_dict, "kills"));
    lost_label->set_key(plain_number(new_dict, "heroes_lost"));
}

} // namespace game
