// The route screen's building slots: restoring and saving them, the construction menu, the blueprint
// list and the info panel, and the hero classes the standing buildings bring to the tavern.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/string_name.h"
#include "engine/ui/color_rect.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/build_button.h"
#include "scenes/objects/building_info_panel.h"
#include "scenes/objects/building_popout.h"
#include "scenes/objects/display_building.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/hud.h"
#include "scenes/screens/traverse_screen.h"
#include "services/adventure_manager.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;
namespace parts = adventure_parts;

namespace {
// Marks an empty slot in the saved run, as ordinary text. restore_buildings and get_building_tags
// must agree on it, or an empty slot would be looked up as an unknown building.
constexpr const char* EMPTY_TAG = "null";
constexpr float SLOT_Y = 214.0f;
// The construction menu and the blueprint list share this place, so whatever shows one of them has
// to hide the other.
const Vector2 MENU_AT(8, 98);
const Vector2 MENU_SIZE(236, 112);
} // namespace

void TraverseScreen::build_buildings() {
    engine::TranslationServer& texts = collaborators_.services.translations_for("TraverseScreen");
    parts_.building_row = parts::box(this, "BuildingRow", Vector2(0, SLOT_Y - 4), Vector2(480, 56));
    parts::label(texts, parts_.building_row, "TownLabel", Vector2(8, 16), Vector2(80, 14), "ADVENTURE_TOWN",
                 engine::HorizontalAlignment::LEFT);
    for (int64_t i = 0; i < SLOTS; ++i) {
        auto* slot = parts_.building_row->add_child(std::make_unique<DisplayBuilding>(
            game_manager_, texts, "Slot" + std::to_string(i), collaborators_.services.textures));
        slot->set_position(Vector2(96.0f + 50.0f * static_cast<float>(i), 4));
        // A click arrives here unforced, which lets select_building treat a second click on the
        // same slot as closing it.
        slot->building_button_pressed.connect(this, [this](DisplayBuilding* s) { select_building(s); });
        parts_.current_buildings[static_cast<size_t>(i)] = slot;
    }
    parts_.construction_menu = parts::panel(this, "ConstructionMenu", MENU_AT, MENU_SIZE);
    parts_.construction_menu->set_mouse_filter(MOUSE_FILTER_STOP);
    parts::label(texts, parts_.construction_menu, "MenuTitle", Vector2(6, 2), Vector2(180, 14),
                 "ADVENTURE_BUILD", engine::HorizontalAlignment::LEFT);
    AudioButton* close = parts::button(texts, parts_.construction_menu, "CloseMenu", "X",
                                       Vector2(MENU_SIZE.x - 18, 2), Vector2(14, 12));
    close->pressed.connect(this, [this] { close_construction_menu(); });
    parts_.construction_menu->hide();
    parts_.blueprint_list = parts::panel(this, "BlueprintList", MENU_AT, MENU_SIZE);
    parts_.blueprint_list->set_mouse_filter(MOUSE_FILTER_STOP);
    parts::label(texts, parts_.blueprint_list, "BlueprintTitle", Vector2(6, 2), Vector2(200, 14),
                 "ADVENTURE_BLUEPRINTS", engine::HorizontalAlignment::LEFT);
    parts_.blueprint_list->hide();
    parts_.info_panel = add_child(std::make_unique<BuildingInfoPanel>(
        game_manager_, ServiceRef<AudioManagerInterface>(collaborators_.services.audio.get()), texts));
    parts_.info_panel->set_position(Vector2(244, 98));
    parts_.info_panel->building_demolished.connect(
        this, [this](engine::Ref<AdventureBuilding> r) { building_demolished(r); });
    // The selection must be forgotten along with the panel. Otherwise the next click on that slot
    // would count as a second click and only deselect it.
    parts_.info_panel->building_closed.connect(this, [this] {
        parts_.blueprint_list->hide();
        target_building_icon = nullptr;
    });
}

void TraverseScreen::restore_buildings() {
    const Dictionary& saved = adventure_->run.current_buildings;
    // Entries are matched to slots by their position, which relies on get_building_tags writing
    // one entry per slot in order. Entries beyond the last slot are ignored.
    for (int64_t n = 0; n < saved.size() && n < SLOTS; ++n) {
        const Variant entry = saved.value_at(n);
        if (!entry.is_dictionary()) continue;
        const Dictionary d = entry.as_dictionary();
        const std::string tag = d.get(StringName("building_tag"), std::string(EMPTY_TAG)).as_string();
        if (tag == EMPTY_TAG) continue;
        engine::Ref<AdventureBuilding> record;
        // The search does not stop at the first hit, so the last record with the tag wins.
        for (const engine::Ref<AdventureBuilding>& b : adventure_building_resources)
            if (b && b->unlock_tag == tag) record = b;
        // A building no record describes any more leaves its slot empty (it is saved as empty next).
        if (!record) {
            engine::push_warning("The saved building \"" + tag + "\" is unknown: its slot stays empty.");
            continue;
        }
        const int64_t level = d.get(StringName("level"), int64_t{1}).as_int();
        // A save without supply_added gets it worked out from the level, held to at least 1 and at
        // most MAX_LEVEL. With 3 supply per level, a stored level of 0 counts as 1 and gives 3.
        const int64_t added =
            d.has(StringName("supply_added"))
                ? d.get(StringName("supply_added"), int64_t{0}).as_int()
                : record->supply_per_level() * std::clamp<int64_t>(level, 1, DisplayBuilding::MAX_LEVEL);
        // The construction menu and the blueprint list read built_buildings to tell what already
        // stands, so it has to be filled before they are built.
        built_buildings.push_back(tag);
        parts_.current_buildings[static_cast<size_t>(n)]->setup(record, level, added);
    }
}

// Does two things at once: it passes the standing buildings' tags to the adventure and rewrites
// the run's record of the slots. It runs for each battle set-up and whenever the adventure signals
// a save.
void TraverseScreen::get_building_tags() {
    Dictionary slots;
    for (int64_t n = 0; n < SLOTS; ++n) {
        const DisplayBuilding* slot = parts_.current_buildings[static_cast<size_t>(n)];
        if (slot->building_level > 0 && slot->building_resource) {
            const auto [tag, amount] = slot->get_building_tag();
            if (!tag.empty()) adventure_->set_building_tag(tag, amount);
            slots.set(n, Dictionary{{StringName("building_tag"), slot->building_resource->unlock_tag},
                                    {StringName("level"), slot->building_level},
                                    {StringName("supply_added"), slot->supply_added}});
        } else {
            // Empty slots are written too. Leaving them out would shift the later buildings to
            // other slots on loading.
            slots.set(n, Dictionary{{StringName("building_tag"), std::string(EMPTY_TAG)},
                                    {StringName("level"), int64_t{0}}});
        }
    }
    adventure_->run.current_buildings = slots;
}

void TraverseScreen::build_construction_menu() {
    engine::TranslationServer& texts = collaborators_.services.translations_for("TraverseScreen");
    // The buttons are rebuilt from nothing. Their pop-outs are given the separate pop-out layer as
    // parent, so they are hidden before the buttons are let go.
    for (BuildButton* b : parts_.build_buttons) {
        b->hide_window();
        b->queue_free();
    }
    parts_.build_buttons.clear();
    const std::vector<std::string>& owned = adventure_->run.current_blueprints;
    std::vector<BuildButton*> order;
    for (const engine::Ref<AdventureBuilding>& record : adventure_building_resources) {
        auto made = std::make_unique<BuildButton>(texts, "Build_" + record->unlock_tag);
        made->target_resource = record;
        made->hud_parent = parts_.popout_layer;
        made->is_mobile = game_manager_->session().system == "Mobile";
        made->locked = std::find(owned.begin(), owned.end(), record->unlock_tag) == owned.end();
        BuildButton* button = parts_.construction_menu->add_child(std::move(made));
        // Keeps one pop-out open at a time. The list is read when the signal comes, by which time
        // it holds the complete new set.
        button->showing_window.connect(this, [this](BuildButton* shown) {
            for (BuildButton* other : parts_.build_buttons)
                if (other != shown) other->hide_window();
        });
        button->pressed.connect(this, [this](BuildButton* b) { build_requested(b); });
        // Inserting at the front reverses the owned ones, while the locked ones keep their order.
        // Records A, B (locked), C, D (locked) end up as C, A, B, D.
        if (!button->locked)
            order.insert(order.begin(), button);
        else
            order.push_back(button);
        // A building that already stands cannot be built a second time; building_demolished
        // enables its button again.
        if (std::find(built_buildings.begin(), built_buildings.end(), record->unlock_tag) !=
            built_buildings.end())
            button->disable();
    }
    // The owned blueprints first (newest record first), then the locked ones, two to a row.
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->set_position(
            Vector2(6.0f + 114.0f * static_cast<float>(i % 2), 18.0f + 18.0f * static_cast<float>(i / 2)));
    parts_.build_buttons = order;
}

void TraverseScreen::close_construction_menu() {
    for (BuildButton* b : parts_.build_buttons)
        b->hide_window();
    if (target_building_icon != nullptr) target_building_icon->deselected();
    target_building_icon = nullptr;
    parts_.construction_menu->hide();
}

void TraverseScreen::check_allowed_heroes(bool force_update) {
    std::vector<const AdventureBuilding*> standing;
    // A slot counts only with both a record and a level above zero. The plain pointers are used
    // within this call alone, while the slots hold their records.
    for (const DisplayBuilding* slot : parts_.current_buildings)
        if (slot->building_resource && slot->building_level > 0)
            standing.push_back(slot->building_resource.get());
    const std::vector<std::string> names = AdventureBuilding::allowed_heroes(standing, base_allowed_heroes);
    if (HUD* hud = hud_.get()) hud->update_heroes(names, force_update);
}

void TraverseScreen::select_building(DisplayBuilding* slot, bool forced, bool after_demolish) {
    // An unforced call first closes whatever is open, and stops there if the same slot was clicked
    // again. Forced calls come after building and demolishing, when the slot is already the chosen
    // one and must stay so.
    if (!forced && target_building_icon != nullptr) {
        DisplayBuilding* was = target_building_icon;
        was->deselected();
        parts_.info_panel->hide();
        parts_.construction_menu->hide();
        parts_.blueprint_list->hide();
        for (BuildButton* b : parts_.build_buttons)
            b->hide_window();
        target_building_icon = nullptr;
        if (was == slot) return;
    }
    target_building_icon = slot;
    slot->selection_mark->show();
    // After a demolition the construction menu opens whatever level the slot reports at this
    // moment.
    if (after_demolish) {
        parts_.info_panel->hide();
        parts_.blueprint_list->hide();
        parts_.construction_menu->show();
        return;
    }
    if (slot->building_level <= 0) {
        parts_.info_panel->hide();
        parts_.blueprint_list->hide();
        parts_.construction_menu->show();
    } else {
        parts_.construction_menu->hide();
        show_blueprints();
        parts_.info_panel->show_building(slot);
    }
}

void TraverseScreen::build_requested(BuildButton* button) {
    // While the reward window is up, busy is set and nothing can be built.
    if (busy || button == nullptr || !button->target_resource) return;
    button->hide_window();
    // A build needs an empty slot chosen for it (a touch pop-out can outlive its menu).
    DisplayBuilding* slot = target_building_icon;
    if (slot == nullptr || slot->building_level > 0 || !parts_.construction_menu->is_visible()) return;
    const AdventureBuilding& record = *button->target_resource;
    bool affordable = true;
    // All costs are checked before any is spent. If a building costs 5 of one resource and 3 of
    // another, and only 2 of the second are there, the first stays untouched.
    for (int64_t i = 0; i < record.building_cost.size(); ++i) {
        const std::string resource = record.building_cost.key_at(i).as_string();
        const int64_t amount = record.cost_of(resource);
        // A negative cost counts as one that cannot be paid, so the spending loop below sees no
        // negative amounts.
        if (amount < 0 || !game_manager_->check_resource(resource, amount)) affordable = false;
    }
    if (!affordable) {
        button->cant_afford();
        return;
    }
    for (int64_t i = 0; i < record.building_cost.size(); ++i) {
        const std::string resource = record.building_cost.key_at(i).as_string();
        game_manager_->spend_resource(resource, record.cost_of(resource));
    }
    built_buildings.push_back(record.unlock_tag);
    slot->build(button->target_resource);
    button->disable();
    if (AudioManager* audio = collaborators_.services.audio.get()) audio->play_build_sfx(0);
    // Forced, because the slot is still the chosen one: a plain call would take this for a second
    // click and close everything. The aim is to move on from the construction menu to the new
    // building's info.
    select_building(slot, true);
}

void TraverseScreen::show_blueprints() {
    engine::TranslationServer& texts = collaborators_.services.translations_for("TraverseScreen");
    // Frees the buttons of the last showing and keeps the list's other children, such as its
    // title.
    for (engine::Node* child : parts_.blueprint_list->get_children())
        if (dynamic_cast<BuildButton*>(child) != nullptr) child->queue_free();
    const std::vector<std::string>& owned = adventure_->run.current_blueprints;
    // Counts the blueprints shown and not the records passed, so those not owned leave no holes.
    size_t n = 0;
    for (const engine::Ref<AdventureBuilding>& record : adventure_building_resources) {
        if (std::find(owned.begin(), owned.end(), record->unlock_tag) == owned.end()) continue;
        auto made = std::make_unique<BuildButton>(texts, "Blueprint_" + record->unlock_tag);
        made->target_resource = record;
        made->hud_parent = parts_.popout_layer;
        made->display_only = true;
        made->is_bought = std::find(built_buildings.begin(), built_buildings.end(), record->unlock_tag) !=
                          built_buildings.end();
        BuildButton* button = parts_.blueprint_list->add_child(std::move(made));
        // Two to a row: the fourth blueprint, n = 3, goes to column 1 of row 1, at 120, 36.
        button->set_position(
            Vector2(6.0f + 114.0f * static_cast<float>(n % 2), 18.0f + 18.0f * static_cast<float>(n / 2)));
        ++n;
    }
    parts_.blueprint_list->show();
}

void TraverseScreen::building_demolished(const engine::Ref<AdventureBuilding>& record) {
    if (record) {
        // Removes one entry for the tag, and nothing if it is not listed. From here on the
        // building can be built again.
        auto it = std::find(built_buildings.begin(), built_buildings.end(), record->unlock_tag);
        if (it != built_buildings.end()) built_buildings.erase(it);
    }
    if (AudioManager* audio = collaborators_.services.audio.get()) audio->play_build_sfx(2);
    for (BuildButton* b : parts_.build_buttons)
        if (b->target_resource == record) b->enable();
    // Keeps the same slot chosen and opens the construction menu for it, so a replacement can be
    // picked at once.
    if (target_building_icon != nullptr) select_building(target_building_icon, true, true);
}

} // namespace game
