/*
 * Builds and runs the screen where a party, a map and its options are chosen and turned into a
 * run. The constructor loads the lists and makes the whole node tree; _ready then fills it from
 * the player's progress and restores the last choice. current_map_resource is the pivot: while it
 * is null the preview shows zeros and a battle cannot be started. The option handlers write
 * straight into the game manager's run and setup state, and set_stats works out the preview from
 * the controls. Start copies the chosen loadout into the setup, creates the heroes and fades to
 * the battle or the route scene.
 */
#include "scenes/screens/party_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/error.h"
#include "engine/core/variant.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/io/resource_loader.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/check_box.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/control.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/adventure_manager_interface.h"
#include "resources/achievement.h"
#include "resources/hero_gen.h"
#include "resources/hero_unlock_table.h"
#include "resources/item_catalog.h"
#include "resources/keys/profile_keys.h"
#include "resources/mod_loader.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "resources/tree_servers.h"
#include "scenes/managers/balance_utils.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/battle_input.h"
#include "scenes/objects/item_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/map_widgets.h"
#include "scenes/objects/party_widgets.h"
#include "scenes/objects/stage_settings.h"
#include "scenes/screens/ascension_figure.h"
#include "scenes/screens/daily_leaderboard.h"
#include "scenes/screens/starting_party.h"
#include "services/audio_manager.h"
#include "services/fade_manager.h"
#include "services/file_manager.h"
#include "services/game_manager.h"
#include "services/steam_manager.h"

namespace game {

using engine::Array;
using engine::Dictionary;
using engine::Variant;
using engine::Vector2;

namespace {

constexpr engine::Color PANEL_COLOR{0.12f, 0.10f, 0.16f, 0.92f};
constexpr engine::Color VEIL_COLOR{0.04f, 0.03f, 0.06f, 0.55f};
// The map column and the preview beside it.
constexpr float LEFT_WIDTH = 256.0f;
// 476 - 256 - 4 = 216: what the map column leaves of the content's width.
constexpr float PREVIEW_WIDTH = 476.0f - LEFT_WIDTH - 4.0f;
// The map's picture, small enough to leave its header row the width of the longest two captions.
constexpr Vector2 PICTURE_SIZE(40, 22);
// Map buttons: three a row, each tall enough for a name on two lines.
constexpr size_t MAP_COLUMNS = 3;
// Three of these with gaps of 4 take 3 * 152 + 2 * 4 = 464, which fits the 472 wide list panel
// from x 8.
constexpr Vector2 MAP_BUTTON(152, 34);
// A mode box with its caption, and its lock just after it.
constexpr float MODE_BOX_WIDTH = 168.0f;
// 8 + 168 + 4 = 180, clear of even the widest caption box.
constexpr float MODE_LOCK_X = 8.0f + MODE_BOX_WIDTH + 4.0f;
// The item-disable grid: sixteen icons a row.
constexpr int ITEM_GRID_COLUMNS = 16;
constexpr int ITEM_GRID_GAP = 4;

bool unlocked(const Dictionary& achievements, std::string_view tag) {
    return HeroUnlockTable::achievement_unlocked(achievements, tag);
}

// Searches inside the tags: "quest3" is found in "map_4_quest3". A missing list gives false and
// entries that are not text are skipped.
bool any_unlocked_contains(const Dictionary& achievements, std::string_view needle) {
    const Variant list = achievements.get(Variant(keys::achievements::UNLOCKED), Variant());
    if (!list.is_array()) return false;
    const Array a = list.as_array();
    std::string lower_needle(needle);
    for (int64_t i = 0; i < a.size(); ++i) {
        if (!a[i].is_text()) continue;
        std::string s = a[i].as_string();
        // The unsigned char parameter matters: std::tolower is undefined for negative values,
        // which a plain char can have for bytes outside ASCII.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (s.find(lower_needle) != std::string::npos) return true;
    }
    return false;
}

// Without a key the label stays empty until a later step gives it its text, as with the map name
// and the numbers of the preview.
LocalizedLabel* make_label(engine::TranslationServer& texts, engine::Node* parent, const char* name,
                           Vector2 at, Vector2 size, const std::string& key = "") {
    // The parent takes ownership through the unique_ptr. The pointer handed back is what the
    // screen keeps in parts_, and it lives as long as the node does.
    auto* l = parent->add_child(std::make_unique<LocalizedLabel>(texts, name));
    l->set_position(at);
    l->set_size(size);
    l->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    if (!key.empty()) l->set_key(key);
    return l;
}

AudioButton* make_button(engine::TranslationServer& texts, engine::Node* parent, const char* name, Vector2 at,
                         Vector2 size, const std::string& key) {
    auto* b = parent->add_child(std::make_unique<AudioButton>(texts, name));
    b->set_position(at);
    b->set_size(size);
    b->set_key(key);
    return b;
}

// Returned as a Control, though the node is a ColorRect. Several callers cast it back with
// static_cast to change its colour, so the type made here must stay a ColorRect.
engine::Control* make_panel(engine::Node* parent, const char* name, Vector2 at, Vector2 size) {
    auto* c = parent->add_child(std::make_unique<engine::ColorRect>(name, PANEL_COLOR));
    c->set_position(at);
    c->set_size(size);
    c->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return c;
}

engine::Control* make_lock(engine::Node* parent, const char* name, Vector2 at,
                           engine::TextureCache* textures) {
    auto* rect = parent->add_child(std::make_unique<engine::TextureRect>(name));
    rect->set_position(at);
    rect->set_size(Vector2(12, 12));
    // Locks let the pointer through to what lies below. The adventure lock is the exception: its
    // creator turns the filter to STOP so that it can show a tooltip.
    rect->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    rect->set_texture(baked_texture(
        textures, engine::path::join(engine::path::RES_PREFIX, "assets/sprites/status/lock.png")));
    return rect;
}

engine::CheckBox* make_box(engine::Node* parent, const char* name, Vector2 at, const std::string& caption,
                           const engine::TranslationServer& texts) {
    // The caption is translated here, once, as the box is built.
    auto* b = parent->add_child(std::make_unique<engine::CheckBox>(name, texts.translate(caption)));
    b->set_position(at);
    b->set_size(Vector2(MODE_BOX_WIDTH, 14));
    return b;
}

// Keeps the order of the list but drops entries that are not text or do not load, so the result
// can be shorter than the list. draw_daily therefore checks the sizes before it uses them.
std::vector<engine::Ref<MapMod>> load_mods(RecordLoader& records, const Variant& list) {
    std::vector<engine::Ref<MapMod>> out;
    if (!list.is_array()) return out;
    const Array a = list.as_array();
    for (int64_t i = 0; i < a.size(); ++i) {
        if (!a[i].is_text()) continue;
        if (engine::Ref<MapMod> mod = records.load<MapMod>(a[i].as_string())) out.push_back(mod);
    }
    return out;
}

} // namespace

// --- Rules ------------------------------------------------------------------------------------------

PartyScreen::MapAccess PartyScreen::map_access(int64_t map_id, const Dictionary& achievements,
                                               bool store_ready) {
    // Endless is open by definition here: _ready makes its button only after its own unlock test
    // has passed.
    if (map_id == ENDLESS_MAP) return {true, ""};
    if (map_id == DAILY_MAP)
        return {store_ready, store_ready ? "" : std::string(SteamManager::DISCONNECTED_TOOLTIP)};
    for (const MapLock& lock : MAP_LOCKS) {
        if (lock.map_id != map_id) continue;
        // A row without an achievement name marks a map that is open from the start.
        if (lock.achievement[0] == '\0') return {true, ""};
        const bool open = unlocked(achievements, lock.achievement);
        return {open, open ? "" : std::string(lock.tooltip)};
    }
    // A map with no row in the table stays closed, with no reason to show.
    return {false, ""};
}

int64_t PartyScreen::max_step_for(const Dictionary& achievements) {
    int64_t top = 1;
    // The lock at index 0 opens step 2, the next one step 3, and so on. The last unlocked entry
    // decides, even when one before it is still closed. With none unlocked the result is 1.
    for (size_t i = 0; i < STEP_LOCKS.size(); ++i)
        if (unlocked(achievements, STEP_LOCKS[i])) top = static_cast<int64_t>(i) + 2;
    return top;
}

// The amount shown is twice the mod's default, the same doubling that Start writes into
// active_map_mods; a default of 10 reads as 20. Change both together, or the text will not match
// the run.
std::string PartyScreen::daily_mod_description(const engine::TranslationServer& texts, const MapMod& mod) {
    // The label's own rule: only a whole "amt" token is filled, never the letters inside a word.
    return LocalizedLabel::replace_placeholders(texts.translate(mod.mod_description), mod.default_value * 2,
                                                LocalizedLabel::UNSET, LocalizedLabel::UNSET,
                                                LocalizedLabel::UNSET);
}

void PartyScreen::remove_duplicates(Array& arr) {
    Array seen;
    int64_t i = 0;
    // The index moves on only when an entry is kept, because after a removal the next entry has
    // taken the same place. A list of a, b, a becomes a, b, with the first occurrence kept.
    while (i < arr.size()) {
        if (seen.has(arr[i])) {
            arr.remove_at(i);
        } else {
            seen.push_back(arr[i]);
            ++i;
        }
    }
}

// --- Life ----------------------------------------------------------------------------------------------

PartyScreen::PartyScreen(ScreenServices services)
    : engine::Node2D("PartyScreen"), services_(std::move(services)) {
    // Checked before anything else in the constructor, so a lacking service is reported under this
    // screen's name.
    services_.require(ScreenServices::GAME | ScreenServices::AUDIO | ScreenServices::STEAM |
                          ScreenServices::FADE,
                      "the party screen");
    load_lists();
    build_layout();
}

// Read-only access for the code that only translates. The build steps fetch the server themselves,
// since the widgets need it as non-const.
const engine::TranslationServer& PartyScreen::texts() const {
    return services_.translations_for("the party screen");
}

// The rank callback captures this while its signal belongs to the Steam service, so the connection
// must not outlast the screen. _exit_tree cuts it as well.
PartyScreen::~PartyScreen() {
    rank_connection_.disconnect();
}

GameManager* PartyScreen::gm() const {
    return services_.game.get();
}

SteamManager* PartyScreen::steam() const {
    return services_.steam.get();
}

// If the loader or the data file is missing the lists simply stay empty. The constructor still
// goes on to build the layout.
void PartyScreen::load_lists() {
    RecordLoader* loader = services_.records_for("the party screen's lists");
    if (loader == nullptr) return;
    RecordLoader& records = *loader;
    const std::optional<Dictionary> lists = engine::ResourceLoader::load_json(LISTS_PATH);
    if (!lists) {
        engine::push_error(std::string("Missing data file: ") + LISTS_PATH);
        return;
    }
    const Variant map_list_value = lists->get(Variant("maps"), Variant());
    if (map_list_value.is_array()) {
        const Array a = map_list_value.as_array();
        for (int64_t i = 0; i < a.size(); ++i)
            if (a[i].is_text())
                if (auto m = records.load<AdventureMap>(a[i].as_string())) maps.push_back(m);
    }
    endless_map = records.load<AdventureMap>(lists->get(Variant("endless_map"), Variant("")).as_string());
    // The disable list names its items; each name is looked up among every item record.
    const Variant items = lists->get(Variant("item_disable_list"), Variant());
    if (items.is_array()) {
        // All item records are loaded once, ahead of the loop, rather than once per name.
        const std::vector<engine::Ref<ItemResource>> item_records =
            ItemCatalog::load(records, ItemCatalog::spawnable_items(records));
        const Array a = items.as_array();
        for (int64_t i = 0; i < a.size(); ++i) {
            if (!a[i].is_text()) continue;
            const std::string name = a[i].as_string();
            const auto found =
                std::find_if(item_records.begin(), item_records.end(),
                             [&](const engine::Ref<ItemResource>& r) { return r->item_name == name; });
            if (found == item_records.end()) {
                // An unknown name is reported and left out, so the grid shows the remaining items.
                // Their order follows the data file, which later decides who gets the allowance
                // first.
                engine::push_error(std::string("Item disable list: no item is named ") + name);
                continue;
            }
            item_disable_list.push_back(*found);
        }
    }
    // The three pools that draw_daily uses: two or more override entries replace the draw from the
    // negative and neutral pools.
    daily_mods_override = load_mods(records, lists->get(Variant("daily_mods_override"), Variant()));
    daily_mods_negative = load_mods(records, lists->get(Variant("daily_mods_negative"), Variant()));
    daily_mods_neutral = load_mods(records, lists->get(Variant("daily_mods_neutral"), Variant()));
}

void PartyScreen::build_layout() {
    build_party();
    auto* ui = create_child<engine::CanvasLayer>("UI");
    ui->set_layer(1);
    auto* root = ui->create_child<engine::Control>("Root");
    ui_root_ = root;
    root->set_size(Vector2(480, 270));
    root->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    // The order of these steps is fixed by their parents: the top bar makes battle_content, the
    // map panel goes into that, and the mode options and the daily panel go into the map panel.
    // The lists come after the preview because they lie over it.
    build_top_bar(root);
    build_map_panel();
    build_mode_options();
    build_daily_panel();
    build_stats_preview();
    build_map_and_quest_lists();
    build_item_disable_screen(root);
}

void PartyScreen::build_party() {
    auto* back = create_child<engine::CanvasLayer>("BackLayer");
    // Layer -1 lies behind the world and the UI's layer 1 in front of it; the hero figures are
    // drawn in between.
    back->set_layer(-1);
    auto* backdrop = back->add_child(std::make_unique<engine::TextureRect>("Backdrop"));
    backdrop->set_size(Vector2(480, 270));
    backdrop->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    backdrop->set_texture(
        baked_texture(services_.textures,
                      engine::path::join(engine::path::RES_PREFIX, "assets/ui/party_screen_backdrop.png")));
    auto* party_strip = make_panel(back, "PartyStrip", Vector2(0, 186), Vector2(480, 84));
    party_strip->set_modulate(engine::Color(1, 1, 1, 0.85f));

    parts_.starting_party = add_child(std::make_unique<StartingParty>(
        services_.game, services_.translations_for("PartyScreen"), "NewStartingParty"));
    // Connected as the party is built, so a signal it sends while generate_heroes runs in _ready
    // already reaches the screen.
    parts_.starting_party->is_roster_valid.connect(
        this, [this](bool v, bool m) { _on_new_starting_party_is_roster_valid(v, m); });
    parts_.starting_party->disabled_items_changed.connect(
        this, [this](Array l) { _on_new_starting_party_disabled_items_changed(l); });
    parts_.starting_party->disable_items_pressed.connect(this, [this] {
        if (parts_.item_disable.screen != nullptr) parts_.item_disable.screen->show();
    });
    parts_.starting_party->expand_pressed.connect(this, [this] { _on_expand_party_button_pressed(); });
    // The roster's backdrop lies under the figures, which are drawn in the world.
    auto* roster_back = make_panel(back, "RosterPanel", Vector2(0, 22), Vector2(480, 162));
    roster_back->hide();
    // The party gets a pointer to a panel that belongs to the back layer. It starts hidden, and
    // _on_expand_party_button_pressed switches it with the roster.
    parts_.starting_party->roster_panel = static_cast<engine::ColorRect*>(roster_back);
}

void PartyScreen::build_top_bar(engine::Control* root) {
    engine::TranslationServer& texts = services_.translations_for("PartyScreen");
    // The top bar: a line of text and the buttons' frames, at the font's own size in every language.
    parts_.battle_toggle = make_button(texts, root, "Battle", Vector2(4, 1), Vector2(80, 20), "PARTY_BATTLE");
    parts_.battle_toggle->set_toggle_mode(true);
    // Pressed before the handler is connected and without a signal, because _on_battle_toggled
    // needs the Start button and the two content nodes, which are made further down.
    parts_.battle_toggle->set_pressed_no_signal(true);
    parts_.battle_toggle->toggled.connect(this, [this](bool on) { _on_battle_toggled(on); });
    parts_.adventure_toggle =
        make_button(texts, root, "Adventure", Vector2(88, 1), Vector2(120, 20), "PARTY_ADVENTURE");
    parts_.adventure_toggle->set_toggle_mode(true);
    parts_.adventure_toggle->toggled.connect(this, [this](bool on) { _on_adventure_toggled(on); });
    // Closed until _ready has found out whether a route scene is registered.
    parts_.adventure_toggle->set_disabled(true);
    // Beside the toggle, not over its caption; pointing at it tells why the adventure is closed.
    make_lock(root, "AdventureLock", Vector2(212, 5), services_.textures)
        ->set_mouse_filter(engine::Control::MOUSE_FILTER_STOP);
    parts_.back_button =
        make_button(texts, root, "BackButton", Vector2(412, 1), Vector2(64, 20), "PARTY_BACK");
    parts_.back_button->pressed.connect(this, [this] { _on_back_button_pressed(); });
    parts_.start_button =
        make_button(texts, root, "StartButton", Vector2(388, 246), Vector2(88, 20), "PARTY_START");
    parts_.start_button->pressed.connect(this, [this] { _on_start_button_pressed(); });

    // The battle and the adventure content fill the same rectangle; the two toggles see to it that
    // only one is shown.
    parts_.battle_content = root->create_child<engine::Control>("BattleContent");
    parts_.battle_content->set_position(Vector2(0, 22));
    parts_.battle_content->set_size(Vector2(480, 162));
    parts_.battle_content->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    parts_.adventure_content = root->create_child<engine::Control>("AdventureContent");
    parts_.adventure_content->set_position(Vector2(0, 22));
    parts_.adventure_content->set_size(Vector2(480, 162));
    parts_.adventure_content->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    make_panel(parts_.adventure_content, "AdventurePanel", Vector2(4, 2), Vector2(472, 158));
    make_label(texts, parts_.adventure_content, "AdventureText", Vector2(12, 10), Vector2(456, 40),
               "PARTY_ADVENTURE_TEXT")
        ->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    parts_.adventure_content->hide();
}

void PartyScreen::build_map_panel() {
    engine::TranslationServer& texts = services_.translations_for("PartyScreen");
    // The panel of a chosen map.
    parts_.map_panel = parts_.battle_content->create_child<engine::Control>("MapPanel");
    parts_.map_panel->set_size(Vector2(LEFT_WIDTH, 160));
    parts_.map_panel->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    make_panel(parts_.map_panel, "MapPanelBack", Vector2(4, 2), Vector2(LEFT_WIDTH - 4, 158));
    parts_.selected_map.map_picture =
        parts_.map_panel->add_child(std::make_unique<engine::TextureRect>("MapPicture"));
    parts_.selected_map.map_picture->set_position(Vector2(8, 6));
    parts_.selected_map.map_picture->set_size(PICTURE_SIZE);
    parts_.selected_map.map_picture->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    parts_.endless_preview = parts_.map_panel->add_child(std::make_unique<EndlessPreview>("EndlessPreview"));
    // Same place and size as the map picture. new_map_selected shows one of the two: this one for
    // the endless and daily maps, the picture for the others.
    parts_.endless_preview->set_position(Vector2(8, 6));
    parts_.endless_preview->set_size(PICTURE_SIZE);
    // A picture that cannot be had is left out, so the preview turns over only those that were
    // found.
    for (const char* picture :
         {"assets/backgrounds/maps/deep_woods_button.png", "assets/backgrounds/maps/dusty_canyon_button.png",
          "assets/backgrounds/maps/lost_caverns_button.png"})
        if (auto t = baked_texture(services_.textures, engine::path::join(engine::path::RES_PREFIX, picture)))
            parts_.endless_preview->textures.push_back(t);
    parts_.endless_preview->hide();
    // 12 + 40 = 52, which leaves 256 - 4 - 52 = 200 for the name and the button row.
    const float beside_picture = 12.0f + PICTURE_SIZE.x;
    parts_.selected_map.map_name_label =
        make_label(texts, parts_.map_panel, "MapNameLabel", Vector2(beside_picture, 4),
                   Vector2(LEFT_WIDTH - 4 - beside_picture, 16));
    parts_.selected_map.map_name_label->fit_mode = LocalizedLabel::NONE;
    // The two buttons side by side, each as wide as its caption.
    auto* map_buttons_row = parts_.map_panel->create_child<engine::HBoxContainer>("MapPanelButtons");
    map_buttons_row->set_position(Vector2(beside_picture, 22));
    map_buttons_row->set_size(Vector2(LEFT_WIDTH - 4 - beside_picture, 20));
    map_buttons_row->add_theme_constant_override("separation", 2);
    map_buttons_row->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    parts_.return_to_map_list = make_button(texts, map_buttons_row, "ReturnToMapList", Vector2(0, 0),
                                            Vector2(40, 20), "PARTY_MAP_LIST");
    parts_.return_to_map_list->fit_mode = AudioButton::NONE;
    parts_.return_to_map_list->pressed.connect(this, [this] { _on_return_to_map_list_pressed(); });
    parts_.show_quests =
        make_button(texts, map_buttons_row, "ShowQuests", Vector2(0, 0), Vector2(40, 20), "PARTY_QUESTS");
    parts_.show_quests->fit_mode = AudioButton::NONE;
    parts_.show_quests->set_toggle_mode(true);
    parts_.show_quests->toggled.connect(this, [this](bool on) { _on_show_quests_toggled(on); });
}

void PartyScreen::build_mode_options() {
    engine::TranslationServer& texts = services_.translations_for("PartyScreen");
    parts_.mode_options = parts_.map_panel->create_child<engine::Control>("ModeOptions");
    parts_.mode_options->set_position(Vector2(0, 44));
    parts_.mode_options->set_size(Vector2(LEFT_WIDTH, 114));
    parts_.mode_options->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    parts_.selected_map.diff_label = make_label(texts, parts_.mode_options, "DiffLabel", Vector2(8, 0),
                                                Vector2(160, 16), "PARTY_DIFFICULTY");
    parts_.selected_map.diff_label->fit_mode = LocalizedLabel::NONE;
    parts_.selected_map.diff_slider =
        parts_.mode_options->add_child(std::make_unique<engine::HSlider>("DiffSlider"));
    parts_.selected_map.diff_slider->set_position(Vector2(8, 17));
    parts_.selected_map.diff_slider->set_size(Vector2(150, 12));
    parts_.selected_map.diff_slider->set_min(1);
    // Only the starting range: new_map_selected widens it to ENDLESS_STEPS for the endless map and
    // narrows it again for the others.
    parts_.selected_map.diff_slider->set_max(NORMAL_STEPS);
    parts_.selected_map.diff_slider->set_step(1);
    parts_.selected_map.diff_slider->set_tick_count(NORMAL_STEPS);
    parts_.selected_map.diff_slider->value_changed.connect(
        this, [this](double v) { _on_diff_slider_value_changed(v); });
    parts_.map_difficulty_indicator =
        parts_.mode_options->add_child(std::make_unique<MapDifficultyIndicator>("MapDifficultyIndicator"));
    parts_.map_difficulty_indicator->set_position(Vector2(164, 19));
    // Lock i stands for step i + 2 and is named after it. Steps lie 37.5 apart on the 150 wide
    // slider and half a lock is 6, so the first lock is at x 8 + 37.5 - 6 = 39.5, centred under
    // its tick.
    for (size_t i = 0; i < parts_.selected_map.diff_locks.size(); ++i)
        parts_.selected_map.diff_locks[i] =
            make_lock(parts_.mode_options, ("DiffLock" + std::to_string(i + 2)).c_str(),
                      Vector2(8.0f + 37.5f * static_cast<float>(i + 1) - 6.0f, 30), services_.textures);
    parts_.selected_map.turbo_box =
        make_box(parts_.mode_options, "TurboBox", Vector2(8, 48), "PARTY_TURBO", texts);
    parts_.selected_map.turbo_box->toggled.connect(this, [this](bool on) { _on_turbo_checkbox_toggled(on); });
    parts_.selected_map.boss_rush_box =
        make_box(parts_.mode_options, "BossRushBox", Vector2(8, 66), "PARTY_BOSS_RUSH", texts);
    parts_.selected_map.boss_rush_box->toggled.connect(
        this, [this](bool on) { _on_boss_rush_checkbox_toggled(on); });
    parts_.selected_map.automode_box =
        make_box(parts_.mode_options, "AutomodeBox", Vector2(8, 84), "PARTY_AUTOMODE", texts);
    parts_.selected_map.automode_box->toggled.connect(this, [this](bool on) { _on_automode_toggled(on); });
    // The indices are a convention shared with other methods: 0 is turbo, 1 boss rush, 2 automode.
    // _ready opens 1 and 2, while new_map_selected switches 0 for each map.
    parts_.selected_map.mode_locks[0] =
        make_lock(parts_.mode_options, "TurboLock", Vector2(MODE_LOCK_X, 49), services_.textures);
    parts_.selected_map.mode_locks[1] =
        make_lock(parts_.mode_options, "BossRushLock", Vector2(MODE_LOCK_X, 67), services_.textures);
    parts_.selected_map.mode_locks[2] =
        make_lock(parts_.mode_options, "AutomodeLock", Vector2(MODE_LOCK_X, 85), services_.textures);
}

void PartyScreen::build_daily_panel() {
    engine::TranslationServer& texts = services_.translations_for("PartyScreen");
    parts_.daily_panel = parts_.map_panel->create_child<engine::Control>("DailyPanel");
    // Takes the same rectangle as the mode options; a daily map shows this panel and any other map
    // shows those.
    parts_.daily_panel->set_position(Vector2(0, 44));
    parts_.daily_panel->set_size(Vector2(LEFT_WIDTH, 114));
    parts_.daily_panel->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    // One line every 16 points: the tallest script's line.
    parts_.daily.date_label =
        make_label(texts, parts_.daily_panel, "DailyDate", Vector2(8, 0), Vector2(LEFT_WIDTH - 12, 16));
    // The time to the next run may take two lines.
    parts_.daily.time_label =
        make_label(texts, parts_.daily_panel, "DailyTime", Vector2(8, 16), Vector2(LEFT_WIDTH - 16, 32));
    parts_.daily.time_label->fit_mode = LocalizedLabel::NONE;
    parts_.daily.time_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    parts_.daily.time_label->set_vertical_alignment(engine::VerticalAlignment::TOP);
    parts_.daily.rank_label = make_label(texts, parts_.daily_panel, "DailyRank", Vector2(8, 49),
                                         Vector2(128, 16), "PARTY_DAILY_RANK");
    parts_.daily.diff_label =
        make_label(texts, parts_.daily_panel, "DailyDiff", Vector2(8, 68), Vector2(128, 16));
    parts_.daily.diff_meter =
        parts_.daily_panel->add_child(std::make_unique<DiffMeter>("DiffMeter", 10, services_.textures));
    parts_.daily.diff_meter->set_position(Vector2(140, 72));
    for (size_t i = 0; i < 2; ++i) {
        // Rows at y 84 and 100. Row 0 holds the first entry of daily_mods and row 1 the second;
        // both are filled when the daily map is chosen.
        const float y = 84.0f + 16.0f * static_cast<float>(i);
        auto* icon = parts_.daily_panel->add_child(
            std::make_unique<engine::TextureRect>("DailyModIcon" + std::to_string(i)));
        icon->set_position(Vector2(8, y));
        icon->set_size(Vector2(16, 16));
        parts_.daily.mod_icons[i] = icon;
        parts_.daily.mod_labels[i] =
            make_label(texts, parts_.daily_panel, ("DailyModName" + std::to_string(i)).c_str(),
                       Vector2(28, y), Vector2(LEFT_WIDTH - 32, 16));
    }
    // Below the time's second line (16 to 48).
    parts_.show_leaderboard = make_button(texts, parts_.daily_panel, "ShowLeaderboard", Vector2(140, 49),
                                          Vector2(112, 20), "PARTY_LEADERBOARD");
    parts_.show_leaderboard->pressed.connect(this, [this] { _on_show_leaderboard_pressed(); });
    parts_.daily_panel->hide();
    parts_.map_panel->hide();
}

void PartyScreen::build_stats_preview() {
    engine::TranslationServer& texts = services_.translations_for("PartyScreen");
    // What the difficulty and turbo change.
    auto* preview = parts_.battle_content->create_child<engine::Control>("StatsPreview");
    // Kept apart from parts_ so that show_preview can hide and show the whole block.
    stats_preview_ = preview;
    preview->set_position(Vector2(LEFT_WIDTH + 4, 0));
    preview->set_size(Vector2(PREVIEW_WIDTH, 160));
    preview->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    preview->hide();
    make_panel(preview, "PreviewBack", Vector2(0, 2), Vector2(PREVIEW_WIDTH, 158));
    // The order is a contract with set_stats, which addresses the numbers by index: 0 mobs, 1
    // bosses, 2 speed, 3 gems, 4 experience, 5 coins. The names below must stay in step with it.
    const std::array<const char*, 6> captions{"PARTY_MOB_STATS",  "PARTY_BOSS_STATS", "PARTY_ENEMY_SPEED",
                                              "PARTY_SKILL_GEMS", "PARTY_EXPERIENCE", "PARTY_COINS"};
    const std::array<const char*, 6> names{"MobStats",  "BossStats",  "EnemySpeed",
                                           "SkillGems", "Experience", "Coins"};
    for (size_t i = 0; i < 6; ++i) {
        // Six rows, 22 apart, from y 10 to y 120.
        const float y = 10.0f + 22.0f * static_cast<float>(i);
        make_label(texts, preview, (std::string(names[i]) + "Caption").c_str(), Vector2(6, y),
                   Vector2(PREVIEW_WIDTH - 58, 16), captions[i])
            ->fit_mode = LocalizedLabel::NONE;
        parts_.stat_labels[i] =
            make_label(texts, preview, names[i], Vector2(PREVIEW_WIDTH - 50, y), Vector2(46, 16));
        parts_.stat_labels[i]->fit_mode = LocalizedLabel::NONE;
        parts_.stat_labels[i]->set_horizontal_alignment(engine::HorizontalAlignment::RIGHT);
    }

    // The veil over the options until a map is chosen.
    parts_.block_box = preview->add_child(std::make_unique<engine::ColorRect>("BlockBox", VEIL_COLOR));
    parts_.block_box->set_position(Vector2(0, 2));
    parts_.block_box->set_size(Vector2(PREVIEW_WIDTH, 158));
    parts_.block_box->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
}

void PartyScreen::build_map_and_quest_lists() {
    engine::TranslationServer& texts = services_.translations_for("PartyScreen");
    // The map list: until a map is chosen it has the whole width, over the veiled preview.
    parts_.map_list = parts_.battle_content->create_child<engine::Control>("MapList");
    parts_.map_list->set_size(Vector2(476, 160));
    parts_.map_list->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto* list_back = make_panel(parts_.map_list, "MapListPanel", Vector2(4, 2), Vector2(472, 158));
    // The panel's usual colour is slightly see-through; at full alpha nothing below shows between
    // the map buttons.
    static_cast<engine::ColorRect*>(list_back)->set_color(PANEL_COLOR.with_alpha(1.0f));
    make_label(texts, parts_.map_list, "MapListTitle", Vector2(8, 3), Vector2(464, 16), "PARTY_PICK_MAP");

    // The quest list, drawn after the preview it lies over.
    parts_.quest_box = parts_.battle_content->add_child(
        std::make_unique<QuestBox>(services_.translations_for("PartyScreen")));
    // Over the options and the preview beside them: every quest has the whole width for its lines.
    parts_.quest_box->set_position(Vector2(0, 42));
    parts_.quest_box->set_size(Vector2(476, 116));
    parts_.quest_box->row_width = 452.0f;
    // Opaque and taking the pointer: the options below neither show through nor take clicks.
    auto* quest_back = make_panel(parts_.quest_box, "QuestBack", Vector2(4, 0), Vector2(472, 118));
    static_cast<engine::ColorRect*>(quest_back)->set_color(PANEL_COLOR.with_alpha(1.0f));
    quest_back->set_mouse_filter(engine::Control::MOUSE_FILTER_STOP);
    // make_panel adds the back as the last child, which would draw it over the others. At index 0
    // it lies behind them.
    parts_.quest_box->move_child(quest_back, 0);
    parts_.quest_box->hide();
}

void PartyScreen::build_item_disable_screen(engine::Control* root) {
    engine::TranslationServer& texts = services_.translations_for("PartyScreen");
    // The item-disable screen: a window over the dimmed screen, which takes no click meanwhile.
    constexpr Vector2 ITEMS_AT(20, 24);
    constexpr float ITEMS_WIDTH = 440.0f;
    parts_.item_disable.screen = root->create_child<engine::Control>("ItemDisableScreen");
    parts_.item_disable.screen->set_size(Vector2(480, 270));
    parts_.item_disable.screen->add_child(std::make_unique<engine::ColorRect>("ItemDisableCover", VEIL_COLOR))
        ->set_size(Vector2(480, 270));
    // Opaque, so the screen below does not show between the icons.
    auto* item_back =
        make_panel(parts_.item_disable.screen, "ItemDisableBack", ITEMS_AT, Vector2(ITEMS_WIDTH, 220));
    static_cast<engine::ColorRect*>(item_back)->set_color(PANEL_COLOR.with_alpha(1.0f));
    // Set by show_item_allowance, which puts the remaining count after the translated caption.
    parts_.item_disable.allowance_label = make_label(texts, parts_.item_disable.screen, "ItemAllowance",
                                                     ITEMS_AT + Vector2(8, 3), Vector2(ITEMS_WIDTH - 96, 16));
    parts_.item_disable.allowance_label->fit_mode = LocalizedLabel::NONE;
    auto* close = make_button(texts, parts_.item_disable.screen, "CloseButton",
                              ITEMS_AT + Vector2(ITEMS_WIDTH - 84, 2), Vector2(80, 20), "Close");
    close->pressed.connect(this, [this] { _on_close_button_pressed(); });
    parts_.item_disable.grid =
        parts_.item_disable.screen->create_child<engine::GridContainer>("ItemGridContent");
    parts_.item_disable.grid->set_columns(ITEM_GRID_COLUMNS);
    parts_.item_disable.grid->add_theme_constant_override("h_separation", ITEM_GRID_GAP);
    parts_.item_disable.grid->add_theme_constant_override("v_separation", ITEM_GRID_GAP);
    // Sixteen icons have only fifteen gaps between them, 15 * 4 = 60. Below, the remainder of the
    // width is halved and rounded down, so the icons start on a whole pixel.
    const float grid_width = ITEM_GRID_COLUMNS * ItemIcon::SIZE + (ITEM_GRID_COLUMNS - 1) * ITEM_GRID_GAP;
    parts_.item_disable.grid->set_position(ITEMS_AT +
                                           Vector2(std::floor((ITEMS_WIDTH - grid_width) / 2.0f), 26));
    parts_.item_disable.grid->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    parts_.item_disable.screen->hide();
}

void PartyScreen::add_map_button(const engine::Ref<AdventureMap>& map, bool open,
                                 const std::string& tooltip) {
    // The place follows from how many buttons exist already, so the order of the calls is the
    // order on screen. The fifth one has index 4: column 1 and row 1, which gives x 8 + 156 = 164
    // and y 20 + 35 = 55.
    const size_t index = parts_.map_buttons.size();
    const float x = 8.0f + (MAP_BUTTON.x + 4.0f) * static_cast<float>(index % MAP_COLUMNS);
    const float y = 20.0f + (MAP_BUTTON.y + 1.0f) * static_cast<float>(index / MAP_COLUMNS);
    // The map and the size first: the button lays out its name and marks as it enters the list.
    auto made = std::make_unique<MapButton>(services_.translations_for("PartyScreen"),
                                            "MapButton" + std::to_string(map->map_id));
    made->map_resource = map;
    made->set_position(Vector2(x, y));
    made->set_size(MAP_BUTTON);
    auto* b = parts_.map_list->add_child(std::move(made));
    // A closed map still gets its button, marked as locked and with the reason as its tooltip.
    if (!open) {
        b->set_tooltip(tooltip);
        b->set_locked(true);
    }
    b->map_selected.connect(this, [this](engine::Ref<AdventureMap> target) { new_map_selected(target); });
    parts_.map_buttons.push_back(b);
}

void PartyScreen::_ready() {
    engine::Node2D::_ready();
    GameManager* g = gm();
    // Without a game manager there is no progress to read, and the screen stays as the constructor
    // built it.
    if (g == nullptr) return;
    // 1. The mode, and today's rank.
    g->run().game_mode = GameManager::BATTLE;
    if (SteamManager* s = steam()) {
        // Connected before the request goes out, so that even an immediate answer is received.
        rank_connection_ = s->daily_player_rank_received.connect(
            this, [this](bool f, int64_t r, int64_t sc) { got_player_rank(f, r, sc); });
        s->request_player_rank_today();
    }
    // 2. Music.
    if (AudioManager* audio = services_.audio.get()) audio->play_music(MUSIC);
    // 3. The hero-unlock table sorts its classes into the roster's unlocked and locked figures.
    // Every hero class but the summon-only ones.
    all_heroes.clear();
    for (const auto& cls : g->classes().hero_resources)
        if (cls && std::find(SUMMON_ONLY.begin(), SUMMON_ONLY.end(), cls->char_name) == SUMMON_ONLY.end())
            all_heroes.push_back(cls);
    // The starting classes go in first and so lead the roster, whatever the player has achieved.
    for (const auto& cls : all_heroes) {
        if (!cls) continue;
        for (std::string_view start : HeroUnlockTable::STARTING_CLASSES)
            if (cls->char_name == start) unlocked_heroes.push_back(cls);
    }
    // The table's open rows are gathered on their own and appended after the starting classes,
    // which keeps both groups in order.
    std::vector<engine::Ref<CharClass>> table_unlocked;
    for (const HeroUnlockTable::Row& row : HeroUnlockTable::ROWS) {
        // Rows whose class has no record yet are passed over rather than shown as another class.
        auto it = std::find_if(all_heroes.begin(), all_heroes.end(), [&](const engine::Ref<CharClass>& c) {
            return c && c->char_name == row.char_name;
        });
        if (it == all_heroes.end()) continue;
        // A row whose class exists ends up in exactly one of the two lists. Debug mode counts each
        // of them as fulfilled.
        const bool holds = GameManager::DEBUG_MODE ||
                           HeroUnlockTable::holds(row, g->progress().achievements, g->progress().skill_tags);
        (holds ? table_unlocked : locked_heroes).push_back(*it);
    }
    unlocked_heroes.insert(unlocked_heroes.end(), table_unlocked.begin(), table_unlocked.end());
    // Classes that are neither starting ones nor in the table. They join the locked figures of the
    // roster, so a hero without an unlock rule is still seen.
    std::vector<engine::Ref<CharClass>> rest;
    for (const auto& cls : all_heroes) {
        const auto in = [&](const std::vector<engine::Ref<CharClass>>& l) {
            return std::find(l.begin(), l.end(), cls) != l.end();
        };
        if (cls && !in(unlocked_heroes) && !in(locked_heroes)) rest.push_back(cls);
    }
    // 4. Hero mods are read again on every visit.
    if (RecordLoader* records = services_.records_for("the party screen's hero mods"))
        g->classes().mod_heroes = ModLoader::load_modded_heroes(*records);
    // 5. The roster.
    parts_.starting_party->unlocked_heroes = unlocked_heroes;
    // Mod heroes are added only to the party's copy; the screen's own unlocked_heroes keeps the
    // regular classes.
    parts_.starting_party->unlocked_heroes.insert(parts_.starting_party->unlocked_heroes.end(),
                                                  g->classes().mod_heroes.begin(),
                                                  g->classes().mod_heroes.end());
    parts_.starting_party->locked_heroes = locked_heroes;
    parts_.starting_party->locked_heroes.insert(parts_.starting_party->locked_heroes.end(), rest.begin(),
                                                rest.end());
    // Comes after both lists are complete, since the figures are made from them.
    parts_.starting_party->generate_heroes();
    // 6. and 7. The endless map.
    if (!g->progress().endless_unlocked && any_unlocked_contains(g->progress().achievements, "quest3"))
        g->progress().endless_unlocked = true;
    // Its button is made before those of the other maps and therefore takes the first place in the
    // list. endless_map may be null when its record did not load.
    if ((unlocked(g->progress().achievements, "map_11_quest2") || g->progress().endless_unlocked ||
         GameManager::DEBUG_MODE) &&
        endless_map)
        add_map_button(endless_map, true, "");
    // 8. The maps.
    SteamManager* s = steam();
    const bool store_ready = s != nullptr && s->is_steam_ready();
    for (const auto& map : maps) {
        // The daily map is left out entirely on Mobile rather than shown as locked.
        if (map->map_id == DAILY_MAP && g->session().system == "Mobile") continue;
        MapAccess access = map_access(map->map_id, g->progress().achievements, store_ready);
        // Debug mode opens every listed map but the daily one, which still depends on the store
        // connection.
        if (GameManager::DEBUG_MODE && map->map_id != DAILY_MAP) access.open = true;
        add_map_button(map, access.open, access.tooltip);
    }
    // 9. and 10. The difficulty cap and the mode options.
    get_max_diff();
    // Everything is closed first and then opened by achievement. Turbo is not opened here, because
    // it depends on the map and new_map_selected decides it.
    for (engine::CheckBox* box :
         {parts_.selected_map.turbo_box, parts_.selected_map.boss_rush_box, parts_.selected_map.automode_box})
        box->set_disabled(true);
    for (engine::Control* lock : parts_.selected_map.mode_locks)
        lock->show();
    if (unlocked(g->progress().achievements, "boss_rush") || GameManager::DEBUG_MODE ||
        GameManager::CHEAT_MODE) {
        parts_.selected_map.boss_rush_box->set_disabled(false);
        parts_.selected_map.mode_locks[1]->hide();
    }
    if (unlocked(g->progress().achievements, "wave_100_endless") || GameManager::DEBUG_MODE ||
        GameManager::CHEAT_MODE) {
        parts_.selected_map.automode_box->set_disabled(false);
        parts_.selected_map.mode_locks[2]->hide();
    }
    // 11. Adventure, while the game has a route screen to start it on (a Start that leads nowhere
    // would leave the player on this screen with nothing said).
    const engine::SceneRegistry* scenes = tree_scenes(*this, "PartyScreen");
    const bool adventure_ready = scenes != nullptr && scenes->has_scene(ROUTE_SCENE);
    parts_.adventure_toggle->set_disabled(!adventure_ready);
    const std::string locked_reason =
        adventure_ready ? std::string() : texts().translate(ADVENTURE_LOCKED_TOOLTIP);
    parts_.adventure_toggle->set_tooltip_text(locked_reason);
    // The lock is not kept in parts_ but looked up by its name, which has to match the one given
    // in build_top_bar.
    if (auto* lock = parts_.adventure_toggle->get_parent()->get_node_or_null("AdventureLock")) {
        if (auto* c = dynamic_cast<engine::Control*>(lock)) {
            c->set_visible(!adventure_ready);
            c->set_tooltip_text(locked_reason);
        }
    }
    // 12. Start waits for a map.
    set_start(false, "Pick a map!");
    parts_.map_difficulty_indicator->change_diff(1);
    // 13. The last choice.
    if (g->setup().last_mode_select == 1 && adventure_ready) {
        // Both toggles are set silently and the handler is called once by hand, so the switch runs
        // a single time and the battle handler not at all.
        parts_.adventure_toggle->set_pressed_no_signal(true);
        parts_.battle_toggle->set_pressed_no_signal(false);
        _on_adventure_toggled(true);
    } else {
        restore_boxes(true);
    }
    // 14. The item-disable allowance.
    if (g->progress().skill_tags.has(Variant("item_disables"))) {
        // A negative stored value counts as 0. The allowance left starts at the full amount.
        max_item_disables = std::max<int64_t>(
            0, g->progress().skill_tags.get(Variant("item_disables"), Variant(int64_t{0})).as_int());
        item_disables_remaining = max_item_disables;
    }
    // No map is chosen yet, so this fills the preview with +0%.
    set_stats();
}

void PartyScreen::_exit_tree() {
    rank_connection_.disconnect();
    engine::Node2D::_exit_tree();
}

void PartyScreen::restore_boxes(bool with_difficulty) {
    GameManager* g = gm();
    if (g == nullptr) return;
    const Dictionary& last = g->setup().last_game_settings;
    const int64_t diff = last.get(Variant(keys::last_game::DIFFICULTY), Variant(int64_t{0})).as_int();
    // At set-up the slider handler applies the cap; on a map a value above the cap is not restored.
    if (with_difficulty && diff > 0 && (!current_map_resource || diff <= max_difficulty_unlocked)) {
        // Set silently and then passed to the handler, so the handler runs even when the slider
        // already stood at that value. It gets the stored number itself and brings it down to the
        // cap if needed.
        parts_.selected_map.diff_slider->set_value_no_signal(
            static_cast<double>(std::min<int64_t>(diff, ENDLESS_STEPS)));
        _on_diff_slider_value_changed(static_cast<double>(diff));
    }
    // Only ever ticks a box: a stored false leaves it as it is. A disabled box is passed over, so
    // an option that is locked now does not come back from an earlier game.
    const auto press = [&](engine::CheckBox* box, std::string_view key) {
        if (last.get(Variant(key), Variant(false)).as_bool() && !box->is_disabled()) box->set_pressed(true);
    };
    press(parts_.selected_map.turbo_box, keys::last_game::TURBO_MODE);
    press(parts_.selected_map.boss_rush_box, keys::last_game::BOSS_RUSH);
    press(parts_.selected_map.automode_box, keys::last_game::IDLE_MODE);
}

// --- Maps and difficulty ----------------------------------------------------------------------------------

void PartyScreen::new_map_selected(const engine::Ref<AdventureMap>& target_map) {
    GameManager* g = gm();
    if (g == nullptr || !target_map) return;
    parts_.block_box->hide();
    parts_.selected_map.turbo_box->set_pressed(false);
    parts_.selected_map.boss_rush_box->set_pressed(false);
    // Called directly as well, so the run's flags are cleared without depending on whether the
    // boxes above send a signal.
    _on_turbo_checkbox_toggled(false);
    _on_boss_rush_checkbox_toggled(false);
    // The quest box: one ticked or open line per quest of the map.
    parts_.quest_box->setup_from_map(target_map,
                                     gm() != nullptr ? gm()->progress().achievements : Dictionary());
    parts_.quest_box->deactivate_check_boxes();
    const bool daily = target_map->map_id == DAILY_MAP;
    if (daily) {
        // Closes a quest list left open by the previous map. It also shows the mode options again,
        // so hiding them for the daily map has to come later.
        _on_show_quests_toggled(false);
        parts_.show_quests->set_pressed_no_signal(false);
        parts_.show_quests->hide();
        g->run().daily_run = true;
        if (SteamManager* s = steam()) {
            // Called before draw_daily takes the difficulty and the mods from the game's random
            // streams.
            s->get_daily_seed_utc();
            s->set_battle_leaderboard_on_battle_start();
        }
        draw_daily();
        // The label receives finished text instead of a key, since the number has to follow the
        // translated caption.
        parts_.daily.diff_label->set_key(texts().translate("PARTY_DIFFICULTY") + " " +
                                         std::to_string(daily_diff));
        parts_.daily.diff_meter->change_diff(daily_diff);
        if (SteamManager* s = steam()) {
            parts_.daily.date_label->set_key(s->get_current_daily_run_date_text());
            parts_.daily.time_label->set_key(s->get_time_until_next_daily_run_text());
        }
        for (size_t i = 0; i < 2; ++i) {
            const engine::Ref<MapMod>& mod = daily_mods[i];
            // A pool without entries leaves its slot empty; that row is then not touched.
            if (!mod) continue;
            parts_.daily.mod_icons[i]->set_texture(
                AscensionFigure::texture_of(*this, Variant(mod->mod_icon)));
            parts_.daily.mod_icons[i]->set_tooltip_text(daily_mod_texts[i]);
            parts_.daily.mod_labels[i]->set_key(mod->mod_name);
            parts_.daily.mod_labels[i]->set_tooltip_text(daily_mod_texts[i]);
        }
        parts_.endless_preview->show();
        parts_.endless_preview->show_stars();
        parts_.selected_map.map_picture->hide();
        parts_.mode_options->hide();
        parts_.daily_panel->show();
    } else {
        g->run().daily_run = false;
        parts_.show_quests->show();
        if (target_map->map_id == ENDLESS_MAP) {
            for (engine::Control* lock : parts_.selected_map.diff_locks)
                lock->hide();
            // The endless map ignores the step achievements: all its steps are open and the locks
            // go away. get_max_diff brings the normal cap back when another map is chosen.
            max_difficulty_unlocked = ENDLESS_STEPS;
            parts_.selected_map.diff_slider->set_max(ENDLESS_STEPS);
            parts_.selected_map.diff_slider->set_tick_count(ENDLESS_STEPS);
            parts_.endless_preview->show();
            parts_.endless_preview->hide_stars();
            parts_.selected_map.map_picture->hide();
        } else {
            // A step from the endless range is lowered silently before the maximum shrinks. That
            // way the slider's handler does not run while the endless cap is still in force.
            if (parts_.selected_map.diff_slider->get_value() > NORMAL_STEPS)
                parts_.selected_map.diff_slider->set_value_no_signal(NORMAL_STEPS);
            parts_.selected_map.diff_slider->set_max(NORMAL_STEPS);
            parts_.selected_map.diff_slider->set_tick_count(NORMAL_STEPS);
            // Computes cap and locks anew from the achievements, as the endless map may have
            // replaced both.
            get_max_diff();
            parts_.endless_preview->hide();
            parts_.selected_map.map_picture->show();
        }
        parts_.selected_map.map_picture->set_texture(
            AscensionFigure::texture_of(*this, Variant(target_map->battle_map_texture)));
        parts_.mode_options->show();
        parts_.daily_panel->hide();
    }
    // Set before check_valid_party, because in battle mode the handler of is_roster_valid opens
    // Start only when a map is present.
    current_map_resource = target_map;
    current_map = target_map->map_id;
    parts_.map_difficulty_indicator->change_map(current_map);
    parts_.selected_map.map_name_label->set_key(target_map->map_name);
    parts_.starting_party->check_valid_party();
    parts_.map_panel->show();
    parts_.map_list->hide();
    // Follows the two visibility changes above, since it reads whether the map panel is shown.
    show_preview();
    set_stats();
    // Turbo opens with the map's third quest, and always on the endless map.
    parts_.selected_map.turbo_box->set_pressed(false);
    const bool turbo_open =
        target_map->map_id == ENDLESS_MAP ||
        unlocked(g->progress().achievements, "map_" + std::to_string(target_map->map_id) + "_quest3");
    // Decided before restore_boxes, which leaves a disabled box alone. Otherwise a stored turbo
    // setting could be ticked on a map where it is still closed.
    parts_.selected_map.turbo_box->set_disabled(!turbo_open);
    parts_.selected_map.mode_locks[0]->set_visible(!turbo_open);
    // The daily run has its own difficulty and no options to choose, so the stored ones are not
    // brought back.
    if (!daily) restore_boxes(true);
}

void PartyScreen::draw_daily() {
    RNG* streams = GameManager::rng_of(gm(), "the party screen");
    if (streams == nullptr) return;
    RNG& rng = *streams;
    daily_diff = rng.get_daily_diff();
    // With two override entries the pools are not drawn from at all; a single entry is ignored.
    if (daily_mods_override.size() >= 2) {
        daily_mods = {daily_mods_override[0], daily_mods_override[1]};
    } else {
        // Draws an index rather than a mod, as the random stream picks from an Array. An empty
        // pool gives a null mod and uses up no draw.
        const auto pick = [&rng](const std::vector<engine::Ref<MapMod>>& pool) -> engine::Ref<MapMod> {
            if (pool.empty()) return {};
            Array indices;
            for (size_t i = 0; i < pool.size(); ++i)
                indices.push_back(Variant(static_cast<int64_t>(i)));
            return pool[static_cast<size_t>(rng.pick_random(RNG::BATTLE, indices).as_int())];
        };
        // Both picks use the same stream, so their order is part of the result: swapped, the same
        // seed would give other mods.
        daily_mods[0] = pick(daily_mods_negative);
        daily_mods[1] = pick(daily_mods_neutral);
    }
    for (size_t i = 0; i < 2; ++i)
        daily_mod_texts[i] = daily_mods[i] ? daily_mod_description(texts(), *daily_mods[i]) : std::string();
}

// The lower bound of 1 matters to set_stats, which uses this value minus one as an index into
// STEP_ADDITIONS.
int64_t PartyScreen::slider_step() const {
    return std::clamp<int64_t>(static_cast<int64_t>(parts_.selected_map.diff_slider->get_value()), 1,
                               ENDLESS_STEPS);
}

void PartyScreen::get_max_diff() {
    GameManager* g = gm();
    // Without a game manager the empty achievements give a cap of 1.
    const Dictionary achievements = g != nullptr ? g->progress().achievements : Dictionary();
    max_difficulty_unlocked = max_step_for(achievements);
    for (size_t i = 0; i < parts_.selected_map.diff_locks.size(); ++i)
        parts_.selected_map.diff_locks[i]->set_visible(!unlocked(achievements, STEP_LOCKS[i]));
    // Goes through set_value and not the silent form, so that the handler stores the lowered step
    // and refreshes the preview.
    if (parts_.selected_map.diff_slider->get_value() > static_cast<double>(max_difficulty_unlocked))
        parts_.selected_map.diff_slider->set_value(static_cast<double>(max_difficulty_unlocked));
}

void PartyScreen::_on_diff_slider_value_changed(double value) {
    // A value above the cap is not stored: the slider is set back, and that change comes here
    // again with an allowed value. With a cap of 3 and a value of 5, the second call stores 3.
    if (value > static_cast<double>(max_difficulty_unlocked)) {
        parts_.selected_map.diff_slider->set_value(static_cast<double>(max_difficulty_unlocked));
        return;
    }
    parts_.map_difficulty_indicator->change_diff(value);
    // Kept in the setup at every change, so restore_boxes finds the step again when another map is
    // chosen.
    if (GameManager* g = gm())
        g->setup().last_game_settings.set(Variant(keys::last_game::DIFFICULTY),
                                          Variant(static_cast<int64_t>(value)));
    set_stats();
}

void PartyScreen::set_stats() {
    const auto show = [this](size_t i, int64_t percent) {
        parts_.stat_labels[i]->set_key("+" + std::to_string(percent) + "%");
    };
    // Before a map is chosen all six lines read +0%.
    if (!current_map_resource) {
        for (size_t i = 0; i < parts_.stat_labels.size(); ++i)
            show(i, 0);
        return;
    }
    int64_t d = 0;
    if (current_map_resource->map_id == DAILY_MAP) {
        d = daily_diff;
        // A daily run shows no bonus to experience or coins, while turbo adds to both on the other
        // maps.
        show(4, 0);
        show(5, 0);
        // The extra applies only once got_player_rank has found no rank for today. It raises the
        // difficulty used for the gems alone; d itself stays as it is for the enemy lines.
        show(3, BalanceUtils::skill_gems_bonus_percent(first_daily ? d + FIRST_DAILY_GEM_BONUS : d));
    } else {
        // The map's base is rounded down before the step's addition. A base of 2.7 at step 1
        // counts as 2 plus the first entry of STEP_ADDITIONS.
        d = static_cast<int64_t>(std::floor(current_map_resource->base_difficulty)) +
            STEP_ADDITIONS[static_cast<size_t>(slider_step() - 1)];
        const int64_t turbo = parts_.selected_map.turbo_box->is_pressed() ? 50 : 0;
        show(4, turbo);
        show(5, turbo);
        show(3, BalanceUtils::skill_gems_bonus_percent(d));
    }
    // The enemy lines use the same formulas for daily and other maps; only the way d is found
    // differs.
    show(0, BalanceUtils::mob_stat_bonus_percent(d));
    show(1, BalanceUtils::boss_stat_bonus_percent(d));
    show(2, BalanceUtils::enemy_speed_bonus_percent(d));
}

// --- Options -----------------------------------------------------------------------------------------------

void PartyScreen::_on_turbo_checkbox_toggled(bool toggled_on) {
    if (GameManager* g = gm()) g->run().turbo_mode = toggled_on;
    // Turbo is part of the preview: experience and coins change by 50 percent with it.
    set_stats();
}

void PartyScreen::_on_boss_rush_checkbox_toggled(bool toggled_on) {
    // No refresh here or in the automode handler, because set_stats reads neither option.
    if (GameManager* g = gm()) g->run().boss_rush = toggled_on;
}

void PartyScreen::_on_automode_toggled(bool toggled_on) {
    if (GameManager* g = gm()) g->run().idle_mode = toggled_on;
}

void PartyScreen::_on_show_quests_toggled(bool toggled_on) {
    parts_.quest_box->set_visible(toggled_on);
    // The list takes the place of the options and the preview while it is open.
    parts_.mode_options->set_visible(!toggled_on);
    // Called after the quest box has changed, since the preview's visibility depends on it.
    show_preview();
}

void PartyScreen::show_preview() {
    // The map list has the whole width; a chosen map shares it with the preview, unless its quests
    // are open over both.
    if (stats_preview_ != nullptr)
        stats_preview_->set_visible(parts_.map_panel->is_visible() && !parts_.quest_box->is_visible());
}

void PartyScreen::_on_show_leaderboard_pressed() {
    if (ui_root_ == nullptr) return;
    // Added to the UI root rather than to the daily panel, so it is not bound to that panel's
    // place.
    ui_root_->add_child(DailyLeaderboard::create(services_.steam, services_.translations_for("PartyScreen")));
}

void PartyScreen::_on_return_to_map_list_pressed() {
    parts_.block_box->show();
    // The quest list belongs to the map left behind.
    _on_show_quests_toggled(false);
    parts_.show_quests->set_pressed_no_signal(false);
    // Cleared before set_stats, which then falls back to zeros, and it keeps a party change from
    // opening Start. current_map still holds the old number.
    current_map_resource.reset();
    set_start(false, "Pick a map!");
    parts_.map_panel->hide();
    parts_.map_list->show();
    show_preview();
    set_stats();
}

void PartyScreen::_on_expand_party_button_pressed() {
    showing_party = !showing_party;
    // While the roster is open the map and mode controls give way to it.
    parts_.battle_content->set_visible(!showing_party && parts_.battle_toggle->is_pressed());
    parts_.adventure_content->set_visible(!showing_party && parts_.adventure_toggle->is_pressed());
    if (parts_.starting_party->roster_panel != nullptr)
        parts_.starting_party->roster_panel->set_visible(showing_party);
}

// --- Start button and modes -----------------------------------------------------------------------------

void PartyScreen::set_start(bool enabled, const std::string& tooltip) {
    // The tooltip doubles as the translation key; an empty one removes the reason from the button.
    parts_.start_button->set_disabled(!enabled);
    parts_.start_button->set_tooltip_text(tooltip.empty() ? std::string() : texts().translate(tooltip));
}

bool PartyScreen::party_ready() const {
    return parts_.starting_party->party_valid;
}

void PartyScreen::_on_new_starting_party_is_roster_valid(bool valid, bool modded) {
    // An adventure needs no map, so the party alone decides there.
    if (parts_.adventure_toggle->is_pressed()) {
        set_start(valid, valid ? "" : "Party invalid!");
        return;
    }
    if (!valid) {
        set_start(false, "Party invalid!");
    } else if (current_map_resource) {
        // A party with modded heroes is refused for the daily map only.
        if (current_map_resource->map_id == DAILY_MAP && modded)
            set_start(false, "Party invalid!");
        else
            set_start(true, "");
    }
}

void PartyScreen::_on_battle_toggled(bool toggled_on) {
    GameManager* g = gm();
    if (toggled_on) {
        if (g != nullptr) g->run().game_mode = GameManager::BATTLE;
        parts_.battle_content->show();
        parts_.adventure_content->hide();
        if (current_map_resource)
            set_start(party_ready(), party_ready() ? "" : "Party invalid!");
        else
            set_start(false, "Pick a map!");
        parts_.adventure_toggle->set_pressed_no_signal(false);
    } else if (!parts_.adventure_toggle->is_pressed()) {
        // Pressing the active toggle again would leave neither on. It is pressed back, silently so
        // that this handler does not run a second time.
        parts_.battle_toggle->set_pressed_no_signal(true);
    }
}

void PartyScreen::_on_adventure_toggled(bool toggled_on) {
    GameManager* g = gm();
    if (toggled_on) {
        if (g != nullptr) g->run().game_mode = GameManager::ADVENTURE;
        parts_.adventure_content->show();
        parts_.battle_content->hide();
        parts_.battle_toggle->set_pressed_no_signal(false);
        set_start(party_ready(), party_ready() ? "" : "Party invalid!");
    } else if (!parts_.battle_toggle->is_pressed()) {
        // The counterpart of the rule in _on_battle_toggled: one of the two modes stays pressed.
        parts_.adventure_toggle->set_pressed_no_signal(true);
    }
}

// --- Item disables --------------------------------------------------------------------------------------

void PartyScreen::_on_new_starting_party_disabled_items_changed(Array new_list) {
    disabled_item_list = new_list;
    // A name stored twice would otherwise count as two entries in the loadout.
    remove_duplicates(disabled_item_list);
    set_item_disables();
}

void PartyScreen::show_item_allowance() {
    parts_.item_disable.allowance_label->set_key(texts().translate("PARTY_ITEM_DISABLES_LEFT") + " " +
                                                 std::to_string(item_disables_remaining));
}

// The one place where allowance, icon and list change together. Returns false, with nothing
// changed, when the allowance is used up; giving an item back always succeeds.
bool PartyScreen::toggle_item(bool disable, ItemIcon* icon) {
    const Variant name(icon->item_resource->item_name);
    if (!disable) {
        ++item_disables_remaining;
        icon->set_enabled();
        disabled_item_list.erase(name);
        return true;
    }
    if (item_disables_remaining <= 0) return false;
    --item_disables_remaining;
    icon->set_disabled();
    // While set_item_disables rebuilds the grid the name is already in the list, so it must not be
    // added again.
    if (!disabled_item_list.has(name)) disabled_item_list.push_back(name);
    return true;
}

void PartyScreen::set_item_disables() {
    GameManager* g = gm();
    if (g != nullptr) g->setup().disabled_items = Array();
    // Hidden at once because queue_free only takes effect later; until then the old icons would
    // stand beside the new ones in the grid.
    for (ItemIcon* icon : parts_.item_disable.icons) {
        icon->hide();
        icon->queue_free();
    }
    parts_.item_disable.icons.clear();
    // Starts from the full allowance, and the loop below takes one off for each stored item it
    // accepts.
    item_disables_remaining = max_item_disables;
    Array remove;
    for (size_t i = 0; i < item_disable_list.size(); ++i) {
        auto made = std::make_unique<ItemIcon>("ItemIcon" + std::to_string(i));
        made->item_resource = item_disable_list[i];
        made->disable_screen = true;
        made->game_manager = gm();
        ItemIcon* icon = parts_.item_disable.grid->add_child(std::move(made));
        icon->clicked.connect(this, [this, icon](bool state) { item_disable_or_enable(state, icon); });
        parts_.item_disable.icons.push_back(icon);
        // The loadout's disables are taken in the order of this list while the allowance lasts; the
        // rest leave the loadout. Nothing is stored until the player toggles an item.
        const Variant name(icon->item_resource->item_name);
        // With an allowance of 2 and three stored items on offer, the first two are disabled and
        // the third is noted for removal. The removal waits until the loop is done.
        if (disabled_item_list.has(name) && !toggle_item(true, icon)) remove.push_back(name);
    }
    // Names the list no longer offers stay in the loadout; names beyond the allowance leave it.
    for (int64_t i = 0; i < remove.size(); ++i)
        disabled_item_list.erase(remove[i]);
    show_item_allowance();
}

void PartyScreen::item_disable_or_enable(bool new_request, ItemIcon* target_icon) {
    if (target_icon == nullptr || !target_icon->item_resource) return;
    // A refused request ends here, so nothing is saved for it.
    if (!toggle_item(new_request, target_icon)) return;
    show_item_allowance();
    // The loadout takes the change first and the profile is written after it.
    parts_.starting_party->save_loadout();
    if (GameManager* g = gm()) g->save_profile();
}

void PartyScreen::_on_close_button_pressed() {
    // Gives the pointer back to the hero figures below the window.
    parts_.starting_party->parts().battle_input->disabled = false;
    parts_.item_disable.screen->hide();
}

// --- Daily rank -------------------------------------------------------------------------------------------

void PartyScreen::got_player_rank(bool found, int64_t rank, int64_t /*score*/) {
    SteamManager* s = steam();
    const int64_t total = s != nullptr ? s->current_total_lb_count : 0;
    // The total is shown only when it is known: rank 12 of 340 ends in "12 / 340", and with a
    // total of 0 just in "12".
    parts_.daily.rank_label->suffix = total > 0 ? " / " + std::to_string(total) : std::string();
    if (found) {
        parts_.daily.rank_label->prefix = texts().translate("PARTY_DAILY_RANK") + " ";
        parts_.daily.rank_label->set_key(std::to_string(rank));
    } else {
        parts_.daily.rank_label->prefix = texts().translate("PARTY_DAILY_RANK") + " ";
        parts_.daily.rank_label->set_key("???");
        // No rank today means the player has not yet finished a daily run, which set_stats rewards
        // in the gem line.
        first_daily = true;
    }
    // The answer can arrive after the daily map was opened, so the preview is worked out again.
    set_stats();
}

// --- Start
// --------------------------------------------------------------------------------------------------

void PartyScreen::generate_heroes() {
    GameManager* g = gm();
    if (g == nullptr) return;
    for (const engine::Ref<CharClass>& slot : parts_.starting_party->starting_party) {
        // Empty slots cost nothing and add no hero; each filled one takes 1 from supply_current.
        if (!slot) continue;
        engine::Ref<CharClass> cls = slot;
        // Relies on evil_mode being settled already. Start therefore applies the daily mods before
        // it calls this. A class without an evil version is used as it is.
        if (g->run().evil_mode && cls->evil_version) cls = cls->evil_version;
        g->spend_resource("supply_current", 1);
        Dictionary hero = g->heroes().create_hero(static_cast<double>(STARTING_LEVEL), false, cls);
        // An empty result is not added, so the party array holds only heroes that were created.
        if (!hero.is_empty()) g->run().party_array.push_back(Variant(hero));
    }
}

void PartyScreen::fade_to(const std::string& path) {
    if (FadeManager* fade = services_.fade.get()) fade->fade_to_scene(path);
}

void PartyScreen::_on_back_button_pressed() {
    fade_to(std::string(GameManager::MAIN_MENU_SCENE));
}

void PartyScreen::_on_start_button_pressed() {
    GameManager* g = gm();
    // One run per press: a second press while the fade runs would add the party again.
    if (g == nullptr || started_ || parts_.start_button->is_disabled()) return;
    // Set before any state changes and not cleared in these methods, so it holds until the screen
    // is gone.
    started_ = true;
    RNG* rng = g->rng();
    SteamManager* s = steam();
    // current_map keeps its number after a return to the map list, so the resource is tested as
    // well.
    const bool daily_selected = current_map_resource && current_map == DAILY_MAP;
    if (daily_selected) {
        // The daily run starts with every option off. The mods are applied after this, so one of
        // them can still turn boss rush on.
        g->run().idle_mode = false;
        g->run().boss_rush = false;
        g->run().turbo_mode = false;
        if (s != nullptr) s->get_daily_seed_utc();
    } else if (rng != nullptr) {
        // Any other run gets a fresh seed.
        rng->randomize_seed();
    }
    if (g->run().daily_run) {
        for (const engine::Ref<MapMod>& mod : daily_mods) {
            if (!mod) continue;
            // Double the default, as the texts of daily_mod_description promise.
            g->run().active_map_mods.set(Variant(mod->mod_tag), Variant(mod->default_value * 2));
        }
        if (g->run().active_map_mods.has(Variant("boss_rush"))) g->run().boss_rush = true;
        if (g->run().active_map_mods.has(Variant("evil_mode"))) g->run().evil_mode = true;
    }
    // The loadout's autoplay settings, bans and disabled items become the run's.
    int64_t slot = std::clamp<int64_t>(g->setup().selected_loadout, 0, GameManager::LOADOUT_COUNT - 1);
    // Fills up the list with empty records, so the index just clamped exists even in a profile
    // with fewer loadouts.
    while (g->setup().loadouts.size() < GameManager::LOADOUT_COUNT)
        g->setup().loadouts.push_back(Dictionary());
    const Variant stored = g->setup().loadouts[slot];
    // A slot that was never filled falls back to the default loadout. It is a deep copy, so the
    // autoplay settings added below do not end up in the default itself.
    Dictionary record = stored.is_dictionary() && !stored.as_dictionary().is_empty()
                            ? stored.as_dictionary()
                            : g->setup().default_loadout.duplicate(true);
    const Variant autoplay = record.get(Variant(keys::profile::AUTOPLAY_SETTINGS), Variant());
    // A loadout without autoplay settings of its own takes over the ones in use at present.
    if (!autoplay.is_dictionary() || autoplay.as_dictionary().is_empty())
        record.set(Variant(keys::profile::AUTOPLAY_SETTINGS),
                   Variant(g->setup().autoplay_settings.duplicate(true)));
    // Copied in depth, so changes made during the run do not reach the stored loadout.
    g->setup().autoplay_settings =
        record.get(Variant(keys::profile::AUTOPLAY_SETTINGS), Variant(Dictionary()))
            .as_dictionary()
            .duplicate(true);
    // A missing or malformed entry gives an empty list, and a stored one is copied, so the run's
    // lists are separate from the loadout's.
    const auto list = [&record](std::string_view key) {
        const Variant v = record.get(Variant(key), Variant());
        return v.is_array() ? v.as_array().duplicate() : Array();
    };
    g->setup().disabled_heroes = list(keys::profile::DISABLED_HEROES);
    g->setup().disabled_items = list(keys::profile::DISABLED_ITEMS);
    // Runs after the mods and the loadout are in place, as evil mode decides which class version
    // is created.
    generate_heroes();

    if (g->run().game_mode == GameManager::BATTLE || g->run().game_mode == GameManager::ENDLESS) {
        g->setup().last_mode_select = 0;
        const engine::Ref<AdventureMap> map = current_map_resource;
        GameManager::BattleRun run;
        // Without a map the run takes a base difficulty of 1.0, no special type and, further down,
        // map 1.
        run.base_difficulty = map ? map->base_difficulty : 1.0;
        run.map_special_type = map ? map->associated_type : 0;
        run.difficulty_step = slider_step();
        if (g->run().daily_run) run.daily_difficulty = daily_diff;
        g->begin_battle_run(run);
        const int64_t id = map ? map->map_id : 1;
        // Both of these are played as endless runs on one of the maps 1 to 3, drawn from the
        // spawning stream. Without a random source it is map 1.
        if (id == ENDLESS_MAP || id == DAILY_MAP) {
            g->run().game_mode = GameManager::ENDLESS;
            g->run().current_map = rng != nullptr ? rng->randi_range(RNG::SPAWNING, 1, 3) : 1;
        } else {
            g->run().game_mode = GameManager::BATTLE;
            g->run().current_map = id;
        }
        // The loadout keeps its idle-buy switches (the run's end puts them back).
        if (!g->run().idle_mode) g->suspend_idle_buy_switches();
        // Stores what the controls show, for restore_boxes on the next visit. In a daily run this
        // is the hidden slider's step and not the daily difficulty.
        g->setup().last_game_settings.set(Variant(keys::last_game::DIFFICULTY), Variant(slider_step()));
        g->setup().last_game_settings.set(Variant(keys::last_game::TURBO_MODE),
                                          Variant(parts_.selected_map.turbo_box->is_pressed()));
        g->setup().last_game_settings.set(Variant(keys::last_game::BOSS_RUSH),
                                          Variant(parts_.selected_map.boss_rush_box->is_pressed()));
        g->setup().last_game_settings.set(Variant(keys::last_game::IDLE_MODE),
                                          Variant(parts_.selected_map.automode_box->is_pressed()));
        // Written before the fade, so the choices are kept before the scene changes.
        g->save_profile();
        fade_to(BATTLE_SCENE);
        return;
    }
    // Adventure.
    g->run().boss_rush = false;
    // Clears what a daily map chosen earlier may have left in the run, before the route scene
    // opens.
    g->run().daily_run = false;
    g->run().idle_mode = false;
    g->suspend_idle_buy_switches();
    // Read by _ready on the next visit, which then opens the screen in adventure mode if a route
    // scene is available.
    g->setup().last_mode_select = 1;
    g->save_profile();
    // Data from an earlier adventure is erased before the new one is marked as just started.
    if (FileManager* files = g->get_file_manager()) files->erase_adventure_data();
    g->set_coin_balance(Variant(ADVENTURE_COINS));
    g->run().difficulty_mod = 1.0;
    if (AdventureManagerInterface* adventure = g->get_adventure_manager()) adventure->mark_just_started();
    fade_to(ROUTE_SCENE);
}

} // namespace game
