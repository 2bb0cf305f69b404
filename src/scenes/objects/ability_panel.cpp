/*
 * Builds a three-tab ability panel in code and refills it from the owner's records. The
 * constructor creates every node up front, while textures wait until the panel enters a tree.
 * set_text hands names, descriptions and tag strings to the tabs; the tag strings become
 * lower-cased keys, the keys select known statuses, and those become buttons. flow then stacks
 * each tab by its measured text and sizes the panel. A pressed status button goes to the glossary
 * window holding the panel while that window lives, otherwise to the game manager.
 */
#include "scenes/objects/ability_panel.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/glossary_interface.h"
#include "resources/keys/status_keys.h"
#include "resources/tree_servers.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stage_settings.h"
#include "scenes/objects/status_glossary_button.h"
#include "services/game_manager.h"

namespace game {

using engine::Ref;
using engine::Vector2;

namespace {

// Name of the plain node inside a status row that takes over its discarded buttons; clear_row
// looks it up by this name to reuse it.
constexpr const char* RELEASED = "Released";
// Indexed by Tab, as is TAB_NAMES, so the order must follow that enum.
constexpr std::array<const char*, AbilityPanel::TAB_COUNT> TAB_KEYS{
    "ABILITY_TAB_PASSIVE", "ABILITY_TAB_ABILITY", "ABILITY_TAB_ULTIMATE"};
constexpr std::array<const char*, AbilityPanel::TAB_COUNT> TAB_NAMES{"PassiveButton", "AbilityButton",
                                                                     "UltimateButton"};
// Indexed by EffectIcon, like ICON_TIPS and the result of effect_icons; all three must change
// together. An entry left out would be a null pointer, which the path building in _enter_tree
// can't take.
constexpr std::array<const char*, AbilityPanel::EFFECT_COUNT> ICON_ART{
    "assets/sprites/status/auto_crit.png", "assets/sprites/status/heal.png",
    "assets/sprites/status/physical.png",  "assets/sprites/status/magic.png",
    "assets/sprites/status/melee.png",     "assets/sprites/status/ranged.png"};
constexpr std::array<const char*, AbilityPanel::EFFECT_COUNT> ICON_TIPS{
    "ABILITY_ICON_DAMAGE", "ABILITY_ICON_HEALING", "ABILITY_ICON_PHYSICAL",
    "ABILITY_ICON_MAGIC",  "ABILITY_ICON_MELEE",   "ABILITY_ICON_RANGED"};

// Returns a view into the caller's text, so that text must outlive the result. The casts matter
// because std::isspace is undefined for negative char values, which non-ASCII bytes can have.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Works byte by byte, so in the default C locale only ASCII letters change and other bytes pass
// through. Both sides of a status match go through here.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Adds the keys of one comma-separated block. For example, "Burn:2, slow" adds "burn" and "slow":
// the text after the first colon is dropped and the set absorbs duplicates.
void add_block_keys(std::string_view block, std::set<std::string>& keys) {
    size_t start = 0;
    // Equality is allowed because a trailing comma puts start exactly at the end, where substr
    // still yields an empty entry; one further would throw.
    while (start <= block.size()) {
        const size_t comma = block.find(',', start);
        std::string_view entry =
            trim(block.substr(start, comma == std::string_view::npos ? block.npos : comma - start));
        // A group opened in the middle of a piece leaves its "(" on the first entry.
        while (!entry.empty() && entry.front() == '(')
            entry = trim(entry.substr(1));
        if (!entry.empty()) {
            const size_t colon = entry.find(':');
            const std::string_view key =
                trim(colon == std::string_view::npos ? entry : entry.substr(0, colon));
            // An entry such as ":3" has nothing before its colon and adds no key.
            if (!key.empty()) keys.insert(lower(key));
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

} // namespace

// Cuts the text at each ")" and passes every piece to add_block_keys. For
// "(burn:2,slow),(regen:1)" the pieces are "(burn:2,slow" and ",(regen:1", which give burn, slow
// and regen.
std::set<std::string> AbilityPanel::tag_key_set(std::string_view tags) {
    std::set<std::string> keys;
    const std::string_view text = trim(tags);
    if (text.empty()) return keys;
    // Without any bracket the whole text is a single block, so no cutting is needed.
    if (text.find('(') == std::string_view::npos && text.find(')') == std::string_view::npos) {
        add_block_keys(text, keys);
        return keys;
    }
    size_t start = 0;
    while (start <= text.size()) {
        const size_t close = text.find(')', start);
        std::string_view piece =
            trim(text.substr(start, close == std::string_view::npos ? text.npos : close - start));
        // The comma between two groups stays at the front of the second piece, ahead of its
        // bracket, so it's taken off first: ",(regen:1" becomes "(regen:1" and then "regen:1".
        if (!piece.empty() && piece.front() == ',') piece = trim(piece.substr(1));
        if (!piece.empty() && piece.front() == '(') piece = trim(piece.substr(1));
        if (!piece.empty()) add_block_keys(piece, keys);
        // Text after the last ")" has been handled as a piece by now, so an unclosed group still
        // contributes its keys.
        if (close == std::string_view::npos) break;
        start = close + 1;
    }
    return keys;
}

// The keys must already be lower-cased, since only the records' tags are lowered here. Null
// records are dropped, which add_status_button relies on when it dereferences each one.
std::vector<Ref<GlossaryResource>>
AbilityPanel::matching_statuses(const std::vector<Ref<GlossaryResource>>& known_statuses,
                                const std::set<std::string>& keys) {
    std::vector<Ref<GlossaryResource>> out;
    if (keys.empty()) return out;
    for (const Ref<GlossaryResource>& record : known_statuses) {
        if (!record || record->associated_tags.empty()) continue;
        // any_of stops at the first hit, so a record with two matching tags still gives one
        // button.
        const bool match =
            std::any_of(record->associated_tags.begin(), record->associated_tags.end(),
                        [&keys](const std::string& tag) { return keys.count(lower(tag)) > 0; });
        if (match) out.push_back(record);
    }
    return out;
}

// Values stand in EffectIcon order. The tests are case-sensitive and ignore the tag structure:
// "heal:3,magic" lights HEALING and MAGIC, while "Heal:3" lights nothing. Healing also lights for
// the regen status key.
std::array<bool, AbilityPanel::EFFECT_COUNT> AbilityPanel::effect_icons(std::string_view tags) {
    auto has = [tags](std::string_view word) { return tags.find(word) != std::string_view::npos; };
    return {has("damage"),   has("heal") || has(keys::status::REGEN),
            has("physical"), has("magic"),
            has("melee"),    has("ranged")};
}

AbilityPanel::AbilityPanel(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    set_size(Vector2(WIDTH, HEIGHT));
    set_custom_minimum_size(Vector2(WIDTH, HEIGHT));
    build(translations);
    set_process(true);
}

// Runs once, from the constructor. The raw pointers kept in the arrays refer to nodes owned by the
// tree below this panel.
void AbilityPanel::build(engine::TranslationServer& texts) {
    auto* back = add_child(std::make_unique<engine::Panel>("Background"));
    back->set_position(Vector2(0.0f, TAB_HEIGHT));
    back->set_size(Vector2(WIDTH, HEIGHT - TAB_HEIGHT));
    background = back;
    back->set_mouse_filter(MOUSE_FILTER_IGNORE);
    const float tab_width = WIDTH / TAB_COUNT;
    for (int t = 0; t < TAB_COUNT; ++t) {
        auto* button = add_child(std::make_unique<AudioButton>(texts, TAB_NAMES[t]));
        button->set_position(Vector2(tab_width * float(t), 0.0f));
        button->set_size(Vector2(tab_width - 2.0f, TAB_HEIGHT));
        button->set_toggle_mode(true);
        button->set_key(TAB_KEYS[t]);
        // Only switching on changes the tab; the "off" signal of a button is ignored here.
        button->toggled.connect(this, [this, t](bool on) {
            if (on) show_tab(static_cast<Tab>(t));
        });
        tab_buttons[t] = button;

        auto* content = add_child(std::make_unique<engine::Control>(std::string(TAB_NAMES[t]) + "Content"));
        content->set_position(Vector2(2.0f, TAB_HEIGHT + 2.0f));
        content->set_size(Vector2(WIDTH - 4.0f, HEIGHT - TAB_HEIGHT - 4.0f));
        content->set_mouse_filter(MOUSE_FILTER_IGNORE);
        tab_contents[t] = content;

        auto* name = content->add_child(std::make_unique<LocalizedLabel>(texts, "NameLabel"));
        name->set_size(Vector2(WIDTH - 4.0f, 12.0f));
        // The panel makes room for its texts (see flow), so they keep the font's own size.
        name->fit_mode = LocalizedLabel::NONE;
        name->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
        name->set_mouse_filter(MOUSE_FILTER_IGNORE);
        name->add_theme_color_override("font_color", engine::Color(1.0f, 0.84f, 0.0f, 1.0f));
        name_labels[t] = name;

        auto* desc = content->add_child(std::make_unique<LocalizedLabel>(texts, "DescLabel"));
        desc->set_position(Vector2(0.0f, 13.0f));
        desc->set_size(Vector2(WIDTH - 4.0f, 56.0f));
        desc->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
        desc->fit_mode = LocalizedLabel::NONE;
        desc->set_mouse_filter(MOUSE_FILTER_IGNORE);
        desc_labels[t] = desc;

        // The y of 72 is a starting value for this row and the icons; flow replaces it with one
        // measured from the texts.
        auto* row = content->add_child(std::make_unique<engine::HBoxContainer>("StatusHolder"));
        row->set_position(Vector2(0.0f, 72.0f));
        row->set_size(Vector2(110.0f, ROW_HEIGHT));
        status_holders[t] = row;

        // The passive tab has no effect icons, so the two icon arrays belong to the other tabs
        // alone.
        if (t == PASSIVE) continue;
        auto& icons = t == ABILITY ? ability_tags : ultimate_tags;
        for (int i = 0; i < EFFECT_COUNT; ++i) {
            auto* icon =
                content->add_child(std::make_unique<engine::TextureRect>("EffectIcon" + std::to_string(i)));
            // Packs the six icons against the right edge in steps of 13 pixels: the first starts
            // at 290 - 4 - 78 = 208 and the last at 273, clear of the 110-pixel status row on the
            // left.
            icon->set_position(Vector2(WIDTH - 4.0f - 13.0f * float(EFFECT_COUNT - i), 72.0f));
            icon->set_size(Vector2(12.0f, 12.0f));
            icon->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
            // The panel is built before it is in the tree: the tip is written as the icon enters one.
            write_texts_on_entering(*icon,
                                    [icon, tip = ICON_TIPS[i]](const engine::TranslationServer& texts) {
                                        icon->set_tooltip_text(texts.translate(tip));
                                    });
            // Stays hidden until light_icons finds its word in a tag string.
            icon->hide();
            icons[i] = icon;
        }
    }
    // Comes last because show_tab touches the button and content of every tab.
    show_tab(PASSIVE);
}

void AbilityPanel::_enter_tree() {
    // The effect icons' pictures, from the tree's texture cache.
    for (auto* icons : {&ability_tags, &ultimate_tags})
        for (size_t i = 0; i < icons->size(); ++i)
            (*icons)[i]->set_texture(
                load_texture(*this, std::string(engine::path::RES_PREFIX) + ICON_ART[i]));
    // adjust_font_size adds to the current size, so the flag keeps a second entry into the tree
    // from adding the growth again. The glossary window has to be set before entering for this to
    // apply.
    if (glossary_parent_ != nullptr && !fonts_grown_) {
        fonts_grown_ = true;
        for (LocalizedLabel* label : desc_labels)
            adjust_font_size(label, GLOSSARY_FONT_GROWTH);
    }
}

// Keeps the window twice: the interface pointer for calling it and the weak reference to tell
// whether it still exists. A null window, or one without GlossaryInterface, leaves the pointer
// null, and presses then go to the game manager.
void AbilityPanel::set_glossary_parent(engine::Node* window) {
    glossary_node_ = engine::WeakRef<engine::Node>(window);
    glossary_parent_ = dynamic_cast<GlossaryInterface*>(window);
}

void AbilityPanel::adjust_font_size(engine::Control* target_label, int add_or_remove_font_size) {
    if (target_label == nullptr) return;
    target_label->add_theme_font_size_override("font_size", target_label->get_theme_font_size("font_size") +
                                                                add_or_remove_font_size);
}

// Sets the buttons without emitting toggled, so the handlers connected in build don't call back
// into this method.
void AbilityPanel::show_tab(Tab tab) {
    tab_ = tab;
    for (int t = 0; t < TAB_COUNT; ++t) {
        tab_buttons[t]->set_pressed_no_signal(t == tab);
        tab_contents[t]->set_visible(t == tab);
    }
}

// Must be called again after the owner changes a record, the statuses or use_synergy. A null
// record blanks its tab: empty keys for the labels, no status buttons and no lit icons.
void AbilityPanel::set_text() {
    const std::array<Ref<AbilityResource>, TAB_COUNT> shown{passive, use_synergy ? synergy_ability : ability,
                                                            ultimate};
    for (int t = 0; t < TAB_COUNT; ++t) {
        const Ref<AbilityResource>& a = shown[t];
        name_labels[t]->set_key(a ? a->ability_name : std::string());
        desc_labels[t]->set_key(a ? a->ability_desc : std::string());
        create_status_buttons_from_tag_string(status_holders[t], statuses,
                                              a ? a->ability_tags : std::string());
    }
    light_icons(ability_tags, shown[ABILITY]);
    light_icons(ultimate_tags, shown[ULTIMATE]);
    flow();
}

// Measures again each frame while visible, so a text whose height changes after set_text still
// gets its room.
void AbilityPanel::_process(double) {
    if (is_visible_in_tree()) flow();
}

// With a 10-pixel name and an 80-pixel description, the row stands at 92, the content is 104 high
// and the panel 20 + 2 + 104 + 2 = 128. With a 40-pixel description the sum is 88, so HEIGHT keeps
// it at 104.
void AbilityPanel::flow() {
    const auto text_height = [](const LocalizedLabel* label) {
        // An empty label counts as zero, so the parts below it move up instead of leaving a blank
        // line.
        if (label->get_text().empty()) return 0.0f;
        return label->get_layout().size.y;
    };
    float tallest = 0.0f;
    for (int t = 0; t < TAB_COUNT; ++t) {
        LocalizedLabel* name = name_labels[t];
        LocalizedLabel* desc = desc_labels[t];
        const float name_h = text_height(name);
        name->set_size(Vector2(name->get_size().x, name_h));
        desc->set_position(Vector2(0.0f, name_h));
        const float desc_h = text_height(desc);
        desc->set_size(Vector2(desc->get_size().x, desc_h));
        // The status buttons and the effect icons stand below the description.
        const float row_y = name_h + desc_h + 2.0f;
        status_holders[t]->set_position(Vector2(0.0f, row_y));
        for (engine::Node* child : tab_contents[t]->get_children())
            if (auto* icon = dynamic_cast<engine::TextureRect*>(child))
                icon->set_position(Vector2(icon->get_position().x, row_y));
        const float content_h = row_y + ROW_HEIGHT;
        tab_contents[t]->set_size(Vector2(tab_contents[t]->get_size().x, content_h));
        // Hidden tabs count too, so switching tabs doesn't change the panel's height.
        tallest = std::max(tallest, content_h);
    }
    const float height = std::max(HEIGHT, TAB_HEIGHT + 2.0f + tallest + 2.0f);
    background->set_size(Vector2(WIDTH, height - TAB_HEIGHT));
    set_custom_minimum_size(Vector2(WIDTH, height));
    set_size(Vector2(WIDTH, height));
}

void AbilityPanel::light_icons(const std::array<engine::TextureRect*, EFFECT_COUNT>& icons,
                               const Ref<AbilityResource>& a) {
    const std::array<bool, EFFECT_COUNT> lit = effect_icons(a ? std::string_view(a->ability_tags) : "");
    for (int i = 0; i < EFFECT_COUNT; ++i)
        icons[i]->set_visible(lit[i]);
}

void AbilityPanel::create_status_buttons_from_tag_string(
    engine::Control* parent_container, const std::vector<Ref<GlossaryResource>>& known_statuses,
    std::string_view ability_tags_string) {
    fill_status_row(parent_container, matching_statuses(known_statuses, tag_key_set(ability_tags_string)),
                    this, [this](const Ref<GlossaryResource>& status) { open_status_page(status); });
}

// Uses just the dictionary's keys and ignores the values, so a status counts as present whatever
// is stored under it.
void AbilityPanel::create_status_buttons_from_status_array(
    engine::Control* parent_container, const std::vector<Ref<GlossaryResource>>& known_statuses,
    const engine::Dictionary& status_array) {
    std::set<std::string> keys;
    for (const engine::Variant& key : status_array.keys())
        keys.insert(lower(key.as_string()));
    fill_status_row(parent_container, matching_statuses(known_statuses, keys), this,
                    [this](const Ref<GlossaryResource>& status) { open_status_page(status); });
}

// The weak reference is checked before the interface pointer is used, because that pointer isn't
// cleared when the window goes away. With neither a live window nor a game manager, the press does
// nothing.
void AbilityPanel::open_status_page(const Ref<GlossaryResource>& status) {
    if (glossary_parent_ != nullptr && glossary_node_.is_valid()) {
        glossary_parent_->goto_page(engine::Variant(status), false, false, false);
        return;
    }
    if (GameManager* gm = handed_game_manager(game_manager_, "AbilityPanel"))
        gm->show_glossary(engine::Variant(status));
}

// Moves the old buttons out of the row at once, so new ones can take their place, but defers their
// deletion through queue_free. The holder isn't a StatusGlossaryButton, so the loop passes over it
// and later calls reuse it.
void AbilityPanel::clear_row(engine::Control* row) {
    if (row == nullptr) return;
    engine::Node* released = row->get_node_or_null(RELEASED);
    for (engine::Node* child : row->get_children()) {
        if (dynamic_cast<StatusGlossaryButton*>(child) == nullptr) continue;
        if (released == nullptr) released = row->add_child(std::make_unique<engine::Node>(RELEASED));
        std::unique_ptr<engine::Node> owned = row->remove_child(child);
        engine::Node* kept = released->add_child(std::move(owned));
        // Outside a tree a button isn't queued; it stays under the holder, which owns it.
        if (kept->is_inside_tree()) kept->queue_free();
    }
}

// The record must not be null. The handler is connected on behalf of owner and receives the record
// from the button's signal.
void AbilityPanel::add_status_button(engine::Control* row, const Ref<GlossaryResource>& record,
                                     engine::Node* owner,
                                     std::function<void(const Ref<GlossaryResource>&)> on_pressed) {
    auto* button = row->add_child(std::make_unique<StatusGlossaryButton>("Status_" + record->glossary_name));
    button->status_resource = record;
    button->tag_pressed.connect(owner, std::move(on_pressed));
}

} // namespace game
