/*
 * Shows one hero's sheet with stats, type, abilities and statuses, and lets the player rename or
 * retire the hero. The caller hands in a live Hero or a saved dictionary before the sheet enters
 * the tree; entering runs open() once, which settles hero_dict and hero_resource and fills the
 * nodes that build() made in the constructor. From then on live_ decides whether a change goes to
 * the Hero node or to the party entry of the run. Without a class record the sheet frees itself at
 * once; otherwise it leaves through go_away. The static rules at the top turn numbers into words,
 * colours and tooltips.
 */
#include "scenes/screens/character_sheet.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/render/font.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"
#include "interfaces/battle_director_interface.h"
#include "interfaces/combat_log_viewer_interface.h"
#include "resources/data_catalog.h"
#include "resources/glossary_catalogue.h"
#include "resources/hero_gen.h"
#include "resources/keys/stat_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/mod_loader.h"
#include "resources/portrait_path.h"
#include "resources/record_loader.h"
#include "resources/tree_servers.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/ascension_manager.h"
#include "scenes/objects/ability_panel.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stage_settings.h"
#include "scenes/objects/stat_line.h"
#include "scenes/screens/stat_portrait.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Color;
using engine::Dictionary;
using engine::Ref;
using engine::Variant;
using engine::Vector2;

namespace {

constexpr Color LIGHT_GREEN{0.565f, 0.933f, 0.565f, 1.0f};
constexpr Color RED{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr const char* SEPARATOR = "=========\n";
// Paired by index with STAT_ROWS in build(), so both need the same order, with health last.
constexpr std::array<const char*, 7> STAT_CAPTIONS{"STR", "CON", "DEX", "MAG", "DEF", "MDF", "HP"};

std::string num(const Variant& v, NumberStyle style, int64_t decimals = 1) {
    return DataCatalog::num_to_string(v.as_float(), style, decimals);
}

// A node of the sheet; `made_with` comes before the name in its constructor (the texts of a label).
template <class T, class... MadeWith>
T* make(engine::Node* parent, const char* name, Vector2 at, Vector2 size, MadeWith&... made_with) {
    // The parent takes ownership; the sheet's members are plain pointers that live as long as
    // their parents do.
    T* node = parent->add_child(std::make_unique<T>(made_with..., name));
    node->set_position(at);
    node->set_size(size);
    return node;
}

AudioButton* make_button(engine::TranslationServer& texts, engine::Node* parent, const char* name,
                         const char* key, Vector2 at, Vector2 size) {
    AudioButton* button = make<AudioButton>(parent, name, at, size, texts);
    button->set_key(key);
    return button;
}

// Changes the alpha alone and keeps the item's tint.
void set_alpha(engine::CanvasItem* item, float alpha) {
    Color c = item->get_modulate();
    c.a = alpha;
    item->set_modulate(c);
}

void set_colour(engine::Control* label, const Color& colour) {
    label->add_theme_color_override("font_color", colour);
}

} // namespace

// --- Rules ------------------------------------------------------------------------------------------

const char* CharacterSheet::speed_word(double speed, bool exact_average) {
    // The upper limits are exclusive: 0.15 is already "Very Slow", 0.3 is "Slow", 0.8 is "Very
    // Fast" and 1.0 is "Super Speed". The words serve as translation keys for the speed label.
    if (speed < 0.15) return "Super Slow";
    if (speed < 0.3) return "Very Slow";
    if (speed < 0.5) return "Slow";
    // Tested before the faster steps. A summed speed of 0.500005 is still "Average" with
    // exact_average false, but "Fast" with it true.
    if (exact_average ? speed == 0.5 : std::abs(speed - 0.5) <= 0.00001) return "Average";
    if (speed > 0.5 && speed < 0.8) return "Fast";
    if (speed < 1.0) return "Very Fast";
    return "Super Speed";
}

// Compares translated text, so texts must speak the language in which the reasons were written.
// The skill test asks whether the reason starts with the word and a colon; the other two need the
// whole text to match.
bool CharacterSheet::is_uncoloured_line(const engine::TranslationServer& texts, const std::string& reason) {
    const std::string skill = texts.translate("Skill") + ":";
    return reason.rfind(skill, 0) == 0 || reason == texts.translate("Ascended Scaling") ||
           reason == texts.translate("Synergy Scaling");
}

// Lines that is_uncoloured_line names do not count. With +5 from a skill line and -2 from another
// source the sum is -2, and the stat shows red although its total rose. A line without a delta
// adds 0.
double CharacterSheet::colour_sum(const engine::TranslationServer& texts, const Array& lines) {
    double sum = 0.0;
    for (const Variant& line : lines) {
        const Dictionary d = line.as_dictionary();
        if (is_uncoloured_line(texts, d.get("reason", "").as_string())) continue;
        sum += d.get("delta", 0.0).as_float();
    }
    return sum;
}

// A sum exactly on the threshold stays white. Stats use 0.0, so the smallest net change colours
// them; the speed uses 0.000001, so a rounding rest does not.
Color CharacterSheet::colour_for(double sum, double threshold) {
    if (sum > threshold) return LIGHT_GREEN;
    if (sum < -threshold) return RED;
    return WHITE;
}

// Lists the baseline, one line per change and the total, with separators between. Missing fields
// count as 0 or empty text, so an incomplete entry still gives a tooltip.
std::string CharacterSheet::stat_tooltip(const engine::TranslationServer& texts,
                                         std::string_view tooltip_name, const Dictionary& entry,
                                         NumberStyle style) {
    const std::string name = texts.translate(tooltip_name);
    std::string text =
        texts.translate("Baseline") + " " + name + ": " + num(entry.get("base", 0.0), style) + "\n";
    text += SEPARATOR;
    for (const Variant& line : entry.get("lines", Array()).as_array()) {
        const Dictionary d = line.as_dictionary();
        const double delta = d.get("delta", 0.0).as_float();
        // A plus is added for gains alone; a loss or a zero is written as num gives it.
        text += d.get("reason", "").as_string() + " " + (delta > 0.0 ? "+" : "") +
                num(Variant(delta), style) + "\n";
    }
    text += SEPARATOR;
    text += texts.translate("Total") + " " + name + ": " + num(entry.get("total", 0.0), style);
    return text;
}

std::string CharacterSheet::speed_tooltip(const engine::TranslationServer& texts, const Dictionary& entry) {
    // Speeds are small fractions, so they are shown in hundredths, rounded up: 0.123 becomes 12.3
    // and is written as 13.
    auto hundredths = [](double v) { return std::to_string(static_cast<int64_t>(std::ceil(v * 100.0))); };
    const std::string speed = texts.translate("Speed:");
    std::string text = texts.translate("Baseline") + " " + speed + " " +
                       hundredths(entry.get("base", 0.0).as_float()) + "\n";
    text += SEPARATOR;
    for (const Variant& line : entry.get("lines", Array()).as_array()) {
        const Dictionary d = line.as_dictionary();
        const double delta = d.get("delta", 0.0).as_float();
        // The sign is written apart and the amount made positive first, because rounding up a
        // negative number moves it towards zero: -0.123 gives "-13" this way, where rounding -12.3
        // up would give -12.
        text += d.get("reason", "").as_string() + " " + (delta > 0.0 ? "+" : "-") +
                hundredths(std::abs(delta)) + "\n";
    }
    text += SEPARATOR;
    text += texts.translate("Total") + " " + speed + " " + hundredths(entry.get("total", 0.0).as_float());
    return text;
}

// The types move round in a circle: STR to DEX, DEX to DEF, DEF to MAG, MAG to STR. Another type,
// such as "none", comes back unchanged.
std::string CharacterSheet::shapeshifted(std::string_view type) {
    if (type == keys::STR) return keys::DEX;
    if (type == keys::DEX) return keys::DEF;
    if (type == keys::DEF) return keys::MAG;
    if (type == keys::MAG) return keys::STR;
    return std::string(type);
}

// DEF has a key of its own for the title, different from the caption of the stat row. Unknown
// types fall to "NONE".
const char* CharacterSheet::type_key(std::string_view type) {
    if (type == keys::STR) return "STR";
    if (type == keys::DEX) return "DEX";
    if (type == keys::MAG) return "MAG";
    if (type == keys::DEF) return "DEFENSE_CHAR_TITLE";
    return "NONE";
}

Color CharacterSheet::type_colour(std::string_view type) {
    if (type == keys::STR) return Color(1.0f, 0.271f, 0.0f, 1.0f);     // orange red
    if (type == keys::DEX) return Color(0.0f, 1.0f, 0.0f, 1.0f);       // green
    if (type == keys::MAG) return Color(0.0f, 1.0f, 1.0f, 1.0f);       // aqua
    if (type == keys::DEF) return Color(0.482f, 0.408f, 0.933f, 1.0f); // medium slate blue
    return WHITE;
}

// --- Scene ------------------------------------------------------------------------------------------

CharacterSheet::CharacterSheet(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    set_size(Vector2(480.0f, 270.0f));
    // The sheet goes on working while the game is paused.
    set_process_mode(PROCESS_MODE_ALWAYS);
    set_process(true);
    // The nodes exist from here on, so the setters can reach them before the sheet enters the
    // tree.
    build(translations);
}

CharacterSheet::~CharacterSheet() = default;

std::unique_ptr<CharacterSheet> CharacterSheet::create(engine::TranslationServer& translations) {
    return std::make_unique<CharacterSheet>(translations);
}

void CharacterSheet::register_scene(engine::SceneRegistry& registry) {
    // A registry without the game's services has no texts for it: the fault, and the keys shown.
    registry.register_scene(PATH, [] { return create(texts_or_fault(nullptr, "CharacterSheet")); });
}

// Must be called before the sheet enters the tree, as open() reads the hero there. The weak
// reference turns null when the hero is freed under an open sheet; when both sources are given,
// the live hero wins.
void CharacterSheet::set_hero_node(Hero* hero) {
    hero_node = engine::WeakRef<Hero>(hero);
}

// The source for a hero without a node. open() replaces both values when a live hero is set.
void CharacterSheet::set_hero_dict(const Dictionary& dict, bool is_summoned) {
    hero_dict = dict;
    summoned = is_summoned;
}

// The ability panel needs the game state as well, so it is passed on here.
void CharacterSheet::set_game_manager(GameManager* gm) {
    game_manager_ = gm;
    if (ability_panel != nullptr) ability_panel->set_game_manager(gm);
}

GameManager* CharacterSheet::gm() const {
    return handed_game_manager(game_manager_, "CharacterSheet");
}

// Makes the nodes once, with fixed places and no hero data. What depends on the hero, such as the
// statuses, the shifted type, the combat log and the statistics, starts hidden until open() or a
// later step shows it.
void CharacterSheet::build(engine::TranslationServer& texts) {
    background = make<engine::ColorRect>(this, "Background", Vector2(), Vector2(480.0f, 270.0f));
    background->set_color(Color(0.0f, 0.0f, 0.0f, 0.6f));
    // The shade has its own alpha of 0.6; the fade runs over the modulate alpha from 0 to 1, so it
    // ends at 0.6.
    set_alpha(background, 0.0f);

    sheet_panel = make<engine::Panel>(this, "Sheet", PANEL_AT, PANEL_SIZE);
    portrait = make<CharIcon>(sheet_panel, "Portrait", Vector2(6.0f, 6.0f), Vector2(32.0f, 32.0f));
    portrait->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    name_box = make<engine::LineEdit>(sheet_panel, "NameBox", Vector2(44.0f, 4.0f),
                                      Vector2(PANEL_SIZE.x - 50.0f, 18.0f));
    name_box->text_changed.connect(this, [this](const std::string& t) { _on_name_box_text_changed(t); });
    class_label =
        make<LocalizedLabel>(sheet_panel, "ClassLabel", Vector2(44.0f, 22.0f), Vector2(136.0f, LINE), texts);
    type_label =
        make<LocalizedLabel>(sheet_panel, "TypeLabel", Vector2(44.0f, 38.0f), Vector2(136.0f, LINE), texts);
    shapeshift_type_label = make<LocalizedLabel>(sheet_panel, "ShapeshiftTypeLabel", Vector2(44.0f, 54.0f),
                                                 Vector2(280.0f, LINE), texts);
    shapeshift_type_label->hide();
    level_label =
        make<engine::Label>(sheet_panel, "LevelLabel", Vector2(184.0f, 22.0f), Vector2(120.0f, LINE));
    exp_label = make<engine::Label>(sheet_panel, "ExpLabel", Vector2(184.0f, 38.0f), Vector2(120.0f, LINE));

    auto* stats_holder =
        make<engine::Control>(sheet_panel, "Stats", Vector2(6.0f, BODY_TOP), Vector2(92.0f, 146.0f));
    // Caption and value of a stat share one row, with y as LINE times the index: row 0 at 0, row 1
    // at LINE. The value's index is the one the fill methods use.
    for (size_t i = 0; i < STAT_ROWS.size(); ++i) {
        const float y = LINE * float(i);
        auto* caption =
            make<LocalizedLabel>(stats_holder, (std::string(STAT_CAPTIONS[i]) + "Caption").c_str(),
                                 Vector2(0.0f, y), Vector2(34.0f, LINE), texts);
        caption->set_key(STAT_CAPTIONS[i]);
        caption->set_mouse_filter(MOUSE_FILTER_IGNORE);
        stat_labels[i] = make<engine::Label>(stats_holder, (std::string(STAT_ROWS[i].key) + "Label").c_str(),
                                             Vector2(38.0f, y), Vector2(54.0f, LINE));
        // The value has to catch the mouse to show its tooltip; the caption beside it lets the
        // mouse through.
        stat_labels[i]->set_mouse_filter(MOUSE_FILTER_STOP);
    }
    // The speed follows the last stat: the caption in the next row and the word in the row under
    // it, both over the full width of 92, since a word needs more room than a number.
    const float speed_y = LINE * float(STAT_ROWS.size());
    auto* speed_caption = make<LocalizedLabel>(stats_holder, "SpeedCaption", Vector2(0.0f, speed_y),
                                               Vector2(92.0f, LINE), texts);
    speed_caption->set_key("Speed:");
    speed_label = make<LocalizedLabel>(stats_holder, "SpeedLabel", Vector2(0.0f, speed_y + LINE),
                                       Vector2(92.0f, LINE), texts);
    speed_label->set_mouse_filter(MOUSE_FILTER_STOP);

    // The y of 170 is a starting place; _process moves the box under the ability panel.
    status_box =
        make<engine::Control>(sheet_panel, "StatusBox", Vector2(102.0f, 170.0f), Vector2(290.0f, 34.0f));
    auto* status_caption =
        make<LocalizedLabel>(status_box, "StatusCaption", Vector2(), Vector2(290.0f, LINE), texts);
    status_caption->set_key("SHEET_STATUSES");
    auto* grid =
        make<engine::GridContainer>(status_box, "StatusGrid", Vector2(0.0f, LINE), Vector2(290.0f, 18.0f));
    grid->set_columns(20);
    status_grid = grid;
    status_box->hide();

    ability_panel = make<AbilityPanel>(sheet_panel, "AbilityPanel", Vector2(102.0f, BODY_TOP),
                                       Vector2(AbilityPanel::WIDTH, AbilityPanel::HEIGHT), texts);

    // The statistics box: a statistics line without its header, its details always open. It takes the
    // abilities' place while the statistics toggle is on.
    stats_section = make<engine::Control>(sheet_panel, "StatsSection", Vector2(102.0f, BODY_TOP),
                                          Vector2(AbilityPanel::WIDTH, 140.0f));
    stats_box = stats_section->add_child(std::make_unique<StatLine>(false, "StatsBox"));
    stats_box->set_detail_pairs_per_row(2);
    stats_box->set_size(Vector2(AbilityPanel::WIDTH, 140.0f));
    stats_section->hide();

    const float y = PANEL_SIZE.y - BUTTON_HEIGHT - 4.0f;
    // Retire stands under Close, away from the row of the sheet's other buttons.
    retire_button = make_button(texts, sheet_panel, "RetireButton", "Retire",
                                Vector2(PANEL_SIZE.x - 90.0f, 46.0f), Vector2(84.0f, BUTTON_HEIGHT));
    // The x and width given to the three buttons of this row hold until lay_out_buttons spreads
    // them.
    glossary_button = make_button(texts, sheet_panel, "GlossaryButton", "SHEET_GLOSSARY", Vector2(102.0f, y),
                                  Vector2(90.0f, BUTTON_HEIGHT));
    combat_log_button = make_button(texts, sheet_panel, "CombatLogButton", "SHEET_COMBAT_LOG",
                                    Vector2(202.0f, y), Vector2(90.0f, BUTTON_HEIGHT));
    // Hidden until open() finds a live hero, as a saved one has no battle to report. The same
    // holds for the statistics toggle.
    combat_log_button->hide();
    stats_toggle = make_button(texts, sheet_panel, "StatsToggle", "SHEET_STATISTICS", Vector2(302.0f, y),
                               Vector2(90.0f, BUTTON_HEIGHT));
    stats_toggle->set_toggle_mode(true);
    stats_toggle->hide();
    close_button = make_button(texts, sheet_panel, "CloseButton", "SHEET_CLOSE",
                               Vector2(PANEL_SIZE.x - 90.0f, 24.0f), Vector2(84.0f, BUTTON_HEIGHT));

    confirm_timer = create_child<engine::Timer>("ConfirmTimer");
    confirm_timer->set_one_shot(true);
    confirm_timer->set_wait_time(CONFIRM_SEC);
    // Runs on real time, so the chosen battle speed does not stretch or shorten the time to
    // confirm.
    confirm_timer->set_clock(engine::Clock::REAL);
    confirm_timer->timeout.connect(this, [this] { _on_confirm_timer_timeout(); });

    close_button->pressed.connect(this, [this] { _on_close_button_pressed(); });
    retire_button->pressed.connect(this, [this] { _on_retire_button_pressed(); });
    glossary_button->pressed.connect(this, [this] { _on_glossary_button_pressed(); });
    combat_log_button->pressed.connect(this, [this] { _on_combat_log_button_pressed(); });
    stats_toggle->toggled.connect(this, [this](bool on) { _on_stats_toggled(on); });
}

// Runs each frame because the ability panel's height can change with its content: the status box
// stays 2 pixels under it and keeps its x. The button row likewise follows captions that change
// with the language, and buttons that are shown or hidden.
void CharacterSheet::_process(double) {
    const float below = ability_panel->get_position().y + ability_panel->get_size().y + 2.0f;
    status_box->set_position(Vector2(status_box->get_position().x, below));
    lay_out_buttons();
}

// Sizes the visible buttons first and then shares out the space left. With a width of 388 and
// three buttons of 90, for example, the gap is (388 - 270) / 2 = 59.
void CharacterSheet::lay_out_buttons() {
    // The row's buttons are as wide as their captions, spread over the panel's width.
    std::vector<AudioButton*> row;
    float used = 0.0f;
    for (AudioButton* b : {glossary_button, combat_log_button, stats_toggle}) {
        if (!b->is_visible()) continue;
        const engine::Ref<engine::Font> font = b->get_theme_font("font");
        // Without a font the text counts as 0 wide, and the minimum width takes over.
        const float text = font ? font->get_string_size(b->get_text(), int(b->get_base_font_size())).x : 0.0f;
        b->set_size(Vector2(std::max(text + 2.0f * BUTTON_PADDING, MIN_BUTTON_WIDTH), BUTTON_HEIGHT));
        used += b->get_size().x;
        row.push_back(b);
    }
    if (row.empty()) return;
    const float left = 6.0f;
    const float width = PANEL_SIZE.x - 2.0f * left;
    // The gap does not fall under 2, so long captions push the row beyond the right edge instead
    // of overlapping. A single button gets no gap, which also avoids dividing by zero.
    const float gap = row.size() > 1 ? std::max(2.0f, (width - used) / float(row.size() - 1)) : 0.0f;
    // A single button is centred; with more, the first starts at the left margin and the last ends
    // at the right one.
    float x = row.size() > 1 ? left : left + (width - used) / 2.0f;
    for (AudioButton* b : row) {
        b->set_position(Vector2(x, PANEL_SIZE.y - BUTTON_HEIGHT - 4.0f));
        x += b->get_size().x + gap;
    }
}

void CharacterSheet::_enter_tree() {
    // The sheet is filled once. Entering the tree again neither reads the hero anew nor repeats
    // the opening slide.
    if (opened_) return;
    opened_ = true;
    locale_connection_ =
        get_tree()->translations().locale_changed.connect(this, [this] { update_name_font(); });
    open();
}

void CharacterSheet::_exit_tree() {
    locale_connection_.disconnect();
}

// Settles where the data comes from before anything is shown. A live hero goes first and a saved
// dictionary second; both paths must end with hero_resource set, because the fill methods read it
// without a test.
void CharacterSheet::open() {
    Hero* hero = hero_node.get();
    // A list already set is kept. Without the records the list stays empty and the sheet opens all
    // the same.
    if (statuses.empty())
        if (RecordLoader* records = GameManager::records_of(gm(), "the character sheet's statuses"))
            statuses = GlossaryCatalogue::get(*records).statuses;
    if (hero != nullptr) {
        live_ = true;
        // The live hero is turned into the dictionary form, so the later steps can read names,
        // level and experience from hero_dict for both kinds of hero.
        hero_dict = hero->convert_to_dict();
        summoned = hero->active;
        hero_resource = hero->hero_resource;
        combat_log = hero->combat_log;
        combat_log_button->show();
        stats_toggle->show();
        if (!hero->status_tags.is_empty()) {
            ability_panel->create_status_buttons_from_status_array(status_grid, statuses, hero->status_tags);
            // The tags may yield no button at all, and then the box with its caption stays hidden.
            status_box->set_visible(status_grid->get_child_count() > 0);
        }
    } else if (!hero_dict.is_empty()) {
        GameManager* g = gm();
        // An ascended hero joins two classes, so its record is built from the pair instead of
        // looked up by one name. Without a builder hero_resource stays as it was.
        if (hero_dict.get(keys::IS_ASCENDED, false).as_bool() && g != nullptr) {
            AscensionManager::ClassArray pair{
                g->get_char_resource(hero_dict.get(keys::ASCENDED_CLASS1, "").as_string()),
                g->get_char_resource(hero_dict.get(keys::ASCENDED_CLASS2, "").as_string())};
            if (AscensionManager* builder = g->ascensions())
                hero_resource = builder->build_ascended_charclass(pair);
        } else if (g != nullptr) {
            hero_resource = g->get_char_resource(hero_dict.get(keys::HERO_CLASS, "").as_string());
        }
    }
    // There is nothing to fill without a class record. The signal still goes out, so that whoever
    // opened the sheet does not wait for it, and closing_ keeps go_away from sending it again.
    if (!hero_resource) {
        sheet_closed.emit();
        closing_ = true;
        queue_free();
        return;
    }
    update_name_font();
    tween_ = create_tween();
    tween_->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
    // The shade fades while the panel slides; without this the slide would wait for the fade.
    tween_->set_parallel(true);
    tween_->tween_property(background->modulate_property(), Color(1, 1, 1, 1), POP_IN_FADE_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC);
    // Starts SLIDE_DISTANCE away on one side of its place; go_away leaves by the same distance on
    // the other side, so the panel travels on in one direction.
    sheet_panel->set_position(PANEL_AT + Vector2(0.0f, SLIDE_DISTANCE));
    tween_->tween_property(sheet_panel->position_property(), PANEL_AT, SLIDE_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_OUT);
    fill_common();
}

// Fills what live and saved heroes share and branches where the sources differ. Needs hero_dict
// and hero_resource settled by open().
void CharacterSheet::fill_common() {
    const NumberStyle numbers = GameManager::number_style_of(gm());
    const bool evolved = hero_dict.get(keys::HAS_EVOLVED, false).as_bool();
    name_box->set_text(hero_dict.get(keys::HERO_NAME, "").as_string());
    // An evolved hero shows its synergy picture when the class has one, and the base picture
    // otherwise.
    const std::string& art = evolved && !hero_resource->art.syn_texture.empty()
                                 ? hero_resource->art.syn_texture
                                 : hero_resource->art.char_texture;
    // A portrait path may come from a mod or a saved class: only an image inside the game's or the
    // mods' folder is loaded.
    const std::string file = PortraitPath::loadable(art, ModLoader::get_mods_directory());
    // A refused path leaves the portrait as it is and logs a warning. A class without a path gives
    // no warning.
    if (!file.empty()) {
        portrait->set_texture(load_texture(*this, file));
        portrait->cut();
    } else if (!art.empty()) {
        engine::push_warning("Portrait refused: " + art);
    }
    class_label->set_key(evolved ? hero_resource->synergy_name : hero_resource->char_name);
    level_label->set_text(tree_texts(*this, "the character sheet").translate("Level") + " " +
                          num(hero_dict.get(keys::LEVEL, 1.0), numbers));
    exp_label->set_text(tree_texts(*this, "the character sheet").translate("EXP") + " " +
                        num(hero_dict.get(keys::CURRENT_EXP, 0.0), numbers, 2) + " / " +
                        num(hero_dict.get(keys::EXP_REQUIRED, 0.0), numbers, 2));
    Hero* hero = hero_node.get();
    if (hero != nullptr) {
        fill_live_stats();
    } else {
        fill_dict_stats();
    }
    // The scaling decides the type. A live hero's comes from its current growth, a saved one's
    // from its dictionary, where a missing entry counts as an empty list.
    show_type(hero != nullptr ? hero->growth().scaling_array()
                              : hero_dict.get(keys::SCALING_ARRAY, Array()).as_array());

    // The fields are set before set_text, which turns them into the panel's content; a field
    // changed later needs another call.
    ability_panel->statuses = statuses;
    ability_panel->passive = hero_resource->passive;
    ability_panel->ability = hero_resource->ability;
    ability_panel->synergy_ability = hero_resource->synergy_ability;
    ability_panel->ultimate = hero_resource->ultimate;
    ability_panel->use_synergy = evolved;
    ability_panel->set_text();

    GameManager* g = gm();
    // A hero that is not yet on the field during a battle can be neither renamed nor retired from
    // here. The button then says so instead of offering the retirement.
    if (!summoned && g != nullptr && g->battle().in_battle) {
        name_box->set_editable(false);
        name_box->set_focus_mode(FOCUS_NONE);
        retire_button->set_key("Arriving...");
        retire_button->set_disabled(true);
    }
    // Battle statistics are read from the Hero node, so a saved hero has none to show.
    if (hero != nullptr) fill_stats_box();
}

// Reads the breakdown, which holds a base, a total and a list of changes for each stat. The caller
// has checked that the hero exists, since the node is used without a test here.
void CharacterSheet::fill_live_stats() {
    const NumberStyle numbers = GameManager::number_style_of(gm());
    Hero* hero = hero_node.get();
    const Dictionary breakdown = hero->get_char_stats().get("breakdown", Dictionary()).as_dictionary();
    const engine::TranslationServer& texts = tree_texts(*this, "the character sheet");
    for (size_t i = 0; i < STAT_ROWS.size(); ++i) {
        const Variant entry = breakdown.get(STAT_ROWS[i].key, Variant());
        // A stat missing from the breakdown leaves its label as it was.
        if (!entry.is_dictionary()) continue;
        const Dictionary d = entry.as_dictionary();
        stat_labels[i]->set_text(num(d.get("total", 0.0), numbers, STAT_ROWS[i].decimals));
        // The colour follows the sum of the changes and not the total, so a high stat without
        // changes stays white.
        set_colour(stat_labels[i], colour_for(colour_sum(texts, d.get("lines", Array()).as_array()), 0.0));
        stat_labels[i]->set_tooltip_text(stat_tooltip(texts, STAT_ROWS[i].tooltip_name, d, numbers));
    }
    const Variant speed = breakdown.get(keys::CHARGE_SPEED, Variant());
    if (speed.is_dictionary()) {
        const Dictionary d = speed.as_dictionary();
        speed_label->set_key(speed_word(d.get("total", 0.0).as_float(), false));
        set_colour(speed_label, colour_for(colour_sum(texts, d.get("lines", Array()).as_array()), 0.000001));
        speed_label->set_tooltip_text(speed_tooltip(texts, d));
    }
}

// A saved hero has plain values without a list of changes, so its labels get neither colour nor
// tooltip.
void CharacterSheet::fill_dict_stats() {
    const NumberStyle numbers = GameManager::number_style_of(gm());
    const Dictionary s = hero_dict.get(keys::STATS, Dictionary()).as_dictionary();
    // Stops one row early: the last row is health, which is not read from the stats dictionary but
    // from MAX_HEALTH beside it.
    for (size_t i = 0; i + 1 < STAT_ROWS.size(); ++i)
        stat_labels[i]->set_text(num(s.get(STAT_ROWS[i].key, 0.0), numbers));
    stat_labels[STAT_ROWS.size() - 1]->set_text(num(hero_dict.get(keys::MAX_HEALTH, 0.0), numbers));
    // This is the class record's own speed and not a sum of changes, so it is compared with 0.5
    // exactly.
    speed_label->set_key(speed_word(hero_resource->charge_speed, true));
}

// Works out the type from the scaling and the class's preferred stat, and writes it with the same
// helper to one label or to both.
void CharacterSheet::show_type(const Array& scaling) {
    const std::string type = HeroGen::determine_chara_type(scaling, hero_resource->growth.preferred_stat);
    const engine::TranslationServer& texts = tree_texts(*this, "CharacterSheet");
    const std::string& locale = texts.get_locale();
    auto show = [&texts, &locale](LocalizedLabel* label, const std::string& t) {
        label->set_text(
            HeroGen::format_type_text(texts.translate(type_key(t)), texts.translate("Hero"), locale));
        // "none" has no colour of its own, so the label keeps the one it has.
        if (t != "none") set_colour(label, type_colour(t));
    };
    // The text is put together from two translated words, so the label must not hold a key that
    // stands for another text.
    type_label->clear_key();
    show(type_label, type);
    GameManager* g = gm();
    const bool shapeshift = g != nullptr && g->battle().shapeshift_active;
    // While a shapeshift is active the hero's own type is dimmed to 0.75 and the shifted one
    // appears below it: a STR hero shows STR dimmed and DEX in the second label.
    set_alpha(type_label, shapeshift ? 0.75f : 1.0f);
    shapeshift_type_label->set_visible(shapeshift);
    if (shapeshift) {
        shapeshift_type_label->clear_key();
        show(shapeshift_type_label, shapeshifted(type));
    }
}

// Must be called with a live hero, as fill_common does. Values, number style and picture are set
// before setup_stats lays the box out.
void CharacterSheet::fill_stats_box() {
    const Dictionary& stats = hero_node.get()->battle_stats;
    stats_box->copy_stats(stats);
    stats_box->numbers = GameManager::number_style_of(gm());
    stats_box->hero_texture = stat_portrait(*this, gm(), stats);
    stats_box->setup_stats(tree_texts(*this, "the character sheet"));
}

// Runs at the opening and again when the language changes. A language matches as the start of the
// locale, so a two-letter entry also covers its regional forms. For other languages the override
// is removed, or the special font would stay after a change back.
void CharacterSheet::update_name_font() {
    bool lana = false;
    const std::string& locale = tree_texts(*this, "CharacterSheet").get_locale();
    for (std::string_view language : GameManager::LANA_LANGUAGES)
        if (locale.rfind(language, 0) == 0) lana = true;
    if (lana) {
        name_box->add_theme_font_override("font", engine::Font::load(GameManager::LANA_FONT_PATH));
    } else {
        name_box->remove_theme_font_override("font");
    }
}

// --- Controls ---------------------------------------------------------------------------------------

void CharacterSheet::go_away() {
    // Later calls do nothing, so the signal goes out once and the sheet is freed once.
    if (closing_) return;
    closing_ = true;
    // Sent at the start of the slide: listeners can react at once while the sheet is still leaving
    // for SLIDE_SEC.
    sheet_closed.emit();
    // The opening tween may still be running and would pull the panel the other way.
    if (tween_) tween_->kill();
    tween_ = create_tween();
    tween_->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
    tween_->set_parallel(true);
    tween_
        ->tween_property(sheet_panel->position_property(), PANEL_AT - Vector2(0.0f, SLIDE_DISTANCE),
                         SLIDE_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(engine::Tween::EASE_IN);
    tween_->tween_property(background->modulate_property(), Color(1, 1, 1, 0), SLIDE_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC);
    // The step after this waits for the slide and the fade. Left parallel with them, the callback
    // would free the sheet before it had moved.
    tween_->chain();
    tween_->tween_callback([this] { queue_free(); }, this);
}

// Takes ownership of the figure, which goes with the sheet; null is ignored.
void CharacterSheet::stand_figure(std::unique_ptr<engine::Node> figure) {
    if (figure == nullptr) return;
    // Fades in and out with the sheet's shade, in front of it.
    background->add_child(std::move(figure));
}

void CharacterSheet::_on_close_button_pressed() {
    close_button->set_disabled(true);
    go_away();
}

// Retiring takes two presses within CONFIRM_SEC. The running timer is itself the mark that the
// question has been asked: the first press starts it, and the second finds it running and goes on
// to retire().
void CharacterSheet::_on_retire_button_pressed() {
    if (retired_) return;
    if (confirm_timer->is_stopped()) {
        confirm_timer->start();
        retire_button->set_key("Are you sure?");
        return;
    }
    confirm_timer->stop();
    retire();
}

void CharacterSheet::_on_confirm_timer_timeout() {
    // The time to confirm has passed, so the question is withdrawn and the next press asks again.
    if (!retired_) retire_button->set_key("Retire");
}

// Takes a live hero out of the battle, or a saved one out of the run's party. hero_retired goes
// out at the end of both paths.
void CharacterSheet::retire() {
    Hero* hero = hero_node.get();
    // live_ tells a hero that has gone from one that had no node to begin with. Without it a freed
    // hero would fall through to the party branch below.
    if (live_ && (hero == nullptr || !hero->active)) {
        // The hero left the battle (or fell) while the sheet was open: nothing is left to retire.
        retire_button->set_disabled(true);
        // retired_ stays false and no signal goes out, because nothing was retired.
        return;
    }
    // Set before the hero leaves, so that renames and further presses are already refused.
    retired_ = true;
    retire_button->set_key("Retired!");
    retire_button->set_disabled(true);
    if (hero != nullptr) {
        hero->active = false;
        hero->leave_play(false, true);
        // Tells the name box handler that this hero takes no more names, even while its node still
        // exists.
        hero_left_ = true;
    } else if (GameManager* g = gm()) {
        const int64_t index = party_index();
        // Without a matching entry the index is -1, which must not be used to remove anything.
        if (index >= 0) g->run().party_array.remove_at(index);
        g->change_resource("supply_current", -1);
    }
    hero_retired.emit();
}

// Finds the party entry by name and class together; of two entries alike in both, the first is
// taken. It gives -1 without a game state or a match. As the search uses the name in hero_dict, a
// rename must update that too, or the entry is not found again.
int64_t CharacterSheet::party_index() const {
    GameManager* g = gm();
    if (g == nullptr) return -1;
    const Variant name = hero_dict.get(keys::HERO_NAME, "");
    const Variant cls = hero_dict.get(keys::HERO_CLASS, "");
    for (int64_t i = 0; i < g->run().party_array.size(); ++i) {
        const Dictionary entry = g->run().party_array[i].as_dictionary();
        if (entry.get(keys::HERO_NAME, "") == name && entry.get(keys::HERO_CLASS, "") == cls) return i;
    }
    return -1;
}

// Runs with each edit of the box, so a name is stored while it is being typed. A live hero gets it
// in its stored stats, its node and hero_dict; a saved one in its party entry.
void CharacterSheet::_on_name_box_text_changed(const std::string& text) {
    // An empty name is refused: the hero keeps its last name.
    if (text.empty() || retired_) return;
    Hero* hero = hero_node.get();
    if (live_) {
        // The hero may have been freed, retired or taken from the tree since the sheet opened. The
        // new name is then dropped.
        if (hero == nullptr || hero_left_ || !hero->is_inside_tree()) return;
        hero->store_stat(keys::HERO_NAME, Variant(text));
        hero->hero_name = text;
        hero_dict.set(keys::HERO_NAME, text);
        name_changed.emit(text);
        return;
    }
    GameManager* g = gm();
    // Looked up before the name changes, as the search still needs the old one.
    const int64_t index = party_index();
    if (g == nullptr || index < 0) return;
    Dictionary entry = g->run().party_array[index].as_dictionary();
    // The statistics of its earlier battles stay under the id of its first name.
    if (entry.get(keys::HERO_ID, "").as_string().empty())
        entry.set(keys::HERO_ID, entry.get(keys::HERO_NAME, "").as_string() + " " +
                                     entry.get(keys::HERO_CLASS, "").as_string());
    // Comes after the id, which is built from the old name: "Rook" of class "Guard" renamed to
    // "Finch" keeps the id "Rook Guard". A further rename finds the id filled and leaves it alone.
    entry.set(keys::HERO_NAME, text);
    // The sheet goes on with the renamed entry, so the next letter typed finds it by its new name.
    hero_dict = entry;
    hero_dict.set(keys::HERO_NAME, text);
}

// Both parts stand in the same place, so one is hidden when the other shows.
void CharacterSheet::_on_stats_toggled(bool on) {
    stats_section->set_visible(on);
    ability_panel->set_visible(!on);
}

void CharacterSheet::_on_glossary_button_pressed() {
    if (GameManager* g = gm())
        g->show_glossary(Variant(hero_resource), hero_dict.get(keys::HAS_EVOLVED, false).as_bool());
}

void CharacterSheet::_on_combat_log_button_pressed() {
    engine::SceneTree* tree = get_tree();
    // The log is taken from the live hero in open(); without one there is nothing to show.
    if (tree == nullptr || !combat_log) return;
    // Tested before the scene is made, so a game without the viewer logs an error and the sheet
    // stays usable.
    if (!tree->get_scene_registry().has_scene(CombatLogViewerInterface::PATH)) {
        engine::push_error("No combat log viewer: no scene " + std::string(CombatLogViewerInterface::PATH));
        return;
    }
    std::unique_ptr<engine::Node> viewer =
        tree->get_scene_registry().instantiate(CombatLogViewerInterface::PATH);
    // A scene that does not offer the viewer's interface is not added, and the unique_ptr destroys
    // it on return.
    if (auto* log_viewer = dynamic_cast<CombatLogViewerInterface*>(viewer.get())) {
        // The log and the director are handed over before add_child, so the viewer has them when
        // it enters the tree.
        log_viewer->set_combat_log(combat_log);
        // Its lines' casts are looked up in the reports of the hero's battle.
        if (const Hero* hero = hero_node.get(); hero != nullptr && hero->character_manager != nullptr)
            log_viewer->set_battle_director(ServiceRef<BattleDirectorInterface>(
                dynamic_cast<engine::Object*>(hero->character_manager), hero->character_manager));
        // The viewer becomes a child of the sheet and is freed with it.
        add_child(std::move(viewer));
    }
}

} // namespace game
