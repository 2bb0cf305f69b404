/*
 * Builds a leaderboard row in create() and copies the public fields into its widgets in setup().
 * The two meet only through the child names, so a child renamed in one and not the other is
 * silently skipped. Fields filled before the line joins the tree are shown on entry; later changes
 * need another setup() call.
 */
#include "scenes/objects/leaderboard_line.h"

#include "engine/ui/color_rect.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "scenes/objects/localized_label.h"

namespace game {

namespace {

constexpr float RANK_WIDTH = 40.0f;
constexpr float WAVE_WIDTH = 48.0f;
const engine::Color SHADE{1.0f, 1.0f, 1.0f, 0.08f};

} // namespace

LeaderboardLine::LeaderboardLine(std::string name) : engine::MarginContainer(std::move(name)) {}

std::unique_ptr<LeaderboardLine> LeaderboardLine::create(engine::TranslationServer& translations) {
    auto line = std::make_unique<LeaderboardLine>();
    // Added before the row so that it draws behind the text; it ignores the mouse and stays hidden
    // until setup() reads every_other_line.
    auto* shade = line->add_child(std::make_unique<engine::ColorRect>("EveryOtherBG"));
    shade->set_color(SHADE);
    shade->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    shade->hide();
    auto* row = line->add_child(std::make_unique<engine::HBoxContainer>("Row"));
    auto* rank = row->add_child(std::make_unique<engine::Label>("PlayerRank"));
    rank->set_custom_minimum_size(engine::Vector2(RANK_WIDTH, 0));
    auto* name = row->add_child(std::make_unique<LocalizedLabel>(translations, "PlayerName"));
    name->set_h_size_flags(engine::Control::SIZE_EXPAND_FILL);
    // Without fitting, a long name keeps the base font size instead of shrinking.
    name->fit_mode = LocalizedLabel::NONE;
    auto* wave = row->add_child(std::make_unique<engine::Label>("WaveNumber"));
    wave->set_custom_minimum_size(engine::Vector2(WAVE_WIDTH, 0));
    return line;
}

void LeaderboardLine::_enter_tree() {
    engine::MarginContainer::_enter_tree();
    setup();
}

void LeaderboardLine::setup() {
    // A call made too early is harmless, since _enter_tree() runs setup() again.
    if (!is_inside_tree()) return;
    if (auto* shade = dynamic_cast<engine::CanvasItem*>(find_child("EveryOtherBG")))
        shade->set_visible(every_other_line);
    if (auto* rank = dynamic_cast<engine::Label*>(find_child("PlayerRank")))
        rank->set_text(std::to_string(player_rank));
    if (auto* wave = dynamic_cast<engine::Label*>(find_child("WaveNumber")))
        wave->set_text(std::to_string(wave_reached));
    if (auto* name = dynamic_cast<LocalizedLabel*>(find_child("PlayerName"))) name->set_key(player_name);
}

} // namespace game
