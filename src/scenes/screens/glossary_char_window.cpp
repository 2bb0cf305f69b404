/*
 * Fills one scrolling page with a character class and lays it out again whenever its texts may
 * have changed. The constructor builds the widgets once; display_char() then stores the class in
 * char_resource, writes the texts, pictures and colours, and ends in flow(), which computes the
 * positions from the measured text. toggle_synergy() and the two link handlers work later from
 * that stored class, so they do nothing until a class has been shown. The links look up another
 * class through the game manager and pass it to the glossary window, which has to be handed in
 * through set_glossary() first.
 */
#include "scenes/screens/glossary_char_window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/core/string_utils.h"
#include "engine/i18n/translation_server.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_container.h"
#include "interfaces/glossary_interface.h"
#include "resources/hero_gen.h"
#include "resources/mod_loader.h"
#include "resources/portrait_path.h"
#include "resources/tree_servers.h"
#include "scenes/objects/ability_panel.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stage_settings.h"
#include "scenes/screens/character_sheet.h"
#include "scenes/screens/glossary_page_parts.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Ref;
using engine::Vector2;

using Parts = GlossaryPageParts;

namespace {

constexpr Color GOLD{1.0f, 0.843f, 0.0f, 1.0f};
constexpr Color CHAR_DIM_GREY{0.412f, 0.412f, 0.412f, 1.0f};
constexpr Color GRADE_COLOUR{1.0f, 0.9f, 0.55f, 1.0f};
constexpr float GAP = 2.0f;
// GRADE_SPACE parts a caption from its own letter; GRADE_GAP is the least room between one
// caption-and-letter cell and the next.
constexpr float GRADE_SPACE = 4.0f;
constexpr float GRADE_GAP = 8.0f;
// These serve both as translation keys and as the stems of node names. Their order must match the
// order in which display_char() fills scaling_array, because captions and letters are paired by
// index alone.
constexpr std::array<const char*, 6> GRADE_CAPTIONS{"STR", "CON", "DEX", "MAG", "DEF", "MDF"};

// Returns a view into the caller's characters, so the source must outlive it. Text made only of
// blanks comes back empty. The casts to unsigned char are needed because std::isspace is undefined
// for negative char values, which UTF-8 bytes can be.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

} // namespace

// Clamping keeps the index inside the six letters: 3 gives "B", -2 gives "F" and 9 gives "S".
const char* GlossaryCharWindow::grade(int64_t scaling) {
    return STAT_GRADES[static_cast<size_t>(std::clamp<int64_t>(scaling, 0, 5))];
}

// Only exactly 0.5 reads as "Average": 0.49 is "Slow" and 0.51 is "Fast". The lower bounds are
// inclusive, so 0.3 is already "Slow" and 0.8 is already "Very Fast". The words returned are used
// as label keys.
const char* GlossaryCharWindow::speed_word(double charge_speed) {
    if (charge_speed < 0.3) return "Very Slow";
    if (charge_speed < 0.5) return "Slow";
    if (charge_speed == 0.5) return "Average";
    if (charge_speed < 0.8) return "Fast";
    return "Very Fast";
}

// An underscore becomes a space and, like a space, makes the next letter a capital; other letters
// are lowered. So "ice_magic" gives "Ice Magic" and "FIRE" gives "Fire".
std::string GlossaryCharWindow::title_case(std::string_view snake) {
    std::string out;
    bool start = true;
    for (char ch : snake) {
        if (ch == '_') {
            out += ' ';
            start = true;
            continue;
        }
        const auto c = static_cast<unsigned char>(ch);
        out += static_cast<char>(start ? std::toupper(c) : std::tolower(c));
        start = ch == ' ';
    }
    return out;
}

// Works in two passes: collect the distinct keys in order of first appearance, then translate and
// join them. For "Fire:2, ice_magic ,fire:1" the keys are fire and ice_magic, so the texts looked
// up are "Fire" and "Ice Magic".
std::string GlossaryCharWindow::tag_line(const engine::TranslationServer& texts, std::string_view tags) {
    std::vector<std::string> keys;
    size_t start = 0;
    // The bound includes tags.size() so that a trailing comma is handled: for "a," the second
    // round starts at 2, takes an empty entry and leaves through the break. An empty string also
    // makes one round and adds nothing.
    while (start <= tags.size()) {
        const size_t comma = tags.find(',', start);
        const std::string_view entry =
            trim(tags.substr(start, comma == std::string_view::npos ? tags.npos : comma - start));
        if (!entry.empty()) {
            const size_t colon = entry.find(':');
            // Whatever follows the first colon is dropped. The key is lowered before the search,
            // so entries that differ only in case or in value count as duplicates. An entry such
            // as ":5" leaves an empty key and is skipped.
            std::string key(trim(colon == std::string_view::npos ? entry : entry.substr(0, colon)));
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (keys.empty()) return texts.translate("None");
    std::string line;
    for (const std::string& key : keys) {
        if (!line.empty()) line += ", ";
        line += texts.translate(title_case(key));
    }
    if (engine::TranslationServer::language_of(texts.get_locale()) == "ja") {
        std::string out;
        // Going byte by byte is fine for UTF-8, where no byte of a longer character equals a
        // comma. The space after each comma stays, and a comma inside a translated name is
        // replaced too.
        for (char ch : line)
            out += ch == ',' ? std::string("・") : std::string(1, ch);
        line = out;
    }
    return line;
}

GlossaryCharWindow::GlossaryCharWindow(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    // The size comes before build(), which reads get_size() for the scroller and the body.
    set_size(Vector2(320.0f, 226.0f));
    build(translations);
    set_process(true);
}

// Runs the whole layout every frame while the page can be seen, so flow() must give the same
// result when nothing has changed and must not add to earlier positions.
void GlossaryCharWindow::_process(double) {
    if (is_visible_in_tree()) flow();
}

// The ability panel gets the same node, so both keep pointing at one glossary window. The pointer
// is not owned here.
void GlossaryCharWindow::set_glossary(engine::Node* glossary) {
    glossary_ = glossary;
    ability_panel->set_glossary_parent(glossary);
}

void GlossaryCharWindow::set_game_manager(GameManager* gm) {
    game_manager_ = gm;
    if (ability_panel != nullptr) ability_panel->set_game_manager(gm);
}

// The result may be null; callers test it before use.
GameManager* GlossaryCharWindow::gm() const {
    return handed_game_manager(game_manager_, "GlossaryCharWindow");
}

// The sizes of 1 by 1 given here are only starting values: flow() measures the texts and sets the
// real ones. The signals are connected last, when every widget their handlers touch exists.
void GlossaryCharWindow::build(engine::TranslationServer& texts) {
    // The page scrolls when what it shows is taller than it: everything lies on the body, which
    // flow() lays out from top to bottom.
    scroller = Parts::make<engine::ScrollContainer>(this, "Scroller", Vector2(), get_size());
    // The body is 306 wide in a page of 320, which leaves 14 for the vertical scroll bar, so there
    // is nothing to scroll sideways.
    scroller->set_horizontal_scroll_mode(engine::ScrollContainer::SCROLL_MODE_DISABLED);
    body = Parts::make<engine::Control>(scroller, "Body", Vector2(), Vector2(BODY_WIDTH, get_size().y));
    picture = Parts::make<CharIcon>(body, "Picture", Vector2(), Vector2(32.0f, 32.0f));
    picture->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    title = Parts::make<LocalizedLabel>(body, "Title", Vector2(), Vector2(1.0f, 1.0f), texts);
    type_line = Parts::make<engine::Label>(body, "TypeLine", Vector2(), Vector2(1.0f, 1.0f));
    speed_label = Parts::make<LocalizedLabel>(body, "SpeedLabel", Vector2(), Vector2(1.0f, 1.0f), texts);
    for (size_t i = 0; i < grade_labels.size(); ++i) {
        grade_captions[i] = Parts::make<LocalizedLabel>(body, std::string(GRADE_CAPTIONS[i]) + "Caption",
                                                        Vector2(), Vector2(1.0f, 1.0f), texts);
        grade_captions[i]->set_key(GRADE_CAPTIONS[i]);
        grade_labels[i] = Parts::make<engine::Label>(body, std::string(GRADE_CAPTIONS[i]) + "Grade",
                                                     Vector2(), Vector2(1.0f, 1.0f));
        grade_labels[i]->add_theme_color_override("font_color", GRADE_COLOUR);
    }
    description = Parts::make<engine::Label>(body, "Description", Vector2(), Vector2(BODY_WIDTH, 1.0f));
    description->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    // Lines of Chinese and Japanese fill the font's whole height: a pixel between them keeps them apart.
    for (engine::Label* label : {description, type_line})
        label->add_theme_constant_override("line_spacing", 1);

    // The heading, names, links and toggle are children of this row, so their positions are
    // relative to it and hiding the row hides them together.
    origin_row = Parts::make<engine::Control>(body, "OriginRow", Vector2(), Vector2(BODY_WIDTH, 1.0f));
    origin_heading =
        Parts::make<LocalizedLabel>(origin_row, "Heading", Vector2(), Vector2(1.0f, 1.0f), texts);
    origin_names = Parts::make<engine::Label>(origin_row, "Names", Vector2(), Vector2(BODY_WIDTH, 1.0f));
    synergy_goto =
        Parts::make<AudioButton>(origin_row, "SynergyGoto", Vector2(), Vector2(60.0f, 12.0f), texts);
    synergy_goto->set_flat(true);

    synergy_goto_2 =
        Parts::make<AudioButton>(origin_row, "SynergyGoto2", Vector2(), Vector2(70.0f, 12.0f), texts);
    synergy_goto_2->set_flat(true);

    synergy_toggle =
        Parts::make<AudioButton>(origin_row, "SynergyToggle", Vector2(), Vector2(62.0f, 20.0f), texts);
    synergy_toggle->set_toggle_mode(true);
    synergy_toggle->set_key("GLOSSARY_SYNERGY");

    ability_panel = Parts::make<AbilityPanel>(body, "AbilityPanel", Vector2(),
                                              Vector2(AbilityPanel::WIDTH, AbilityPanel::HEIGHT), texts);
    resist_caption =
        Parts::make<LocalizedLabel>(body, "ResistCaption", Vector2(), Vector2(1.0f, 1.0f), texts);
    resist_caption->set_key("GLOSSARY_RESISTANCES");
    resistances_label = Parts::make<engine::Label>(body, "Resistances", Vector2(), Vector2(1.0f, 1.0f));
    resistances_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    weak_caption = Parts::make<LocalizedLabel>(body, "WeakCaption", Vector2(), Vector2(1.0f, 1.0f), texts);
    weak_caption->set_key("GLOSSARY_WEAKNESSES");
    weaknesses_label = Parts::make<engine::Label>(body, "Weaknesses", Vector2(), Vector2(1.0f, 1.0f));
    weaknesses_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    // The page gives every label the room its text takes, so none shrinks its font.
    for (LocalizedLabel* label : {title, speed_label, origin_heading, resist_caption, weak_caption})
        label->fit_mode = LocalizedLabel::NONE;
    for (LocalizedLabel* label : grade_captions)
        label->fit_mode = LocalizedLabel::NONE;
    origin_heading->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    title->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);

    // toggle_synergy() hangs on this signal, which is why display_char() must choose between
    // setting the button with and without a signal.
    synergy_toggle->toggled.connect(this, [this](bool on) { toggle_synergy(on); });
    synergy_goto->pressed.connect(this, [this] { _on_synergy_goto_pressed(); });
    synergy_goto_2->pressed.connect(this, [this] { _on_synergy_goto_2_pressed(); });
}

namespace {

// Measures the text in the label's own font as a single unwrapped line; without a font the width
// is 0.
float text_width(const engine::Label* label, const std::string& text) {
    const Ref<engine::Font> font = label->get_font();
    return font ? font->get_string_size(text, label->get_font_size()).x : 0.0f;
}

// Puts a label at a place with a width and the height its text takes there; returns its bottom.
float place(engine::Label* label, float x, float y, float width) {
    label->set_position(Vector2(x, y));
    // The width has to be set before the layout is read, since wrapping, and with it the height,
    // depends on it.
    label->set_size(Vector2(width, label->get_size().y));
    const Ref<engine::Font> font = label->get_font();
    const float line = font ? font->get_height(label->get_font_size()) : 0.0f;
    // An empty label still takes one line, so a caller that wants no gap must skip the call, as
    // flow() does for the description.
    const float height = label->get_text().empty() ? line : std::max(line, label->get_layout().size.y);
    label->set_size(Vector2(width, height));
    return y + height;
}

} // namespace

// Carries y down the body as the top of the next part. Parts that can be absent, the description
// and the origin row, add nothing to it.
void GlossaryCharWindow::flow() {
    const float w = BODY_WIDTH;
    // Head: the picture, and beside it the title, the type line and the speed word.
    const float text_x = picture->get_size().x + GAP;
    // With the picture 32 wide, the texts start at 34 and have 272 of the 306 left.
    float y = place(title, text_x, 0.0f, w - text_x) + 1.0f;
    y = place(type_line, text_x, y, w - text_x) + 1.0f;
    y = place(speed_label, text_x, y, w - text_x);
    // A short head still ends below the picture: texts ending at 25 give 32 + 2 = 34.
    y = std::max(y, picture->get_size().y) + GAP;

    // The six grades in one row, each its caption, a space and its letter, apart from the next.
    float cell = 0.0f;
    // The cell is as wide as the widest caption, the space and a "W". Measuring a fixed letter
    // instead of the grade shown keeps the columns still from one class to the next.
    for (size_t i = 0; i < grade_labels.size(); ++i)
        cell = std::max(cell, text_width(grade_captions[i], grade_captions[i]->get_text()) + GRADE_SPACE +
                                  text_width(grade_labels[i], "W"));
    // Normally the row is spread over the whole width: (306 + 8) / 6 is about 52.3, which puts the
    // end of the sixth cell, less its gap, at 306. Longer captions need more: a cell of 50 gives a
    // pitch of 58, so that cells do not overlap.
    const float pitch = std::max(cell + GRADE_GAP, (w + GRADE_GAP) / float(grade_labels.size()));
    float grades_bottom = y;
    for (size_t i = 0; i < grade_labels.size(); ++i) {
        const float x = pitch * float(i);
        const float caption_w = text_width(grade_captions[i], grade_captions[i]->get_text());
        grades_bottom = std::max(grades_bottom, place(grade_captions[i], x, y, caption_w + 1.0f));
        // The letter follows its own caption, not a common column, and takes the rest of the cell.
        place(grade_labels[i], x + caption_w + GRADE_SPACE, y, cell - caption_w - GRADE_SPACE + 1.0f);
    }
    y = grades_bottom + GAP;

    if (!description->get_text().empty()) y = place(description, 0.0f, y, w) + GAP;
    description->set_visible(!description->get_text().empty());

    if (origin_row->is_visible()) {
        // The heading, with the synergy toggle at its right, then the names line below.
        float heading_w = w;
        float row_h = 0.0f;
        if (synergy_toggle->is_visible()) {
            // The toggle is widened to its translated text, measured in the font of the names
            // label, plus 10 for its edges.
            const float toggle_w = text_width(origin_names, synergy_toggle->get_text()) + 10.0f;
            synergy_toggle->set_size(Vector2(toggle_w, synergy_toggle->get_size().y));
            synergy_toggle->set_position(Vector2(w - toggle_w, 0.0f));
            heading_w = w - toggle_w - GAP;
            row_h = synergy_toggle->get_size().y;
        }
        // The names start below the taller of the two: a heading 12 high beside a toggle 20 high
        // puts them at 20.
        const float names_y = std::max(place(origin_heading, 0.0f, 0.0f, heading_w), row_h);
        const float names_bottom = place(origin_names, 0.0f, names_y, w);
        synergy_goto->set_position(Vector2(0.0f, names_y));
        // Only y changes here. The x was worked out by display_char() from the width of the first
        // name and must be kept.
        synergy_goto_2->set_position(Vector2(synergy_goto_2->get_position().x, names_y));
        for (AudioButton* link : {synergy_goto, synergy_goto_2})
            link->set_size(Vector2(link->get_size().x, names_bottom - names_y));
        row_h = std::max(row_h, names_bottom);
        origin_row->set_position(Vector2(0.0f, y));
        origin_row->set_size(Vector2(w, row_h));
        y += row_h + GAP;
    }

    // The panel lays itself out first, because its height is read just below to move y on.
    ability_panel->flow();
    ability_panel->set_position(Vector2(0.0f, y));
    y += ability_panel->get_size().y + GAP;

    // Resistances and weaknesses: the captions in one column, the lines beside them.
    const float caption_w = std::max(text_width(resist_caption, resist_caption->get_text()),
                                     text_width(weak_caption, weak_caption->get_text())) +
                            1.0f;
    const float value_x = caption_w + GRADE_SPACE * 2.0f;
    place(resist_caption, 0.0f, y, caption_w);
    // The value may wrap over several lines while its caption stays on the first, so the value's
    // bottom decides where the next row begins.
    y = place(resistances_label, value_x, y, w - value_x) + 1.0f;
    place(weak_caption, 0.0f, y, caption_w);
    y = place(weaknesses_label, value_x, y, w - value_x);

    // The minimum height is what the content needs, and it makes the scroller scroll once it
    // passes the page: 300 scrolls in a page of 226. The size itself never falls below the page's
    // height.
    body->set_custom_minimum_size(Vector2(w, y));
    body->set_size(Vector2(w, std::max(y, get_size().y)));
}

// The page is reused for class after class, so each branch must set or clear what an earlier class
// may have left: visibility, colours, texts and the toggle. A null class leaves the page as it
// was.
void GlossaryCharWindow::display_char(const Ref<CharClass>& new_char_resource, bool is_mob, bool synergy) {
    if (!new_char_resource) return;
    // Reset without a signal, since toggle_synergy() would otherwise run on the class shown
    // before.
    synergy_toggle->set_pressed_no_signal(false);
    char_resource = new_char_resource;
    is_mob_ = is_mob;
    const CharClass& c = *char_resource;
    GameManager* g = gm();
    const engine::TranslationServer& texts = tree_texts(*this, "GlossaryCharWindow");
    const std::string locale = texts.get_locale();

    // The one named class shows a fixed icon in place of its own texture, and that icon is not
    // passed through cut() below.
    const std::string& art = c.char_name == VEZEVERADU ? std::string(VEZEVERADU_ICON) : c.art.char_texture;
    const std::string file = PortraitPath::loadable(art, ModLoader::get_mods_directory());
    // When no loadable file is found the texture is cleared, so the last class's picture does not
    // stay under a new name.
    picture->set_texture(file.empty() ? Ref<engine::Texture>()
                                      : Ref<engine::Texture>(load_texture(*this, file)));
    if (c.char_name != VEZEVERADU) picture->cut();
    title->set_key(c.char_name);

    // An ascended class may list fewer than two parents; a missing one is read as an empty key
    // instead of indexing past the end.
    const std::string first = c.saved.ascended_from.size() > 0 ? c.saved.ascended_from[0] : std::string();
    const std::string second = c.saved.ascended_from.size() > 1 ? c.saved.ascended_from[1] : std::string();
    if (c.ascension_class) {
        description->set_text(
            LocalizedLabel::apply_args(texts.translate("ASC_FROM_DESC"),
                                       engine::Array{texts.translate(first), texts.translate(second)}));
    } else {
        description->set_text(c.char_description.empty() ? std::string()
                                                         : texts.translate(c.char_description));
    }

    // Where the class comes from. The links show nothing themselves: each lies over its name.
    std::string link_text;
    origin_row->show();
    synergy_goto_2->hide();
    if (c.ascension_class) {
        origin_heading->set_key("Ascended From:");
        const std::string connector = engine::TranslationServer::language_of(locale) == "ru" ? " и " : " & ";
        origin_names->set_text(texts.translate(first) + connector + texts.translate(second));
        origin_names->add_theme_color_override("font_color", GOLD);
        link_text = texts.translate(first) + " ";
        synergy_goto->show();
        synergy_goto_2->show();
        synergy_toggle->hide();
    } else if (!c.syn_from.empty()) {
        origin_heading->set_key("Learns Synergy From:");
        // A class from a mod counts as known at once. Any other must be in the progress record,
        // and without a game manager it counts as unknown.
        const bool known = c.mod.from_mod ||
                           (g != nullptr && g->progress().known_synergies.has(engine::Variant(c.char_name)));
        synergy_toggle->show();
        synergy_toggle->set_disabled(!known);
        if (known) {
            origin_names->set_text(texts.translate(c.syn_from));
            origin_names->add_theme_color_override("font_color", GOLD);
            link_text = texts.translate(c.syn_from);
            synergy_goto->show();
        } else {
            origin_names->set_text("???");
            origin_names->add_theme_color_override("font_color", CHAR_DIM_GREY);
            synergy_goto->hide();
        }
    } else {
        origin_row->hide();
    }
    // The first link covers the first name exactly.
    if (synergy_goto->is_visible()) {
        const Ref<engine::Font> font = origin_names->get_font();
        if (font) {
            const float width = font->get_string_size(link_text, origin_names->get_font_size()).x;
            synergy_goto->set_custom_minimum_size(Vector2(width, 12.0f));
            synergy_goto->set_size(Vector2(width, 12.0f));
            // The second link starts where the second name does. That name is cut from the end of
            // the line by its byte length and the rest is measured: for "Ann & Bob", 9 - 3 leaves
            // "Ann & ", whose width is the x.
            synergy_goto_2->set_position(Vector2(
                font->get_string_size(origin_names->get_text().substr(0, origin_names->get_text().size() -
                                                                             texts.translate(second).size()),
                                      origin_names->get_font_size())
                    .x,
                0.0f));
        }
    }

    // The order is that of GRADE_CAPTIONS; changing one without the other would put grades under
    // the wrong captions.
    scaling_array = engine::Array{c.growth.str_scaling, c.growth.con_scaling, c.growth.dex_scaling,
                                  c.growth.mag_scaling, c.growth.def_scaling, c.growth.mdf_scaling};
    const std::string type = HeroGen::determine_chara_type(scaling_array, c.growth.preferred_stat);
    type_line->set_text(HeroGen::format_type_text(texts.translate(CharacterSheet::type_key(type)),
                                                  texts.translate(is_mob ? "Mob" : "Hero"), locale));
    if (type != "none") {
        type_line->add_theme_color_override("font_color", CharacterSheet::type_colour(type));
    } else {
        // Dropping the override matters after a class that had a type, whose colour would
        // otherwise remain.
        type_line->remove_theme_color_override("font_color");
    }
    for (size_t i = 0; i < grade_labels.size(); ++i)
        grade_labels[i]->set_text(grade(scaling_array[int64_t(i)].as_int()));

    // This class does not fill statuses itself, so its owner must set them before calling
    // display_char().
    ability_panel->statuses = statuses;
    ability_panel->passive = c.passive;
    ability_panel->ability = c.ability;
    ability_panel->synergy_ability = c.synergy_ability;
    ability_panel->ultimate = c.ultimate;
    ability_panel->use_synergy = false;
    // Called after the fields above are set, so that the panel's texts belong to the new class.
    ability_panel->set_text();
    speed_label->set_key(speed_word(c.charge_speed));
    resistances_label->set_text(tag_line(texts, c.resistances));
    weaknesses_label->set_text(tag_line(texts, c.weaknesses));
    flow();
    // A new class starts at the top instead of at the offset the reader left on the previous one.
    scroller->set_v_scroll(0.0f);
    // Set with its signal this time, and last: toggle_synergy(true) then replaces the plain
    // picture, name, description and abilities filled above.
    if (synergy) synergy_toggle->set_pressed(true);
}

// Swaps the picture, name, description and ability panel, then lays the page out again. Type,
// grades, speed and tags are the same in both views and are left alone.
void GlossaryCharWindow::toggle_synergy(bool toggled_on) {
    if (!char_resource) return;
    const CharClass& c = *char_resource;
    // Without synergy art the ordinary texture is used in both views.
    const std::string& art =
        toggled_on && !c.art.syn_texture.empty() ? c.art.syn_texture : c.art.char_texture;
    const std::string file = PortraitPath::loadable(art, ModLoader::get_mods_directory());
    // Unlike display_char(), a file that cannot be loaded leaves the current picture in place.
    if (!file.empty()) {
        picture->set_texture(load_texture(*this, file));
        picture->cut();
    }
    title->set_key(toggled_on ? c.synergy_name : c.char_name);
    const std::string& desc = toggled_on ? c.synergy_description : c.char_description;
    description->set_text(desc.empty() ? std::string()
                                       : tree_texts(*this, "the glossary character window").translate(desc));
    ability_panel->use_synergy = toggled_on;
    ability_panel->set_text();
    flow();
}

void GlossaryCharWindow::open(const Ref<CharClass>& target) {
    // The cast gives null both for an unset glossary and for a node of another type; then, or when
    // the class was not found, the click does nothing.
    auto* window = dynamic_cast<GlossaryInterface*>(glossary_);
    if (window != nullptr && target) window->goto_page(engine::Variant(target), false, false, false);
}

// Serves both kinds of origin: the first parent of an ascended class, or the synergy teacher of
// any other.
void GlossaryCharWindow::_on_synergy_goto_pressed() {
    GameManager* g = gm();
    if (!char_resource || g == nullptr) return;
    // Classes are found by their key, never by a translated name.
    const std::string key = char_resource->ascension_class ? (char_resource->saved.ascended_from.empty()
                                                                  ? std::string()
                                                                  : char_resource->saved.ascended_from[0])
                                                           : char_resource->syn_from;
    open(g->get_char_resource(key));
}

// Only a class with two parents has a second link target, so the size is tested before index 1 is
// read.
void GlossaryCharWindow::_on_synergy_goto_2_pressed() {
    GameManager* g = gm();
    if (!char_resource || g == nullptr || char_resource->saved.ascended_from.size() < 2) return;
    open(g->get_char_resource(char_resource->saved.ascended_from[1]));
}

} // namespace game
