/*
 * Keeps one slot's building, level and supply in step with the child nodes that picture them.
 * setup, build, upgrade and demolish change the state first and then call show_state, which
 * refreshes border, ground, picture and label from building_resource and building_level. build and
 * upgrade can also go through add_level_supply, which raises the game manager's supply_max and
 * records the raise in supply_added, the sum demolish later subtracts. A press shows the selection
 * mark and emits building_button_pressed; deselected hides the mark again.
 */
#include "scenes/objects/display_building.h"

#include <algorithm>
#include <cmath>

#include "engine/i18n/translation_server.h"
#include "engine/scene/tween.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "resources/tree_servers.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/localized_label.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Vector2;
namespace parts = adventure_parts;

// Indexed by level, so it needs MAX_LEVEL + 1 entries; entry 0 is the empty slot's border.
const std::array<Color, DisplayBuilding::MAX_LEVEL + 1> DisplayBuilding::LEVEL_BORDERS{
    Color(0.50f, 0.50f, 0.50f, 1.0f), // web grey
    Color(0.55f, 0.27f, 0.07f, 1.0f), // saddle brown
    Color(0.75f, 0.75f, 0.75f, 1.0f), // silver
    Color(0.53f, 0.81f, 0.92f, 1.0f), // sky blue
    Color(1.00f, 0.84f, 0.00f, 1.0f), // gold
    Color(1.00f, 0.00f, 0.00f, 1.0f), // red
};

DisplayBuilding::DisplayBuilding(GameManager* game_manager, engine::TranslationServer& translations,
                                 std::string name, engine::TextureCache* textures)
    : AudioButton(translations, std::move(name)), game_manager_(game_manager), textures_(textures) {
    set_size(Vector2(WIDTH, HEIGHT));
    set_focus_mode(FOCUS_NONE);
    set_flat(true);
    selection_mark = parts::rect(this, "SelectionMark", Vector2(-2, -2), Vector2(WIDTH + 4, HEIGHT + 4),
                                 Color(1.0f, 0.95f, 0.6f, 1.0f));
    selection_mark->hide();
    border = parts::rect(this, "Border", Vector2(0, 0), Vector2(WIDTH, WIDTH), LEVEL_BORDERS[0]);
    ground = parts::picture(this, "Ground", Vector2(2, 2), Vector2(WIDTH - 4, WIDTH - 4),
                            baked_texture(textures_, GRASS));
    ground->set_stretch_mode(engine::TextureRect::STRETCH_SCALE);
    building_picture = parts::picture(this, "BuildingPicture", Vector2(4, 4), Vector2(WIDTH - 8, WIDTH - 8),
                                      baked_texture(textures_, EMPTY_PICTURE));
    level_label = parts::label(translations, this, "LevelLabel", Vector2(0, WIDTH - 1),
                               Vector2(WIDTH, HEIGHT - WIDTH + 1));
    level_label->hide();
    // The mark goes on before the signal, so a handler that calls deselected on this slot has the
    // last word.
    pressed.connect(this, [this] {
        selection_mark->show();
        building_button_pressed.emit(this);
    });
}

void DisplayBuilding::_setup_button() {
    // The slot shows its own picture and label; the button keeps only its sounds.
}

void DisplayBuilding::show_state() {
    // building_level is a public field; the clamp keeps the index inside the table whatever was
    // written to it.
    border->set_color(LEVEL_BORDERS[static_cast<size_t>(std::clamp<int64_t>(building_level, 0, MAX_LEVEL))]);
    const bool built = building_resource && building_level > 0;
    const bool farm = built && building_resource->building_name == "Farm";
    ground->set_texture(baked_texture(textures_, farm ? FARM_GROUND : GRASS));
    building_picture->set_texture(built ? parts::record_texture(textures_, building_resource->building_sprite)
                                        : baked_texture(textures_, EMPTY_PICTURE));
    if (building_level >= 1) {
        level_label->set_key(tree_texts(*this, "the base building").translate("LVL") + " " +
                             std::to_string(building_level));
        level_label->show();
    } else {
        level_label->hide();
    }
}

void DisplayBuilding::burst() {
    ++particle_bursts;
    if (!is_inside_tree()) return;
    // Eight sparks leave the centre (20, 20) at steps of 45 degrees: spark 0 ends at (38, 20),
    // spark 2 at (20, 38).
    for (int i = 0; i < 8; ++i) {
        auto* spark = parts::rect(this, "Spark", Vector2(WIDTH / 2.0f, WIDTH / 2.0f), Vector2(2, 2),
                                  Color(1.0f, 0.9f, 0.5f, 1.0f));
        const float angle = 6.2831853f * static_cast<float>(i) / 8.0f;
        engine::Ref<engine::Tween> t = create_tween();
        t->tween_property(
            spark->position_property(),
            Vector2(WIDTH / 2.0f + 18.0f * std::cos(angle), WIDTH / 2.0f + 18.0f * std::sin(angle)), 0.4);
        // parallel runs the fade beside the move, so the callback that frees the spark follows
        // both, after 0.4 seconds.
        t->parallel()->tween_property(spark->modulate_property(), Color(1, 1, 1, 0), 0.4);
        t->tween_callback([spark] { spark->queue_free(); }, spark);
    }
}

void DisplayBuilding::add_level_supply() {
    if (game_manager_ == nullptr || !building_resource) return;
    // The max holds room at 0 when the cap already stands above the limit, because std::clamp
    // needs an upper bound not below its lower one. With 3 of room and 5 supply per level, amount
    // is 3, and only those 3 enter supply_added.
    const int64_t room =
        std::max<int64_t>(0, GameManager::SUPPLY_LIMIT - game_manager_->resources().supply_max);
    const int64_t amount = std::clamp<int64_t>(building_resource->supply_per_level(), 0, room);
    if (amount <= 0) return;
    game_manager_->change_resource("supply_max", amount);
    supply_added += amount;
}

// Leaves the manager's cap alone: added is only remembered for a later demolish. With a building,
// level 0 becomes 1 and 9 becomes 5; without one, level and supply are both 0.
void DisplayBuilding::setup(const engine::Ref<AdventureBuilding>& target_resource, int64_t level,
                            int64_t added) {
    building_resource = target_resource;
    building_level = target_resource ? std::clamp<int64_t>(level, 1, MAX_LEVEL) : 0;
    supply_added = target_resource ? std::max<int64_t>(0, added) : 0;
    show_state();
}

void DisplayBuilding::build(const engine::Ref<AdventureBuilding>& target_resource) {
    if (!target_resource) return;
    building_resource = target_resource;
    building_level = 1;
    supply_added = 0;
    add_level_supply();
    show_state();
    burst();
}

// A negative target_level means one step up. At level 5 that step changes nothing, and the
// comparison with before then keeps a repeated upgrade from adding supply again.
void DisplayBuilding::upgrade(int64_t target_level, bool emit_particles) {
    if (!building_resource) return;
    const int64_t before = building_level;
    building_level = target_level >= 0 ? std::clamp<int64_t>(target_level, 1, MAX_LEVEL)
                                       : std::min<int64_t>(building_level + 1, MAX_LEVEL);
    if (building_level > before) add_level_supply();
    show_state();
    if (emit_particles) burst();
}

void DisplayBuilding::demolish() {
    if (game_manager_ != nullptr && supply_added > 0)
        game_manager_->change_resource("supply_max", -supply_added);
    supply_added = 0;
    building_resource = engine::Ref<AdventureBuilding>();
    building_level = 0;
    show_state();
}

void DisplayBuilding::deselected() {
    selection_mark->hide();
}

std::pair<std::string, int64_t> DisplayBuilding::get_building_tag() const {
    if (!building_resource || building_level <= 0) return {"", 0};
    // An impact of 3 at level 4 gives 12.
    return {building_resource->turn_effect,
            GameManager::saturating_mul(building_resource->building_impact, building_level)};
}

} // namespace game
