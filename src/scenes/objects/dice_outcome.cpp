/*
 * Builds the compact row and the hidden detail list together in the constructor, so later calls
 * fill or swap parts that already exist. setup_outcome() writes the texts, adds a row for each
 * modifier and tints both icons from a single comparison of total and minimum. expand_details(),
 * run by the details button, swaps the two views and sizes the node by the rows added so far, so
 * it counts the modifiers of a setup that came before it. The icon pictures wait for
 * _enter_tree(), as they are looked up through the node once it is in the tree.
 */
#include "scenes/objects/dice_outcome.h"

#include "engine/i18n/translation_server.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "resources/tree_servers.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stat_colors.h"

namespace game {

using engine::Color;
using engine::Vector2;

const Color DiceOutcome::SUCCESS = Color(0.3f, 0.85f, 0.35f, 1.0f);
const Color DiceOutcome::FAILURE = Color(0.9f, 0.25f, 0.2f, 1.0f);

namespace {

constexpr const char* RESULT_ICON = "res://assets/sprites/events/dice_result.png";
constexpr int FONT_SIZE = 8;

// Shared by the fixed labels and the modifier rows. Ignoring the mouse leaves hovering to the row
// beneath, which matters where that row carries a tooltip.
LocalizedLabel* row_label(engine::TranslationServer& texts, engine::Node* parent, const char* name,
                          Vector2 at, float width) {
    auto* label = parent->create_child<LocalizedLabel>(texts, name);
    label->fit_mode = LocalizedLabel::NONE;
    label->set_position(at);
    label->set_size(Vector2(width, DiceOutcome::ROW));
    label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    label->add_theme_font_size_override("font_size", FONT_SIZE);
    return label;
}

engine::TextureRect* icon(engine::Node* parent, const char* name, Vector2 at) {
    auto* rect = parent->create_child<engine::TextureRect>(name);
    rect->set_position(at);
    rect->set_size(Vector2(8, 8));
    rect->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return rect;
}

engine::Control* row(engine::Node* parent, const std::string& name) {
    auto* r = parent->create_child<engine::Control>(name);
    r->set_custom_minimum_size(Vector2(DiceOutcome::WIDTH, DiceOutcome::ROW));
    r->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return r;
}

} // namespace

void DiceOutcome::_enter_tree() {
    engine::Control::_enter_tree();
    // An icon that already has a picture keeps it, so entering the tree again looks nothing up.
    for (engine::TextureRect* icon : {compact_icon_, total_icon_})
        if (!icon->get_texture()) icon->set_texture(baked_texture(*this, RESULT_ICON));
}

DiceOutcome::DiceOutcome(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    set_custom_minimum_size(Vector2(WIDTH, ROW + 4.0f));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    compact_ = create_child<engine::Control>("Compact");
    compact_->set_size(Vector2(WIDTH, ROW + 4.0f));
    compact_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    compact_icon_ = icon(compact_, "ResultIcon", Vector2(24, 4));
    compact_total_ = row_label(translations, compact_, "CompactTotal", Vector2(36, 1), 60);
    details_button_ = compact_->create_child<AudioButton>(translations, "DetailsButton");
    details_button_->set_key("EVENT_DICE_DETAILS");
    details_button_->set_position(Vector2(WIDTH - 92, 1));
    details_button_->set_size(Vector2(70, ROW + 2.0f));
    details_button_->add_theme_font_size_override("font_size", FONT_SIZE);
    details_button_->pressed.connect(this, [this] { expand_details(); });

    details_ = create_child<engine::VBoxContainer>("Details");
    details_->set_size(Vector2(WIDTH, ROW));
    details_->set_mouse_filter(MOUSE_FILTER_IGNORE);
    details_->add_theme_constant_override("separation", 0);
    engine::Control* roll_row = row(details_, "RollRow");
    roll_ = row_label(translations, roll_row, "RollLabel", Vector2(24, 0), WIDTH - 48);
    // An empty, hidden row that marks where modifier rows go: after the roll and before the total.
    // A hidden child takes no room in the list.
    template_row_ = row(details_, "TemplateRow");
    template_row_->hide();
    total_row_ = row(details_, "TotalRow");
    total_icon_ = icon(total_row_, "TotalIcon", Vector2(24, 2));
    total_label_ = row_label(translations, total_row_, "TotalLabel", Vector2(36, 0), WIDTH - 60);
    engine::Control* difficulty_row = row(details_, "DifficultyRow");
    difficulty_ = row_label(translations, difficulty_row, "DifficultyLabel", Vector2(24, 0), WIDTH - 48);
    details_->hide();
}

void DiceOutcome::setup_outcome(int64_t dice_roll, int64_t minimum, const std::vector<Modifier>& modifiers) {
    difficulty_->set_key("Difficulty", {});
    difficulty_->suffix = ": " + std::to_string(minimum);
    difficulty_->refresh();
    roll_->prefix = "";
    roll_->set_key("EVENT_DICE_ROLL");
    roll_->suffix = ": " + std::to_string(dice_roll);
    roll_->refresh();
    // The compact row shows the bare roll, while its icon is tinted by the total. A roll of 7 with
    // two modifiers of 1 against a minimum of 9 shows 7 in the success colour.
    compact_total_->set_key(std::to_string(dice_roll));
    total_ = dice_roll;
    for (const Modifier& m : modifiers) {
        total_ += m.amount;
        engine::Control* r = row(details_, "ModifierRow" + std::to_string(rows_.size() + 1));
        // A new row is appended last, then takes the marker's index and pushes the marker down by
        // one. The rows therefore keep the order of the modifiers and stay above the total.
        details_->move_child(r, template_row_->get_index());
        auto* portrait = r->create_child<CharIcon>("Portrait");
        portrait->set_position(Vector2(24, 0));
        portrait->set_size(Vector2(ROW, ROW));
        portrait->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
        portrait->set_mouse_filter(MOUSE_FILTER_IGNORE);
        // Without a picture the portrait stays blank; the description has a fixed position, so the
        // columns still line up.
        if (engine::Ref<engine::Texture> picture = stat_colors::load_portrait(*this, m.texture)) {
            portrait->set_texture(picture);
            portrait->cut();
        }
        LocalizedLabel* description =
            row_label(tree_texts(*this, "DiceOutcome"), r, "Description", Vector2(40, 0), WIDTH - 110);
        description->set_key(m.description);
        r->set_tooltip_text(tree_texts(*this, "DiceOutcome").translate(m.description));
        // row() made the row ignore the mouse, which would keep its tooltip from showing; PASS
        // lets it notice the pointer and still hand events on to its parent.
        r->set_mouse_filter(MOUSE_FILTER_PASS);
        LocalizedLabel* amount =
            row_label(tree_texts(*this, "DiceOutcome"), r, "Amount", Vector2(WIDTH - 64, 0), 40);
        amount->set_key("+ " + std::to_string(m.amount));
        rows_.push_back(r);
    }
    // Meeting the minimum exactly is a success.
    succeeded_ = total_ >= minimum;
    const Color result = succeeded_ ? SUCCESS : FAILURE;
    compact_icon_->set_modulate(result);
    total_icon_->set_modulate(result);
    total_label_->set_key("EVENT_DICE_TOTAL");
    total_label_->suffix = ": " + std::to_string(total_);
    total_label_->refresh();
}

void DiceOutcome::expand_details() {
    compact_->hide();
    details_->show();
    // The 3 stands for the roll, total and difficulty rows; the hidden marker is left out and the
    // separation is 0. Two modifiers give 12 * 5 = 60 high.
    set_custom_minimum_size(Vector2(WIDTH, ROW * float(3 + rows_.size())));
    expanded_details.emit();
}

std::vector<engine::Control*> DiceOutcome::modifier_rows() const {
    return rows_;
}

} // namespace game
