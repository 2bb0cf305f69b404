/*
 * Shows one built slot and lets the player upgrade or demolish it. show_building copies the
 * building's record and level into the labels and stores the next price in upgrade_cost, which
 * _on_upgrade_pressed later spends. After an upgrade the handler calls show_building again, so
 * text and price follow the new level. Demolishing takes two presses, with a coroutine that
 * disarms the first one after a delay. The panel starts hidden and reports closing and demolition
 * through signals.
 */
#include "scenes/objects/building_info_panel.h"

#include <algorithm>

#include "engine/i18n/translation_server.h"
#include "engine/render/atlas_texture.h"
#include "engine/ui/texture_rect.h"
#include "resources/tree_servers.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/display_building.h"
#include "scenes/objects/localized_label.h"
#include "services/adventure_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Vector2;
namespace parts = adventure_parts;

namespace {
const char* const LEVEL_KEY = "Level";
// Puts the translated word and the number together, for example "Level 3", and the result is then
// handed to the label as its key.
std::string level_text(const engine::TranslationServer& texts, int64_t level) {
    return texts.translate(LEVEL_KEY) + " " + std::to_string(level);
}
} // namespace

BuildingInfoPanel::BuildingInfoPanel(GameManager* game_manager, ServiceRef<AudioManagerInterface> audio,
                                     engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)), game_manager_(game_manager), audio_(std::move(audio)) {
    set_size(Vector2(WIDTH, HEIGHT));
    set_mouse_filter(MOUSE_FILTER_STOP);
    parts::panel(this, "Back", Vector2(0, 0), Vector2(WIDTH, HEIGHT));
    picture = parts::picture(this, "Picture", Vector2(6, 6), Vector2(28, 28), {});
    name_label = parts::label(translations, this, "NameLabel", Vector2(38, 4), Vector2(150, 14), "",
                              engine::HorizontalAlignment::LEFT);
    level_label = parts::label(translations, this, "LevelLabel", Vector2(38, 18), Vector2(100, 12), "",
                               engine::HorizontalAlignment::LEFT);
    close_button =
        parts::button(translations, this, "CloseButton", "X", Vector2(WIDTH - 18, 4), Vector2(14, 14));
    close_button->pressed.connect(this, [this] { _on_close_pressed(); });
    effect_label = parts::label(translations, this, "EffectLabel", Vector2(6, 36), Vector2(WIDTH - 12, 20),
                                "", engine::HorizontalAlignment::LEFT);
    effect_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    hero_icons = parts::box(this, "HeroIcons", Vector2(150, 20), Vector2(76, 14));
    // The next effect, the price and the button are children of this box, so hiding it at the top
    // level removes them together.
    upgrade_part = parts::box(this, "UpgradePart", Vector2(6, 58), Vector2(WIDTH - 12, 32));
    next_effect_label = parts::label(translations, upgrade_part, "NextEffectLabel", Vector2(0, 0),
                                     Vector2(WIDTH - 12, 18), "", engine::HorizontalAlignment::LEFT);
    next_effect_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    cost_label = parts::label(translations, upgrade_part, "CostLabel", Vector2(84, 19), Vector2(60, 12), "",
                              engine::HorizontalAlignment::LEFT);
    cost_label->add_theme_color_override("font_color", Color(1.0f, 0.84f, 0.3f, 1.0f));
    upgrade_button = parts::button(translations, upgrade_part, "UpgradeButton", "Upgrade", Vector2(0, 18),
                                   Vector2(80, 14));
    upgrade_button->pressed.connect(this, [this] { _on_upgrade_pressed(); });
    demolish_button = parts::button(translations, this, "DemolishButton", "Demolish", Vector2(6, HEIGHT - 18),
                                    Vector2(80, 14));
    demolish_button->pressed.connect(this, [this] { _on_demolish_pressed(); });
    demolished_notice = parts::label(translations, this, "DemolishedNotice", Vector2(6, 40),
                                     Vector2(WIDTH - 12, 14), "Building demolished");
    demolished_notice->hide();
    hide();
}

// Multiplies once per level, so 100 coins at level 2 go 100, 500, 2500. A negative cost counts as
// 0, and a level of 0 or less returns the clamped base cost.
int64_t BuildingInfoPanel::upgrade_cost_for(int64_t coin_cost, int64_t level) {
    int64_t cost = std::clamp<int64_t>(coin_cost, 0, GameManager::PURCHASE_HARD_CAP);
    for (int64_t i = 0; i < level; ++i) {
        // Compared by division before multiplying, so the product cannot overflow. A cost at or
        // above this quotient goes straight to the cap, and further levels would not change it.
        if (cost >= GameManager::PURCHASE_HARD_CAP / AdventureManager::UPGRADE_MULT) {
            cost = GameManager::PURCHASE_HARD_CAP;
            break;
        }
        cost *= AdventureManager::UPGRADE_MULT;
    }
    return cost;
}

// Also used as a refresh for the building already on display. With no building or no record the
// panel still opens, but current_resource is empty and the upgrade and demolish handlers then
// return early.
void BuildingInfoPanel::show_building(DisplayBuilding* target_building) {
    demolished_notice->hide();
    show();
    current_building = target_building;
    current_resource =
        target_building != nullptr ? target_building->building_resource : engine::Ref<AdventureBuilding>();
    if (!current_resource) return;
    const AdventureBuilding& b = *current_resource;
    const int64_t level = target_building->building_level;
    picture->set_texture(parts::record_texture(*this, b.building_sprite));
    name_label->set_key(b.building_name);
    level_label->set_key(level_text(tree_texts(*this, "BuildingInfoPanel"), level));
    const bool castle = b.unlock_tag == CASTLE_TAG;
    // The effect grows in step with the level: an impact of 10 at level 3 shows 30, and a huge
    // product saturates instead of wrapping.
    effect_label->amt = GameManager::saturating_mul(b.building_impact, level);
    effect_label->set_key(castle ? "CASTLE_DESC" : b.building_description);
    // The castle cannot be demolished; _on_demolish_pressed checks the tag again for calls that do
    // not come from the button.
    demolish_button->set_disabled(castle);
    // The icons of the previous building go first, because the row is rebuilt from x = 0 on each
    // call.
    for (engine::Node* child : hero_icons->get_children())
        child->queue_free();
    float x = 0.0f;
    for (const engine::Ref<CharClass>& cls : b.unlocks_heros) {
        // Empty entries are skipped before x moves on, so they leave no gap in the row.
        if (!cls) continue;
        // The icon shows the leftmost square of the strip, as wide as the strip is high: a strip
        // 32 high gives a 32 by 32 region. Without a texture the icon stays blank but keeps its
        // place and tooltip.
        engine::Ref<engine::Texture> strip = parts::record_texture(*this, cls->art.char_texture);
        auto* icon = parts::picture(hero_icons, "HeroIcon", Vector2(x, 0), Vector2(14, 14), {});
        if (strip)
            icon->set_texture(engine::AtlasTexture::create(
                strip, engine::Rect2(0, 0, static_cast<float>(strip->get_height()),
                                     static_cast<float>(strip->get_height()))));
        icon->set_tooltip_text(tree_texts(*this, "BuildingInfoPanel").translate(cls->char_name));
        icon->set_mouse_filter(MOUSE_FILTER_PASS);
        // 14 for the icon and 2 for the gap.
        x += 16.0f;
    }
    if (level < DisplayBuilding::MAX_LEVEL) {
        upgrade_part->show();
        next_effect_label->amt = GameManager::saturating_mul(b.building_impact, level + 1);
        next_effect_label->set_key(castle ? "CASTLE_DESC" : b.building_description);
        // The label and the later charge both use this stored value, so the player pays the price
        // on display.
        upgrade_cost = upgrade_cost_for(b.cost_of("coins"), level);
        cost_label->set_key(std::to_string(upgrade_cost));
    } else {
        upgrade_part->hide();
        next_effect_label->set_key("MAX LEVEL");
    }
}

void BuildingInfoPanel::_on_upgrade_pressed() {
    if (current_building == nullptr || !current_resource || game_manager_ == nullptr) return;
    // Needed because show_building leaves upgrade_cost at its old value once the top level is
    // reached.
    if (current_building->building_level >= DisplayBuilding::MAX_LEVEL) return;
    // The level is raised only once it is paid for.
    if (!game_manager_->spend_resource("coins", upgrade_cost)) return;
    if (AudioManagerInterface* audio = audio_.get()) audio->play_build_sfx(1);
    // The sound and the upgrade both come after the payment, so a refused purchase leaves the
    // building as it was.
    current_building->upgrade();
    show_building(current_building);
}

void BuildingInfoPanel::_on_demolish_pressed() {
    if (current_building == nullptr || !current_resource || current_resource->unlock_tag == CASTLE_TAG)
        return;
    // The first press arms the button and changes its text; the demolition happens on a press that
    // finds it armed.
    if (!demolish_armed_) {
        demolish_armed_ = true;
        demolish_button->set_key("Are you sure?");
        if (is_inside_tree()) start_task(demolish_timeout(++demolish_token_));
        return;
    }
    demolish_armed_ = false;
    // Makes the waiting timeout stale. If the first press started it with token 1, the token is
    // now 2 and it does nothing on waking; otherwise it could disarm a newer first press too
    // early.
    ++demolish_token_;
    // This reference keeps the record available for the signal, whatever demolish() does to the
    // building.
    const engine::Ref<AdventureBuilding> record = current_resource;
    current_building->demolish();
    demolished_notice->show();
    demolish_button->set_key("Demolish");
    building_demolished.emit(record);
}

engine::Task BuildingInfoPanel::demolish_timeout(int64_t token) {
    co_await engine::wait_seconds(DEMOLISH_CONFIRM_SEC);
    // A changed token means the press this wait belongs to has been settled or replaced.
    if (token != demolish_token_) co_return;
    demolish_armed_ = false;
    demolish_button->set_key("Demolish");
}

// The building is deselected before listeners hear of the closing; with no building the signal
// still goes out and the panel still hides.
void BuildingInfoPanel::_on_close_pressed() {
    if (current_building != nullptr) current_building->deselected();
    building_closed.emit();
    hide();
}

} // namespace game
