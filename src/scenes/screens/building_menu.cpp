/*
 * Builds the building window once, hidden, and refills it for the building that is shown. The path
 * runs from show_building, which clears the choice, through select_upgrade, which lists one
 * upgrade's costs, to purchase_upgrade, which buys the chosen one. chosen_ is -1 until an upgrade
 * is picked and blocks a purchase until then. The close button just emits close_pressed; its
 * listener has to call close(), which hides the window and tells the map. The backdrop fades by
 * one tween, replaced whenever a new fade starts.
 */
#include "scenes/screens/building_menu.h"

#include "engine/scene/tween.h"
#include "engine/ui/box_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/panel.h"
#include "engine/ui/v_box_container.h"
#include "interfaces/strategy_map_interface.h"
#include "resources/building.h"
#include "resources/tree_servers.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/building_node.h"
#include "scenes/objects/cost_line.h"
#include "scenes/objects/localized_label.h"
#include "scenes/screens/menu_support.h"

namespace game {

using engine::Vector2;

namespace {

// The window stands right of the screen's middle, where the camera holds the building, so that its
// previews show: the title, the three upgrades, the heading and description, the chosen upgrade's
// costs with its purchase, and the close button, one under the other.
constexpr float WINDOW_X = 264.0f, WINDOW_Y = 34.0f, WINDOW_W = 212.0f, WINDOW_H = 214.0f;
// Leaves 8 pixels free on both sides: 212 - 16 = 196.
constexpr float INNER_W = WINDOW_W - 16.0f;

// Starts with an empty key; the caller sets the text once it is known.
LocalizedLabel* centred(engine::TranslationServer& texts, engine::Node* parent, const char* name, Vector2 at,
                        Vector2 size) {
    LocalizedLabel* label = menu_label(texts, parent, name, "", at, size);
    label->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    return label;
}

} // namespace

BuildingMenu::BuildingMenu(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    set_size(Vector2(480, 270));
    // This control covers the whole screen, so it lets the mouse through; otherwise it would catch
    // clicks even with the window closed.
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    backdrop_ = create_child<engine::ColorRect>("Backdrop");
    // A thin fog: the building shows through it.
    backdrop_->set_color(engine::Color(0.05f, 0.03f, 0.08f, 0.55f));
    backdrop_->set_size(Vector2(480, 270));
    backdrop_->set_modulate(engine::Color(1, 1, 1, 0));
    // While shown, the backdrop catches the clicks beside the window, so they do not reach the map
    // behind it.
    backdrop_->set_mouse_filter(MOUSE_FILTER_STOP);
    backdrop_->hide();

    window_ = create_child<engine::Panel>("Window");
    window_->set_position(Vector2(WINDOW_X, WINDOW_Y));
    window_->set_size(Vector2(WINDOW_W, WINDOW_H));
    title_ = centred(translations, window_, "Title", Vector2(0, 4), Vector2(WINDOW_W, 14));
    // The buttons stand at y 22, 42 and 62, each 16 high with 4 pixels between. The lambda copies
    // i, so each button keeps its own slot.
    for (int64_t i = 0; i < 3; ++i) {
        AudioButton* button = menu_button(translations, window_, "Upgrade" + std::to_string(i + 1), "",
                                          Vector2(8, 22.0f + 20.0f * float(i)), Vector2(INNER_W, 16));
        button->pressed.connect(this, [this, i] { select_upgrade(i); });
        upgrade_buttons_[size_t(i)] = button;
    }
    heading_ = centred(translations, window_, "Heading", Vector2(8, 84), Vector2(INNER_W, 12));
    description_ = menu_label(translations, window_, "Description", "", Vector2(8, 98), Vector2(INNER_W, 48));
    description_->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);

    upgrade_box_ = window_->create_child<engine::Control>("UpgradeBox");
    upgrade_box_->set_position(Vector2(8, 148));
    upgrade_box_->set_size(Vector2(INNER_W, 42));
    upgrade_box_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    cost_list_ = upgrade_box_->create_child<engine::VBoxContainer>("Costs");
    cost_list_->set_position(Vector2(8, 2));
    cost_list_->set_size(Vector2(80, 36));
    cost_list_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    // Starts at 196 - 96 = 100 and is 88 wide, so it ends at 188, 8 pixels before the box's edge.
    purchase_ = menu_button(translations, upgrade_box_, "PurchaseUpgrade", "OVERWORLD_UPGRADE_BUY",
                            Vector2(INNER_W - 96, 2), Vector2(88, 16));
    purchase_->pressed.connect(this, [this] { purchase_upgrade(); });
    cant_afford_ = centred(translations, upgrade_box_, "CantAfford", Vector2(0, 28), Vector2(INNER_W, 12));
    cant_afford_->set_key("OVERWORLD_CANT_AFFORD");
    cant_afford_->hide();
    upgrade_box_->hide();

    close_ = menu_button(translations, window_, "Close", "OVERWORLD_CLOSE",
                         Vector2((WINDOW_W - 80) * 0.5f, 192), Vector2(80, 16));
    close_->pressed.connect(this, [this] { close_pressed.emit(); });
    window_->hide();
}

BuildingMenu::~BuildingMenu() {
    // The tween works on the backdrop and its callback uses this menu, so it must not run on after
    // them.
    if (fade_) fade_->kill();
}

BuildingNode* BuildingMenu::building() const {
    return building_.get();
}

bool BuildingMenu::is_open() const {
    // Follows the window and not the backdrop: during the fade-out the menu already counts as
    // closed.
    return window_->is_visible();
}

// Lines given to queue_free remain children for a while. Leaving them out makes the list right
// directly after select_upgrade has replaced them.
std::vector<CostLine*> BuildingMenu::cost_lines() const {
    std::vector<CostLine*> out;
    for (engine::Node* child : cost_list_->get_children())
        if (auto* line = dynamic_cast<CostLine*>(child); line != nullptr && !line->is_queued_for_deletion())
            out.push_back(line);
    return out;
}

// The running fade is killed first, or two tweens would pull at the same colour. The alpha
// multiplies the backdrop's own: 0.8 over 0.55 gives 0.44 at full strength.
void BuildingMenu::fade_backdrop(float to) {
    if (fade_) fade_->kill();
    fade_ = create_tween();
    // The fade goes on while the game is paused.
    fade_->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
    fade_->tween_property(backdrop_->modulate_property(), engine::Color(1, 1, 1, to), FADE_SECONDS);
    if (to <= 0.0f)
        fade_->tween_callback(
            [this] {
                // The backdrop is hidden after a fade-out so that it stops catching clicks, unless
                // the window has been opened again.
                if (!window_->is_visible()) backdrop_->hide();
            },
            this);
}

// A null building, or one without a record, shows empty texts instead of those of the building
// before. The map is held by plain pointer, so it must live until close().
void BuildingMenu::show_building(BuildingNode* building, StrategyMapInterface* map) {
    building_ = engine::WeakRef<BuildingNode>(building);
    map_ = map;
    chosen_ = -1;
    const Building* record = building != nullptr ? building->building_resource.get() : nullptr;
    title_->set_key(record != nullptr ? record->building_name : "");
    heading_->set_key(record != nullptr ? record->building_name : "");
    description_->set_key(record != nullptr ? record->building_description : "");
    for (int64_t i = 0; i < 3; ++i)
        upgrade_buttons_[size_t(i)]->set_key(record != nullptr ? record->upgrade_name(i) : "");
    upgrade_box_->hide();
    window_->show();
    backdrop_->show();
    // A new opening fades in from nothing, even when it interrupts a fade-out.
    backdrop_->set_modulate(engine::Color(1, 1, 1, 0));
    fade_backdrop(BACKDROP_ALPHA);
}

// Ignores slots outside 0 to 2 and a building that has gone since the window opened. The choice
// stays set for purchase_upgrade.
void BuildingMenu::select_upgrade(int64_t slot) {
    BuildingNode* building = building_.get();
    if (building == nullptr || slot < 0 || slot > 2) return;
    chosen_ = slot;
    const Building* record = building->building_resource.get();
    heading_->set_key(record != nullptr ? record->upgrade_name(slot) : "");
    description_->set_key(record != nullptr ? record->upgrade_description(slot) : "");
    for (CostLine* line : cost_lines())
        line->queue_free();
    engine::TextureCache* textures = tree_textures(*this, "the building menu");
    building->upgrade_cost(slot).for_each(
        [this, textures](const engine::Variant& key, const engine::Variant& amount) {
            auto* line = cost_list_->create_child<CostLine>("Cost" + key.as_string(), textures);
            line->set_cost(key.as_string(), amount.as_int());
        });
    building->preview_upgrade(slot);
    // A refusal shown for the upgrade chosen before does not apply to this one.
    cant_afford_->hide();
    // An upgrade already bought keeps its heading and description but offers no costs and no
    // purchase.
    upgrade_box_->set_visible(!building->upgrades[size_t(slot)]);
}

void BuildingMenu::purchase_upgrade() {
    BuildingNode* building = building_.get();
    // The order matters: chosen_ is tested for -1 before it serves as an index.
    if (building == nullptr || chosen_ < 0 || building->upgrades[size_t(chosen_)]) return;
    // The upgrade costs what the box shows: without the resources it stays unbought.
    if (!building->purchase_upgrade(chosen_)) {
        // The box stays open, so the player can try again later with the same choice.
        cant_afford_->show();
        return;
    }
    upgrade_box_->hide();
}

// The window is hidden before the fade starts, because the fade's callback hides the backdrop only
// when the window is hidden.
void BuildingMenu::close() {
    window_->hide();
    upgrade_box_->hide();
    fade_backdrop(0.0f);
    // Both are copied and the members cleared before the map is told, so a call back into the menu
    // finds it without a building. A second close() finds no map and tells nobody. The building
    // passed on is null if its node has gone.
    StrategyMapInterface* map = map_;
    BuildingNode* building = building_.get();
    map_ = nullptr;
    building_.reset();
    if (map != nullptr) map->building_exited(building);
}

} // namespace game
