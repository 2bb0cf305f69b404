/*
 * Draws the ascension overview: a scrolling column of boxes, one per hero, whose cells show what
 * that hero becomes with each partner. Control starts in display_ascensions, which sets a
 * countdown; _process runs it down and calls build_boxes, and each box makes its empty cells as it
 * enters the tree. From then on _physics_process steps the boxes, and each step shows or hides the
 * cells and may fill the next one. The boxes share the window's last_fill_frame, which limits the
 * filling, and a pressed cell goes back to the glossary through goto_page.
 */
#include "scenes/screens/glossary_ascensions_window.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/scene_tree_timer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "interfaces/glossary_interface.h"
#include "resources/hero_gen.h"
#include "resources/keys/stat_keys.h"
#include "resources/mod_loader.h"
#include "resources/portrait_path.h"
#include "resources/record_loader.h"
#include "resources/tree_servers.h"
#include "scenes/managers/ascension_manager.h"
#include "scenes/objects/char_icon.h"
#include "scenes/screens/character_sheet.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Ref;
using engine::Vector2;

namespace {

constexpr Color DIM_GREY{0.412f, 0.412f, 0.412f, 1.0f};
constexpr Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};
constexpr double DIAGNOSTIC_DELAY_SEC = 10.0;

// Either flag opens hero boxes and cells as if unlocked; the parent names in a cell's tooltip
// still follow the recorded progress.
bool debug_unlocks() {
    return GameManager::DEBUG_MODE || GameManager::CHEAT_MODE;
}

// With no picture file found, the icon stays as it was and is not cut.
void show_picture(CharIcon* icon, const CharClass& cls) {
    const std::string file = PortraitPath::class_picture(cls, false, ModLoader::get_mods_directory());
    if (file.empty()) return;
    icon->show_picture_file(file);
    icon->cut();
}

// Without a game manager everything counts as locked.
bool unlocked_in(const GameManager* gm, const std::string& key) {
    return gm != nullptr && gm->progress().glossary_unlocks.has(engine::Variant(key));
}

} // namespace

// --- Cell -------------------------------------------------------------------------------------------

AscendedButton::AscendedButton(std::string name) : engine::Button(std::move(name)) {
    set_custom_minimum_size(Vector2(WIDTH, SIZE + TYPE_HEIGHT));
    set_size(Vector2(WIDTH, SIZE + TYPE_HEIGHT));
    picture = add_child(std::make_unique<CharIcon>("Picture"));
    // Centres the picture above the wider type line: (34 - 24) / 2 leaves 5 on each side.
    picture->set_position(Vector2((WIDTH - SIZE) / 2.0f, 0.0f));
    picture->set_size(Vector2(SIZE, SIZE));
    picture->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    // The picture and the type line ignore the pointer, so hovering and pressing reach the cell
    // itself.
    picture->set_mouse_filter(MOUSE_FILTER_IGNORE);
    type_line = add_child(std::make_unique<engine::Label>("TypeLine"));
    type_line->set_position(Vector2(0.0f, SIZE));
    type_line->set_size(Vector2(WIDTH, TYPE_HEIGHT));
    type_line->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    type_line->set_mouse_filter(MOUSE_FILTER_IGNORE);
    type_line->set_text("???");
    type_line->add_theme_color_override("font_color", DIM_GREY);
    // Until it is filled, the cell lets the pointer pass.
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

void AscendedButton::show_hero(const Ref<CharClass>& target_resource, bool is_unlocked, GameManager* gm) {
    const engine::TranslationServer& texts = tree_texts(*this, "the glossary ascensions window");
    if (!target_resource) return;
    ascended_class = target_resource;
    filled = true;
    unlocked = is_unlocked || debug_unlocks();
    show_picture(picture, *target_resource);
    // Set for locked cells too, so that they still take the pointer and can offer their tooltip.
    set_mouse_filter(MOUSE_FILTER_STOP);
    std::array<std::string, 2> parents{"???", "???"};
    for (size_t i = 0; i < 2 && i < target_resource->saved.ascended_from.size(); ++i) {
        const std::string& name = target_resource->saved.ascended_from[i];
        if (unlocked_in(gm, name)) parents[i] = texts.translate(name);
    }
    const std::string head = unlocked ? texts.translate(target_resource->char_name) : std::string("???");
    set_tooltip_text(head + "\n---\n" + parents[0] + "\n" + parents[1]);
    if (!unlocked) {
        picture->set_modulate(BLACK);
        // fill_step connects the press for locked cells as well; disabling the cell is what keeps
        // a locked class's page from opening.
        set_disabled(true);
    }
    const CharClass& c = *target_resource;
    // The values carry no names, so their order alone tells determine_chara_type which stat each
    // one belongs to.
    const engine::Array scaling{c.growth.str_scaling, c.growth.con_scaling, c.growth.dex_scaling,
                                c.growth.mag_scaling, c.growth.def_scaling, c.growth.mdf_scaling};
    const std::string type = HeroGen::determine_chara_type(scaling, c.growth.preferred_stat);
    // The upper-case form serves both as translation key and as the key of the counts in
    // display_ascensions.
    hero_type = type;
    std::transform(hero_type.begin(), hero_type.end(), hero_type.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    type_line->set_text(type == keys::DEF ? texts.translate("DEFENSE_CHAR_TITLE")
                                          : texts.translate(hero_type));
    // A class of type "none" keeps the grey set in the constructor.
    if (type != "none") {
        type_line->add_theme_color_override("font_color", CharacterSheet::type_colour(type));
    }
}

// --- Hero box ---------------------------------------------------------------------------------------

GlossaryAscensions::GlossaryAscensions(std::string name) : engine::Control(std::move(name)) {
    set_custom_minimum_size(Vector2(300.0f, 36.0f));
    portrait = add_child(std::make_unique<CharIcon>("Portrait"));
    portrait->set_size(Vector2(24.0f, 24.0f));
    portrait->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    title = add_child(std::make_unique<engine::Label>("Title"));
    title->set_position(Vector2(28.0f, 4.0f));
    title->set_size(Vector2(260.0f, 12.0f));
    // An empty strip at the top of the box, used only to test whether the box is in view;
    // _enter_tree makes it taller for an unlocked hero.
    probe = add_child(std::make_unique<engine::Control>("Probe"));
    probe->set_size(Vector2(300.0f, 1.0f));
    probe->set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto* grid = add_child(std::make_unique<engine::GridContainer>("Cells"));
    grid->set_position(Vector2(0.0f, 28.0f));
    grid->set_columns(CELL_COLUMNS);
    grid->add_theme_constant_override("h_separation", int(CELL_GAP));
    grid->add_theme_constant_override("v_separation", int(CELL_GAP));
    cells = grid;
    cells->hide();
}

// Needs hero_resource, overview, unlocked and hero_combinations set beforehand. set_up_ keeps a
// second entry into the tree from adding the cells again.
void GlossaryAscensions::_enter_tree() {
    if (set_up_ || !hero_resource) return;
    set_up_ = true;
    // Set before the lock check, so that jump_to_hero finds locked boxes too.
    char_name = hero_resource->char_name;
    show_picture(portrait, *hero_resource);
    if (debug_unlocks()) unlocked = true;
    // A locked box gets no cells: total stays 0, which makes fill_step return at once.
    if (!unlocked) {
        title->set_text("???");
        portrait->set_modulate(BLACK);
        return;
    }
    title->set_text(tree_texts(*this, "the glossary ascensions window").translate(char_name));
    probe->set_size(Vector2(300.0f, PROBE_HEIGHT));
    std::vector<Ref<CharClass>> partners;
    // The Peasant's only partner is its own class, loaded from its record. If the records or the
    // class can't be had, the box stays without cells.
    if (char_name == PEASANT) {
        if (RecordLoader* records = GameManager::records_of(
                overview != nullptr ? overview->game_manager : nullptr, "the glossary's ascensions"))
            if (Ref<CharClass> peasant = records->load<CharClass>(PEASANT_RECORD))
                partners.push_back(peasant);
    } else {
        // Any other hero is paired with the whole list except itself; only the first entry with
        // its name is removed.
        partners = hero_combinations;
        const auto self = std::find_if(partners.begin(), partners.end(), [this](const Ref<CharClass>& p) {
            return p && p->char_name == char_name;
        });
        if (self != partners.end()) partners.erase(self);
    }
    // The reduced list must be stored back: fill_step uses one index for both hero_combinations
    // and spawned_buttons, so entry i has to be the partner of cell i.
    hero_combinations = partners;
    for (size_t i = 0; i < partners.size(); ++i)
        spawned_buttons.push_back(
            cells->add_child(std::make_unique<AscendedButton>("Cell" + std::to_string(i))));
    total = static_cast<int64_t>(spawned_buttons.size());
    // The box is as tall as its rows of cells (the Peasant's single cell included), so the next
    // box starts below them.
    const int64_t rows = (total + CELL_COLUMNS - 1) / CELL_COLUMNS;
    // Ten partners, for example, give (10 + 7) / 8 = 2 rows, and so a height of 30 + 42 * 2 = 114.
    set_custom_minimum_size(Vector2(
        300.0f, 30.0f + (AscendedButton::SIZE + AscendedButton::TYPE_HEIGHT + CELL_GAP) * float(rows)));
}

// Both rectangles are global, so the scroll offset is already accounted for. A box on a hidden
// page counts as off screen.
bool GlossaryAscensions::probe_on_screen() const {
    if (overview == nullptr || !is_visible_in_tree() || overview->scroller == nullptr) return false;
    return probe->get_global_rect().intersects(overview->scroller->get_global_rect());
}

void GlossaryAscensions::show_ascensions() {
    cells->show();
    keep_spawning = true;
}

// The flags passed are navigating and from_ascension, both true, and is_synergy, false.
void GlossaryAscensions::hero_selected(const Ref<CharClass>& target_hero) {
    if (overview != nullptr && overview->glossary != nullptr)
        overview->glossary->goto_page(engine::Variant(target_hero), true, true, false);
}

// Showing and hiding come before the frame limit, so they take effect even in steps that fill
// nothing. current_index survives hiding, which lets the filling go on from the same cell later.
void GlossaryAscensions::fill_step() {
    if (!unlocked || total == 0) return;
    const bool on = probe_on_screen();
    if (on) {
        show_ascensions();
    } else if (was_on_screen_) {
        cells->hide();
        keep_spawning = false;
    }
    was_on_screen_ = on;
    if (!keep_spawning || current_index >= total) return;
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) return;
    // Several fixed-rate steps can fall within one rendered frame, so the frame number is compared
    // instead of counting steps.
    const auto frame = static_cast<int64_t>(tree->get_frame());
    // One ascended class per rendered frame in the whole overview: each one may compose a sprite and
    // write a cache file.
    if (overview->last_fill_frame == frame) return;
    // Claimed before the class is built, so a combination that yields nothing uses up the frame as
    // well.
    overview->last_fill_frame = frame;
    last_update_frame_ = frame;
    const Ref<CharClass> partner = hero_combinations[static_cast<size_t>(current_index)];
    AscensionManager::ClassArray pair{hero_resource, partner};
    const std::string key = AscensionManager::make_ascension_key(pair);
    AscensionManager* const builder =
        GameManager::ascensions_of(overview->game_manager, "ascensions glossary");
    const Ref<CharClass> ascended =
        builder != nullptr ? builder->build_ascended_charclass(pair) : Ref<CharClass>();
    AscendedButton* cell = spawned_buttons[static_cast<size_t>(current_index)];
    // Advances even when no class was built; otherwise the same failing pair would be tried again
    // and again and block the cells after it. Its cell simply stays empty.
    ++current_index;
    if (!ascended) return;
    // The lock is looked up under the key of the pair, not under the ascended class's name.
    cell->show_hero(ascended, unlocked_in(overview->game_manager, key), overview->game_manager);
    cell->pressed.connect(this, [this, ascended] { hero_selected(ascended); });
    ++overview->cells_filled;
}

// --- Overview ---------------------------------------------------------------------------------------

GlossaryAscensionsWindow::GlossaryAscensionsWindow(std::string name) : engine::Control(std::move(name)) {
    set_size(Vector2(320.0f, 226.0f));
    scroller = add_child(std::make_unique<engine::ScrollContainer>("Scroller"));
    scroller->set_size(Vector2(320.0f, 226.0f));
    box_list = scroller->add_child(std::make_unique<engine::VBoxContainer>("Boxes"));
    auto* cover = add_child(std::make_unique<engine::ColorRect>("LoadingCover"));
    cover->set_size(Vector2(320.0f, 226.0f));
    cover->set_color(Color(0.05f, 0.05f, 0.08f, 1.0f));
    auto* text = cover->add_child(std::make_unique<engine::Label>("Loading"));
    text->set_position(Vector2(120.0f, 100.0f));
    text->set_size(Vector2(100.0f, 14.0f));
    write_texts_on_entering(*text, [text](const engine::TranslationServer& texts) {
        text->set_text(texts.translate("GLOSSARY_LOADING"));
    });
    loading_cover = cover;
    set_process(true);
    set_physics_process(true);
}

// The value -1 means that no build was started yet, so a repeated call neither restarts the
// countdown nor builds twice. Each call made inside the tree also starts a timer that logs how
// many filled cells there are of four types.
void GlossaryAscensionsWindow::display_ascensions() {
    if (!loaded && frames_to_build_ < 0) {
        loading_cover->show();
        frames_to_build_ = 2;
    }
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) return;
    // The window may be gone when the timer fires, so the callback holds it weakly and checks it
    // first.
    const engine::WeakRef<GlossaryAscensionsWindow> self(this);
    tree->create_timer(DIAGNOSTIC_DELAY_SEC, engine::Clock::REAL)->timeout.connect(this, [self] {
        const GlossaryAscensionsWindow* w = self.get();
        if (w == nullptr || w->get_tree() == nullptr) return;
        std::map<std::string, int64_t> counts;
        for (const GlossaryAscensions* box : w->ascension_boxes)
            for (const AscendedButton* cell : box->spawned_buttons)
                if (cell->is_inside_tree()) ++counts[cell->hero_type];
        for (const char* type : {"STR", "DEX", "MAG", "DEF"})
            engine::print(std::string(type) + " Heroes: " + std::to_string(counts[type]));
    });
}

// Goes 2, 1, 0 and builds on reaching 0, then stays there. The frame in between lets the loading
// cover appear before the build, which runs in one go.
void GlossaryAscensionsWindow::_process(double) {
    if (frames_to_build_ > 0 && --frames_to_build_ == 0) build_boxes();
}

// Every field is set before add_child, because the box reads them in _enter_tree as it joins the
// list. Each box gets its own copy of hero_combinations, which it then cuts down.
void GlossaryAscensionsWindow::build_boxes() {
    for (const Ref<CharClass>& hero : hero_list) {
        if (!hero) continue;
        auto box = std::make_unique<GlossaryAscensions>("Box_" + hero->char_name);
        box->hero_resource = hero;
        box->overview = this;
        box->unlocked = unlocked_in(game_manager, hero->char_name);
        box->hero_combinations = hero_combinations;
        ascension_boxes.push_back(box_list->add_child(std::move(box)));
    }
    loaded = true;
    loading_cover->hide();
}

// Boxes are stepped in list order, so the first one in view with empty cells takes the frame and
// upper boxes fill before lower ones. The rest are still stepped, to show or hide their cells.
void GlossaryAscensionsWindow::_physics_process(double) {
    if (!loaded || !is_visible_in_tree()) return;
    for (GlossaryAscensions* box : ascension_boxes)
        box->fill_step();
}

// Does nothing for a hero without a box, or before the boxes are built.
void GlossaryAscensionsWindow::jump_to_hero(const Ref<CharClass>& target_hero) {
    if (!target_hero) return;
    for (GlossaryAscensions* box : ascension_boxes) {
        if (box->char_name == target_hero->char_name) {
            scroller->set_v_scroll(box->get_position().y);
            return;
        }
    }
}

} // namespace game
