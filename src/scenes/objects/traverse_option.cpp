/*
 * Draws one route card, fills it from a fresh roll or a saved dictionary, and writes its contents
 * into the run when it is picked. Both ways of filling begin with reset_roll_state, then set
 * rolled_mods, rolled_rewards and mod_tags, from which rebuild_lines makes the visible lines and
 * place_line_areas fits them. A press goes through traverse_selected to travel, which waits, calls
 * apply_to_run and then asks for the battle scene. The labels are only a view of those fields, so
 * a change to the fields needs another rebuild.
 */
#include "scenes/objects/traverse_option.h"

#include <algorithm>

#include "engine/core/string_name.h"
#include "engine/i18n/translation_server.h"
#include "engine/render/atlas_texture.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "resources/tree_servers.h"
#include "scenes/objects/adventure_parts.h"
#include "scenes/objects/localized_label.h"
#include "services/adventure_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;
namespace parts = adventure_parts;

namespace {

const Color CARD_BODY(0.16f, 0.13f, 0.20f, 1.0f);
const Color CARD_BORDER(0.62f, 0.50f, 0.30f, 1.0f);
const Color HARM_LINE(1.0f, 0.55f, 0.50f, 1.0f);
const Color HELP_LINE(0.55f, 0.95f, 0.55f, 1.0f);
const Color REWARD_LINE(1.0f, 0.86f, 0.40f, 1.0f);
// Multiplied over the whole card by set_overrun, children included, so it darkens the labels as
// well as the body.
const Color OVERRUN_TINT(0.45f, 0.45f, 0.45f, 1.0f);
// The part of a card picture the card shows.
const engine::Rect2 PICTURE_REGION(6.0f, 20.0f, 116.0f, 22.0f);
constexpr float INNER = TraverseOption::INNER_WIDTH;
constexpr float PICTURE_HEIGHT = 26.0f;
// The modifiers and the rewards share the card below its waves: each line takes the height its text
// really draws, modifiers first.
constexpr float LINES_TOP = 81.0f;
constexpr float LINES_BOTTOM = TraverseOption::HEIGHT - 2.0f;
// The least height of a line, and also the mark that tells the templates apart: one taller than
// this is built small and wrapped.
constexpr float LINE_HEIGHT = 12.0f;
// A modifier's text takes two lines of the small font.
constexpr float MOD_LINE_HEIGHT = 20.0f;
constexpr int SMALL_FONT = 8;
constexpr int REWARD_FONT = 16;
// The least width of the supply badge; show_supply widens it for longer texts.
constexpr float BADGE_WIDTH = 52.0f;

// Takes whole numbers and floats, cutting the fraction off, so 2.9 reads as 2. A missing key or a
// value of another type, text included, gives the fallback.
int64_t int_of(const Dictionary& d, const char* key, int64_t fallback) {
    const Variant v = d.get(StringName(key), Variant());
    if (v.is_int()) return v.as_int();
    if (v.is_float()) return static_cast<int64_t>(v.as_float());
    return fallback;
}

} // namespace

// Both managers may be null, and the methods that use them check for it. The card does not own
// them.
TraverseOption::TraverseOption(AdventureManager* adventure, GameManager* game_manager,
                               engine::TranslationServer& translations, std::string name)
    : AudioButton(translations, std::move(name)), adventure_(adventure), game_manager_(game_manager) {
    build();
}

// Runs once, from the constructor. Later children draw over earlier ones, so the order of the
// calls is also the order of the layers.
void TraverseOption::build() {
    set_size(Vector2(WIDTH, HEIGHT));
    // Scaling works from the middle, so the hover and the press grow the card evenly on all sides.
    set_pivot_offset(Vector2(WIDTH / 2.0f, HEIGHT / 2.0f));
    set_focus_mode(FOCUS_NONE);
    set_flat(true);
    // The border is a full-size rectangle; the background laid over it is one pixel smaller on
    // each side and leaves just the edge showing.
    parts::rect(this, "Border", Vector2(0, 0), Vector2(WIDTH, HEIGHT), CARD_BORDER);
    parts_.background =
        parts::rect(this, "Background", Vector2(1, 1), Vector2(WIDTH - 2, HEIGHT - 2), CARD_BODY);
    parts_.map_picture =
        parts::picture(this, "MapPicture", Vector2(4, 4), Vector2(INNER, PICTURE_HEIGHT), {});
    parts_.map_picture->set_stretch_mode(engine::TextureRect::STRETCH_SCALE);
    parts_.name_label = parts::label(texts(), this, "NameLabel", Vector2(4, 30), Vector2(INNER, 16));
    // Lies behind the difficulty text, at the same place and size, and takes its colour from
    // set_difficulty.
    parts_.name_background =
        parts::rect(this, "NameBackground", Vector2(4, 47), Vector2(INNER, 16), Color(0, 0, 0, 1));
    parts_.difficulty_label =
        parts::label(texts(), this, "DifficultyLabel", Vector2(4, 47), Vector2(INNER, 16));
    parts_.wave_label = parts::label(texts(), this, "WaveLabel", Vector2(4, 64), Vector2(INNER, 16));
    // The heights given to the modifier and reward areas are only a start; place_line_areas sets
    // them from the lines they hold.
    parts_.modifier_area = parts::box(this, "ModifierArea", Vector2(4, LINES_TOP), Vector2(INNER, 40));
    parts_.mod_lines = parts_.modifier_area->add_child(std::make_unique<engine::VBoxContainer>("ModLines"));
    parts_.mod_lines->set_size(Vector2(INNER, 40));
    parts_.mod_lines->set_mouse_filter(MOUSE_FILTER_IGNORE);
    // place_line_areas adds up line heights with no gaps, so any separation here would make the
    // areas too short for their lines.
    parts_.mod_lines->add_theme_constant_override("separation", 0);
    parts_.reward_area = parts::box(this, "RewardArea", Vector2(4, LINES_TOP + 41), Vector2(INNER, 38));
    parts_.reward_lines =
        parts_.reward_area->add_child(std::make_unique<engine::VBoxContainer>("RewardLines"));
    parts_.reward_lines->set_size(Vector2(INNER, 38));
    parts_.reward_lines->set_mouse_filter(MOUSE_FILTER_IGNORE);
    parts_.reward_lines->add_theme_constant_override("separation", 0);
    auto make_template = [this](engine::VBoxContainer* holder, const char* name, Color color, float height) {
        auto* line = holder->create_child<LocalizedLabel>(texts(), name);
        line->set_custom_minimum_size(Vector2(INNER, height));
        line->set_size(Vector2(INNER, height));
        // 20 is more than 12, so the modifier template wraps in the small font, while the reward
        // template at 12 stays on one line at full size. Later code reads the template's wrap mode
        // to tell which kind it is.
        if (height > LINE_HEIGHT) {
            line->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
            line->add_theme_font_size_override("font_size", SMALL_FONT);
        }
        line->set_mouse_filter(MOUSE_FILTER_IGNORE);
        line->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
        line->add_theme_color_override("font_color", color);
        line->hide();
        return line;
    };
    // The templates stay in their holders as hidden children. They measure texts for
    // rebuild_lines, which leaves them in place, and show up themselves only when a first override
    // is set.
    mod_template_ = make_template(parts_.mod_lines, "ModTemplate", HARM_LINE, MOD_LINE_HEIGHT);
    reward_template_ = make_template(parts_.reward_lines, "RewardTemplate", REWARD_LINE, LINE_HEIGHT);
    parts_.supply_badge = parts::box(this, "SupplyBadge", Vector2(6, 6), Vector2(BADGE_WIDTH, 12));
    parts_.supply_back = parts::rect(parts_.supply_badge, "Back", Vector2(0, 0), Vector2(BADGE_WIDTH, 12),
                                     Color(0.10f, 0.30f, 0.14f, 0.95f));
    parts_.supply_label = parts::label(texts(), parts_.supply_badge, "SupplyLabel", Vector2(2, 0),
                                       Vector2(BADGE_WIDTH - 4, 12));
    parts_.supply_label->add_theme_font_size_override("font_size", SMALL_FONT);
    parts_.supply_label->add_theme_color_override("font_color", HELP_LINE);
    parts_.supply_badge->hide();
    // Shares its place with the modifier lines, so one of the two must be hidden: set_overrun and
    // reset_roll_state switch between them.
    parts_.overrun_label =
        parts::label(texts(), this, "OverrunLabel", Vector2(4, LINES_TOP), Vector2(INNER, 20), OVERRUN_KEY);
    parts_.overrun_label->add_theme_color_override("font_color", Color(1.0f, 0.35f, 0.30f, 1.0f));
    parts_.overrun_label->hide();
    parts_.army_effect = parts::box(this, "ArmyEffect", Vector2(4, LINES_TOP + 21), Vector2(INNER, 20));
    // Nine marks, 12 apart and 6 wide: the first starts at 6, the last at 102 and ends at 108.
    for (int i = 0; i < 9; ++i)
        parts::rect(parts_.army_effect, "Soldier" + std::to_string(i),
                    Vector2(6.0f + 12.0f * static_cast<float>(i), 6), Vector2(6, 10),
                    Color(0.55f, 0.10f, 0.12f, 1.0f));
    parts_.army_effect->hide();
    pressed.connect(this, [this] { traverse_selected(); });
    mouse_entered.connect(this, [this] { on_hovered(true); });
    mouse_exited.connect(this, [this] { on_hovered(false); });
}

void TraverseOption::_setup_button() {
    // The card shows its own labels; the button keeps only its sounds.
}

void TraverseOption::_enter_tree() {
    AudioButton::_enter_tree();
    // The overrides are applied on the first entry only; a second pass would add the extra lines
    // again.
    if (overrides_applied_) return;
    overrides_applied_ = true;
    auto show_template = [](LocalizedLabel* line, const std::string& key) {
        line->set_key(key);
        line->show();
    };
    // Adds a line with the box and wrap mode of the template. The small font goes with wrapping
    // here as it does in build, so the two must change together.
    auto add_line = [this](engine::VBoxContainer* holder, LocalizedLabel* like, const std::string& key) {
        auto* line = holder->create_child<LocalizedLabel>(texts(), "OverrideLine");
        line->set_custom_minimum_size(like->get_custom_minimum_size());
        line->set_size(like->get_custom_minimum_size());
        line->set_autowrap_mode(like->get_autowrap_mode());
        if (like->get_autowrap_mode() != engine::AutowrapMode::OFF)
            line->add_theme_font_size_override("font_size", SMALL_FONT);
        line->set_mouse_filter(MOUSE_FILTER_IGNORE);
        line->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
        line->set_key(key);
    };
    // The first override is shown in the template itself, and the second gets a line of its own
    // below it.
    if (!mod_1_override.empty()) show_template(mod_template_, mod_1_override);
    if (!mod_2_override.empty()) add_line(parts_.mod_lines, mod_template_, mod_2_override);
    if (!reward_1_override.empty()) show_template(reward_template_, reward_1_override);
    if (!reward_2_override.empty()) add_line(parts_.reward_lines, reward_template_, reward_2_override);
    place_line_areas();
}

void TraverseOption::set_map(const engine::Ref<AdventureMap>& new_map) {
    map_resource = new_map;
    // A null map clears the field but leaves the old name and picture on the card; load_from_dict
    // blanks them itself.
    if (!new_map) return;
    parts_.name_label->set_key(new_map->map_name);
    // If the picture cannot be loaded, the one shown before stays.
    if (engine::Ref<engine::Texture> art = parts::record_texture(*this, new_map->map_texture))
        parts_.map_picture->set_texture(engine::AtlasTexture::create(art, PICTURE_REGION));
}

void TraverseOption::set_difficulty(const std::string& new_text, Color diff_color) {
    // The text and colour are kept as given, since to_dict saves them and load_from_dict passes
    // them back through here.
    saved_diff = new_text;
    saved_color = diff_color;
    parts_.difficulty_label->suffix = " ";
    parts_.difficulty_label->set_key(new_text);
    parts_.difficulty_label->add_theme_color_override("font_color", diff_color);
    // Weighs the channels by how bright they look to the eye: pure green counts 0.7152 but pure
    // blue only 0.0722, so a strong blue can still count as dark.
    const double luminance = 0.2126 * diff_color.r + 0.7152 * diff_color.g + 0.0722 * diff_color.b;
    // A dark colour reads in a white outline; every other in a dark one, over its shaded background.
    parts_.difficulty_label->add_theme_color_override(
        "font_outline_color", luminance <= DARK_LUMINANCE ? Color(1, 1, 1, 1) : Color(0.08f, 0.06f, 0.1f, 1));
    parts_.difficulty_label->add_theme_constant_override("outline_size", 1);
    // The strip is a darker shade of the difficulty's own colour and fully opaque, whatever alpha
    // that colour has.
    parts_.name_background->set_color(Color(diff_color.r * NAME_BACK_SHADE, diff_color.g * NAME_BACK_SHADE,
                                            diff_color.b * NAME_BACK_SHADE, 1.0f));
}

// Takes back what a roll, set_overrun and traverse_selected did to the card, so the same card can
// be filled again. The map, the difficulty and the wave count are left alone for the caller to
// set.
void TraverseOption::reset_roll_state() {
    mod_tags = Dictionary();
    rolled_mods.clear();
    rolled_rewards.clear();
    supply_up = 0;
    parts_.supply_badge->hide();
    overrun = false;
    active = true;
    // set_overrun and traverse_selected both switch the mouse off; without this a reused card
    // could not be pressed.
    set_mouse_filter(MOUSE_FILTER_STOP);
    set_disabled(false);
    set_z_index(0);
    parts_.army_effect->hide();
    set_self_modulate(Color(1, 1, 1, 1));
    set_modulate(Color(1, 1, 1, 1));
    parts_.background->set_color(CARD_BODY);
    parts_.difficulty_label->show();
    parts_.name_background->show();
    parts_.wave_label->show();
    parts_.modifier_area->show();
    parts_.overrun_label->hide();
    // With both lists now empty this removes the old lines and adds none.
    rebuild_lines();
}

void TraverseOption::roll_map_package() {
    // Happens before the check for the generator, so a card that cannot roll is left empty and
    // does not keep its last package.
    reset_roll_state();
    RNG* rng = GameManager::rng_of(game_manager_, "route option");
    if (rng == nullptr) return;
    RouteRoll::Inputs in;
    // The difficulty goes into the roll and is overwritten by its result below, so a second roll
    // starts from the first one's value unless the caller sets it again.
    in.difficulty = difficulty;
    in.base_difficulty_budget = base_difficulty_budget;
    in.base_reward_budget = base_reward_budget;
    // Without a manager the inputs fall back to a modifier of 1.0, the supply limit of RouteRoll
    // and no blueprints.
    in.difficulty_mod = game_manager_ != nullptr ? game_manager_->run().difficulty_mod : 1.0;
    in.supply_max =
        game_manager_ != nullptr ? game_manager_->resources().supply_max : RouteRoll::SUPPLY_LIMIT;
    in.available_blueprints = adventure_ != nullptr ? adventure_->get_available_blueprints() : 0;
    RouteRoll::Package p = RouteRoll::roll(*rng, in, possible_map_mods, possible_map_rewards);
    waves = p.waves;
    difficulty = p.difficulty;
    // Must be stored before rebuild_lines runs, which takes the number in each modifier line from
    // these tags.
    mod_tags = p.mod_tags;
    rolled_mods = std::move(p.rolled_mods);
    rolled_rewards = std::move(p.rolled_rewards);
    supply_up = p.supply_up;
    show_supply();
    rebuild_lines();
    show_waves();
}

void TraverseOption::show_supply() {
    // The text and sizes below are set even when the badge is hidden, so they are right once it
    // shows.
    parts_.supply_badge->set_visible(supply_up > 0);
    const std::string text =
        "+" + std::to_string(supply_up) + " " + tree_texts(*this, "the route option").translate("Supply");
    // The badge grows with its text, so the small font keeps its size in every language.
    const float width =
        std::clamp(parts_.supply_label->measure_text(text, SMALL_FONT).x + 4.0f, BADGE_WIDTH, INNER - 4.0f);
    // A text 30 wide asks for 34 with its margins and gets the least width of 52, leaving the
    // label 48. The badge, its back and its label must be resized together, or the text would
    // leave its background.
    parts_.supply_badge->set_size(Vector2(width, 12));
    parts_.supply_back->set_size(Vector2(width, 12));
    parts_.supply_label->set_size(Vector2(width - 4.0f, 12));
    parts_.supply_label->set_key(text);
}

// The word is translated at the time of the call and joined to the number, so it must be called
// again when the waves change.
void TraverseOption::show_waves() {
    parts_.wave_label->set_key(tree_texts(*this, "the route option").translate(WAVES_KEY) + ": " +
                               std::to_string(waves));
}

// Throws away the old lines and makes new ones from the rolled lists. It is not additive, so it
// can be called as often as the data changes.
void TraverseOption::rebuild_lines() {
    for (engine::VBoxContainer* holder : {parts_.mod_lines, parts_.reward_lines})
        for (engine::Node* child : holder->get_children())
            if (child != mod_template_ && child != reward_template_ && !child->is_queued_for_deletion()) {
                // Deletion is put off until later, so the old line is hidden at once; otherwise it
                // would be drawn beside the new ones.
                if (auto* line = dynamic_cast<engine::Control*>(child)) line->hide();
                child->queue_free();
            }
    // A line is as tall as its text draws in the language shown (the wide font's strikes are taller
    // than the small size asks for). A reward keeps the full size where it fits on one line, and takes
    // the modifiers' small size, wrapped, where it does not.
    auto add = [this](engine::VBoxContainer* holder, LocalizedLabel* like, const std::string& key,
                      int64_t amt, Color color) {
        // Measures the text with its number filled in, since a placeholder and a real amount
        // differ in width. This copy serves only for measuring; the label gets the key and the
        // amount separately below.
        const std::string text = LocalizedLabel::replace_placeholders(
            tree_texts(*this, "the route option").translate(key), amt, LocalizedLabel::UNSET,
            LocalizedLabel::UNSET, LocalizedLabel::UNSET);
        // A reward that is wider than the card at size 16 falls back to the small wrapped form;
        // modifiers take that form because their template wraps.
        const bool small = like->get_autowrap_mode() != engine::AutowrapMode::OFF ||
                           like->measure_text(text, REWARD_FONT).x > INNER;
        // The modifier template wraps at the card's width in the small font: it measures every small line.
        const float height = small ? std::max(LINE_HEIGHT, mod_template_->measure_text(text, SMALL_FONT).y)
                                   : std::max(LINE_HEIGHT, like->measure_text(text, REWARD_FONT).y);
        auto* line = holder->create_child<LocalizedLabel>(texts(), "Line");
        line->set_custom_minimum_size(Vector2(INNER, height));
        line->set_size(Vector2(INNER, height));
        if (small) {
            line->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
            line->add_theme_font_size_override("font_size", SMALL_FONT);
        }
        line->set_mouse_filter(MOUSE_FILTER_IGNORE);
        line->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
        line->add_theme_color_override("font_color", color);
        line->amt = amt;
        line->set_key(key);
    };
    // The number comes from mod_tags, not from the entry, so two entries with one tag would show
    // the same value; a tag missing there shows 0.
    for (const RouteRoll::RolledMod& m : rolled_mods)
        add(parts_.mod_lines, mod_template_, m.mod->mod_description,
            mod_tags.get(StringName(m.mod->mod_tag), int64_t{0}).as_int(),
            m.mod->beneficial ? HELP_LINE : HARM_LINE);
    // A reward carries its own amount, so two entries for one reward can show different numbers.
    for (const RouteRoll::RolledReward& r : rolled_rewards)
        add(parts_.reward_lines, reward_template_, r.reward->reward_desc, r.amount, REWARD_LINE);
    place_line_areas();
}

// Sets the height of each line from its drawn text, then stacks the rewards below the modifiers.
// It can be repeated at no harm: once the sizes agree, a further pass changes nothing and queues
// nothing.
void TraverseOption::place_line_areas() {
    // Each line is as tall as its text draws in its own font and size. A new line takes its language's
    // font only when it gets ready, and a line fitted again may draw at another size: until a pass
    // changes nothing, the lines are placed once more on the next frame.
    bool settled = true;
    // Returns the total height of a holder's visible lines and clears settled when a line was not
    // ready or had to change. Hidden templates and lines waiting for deletion take no room.
    auto lines_height = [&settled](engine::VBoxContainer* holder) {
        float height = 0.0f;
        for (engine::Node* child : holder->get_children()) {
            auto* line = dynamic_cast<LocalizedLabel*>(child);
            if (line == nullptr || !line->is_visible() || child->is_queued_for_deletion()) continue;
            // A line that is not ready yet counts with the height it was made with, and another
            // pass is asked for.
            if (!line->is_label_ready()) {
                settled = false;
            } else {
                const float drawn =
                    std::max(LINE_HEIGHT, line->measure_text(line->get_text(), line->get_base_font_size()).y);
                const Vector2 box(INNER, drawn);
                if (line->get_custom_minimum_size() != box) {
                    settled = false;
                    line->set_custom_minimum_size(box);
                }
                line->set_size(box);
                // The fit ran in the box the line had before: it fits again in the one its text needs.
                const int64_t shown = line->get_shown_font_size();
                // A shown size other than the base size means the text was shrunk to fit the
                // former box. If the refresh gives a different size, the next pass has to check
                // the line again.
                if (shown != line->get_base_font_size()) {
                    line->refresh();
                    if (line->get_shown_font_size() != shown) settled = false;
                }
            }
            height += line->get_custom_minimum_size().y;
        }
        return height;
    };
    const float mods = lines_height(parts_.mod_lines);
    const float rewards = lines_height(parts_.reward_lines);
    parts_.modifier_area->set_size(Vector2(INNER, mods));
    parts_.mod_lines->set_size(Vector2(INNER, mods));
    // Two modifier lines of 20 put the rewards at 81 + 40 + 1 = 122; with no modifiers they start
    // at 81. When both do not fit, the second term wins: the rewards are held by the card's lower
    // edge and move up into the modifiers' space.
    const float rewards_top = std::min(LINES_TOP + mods + (mods > 0 ? 1.0f : 0.0f), LINES_BOTTOM - rewards);
    parts_.reward_area->set_position(Vector2(4, rewards_top));
    parts_.reward_area->set_size(Vector2(INNER, rewards));
    parts_.reward_lines->set_size(Vector2(INNER, rewards));
    // lines_placed_ is true while a pass is waiting, so several calls in one frame queue just one.
    // Outside the tree nothing is queued; _enter_tree places the lines on the first entry.
    if (!settled && is_inside_tree() && !lines_placed_) {
        lines_placed_ = true;
        get_tree()->call_deferred(
            [this] {
                // Cleared before the pass, so that the pass can queue another if the lines are
                // still not settled.
                lines_placed_ = false;
                place_line_areas();
            },
            this);
    }
}

// Returns the labels of the holder except the template. Visibility is not checked, so old lines
// hidden by rebuild_lines are included until their deletion is done.
std::vector<LocalizedLabel*> TraverseOption::shown_mod_lines() const {
    std::vector<LocalizedLabel*> out;
    for (engine::Node* child : parts_.mod_lines->get_children())
        if (auto* l = dynamic_cast<LocalizedLabel*>(child); l != nullptr && l != mod_template_)
            out.push_back(l);
    return out;
}

std::vector<LocalizedLabel*> TraverseOption::shown_reward_lines() const {
    std::vector<LocalizedLabel*> out;
    for (engine::Node* child : parts_.reward_lines->get_children())
        if (auto* l = dynamic_cast<LocalizedLabel*>(child); l != nullptr && l != reward_template_)
            out.push_back(l);
    return out;
}

// Writes the state that load_from_dict reads back; the keys in the two must match. Maps, modifiers
// and rewards are saved by their id or tag, not as whole records, so loading needs lists that
// still contain them. mod_tags is not written, as loading works it out again.
Dictionary TraverseOption::to_dict() const {
    Dictionary d;
    // No map is saved as an empty text, which load_from_dict takes to mean none.
    d.set(StringName("map_id"), map_resource ? Variant(map_resource->map_id) : Variant(std::string()));
    d.set(StringName("difficulty"), difficulty);
    d.set(StringName("waves"), waves);
    d.set(StringName("overrun"), overrun);
    engine::Array mods;
    for (const RouteRoll::RolledMod& m : rolled_mods)
        mods.push_back(Dictionary{{StringName("mod_tag"), m.mod->mod_tag},
                                  {StringName("stacks"), m.stacks},
                                  {StringName("total_cost"), m.total_cost}});
    d.set(StringName("rolled_mods"), mods);
    engine::Array rewards;
    for (const RouteRoll::RolledReward& r : rolled_rewards)
        rewards.push_back(Dictionary{{StringName("reward_id"), r.reward->reward_id},
                                     {StringName("stacks"), r.stacks},
                                     {StringName("total_cost"), r.total_cost},
                                     {StringName("amount"), r.amount}});
    d.set(StringName("rolled_rewards"), rewards);
    d.set(StringName("saved_diff"), saved_diff);
    d.set(StringName("saved_color"), saved_color);
    d.set(StringName("supply_up"), supply_up);
    return d;
}

// Rebuilds the card from saved data. Missing or wrongly typed numbers get defaults, and entries
// that match no known modifier or reward are dropped, so a save made with other lists still loads.
// The possible_ lists must be filled first.
void TraverseOption::load_from_dict(const Dictionary& data) {
    reset_roll_state();
    const std::string id = data.get(StringName("map_id"), std::string()).as_string();
    map_resource = engine::Ref<AdventureMap>();
    // The ids are compared as text, and the first match ends the search.
    for (const engine::Ref<AdventureMap>& m : possible_maps)
        if (m && !id.empty() && std::to_string(m->map_id) == id) {
            set_map(m);
            break;
        }
    // Blanks what a map shown earlier left on the card, as set_map was not called.
    if (!map_resource) {
        parts_.name_label->set_key("");
        parts_.map_picture->set_texture({});
    }
    difficulty = int_of(data, "difficulty", 1);
    // At least one wave, so a saved 0 or a negative number becomes 1.
    waves = std::max<int64_t>(1, int_of(data, "waves", RouteRoll::DEFAULT_WAVES));
    overrun = data.get(StringName("overrun"), false).as_bool();
    const Variant saved_mods = data.get(StringName("rolled_mods"), engine::Array());
    if (saved_mods.is_array())
        for (const Variant& e : saved_mods.as_array()) {
            if (!e.is_dictionary()) continue;
            const Dictionary entry = e.as_dictionary();
            const std::string tag = entry.get(StringName("mod_tag"), std::string()).as_string();
            engine::Ref<MapMod> found;
            // The search runs to the end, so of two modifiers with the same tag the last one
            // counts.
            for (const engine::Ref<MapMod>& m : possible_map_mods)
                if (m && m->mod_tag == tag) found = m;
            if (!found) continue;
            const int64_t stacks = std::max<int64_t>(1, int_of(entry, "stacks", 1));
            rolled_mods.push_back({found, stacks, int_of(entry, "total_cost", found->mod_cost)});
            // A default value of 5 with 3 stacks gives 15. A second saved entry with the same tag
            // replaces this value and does not add to it.
            mod_tags.set(StringName(tag), found->default_value * stacks);
        }
    const Variant saved_rewards = data.get(StringName("rolled_rewards"), engine::Array());
    if (saved_rewards.is_array())
        for (const Variant& e : saved_rewards.as_array()) {
            if (!e.is_dictionary()) continue;
            const Dictionary entry = e.as_dictionary();
            const std::string id_text = entry.get(StringName("reward_id"), std::string()).as_string();
            engine::Ref<MapReward> found;
            for (const engine::Ref<MapReward>& r : possible_map_rewards)
                if (r && std::to_string(r->reward_id) == id_text) found = r;
            if (!found) continue;
            // An older amount is kept if it was saved; otherwise the reward's default amount
            // stands in, without being multiplied by the stacks.
            rolled_rewards.push_back({found, std::max<int64_t>(1, int_of(entry, "stacks", 1)),
                                      int_of(entry, "total_cost", found->reward_value),
                                      int_of(entry, "amount", found->reward_default_amount)});
        }
    supply_up = std::max<int64_t>(0, int_of(data, "supply_up", 0));
    show_supply();
    rebuild_lines();
    show_waves();
    // Anything that is not a colour is read as white.
    const Variant color = data.get(StringName("saved_color"), Color(1, 1, 1, 1));
    set_difficulty(data.get(StringName("saved_diff"), std::string()).as_string(),
                   color.get_type() == Variant::COLOR ? color.as_color() : Color(1, 1, 1, 1));
    // Comes last because it hides labels that reset_roll_state has shown, and because it takes the
    // background colour from the map found above.
    if (overrun) set_overrun();
}

// Turns the card into its overrun look and stops it from taking the mouse. The reward area stays
// visible, and reset_roll_state undoes all of it.
void TraverseOption::set_overrun() {
    if (map_resource) parts_.background->set_color(map_resource->bottom_color);
    parts_.army_effect->show();
    set_modulate(OVERRUN_TINT);
    overrun = true;
    parts_.difficulty_label->hide();
    parts_.name_background->hide();
    parts_.wave_label->hide();
    parts_.modifier_area->hide();
    parts_.overrun_label->show();
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

// The running tween is stopped first, or two would write the scale at the same time when the mouse
// enters and leaves quickly. The new one starts from the current scale, so the card does not jump.
void TraverseOption::play_scale(float to, double seconds) {
    if (scale_tween_) scale_tween_->kill();
    scale_tween_ = create_tween();
    scale_tween_->tween_property(scale_property(), Vector2(to, to), seconds)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_OUT);
}

// A card that has been picked no longer reacts, which leaves the select bump undisturbed.
void TraverseOption::on_hovered(bool entered) {
    if (!active || !is_inside_tree()) return;
    play_scale(entered ? 1.05f : 1.0f, 0.15);
}

// Runs once for a filled card: active is cleared here and set again only by reset_roll_state, so a
// second press during the delay does nothing.
void TraverseOption::traverse_selected() {
    if (!active) return;
    // Saved before apply_to_run changes the run, so the save holds the state from before the
    // journey.
    if (adventure_ != nullptr) adventure_->save_adventure();
    // Lifts the card above its neighbours while it grows; reset_roll_state puts it back to 0.
    set_z_index(get_z_index() + DRAW_ORDER_RAISE);
    // The "select" bump.
    if (is_inside_tree()) {
        // Replaces a hover tween still running. The card grows to 1.12 and then returns to 1.0,
        // 0.32 seconds in all.
        if (scale_tween_) scale_tween_->kill();
        scale_tween_ = create_tween();
        scale_tween_->tween_property(scale_property(), Vector2(1.12f, 1.12f), 0.12);
        scale_tween_->tween_property(scale_property(), Vector2(1.0f, 1.0f), 0.2);
    }
    traverse_pressed.emit(this);
    active = false;
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    // Outside the tree the signal is still sent, but no journey starts and the run stays
    // unchanged.
    if (is_inside_tree()) start_task(travel());
}

// The rolled lists are read only after the wait, so they must not be changed before it ends. The
// run is filled before the fade is asked for; without a fade callback the scene stays, but the run
// is still updated.
engine::Task TraverseOption::travel() {
    co_await engine::wait_seconds(TRAVEL_DELAY_SEC);
    apply_to_run();
    if (fade_to_scene) fade_to_scene(GameManager::BATTLE_SCENE);
}

void TraverseOption::apply_to_run() {
    if (adventure_ != nullptr) {
        // The rewards of the route before are dropped, so they are not paid out together with
        // these.
        adventure_->run.current_map_rewards.clear();
        for (const RouteRoll::RolledReward& r : rolled_rewards) {
            // The amount is written to a copy, because the record itself comes from the list of
            // possible rewards and would carry the number into later rolls.
            engine::Ref<MapReward> copy = r.reward->duplicate();
            copy->this_reward_amount = r.amount;
            adventure_->run.current_map_rewards.push_back(copy);
        }
        adventure_->run.current_map_mods = mod_tags.duplicate(true);
        adventure_->run.waves_override = waves;
        adventure_->run.current_difficulty = difficulty;
    }
    if (game_manager_ != nullptr) {
        // Each manager gets a deep copy of its own, so a later change in one run, or a reset of
        // this card, does not reach the other.
        game_manager_->run().active_map_mods = mod_tags.duplicate(true);
        // Without a map the run keeps the one it had.
        if (map_resource) game_manager_->run().current_map = map_resource->map_id;
    }
}

} // namespace game
