#include "scenes/screens/hud.h"

#include <algorithm>

#include "engine/core/deferred_queue.h"
#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/input/input_event.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/nodes2d/animated_sprite2d.h"
#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "engine/scene/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/check_box.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_button.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/battle_results_interface.h"
#include "interfaces/hud_windows_interface.h"
#include "interfaces/item_manager_interface.h"
#include "resources/connection_faults.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/setting_keys.h"
#include "resources/strip_frames.h"
#include "resources/tree_servers.h"
#include "scenes/characters/hero.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/managers/notification_manager.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/boss_bar.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/notification_item.h"
#include "scenes/objects/stage_settings.h"
#include "scenes/objects/ui_animations.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/building_menu.h"
#include "services/audio_manager.h"
#include "services/fade_manager.h"
#include "services/game_manager.h"

namespace game {

namespace {

const engine::StringName ANIM_FADE_IN("fade_in"), ANIM_DEFEAT("defeat");
// The Items button between battles: right of the route's item bar, above the chart's Set out button.
const engine::Vector2 ITEMS_BUTTON_AT(394, 220), ITEMS_BUTTON_SIZE(82, 20);

std::string speed_icon_path(int64_t step) {
    return "res://assets/sprites/ui/hud/speed_" + std::to_string(step + 1) + ".png";
}

// The speed button: the left button raises the step, the right one lowers it.
class SpeedStepButton : public engine::TextureButton {
public:
    explicit SpeedStepButton(HUD* hud) : engine::TextureButton("SpeedButton"), hud_(hud) {}
    const char* get_class_name() const override { return "SpeedStepButton"; }

protected:
    void _gui_input(const engine::InputEvent& event) override {
        const auto* button = dynamic_cast<const engine::InputEventMouseButton*>(&event);
        if (button == nullptr || !button->pressed || is_disabled()) return;
        if (button->button_index == engine::MOUSE_BUTTON_LEFT) {
            hud_->speed_button_left();
            accept_event();
        } else if (button->button_index == engine::MOUSE_BUTTON_RIGHT) {
            hud_->speed_button_right();
            accept_event();
        }
    }

private:
    HUD* hud_;
};

engine::Label* make_label(engine::Node* parent, const char* name, engine::Vector2 at, engine::Vector2 size) {
    auto* label = parent->create_child<engine::Label>(name);
    label->set_position(at);
    label->set_size(size);
    label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return label;
}

LocalizedLabel* make_key_label(engine::TranslationServer& texts, engine::Node* parent, const char* name,
                               const std::string& key, engine::Vector2 at, engine::Vector2 size) {
    auto* label = parent->create_child<LocalizedLabel>(texts, name);
    label->set_position(at);
    label->set_size(size);
    label->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    label->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    label->set_key(key);
    return label;
}

engine::Control* make_group(engine::Node* parent, const char* name) {
    auto* group = parent->create_child<engine::Control>(name);
    group->set_size(engine::Vector2(480, 270));
    group->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return group;
}

engine::TextureRect* make_picture(engine::Node* parent, const char* name, const char* texture,
                                  engine::Vector2 at, engine::Vector2 size, engine::TextureCache* textures) {
    auto* picture = parent->create_child<engine::TextureRect>(name);
    picture->set_texture(baked_texture(textures, texture));
    picture->set_position(at);
    picture->set_size(size);
    picture->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    return picture;
}

} // namespace

HUD* HUD::live_or_made(const RunSlot& slot, engine::Node& parent,
                       const std::function<std::unique_ptr<engine::Node>()>& make) {
    if (!slot) ConnectionFaults::missing("run's HUD slot", "HUD maker");
    if (HUD* live = slot ? slot->get() : nullptr) return live;
    if (!make) return nullptr;
    std::unique_ptr<engine::Node> made = make();
    return made ? dynamic_cast<HUD*>(parent.add_child(std::move(made))) : nullptr;
}

HUD::HUD() : HUD(Services{}) {}

engine::TranslationServer& HUD::texts() const {
    return texts_or_fault(services_.translations, "HUD");
}

HUD::HUD(Services services)
    : engine::CanvasLayer("HUD"), services_(services), null_tavern_(std::make_unique<NullTavern>()) {
    set_layer(LAYER);
    set_process_mode(PROCESS_MODE_ALWAYS);
    tavern_ = null_tavern_.get();
    build_layout();
    build_animations();
    // The toasts stack over the HUD, each a notification card.
    notifications_ = create_child<NotificationManager>();
    notifications_->set_layer(LAYER + 1);
    notifications_->offscreen_padding = NotificationItem::CARD_WIDTH;
    notifications_->bottom_margin = TOAST_BOTTOM_MARGIN; // above the consumable buttons
    notifications_->notification_scene = [this] {
        std::unique_ptr<NotificationItem> card = NotificationItem::create(texts(), services_.textures);
        card->game_manager = services_.game;
        card->audio = services_.audio;
        card->hud = ServiceRef<NotificationHudInterface>(this);
        return card;
    };
    set_process(true);
    set_process_input(true);
    set_process_unhandled_input(true);
}

ServiceRef<NotificationInterface> HUD::toasts() {
    return ServiceRef<NotificationInterface>(notifications_);
}

HUD::~HUD() {
    if (tavern_tween_) tavern_tween_->kill();
    if (tome_tween_) tome_tween_->kill();
}

// --- layout ---------------------------------------------------------------------------------------

void HUD::build_layout() {
    layout_ = make_group(this, "Layout");
    fly_layer_ = make_group(layout_, "FlyIns");
    build_consumable_row();
    build_route_parts();
    // The bars and counters lie under the tavern; the top bar above it.
    build_bars();
    build_tavern_board();
    build_menu_bar();
    build_autoplay_switches();
    build_speed_buttons();
    build_overlays();
    build_defeat_screen();
}

void HUD::build_consumable_row() {
    consumable_row_ = make_group(layout_, "ConsumableButtons");
    static const char* const CONSUMABLE_ICONS[3] = {"res://assets/sprites/ui/hud/consumable_potion.png",
                                                    "res://assets/sprites/ui/hud/consumable_bomb.png",
                                                    "res://assets/sprites/ui/hud/consumable_contract.png"};
    for (int i = 0; i < 3; ++i) {
        auto* button = consumable_row_->create_child<engine::Button>("Consumable" + std::to_string(i));
        button->set_icon(baked_texture(services_.textures, CONSUMABLE_ICONS[i]));
        button->set_position(engine::Vector2(4.0f + 20.0f * static_cast<float>(i), 250.0f));
        button->set_size(engine::Vector2(18, 18));
        button->set_disabled(true);
        button->pressed.connect(this, [this, i] { _on_consumable_pressed(i); });
        consumable_buttons_[static_cast<size_t>(i)] = button;
    }
    consumable_row_->hide();
}

void HUD::build_route_parts() {
    // Route-screen parts: the resource row (coins, wood, ore, supply), each with its icon, on its own
    // strip under the tavern's edge.
    adventure_ui_ = make_group(layout_, "AdventureUI");
    auto* resource_strip = adventure_ui_->create_child<engine::ColorRect>("ResourceStrip");
    resource_strip->set_color(engine::Color(0.1f, 0.08f, 0.13f, 0.75f));
    resource_strip->set_position(engine::Vector2(0, 25));
    resource_strip->set_size(engine::Vector2(244, 11));
    resource_strip->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    static const char* const RESOURCE_NAMES[4] = {"CoinsLabel", "WoodLabel", "OreLabel", "SupplyLabel"};
    static const char* const RESOURCE_ICONS[4] = {
        "res://assets/sprites/ui/hud/coin.png", "res://assets/sprites/overworld/resource-logs.png",
        "res://assets/sprites/overworld/resource-ore.png", "res://assets/sprites/ui/hud/heroes.png"};
    for (int i = 0; i < 4; ++i) {
        const float x = 4.0f + 60.0f * static_cast<float>(i);
        const std::string icon_name = std::string(RESOURCE_NAMES[i]) + "Icon";
        engine::TextureRect* icon =
            make_picture(adventure_ui_, icon_name.c_str(), RESOURCE_ICONS[i], engine::Vector2(x, 26),
                         engine::Vector2(9, 9), services_.textures);
        icon->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
        icon->set_stretch_mode(engine::TextureRect::STRETCH_KEEP_ASPECT_CENTERED);
        engine::Label* label = make_label(adventure_ui_, RESOURCE_NAMES[i], engine::Vector2(x + 12.0f, 25),
                                          engine::Vector2(44, 11));
        label->add_theme_font_size_override("font_size", 8);
        resource_labels_[static_cast<size_t>(i)] = label;
    }
    adventure_ui_->hide();
    overworld_elements_ = make_group(layout_, "OverworldElements");
    // Between battles: the button that shows the run's items.
    items_button_ = overworld_elements_->create_child<engine::Button>("ItemsButton");
    // It sits in the free corner right of the item bar, where its caption has room at full size.
    items_button_->set_position(ITEMS_BUTTON_AT);
    items_button_->set_size(ITEMS_BUTTON_SIZE);
    items_button_->pressed.connect(this, [this] { item_toggle.emit(); });
    LocalizedLabel* items_label = make_key_label(texts(), items_button_, "ItemsLabel", "Items",
                                                 engine::Vector2(0, 0), ITEMS_BUTTON_SIZE);
    items_label->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    overworld_elements_->hide();
}

void HUD::build_tavern_board() {
    tavern_holder_ = layout_->create_child<engine::Control>("TavernHolder");
    tavern_holder_->set_size(engine::Vector2(480, 245));
    tavern_holder_->set_position(tavern_origin);
    tavern_holder_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto* board = tavern_holder_->create_child<engine::ColorRect>("TavernBoard");
    board->set_color(engine::Color(0.29f, 0.2f, 0.13f, 0.96f));
    board->set_position(engine::Vector2(8, 14));
    board->set_size(engine::Vector2(464, 228));
}

void HUD::build_menu_bar() {
    // The top bar: coins and heroes, the tavern's buttons with its restock progress, and the speed.
    menu_bar_ = make_group(layout_, "MenuBar");
    auto* strip = menu_bar_->create_child<engine::ColorRect>("Strip");
    strip->set_color(engine::Color(0.1f, 0.08f, 0.13f, 0.85f));
    strip->set_size(engine::Vector2(480, 15));
    strip->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    make_picture(menu_bar_, "CoinIcon", "res://assets/sprites/ui/hud/coin.png", engine::Vector2(2, 1),
                 engine::Vector2(12, 12), services_.textures);
    coin_label_ = make_label(menu_bar_, "CoinLabel", engine::Vector2(16, 2), engine::Vector2(56, 10));
    battle_ui_ = make_group(menu_bar_, "BattleUI");
    make_picture(battle_ui_, "HeroIcon", "res://assets/sprites/ui/hud/heroes.png", engine::Vector2(76, 1),
                 engine::Vector2(12, 12), services_.textures);
    hero_count_label_ = make_label(battle_ui_, "HeroCount", engine::Vector2(90, 2), engine::Vector2(50, 10));
    // The captions fill their buttons, clear of the restock bar underneath.
    const engine::Vector2 CAPTION_AT(0, 0);
    hire_button_ = menu_bar_->create_child<engine::Button>("HireButton");
    // Wide enough for eight letters of the pixel font ("Anheuern", "Recruter").
    hire_button_->set_position(engine::Vector2(150, 1));
    hire_button_->set_size(engine::Vector2(TOP_BUTTON_WIDTH, 12));
    hire_button_->pressed.connect(this, [this] { _on_hire_button_pressed(); });
    hire_label_ = make_key_label(texts(), hire_button_, "HireLabel", "Hire", CAPTION_AT,
                                 engine::Vector2(TOP_BUTTON_WIDTH, 12));
    roster_button_ = menu_bar_->create_child<engine::Button>("RosterButton");
    roster_button_->set_position(engine::Vector2(150 + TOP_BUTTON_WIDTH + 4, 1));
    roster_button_->set_size(engine::Vector2(TOP_BUTTON_WIDTH, 12));
    roster_button_->pressed.connect(this, [this] { _on_roster_button_pressed(); });
    roster_label_ = make_key_label(texts(), roster_button_, "RosterLabel", "Roster", CAPTION_AT,
                                   engine::Vector2(TOP_BUTTON_WIDTH, 12));
    refresh_progress_ = menu_bar_->create_child<engine::ProgressBar>("RefreshProgress");
    refresh_progress_->set_min(0.0);
    refresh_progress_->set_max(static_cast<double>(RESTOCK_SECONDS));
    refresh_progress_->set_show_percentage(false);
    refresh_progress_->set_position(engine::Vector2(150, 13));
    refresh_progress_->set_size(engine::Vector2(2 * TOP_BUTTON_WIDTH + 4, 2));
    refresh_progress_->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
}

void HUD::build_autoplay_switches() {
    auto_holder_ = menu_bar_->create_child<engine::Control>("AutoHolder");
    auto_holder_->set_position(engine::Vector2(300, 0));
    auto_holder_->set_size(engine::Vector2(60, 14));
    auto_hero_toggle_ = auto_holder_->create_child<engine::CheckBox>("AutoHero");
    auto_hero_toggle_->set_toggle_mode(true);
    auto_hero_toggle_->set_size(engine::Vector2(28, 14));
    // Each switch shows what it buys by itself: the heroes' figure or the item pouch.
    auto_hero_toggle_->set_icon(baked_texture(services_.textures, "res://assets/sprites/ui/hud/heroes.png"));
    write_texts_on_entering(*auto_hero_toggle_,
                            [button = auto_hero_toggle_](const engine::TranslationServer& texts) {
                                button->set_tooltip_text(texts.translate("HUD_AUTO_HERO"));
                            });
    auto_item_toggle_ = auto_holder_->create_child<engine::CheckBox>("AutoItem");
    auto_item_toggle_->set_toggle_mode(true);
    auto_item_toggle_->set_position(engine::Vector2(30, 0));
    auto_item_toggle_->set_size(engine::Vector2(28, 14));
    auto_item_toggle_->set_icon(
        baked_texture(services_.textures, "res://assets/sprites/ui/hud/auto_items.png"));
    write_texts_on_entering(*auto_item_toggle_,
                            [button = auto_item_toggle_](const engine::TranslationServer& texts) {
                                button->set_tooltip_text(texts.translate("HUD_AUTO_ITEM"));
                            });
    auto write_auto = [this](std::string_view key, bool on) {
        if (game_manager_ != nullptr)
            game_manager_->setup().autoplay_settings.set(engine::StringName(key), on);
        focus_pause();
    };
    auto_hero_toggle_->toggled.connect(this,
                                       [write_auto](bool on) { write_auto(keys::autoplay::AUTO_HERO, on); });
    auto_item_toggle_->toggled.connect(this,
                                       [write_auto](bool on) { write_auto(keys::autoplay::AUTO_ITEM, on); });
    idle_panel_button_ = menu_bar_->create_child<engine::Button>("IdleModePanelButton");
    idle_panel_button_->set_toggle_mode(true);
    idle_panel_button_->set_icon(
        baked_texture(services_.textures, "res://assets/sprites/ui/hud/autoplay.png"));
    idle_panel_button_->set_position(engine::Vector2(300, 0));
    idle_panel_button_->set_size(engine::Vector2(14, 14));
    idle_panel_button_->toggled.connect(this, [this](bool on) {
        set_autoplay_panel(on);
        focus_pause();
    });
    idle_panel_button_->hide();
}

void HUD::build_speed_buttons() {
    auto* speed = menu_bar_->add_child(std::make_unique<SpeedStepButton>(this));
    speed->set_position(engine::Vector2(446, 0));
    speed->set_size(engine::Vector2(15, 15));
    write_texts_on_entering(*speed, [button = speed](const engine::TranslationServer& texts) {
        button->set_tooltip_text(texts.translate("HUD_SPEED_TIP"));
    });
    speed_button_ = speed;
    show_speed_icon(0);
    pause_speed_button_ = menu_bar_->create_child<engine::Button>("PauseSpeedButton");
    pause_speed_button_->set_toggle_mode(true);
    pause_speed_button_->set_icon(baked_texture(services_.textures, "res://assets/sprites/ui/hud/pause.png"));
    pause_speed_button_->set_position(engine::Vector2(463, 0));
    pause_speed_button_->set_size(engine::Vector2(15, 15));
    pause_speed_button_->set_focus_mode(engine::Control::FOCUS_ALL);
    pause_speed_button_->toggled.connect(this, [this](bool on) { on_pause_speed_toggled(on); });
    pause_menu_button_ = menu_bar_->create_child<engine::Button>("PauseMenuButton");
    pause_menu_button_->set_icon(baked_texture(services_.textures, "res://assets/sprites/ui/hud/menu.png"));
    pause_menu_button_->set_position(engine::Vector2(428, 0));
    pause_menu_button_->set_size(engine::Vector2(15, 15));
    pause_menu_button_->pressed.connect(this, [this] { pause_game(true); });
    pause_menu_button_->hide();
    menu_button_ = menu_bar_->create_child<engine::Button>("MenuButton");
    menu_button_->set_icon(baked_texture(services_.textures, "res://assets/sprites/ui/hud/menu.png"));
    menu_button_->set_position(engine::Vector2(410, 0));
    menu_button_->set_size(engine::Vector2(15, 15));
    menu_button_->pressed.connect(this, [this] { pause_game(true); });
    menu_button_->hide();
}

void HUD::build_overlays() {
    pause_screen_ = make_picture(layout_, "PauseScreen", "res://assets/sprites/ui/hud/pause_veil.png",
                                 engine::Vector2(0, 15), engine::Vector2(480, 255), services_.textures);
    pause_screen_->hide();
    auto* veil = layout_->create_child<engine::ColorRect>("UIBlock");
    veil->set_color(engine::Color(0.05f, 0.04f, 0.08f, 0.45f));
    veil->set_size(engine::Vector2(480, 270));
    veil->set_mouse_filter(engine::Control::MOUSE_FILTER_STOP);
    veil->hide();
    ui_block_ = veil;
    window_layer_ = make_group(layout_, "WindowLayer");
}

void HUD::build_defeat_screen() {
    // The defeat screen: a dark cover, the broken banner and the way on to the battle's statistics.
    auto* defeat = layout_->create_child<engine::ColorRect>("DefeatScreen");
    defeat->set_color(engine::Color(0.06f, 0.03f, 0.05f, 0.8f));
    defeat->set_size(engine::Vector2(480, 270));
    defeat->set_mouse_filter(engine::Control::MOUSE_FILTER_STOP);
    defeat->hide();
    defeat_screen_ = defeat;
    make_picture(defeat, "DefeatBanner", "res://assets/sprites/ui/hud/defeat_banner.png",
                 engine::Vector2(176, 70), engine::Vector2(128, 64), services_.textures);
    make_key_label(texts(), defeat, "DefeatTitle", "HUD_DEFEAT_TITLE", engine::Vector2(140, 140),
                   engine::Vector2(200, 16));
    make_key_label(texts(), defeat, "DefeatHint", "HUD_DEFEAT_HINT", engine::Vector2(100, 158),
                   engine::Vector2(280, 12));
    quit_button_ = defeat->create_child<engine::Button>("QuitButton");
    quit_button_->set_position(engine::Vector2(200, 190));
    quit_button_->set_size(engine::Vector2(80, 16));
    make_key_label(texts(), quit_button_, "QuitLabel", "HUD_SEE_STATISTICS", engine::Vector2(0, 2),
                   engine::Vector2(80, 12));
    // A lost battle or endless run ends on its statistics, whose Continue leads to the main menu.
    quit_button_->pressed.connect(this, [this] { show_stats(); });
}

void HUD::build_animations() {
    anim_ = create_child<engine::AnimationPlayer>("AnimationPlayer");
    anim_->add_animation(ANIM_FADE_IN, ui_anim::opacity(layout_, {{0.0, 0.0f}, {0.5, 1.0f}}));
    auto defeat = engine::make_ref<engine::Animation>(6.0);
    ui_anim::add_opacity(*defeat, defeat_screen_, {{0.0, 0.0f}, {2.0, 0.0f}, {4.0, 1.0f}});
    const int calls = defeat->add_method_track(this);
    defeat->method_track_insert_key(calls, 0.0, [this] { defeat_screen_->show(); });
    anim_->add_animation(ANIM_DEFEAT, defeat);
    // The animations of the bars and the idol button.
    anim_->add_animation(engine::StringName("ascension_ready"),
                         ui_anim::opacity(ascension_button_, {{0.0, 0.0f}, {0.3, 1.0f}}));
    auto ready = anim_->get_animation(engine::StringName("ascension_ready"));
    const int ready_calls = ready->add_method_track(this);
    ready->method_track_insert_key(ready_calls, 0.0, [this] {
        ascension_button_->show();
        ascension_button_->set_disabled(false);
    });
    auto hide = ui_anim::opacity(ascension_button_, {{0.0, 1.0f}, {0.3, 0.0f}});
    const int hide_calls = hide->add_method_track(this);
    hide->method_track_insert_key(hide_calls, 0.3, [this] { ascension_button_->hide(); });
    anim_->add_animation(engine::StringName("ascension_hide"), hide);
    auto idol_show =
        ui_anim::position(idol_button_, {{0.0, engine::Vector2(482, 40)}, {0.6, engine::Vector2(452, 40)}});
    const int show_calls = idol_show->add_method_track(this);
    idol_show->method_track_insert_key(show_calls, 0.0, [this] { idol_button_->show(); });
    anim_->add_animation(engine::StringName("idol_button_show"), idol_show);
    auto idol_hide =
        ui_anim::position(idol_button_, {{0.0, engine::Vector2(452, 40)}, {0.6, engine::Vector2(482, 40)}});
    const int hide_idol = idol_hide->add_method_track(this);
    idol_hide->method_track_insert_key(hide_idol, 0.6, [this] { idol_button_->hide(); });
    anim_->add_animation(engine::StringName("idol_button_hide"), idol_hide);
    anim_->add_animation(engine::StringName("idol_pulse"),
                         ui_anim::scale(idol_button_, {{0.0, engine::Vector2(1, 1)},
                                                       {0.1, engine::Vector2(1.3f, 1.3f)},
                                                       {0.3, engine::Vector2(1, 1)}}));
}

std::unique_ptr<engine::Node> HUD::instantiate(const char* path) const {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr || !tree->get_scene_registry().has_scene(path)) return nullptr;
    return tree->get_scene_registry().instantiate(path);
}

// --- start ----------------------------------------------------------------------------------------

void HUD::_enter_tree() {
    engine::CanvasLayer::_enter_tree();
    if (entered_) return; // moved to the root
    HUD* live = services_.run ? services_.run->get() : nullptr;
    if (live != nullptr && live != this) {
        // A run has its HUD already: this copy goes before it touches anything shared.
        removing_ = true;
        queue_free();
        return;
    }
    entered_ = true;
    if (services_.run)
        *services_.run = engine::WeakRef<HUD>(this);
    else if (services_.game != nullptr)
        ConnectionFaults::missing("run's HUD slot", "HUD");
    add_to_group(engine::StringName(GROUP));
    GameManager* gm = services_.game;
    ascension_holder_->set_modulate(ascension_holder_->get_modulate().with_alpha(0.0f));
    ascension_target_alpha = 0.0;
    ascension_holder_->hide();
    if (gm != nullptr) gm->set_only_window(this);
    connect_game_manager(gm);
    // The tavern and the autoplay options are their own screens; the HUD works without them.
    std::unique_ptr<engine::Node> made = instantiate(TAVERN_PATH);
    if (auto* tavern = dynamic_cast<TavernInterface*>(made.get())) {
        tavern_ = tavern;
        tavern_->set_battle(battle_.get());
        tavern_->set_screen_items(screen_items_);
        tavern_->set_sheet_host(this);
        tavern_node_ = engine::WeakRef<engine::Node>(tavern_holder_->add_child(std::move(made)));
    } else {
        engine::push_error(std::string("HUD: no tavern scene \"") + TAVERN_PATH +
                           "\"; Hire and Roster open an empty board");
    }
    tavern_->new_time.connect(this, [this](int64_t seconds) { _on_tavern_new_time(seconds); });
    if (std::unique_ptr<engine::Node> panel = instantiate(AutoplayOptionsInterface::PATH);
        dynamic_cast<AutoplayOptionsInterface*>(panel.get()) != nullptr)
        autoplay_panel_ = engine::WeakRef<engine::Node>(layout_->add_child(std::move(panel)));
    else
        engine::push_error(std::string("HUD: no autoplay options scene \"") + AutoplayOptionsInterface::PATH +
                           "\"; the autoplay toggle opens nothing");
    if (gm != nullptr) {
        if (gm->session().system == "Mobile") pause_menu_button_->show();
        if (gm->battle().game_speed >= 1)
            current_speed = std::clamp<int64_t>(gm->battle().game_speed - 1, 0, MAX_STEP);
        show_speed_icon(current_speed);
        new_settings();
        update_coins(gm->resources().coins);
        supply_changed(gm->resources().supply_current, gm->resources().supply_max);
        display_skill_points = gm->progress().skill_points;
        show_skill_points();
        auto_hero_toggle_->set_pressed_no_signal(
            gm->setup()
                .autoplay_settings.get(engine::StringName(keys::autoplay::AUTO_HERO), false)
                .as_bool());
        auto_item_toggle_->set_pressed_no_signal(
            gm->setup()
                .autoplay_settings.get(engine::StringName(keys::autoplay::AUTO_ITEM), false)
                .as_bool());
        if (gm->run().idle_mode) {
            idle_panel_button_->show();
            auto_holder_->hide();
        }
    }
    refresh_consumables();
    // A HUD made for the start of an adventure, or after a load, stays out of sight until the route
    // screen fades it in (the route screen's left_battle brings its between-battles form).
    if (gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE && !gm->battle().in_battle) {
        const AdventureManagerInterface* adventure = gm->get_adventure_manager();
        if (adventure != nullptr && adventure->is_just_started_or_loaded())
            layout_->set_modulate(layout_->get_modulate().with_alpha(0.0f));
    }
    start_task(move_to_root());
}

void HUD::_exit_tree() {
    if (removing_ || get_parent() == nullptr) {
        entered_ = false;
        if (services_.run && services_.run->get() == this) services_.run->reset();
    }
    engine::CanvasLayer::_exit_tree();
}

engine::Task HUD::move_to_root() {
    co_await engine::next_frame();
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) co_return;
    tree->call_deferred(
        [this] {
            engine::SceneTree* t = get_tree();
            if (t == nullptr || is_queued_for_deletion()) return;
            if (get_parent() != t->get_root()) {
                reparent(t->get_root(), false);
                set_name("HUD");
            }
        },
        this);
}

void HUD::connect_game_manager(GameManager* gm) {
    game_manager_ = gm;
    if (gm == nullptr) return;
    gm->register_hud(this);
    gm->coins_changed.connect(this, [this](int64_t c) { coins_changed(c); });
    gm->wood_changed.connect(this, [this](int64_t w) { wood_changed(w); });
    gm->ore_changed.connect(this, [this](int64_t o) { ore_changed(o); });
    gm->supply_changed.connect(this, [this](int64_t cur, int64_t max) { supply_changed(cur, max); });
    gm->settings_changed.connect(this, [this] { new_settings(); });
    gm->entered_battle.connect(this, [this] { entered_battle(); });
    gm->left_battle.connect(this, [this] { left_battle(); });
    // The tree's game clock stops while the battle stands at speed 0.
    gm->game_speed_changed.connect(this, [this](int64_t index) {
        if (engine::SceneTree* tree = get_tree()) tree->set_game_speed(index > 0 ? 1.0 : 0.0);
    });
}

// --- resources ------------------------------------------------------------------------------------

// Inside a frame the two coin counters are set at its end, to the last amount told: a frame that picks
// up many coins lays them out once, and the frame drawn shows what it showed before.
void HUD::coins_changed(int64_t new_coins) {
    const engine::SceneTree* tree = get_tree();
    if (tree == nullptr || !tree->is_in_step()) {
        show_pending_coins();
        show_coins(new_coins);
        return;
    }
    pending_coins_ = new_coins;
    if (coins_pending_) return;
    coins_pending_ = true;
    engine::call_deferred([this] { show_pending_coins(); }, this);
}
void HUD::show_coins(int64_t coins) {
    update_coins(coins);
    resource_labels_[0]->set_text(std::to_string(coins));
}
void HUD::show_pending_coins() {
    if (!coins_pending_) return;
    coins_pending_ = false;
    show_coins(pending_coins_);
}
void HUD::wood_changed(int64_t new_wood) {
    resource_labels_[1]->set_text(std::to_string(new_wood));
}
void HUD::ore_changed(int64_t new_ore) {
    resource_labels_[2]->set_text(std::to_string(new_ore));
}
void HUD::supply_changed(int64_t new_current_supply, int64_t new_supply_max) {
    const std::string text = std::to_string(new_current_supply) + " / " + std::to_string(new_supply_max);
    hero_count_label_->set_text(text);
    resource_labels_[3]->set_text(text);
}
void HUD::update_resources() {
    if (game_manager_ == nullptr) return;
    show_pending_coins();
    resource_labels_[0]->set_text(std::to_string(game_manager_->resources().coins));
    wood_changed(game_manager_->resources().wood);
    ore_changed(game_manager_->resources().ore);
    resource_labels_[3]->set_text(std::to_string(game_manager_->resources().supply_current) + " / " +
                                  std::to_string(game_manager_->resources().supply_max));
}
void HUD::update_coins(int64_t new_amount) {
    coin_label_->set_text(std::to_string(new_amount));
}

// --- consumables ----------------------------------------------------------------------------------

void HUD::refresh_consumables() {
    for (size_t i = 0; i < consumable_buttons_.size(); ++i) {
        const bool usable = game_manager_ != nullptr && game_manager_->run().owned_consumables[i] &&
                            game_manager_->battle().in_battle;
        consumable_buttons_[i]->set_disabled(!usable);
    }
}

void HUD::update_consumable(int64_t index, bool available) {
    if (index < 0 || index >= static_cast<int64_t>(consumable_buttons_.size())) {
        engine::push_error("HUD: no consumable button {}", index);
        return;
    }
    consumable_buttons_[static_cast<size_t>(index)]->set_disabled(!available);
}

void HUD::_on_consumable_pressed(int64_t index) {
    if (game_manager_ == nullptr || index < 0 || index >= 3) return;
    if (!game_manager_->run().owned_consumables[static_cast<size_t>(index)]) return;
    game_manager_->use_consumable(index);
}

// --- speed, pause and veil ------------------------------------------------------------------------

void HUD::set_game_speed(int64_t index) {
    if (game_manager_ == nullptr) return;
    game_manager_->battle().game_speed = index;
    game_manager_->game_speed_changed.emit(index);
}

void HUD::show_speed_icon(int64_t step) {
    speed_icon_step_ = step;
    speed_button_->set_texture_normal(
        baked_texture(services_.textures, speed_icon_path(std::clamp<int64_t>(step, 0, MAX_STEP))));
}

void HUD::on_game_speed_pressed(int64_t speed_target) {
    current_speed = std::clamp<int64_t>(speed_target, 0, MAX_STEP);
    show_speed_icon(current_speed);
    if (AudioManagerInterface* audio = services_.audio) audio->play_speed_sfx(current_speed);
    if (!pause_speed_button_->is_pressed()) set_game_speed(current_speed + 1);
}

void HUD::speed_button_left() {
    on_game_speed_pressed(current_speed >= max_speed ? 0 : current_speed + 1);
}

void HUD::speed_button_right() {
    on_game_speed_pressed(current_speed <= 0 ? max_speed : current_speed - 1);
}

void HUD::on_pause_speed_toggled(bool toggled_on) {
    if (toggled_on) {
        set_game_speed(0);
        pause_tavern_clocks(true);
        pause_screen_->show();
    } else {
        set_game_speed(current_speed + 1);
        pause_screen_->hide();
        if (!showing_tavern) pause_tavern_clocks(false);
    }
}

void HUD::new_settings() {
    max_speed = setting_flag(game_manager_, keys::setting::FASTER_SPEEDS,
                             keys::setting_default_flag(keys::setting::FASTER_SPEEDS))
                    ? MAX_STEP
                    : NORMAL_MAX_STEP;
}

void HUD::pause_tavern_clocks(bool paused) {
    if (tavern_ != nullptr) tavern_->pause_timer(paused);
}

bool HUD::is_tree_paused() const {
    return get_tree() != nullptr && get_tree()->is_paused();
}

void HUD::pause_game(bool show_pause_screen) {
    if (engine::SceneTree* tree = get_tree()) tree->set_paused(true);
    pause_tavern_clocks(true);
    if (AudioManagerInterface* audio = services_.audio) audio->play_tavern_music();
    if (!show_pause_screen) return;
    if (pause_menu_.get() != nullptr) return;
    std::unique_ptr<engine::Node> menu = instantiate(PauseMenuInterface::PATH);
    auto* pm = dynamic_cast<PauseMenuInterface*>(menu.get());
    if (pm == nullptr) {
        engine::push_error(std::string("HUD: no pause menu scene \"") + PauseMenuInterface::PATH +
                           "\"; the game stays paused without it");
        return;
    }
    pm->pause_menu_closed.connect(this, [this] { _pause_menu_closed(); });
    pm->return_to_menu.connect(this, [this] { show_stats(); });
    pause_menu_ = engine::WeakRef<engine::Node>(window_layer_->add_child(std::move(menu)));
}

void HUD::unpause_game() {
    uncover_ui(false);
    current_sheet_.reset();
    if (engine::SceneTree* tree = get_tree()) tree->set_paused(false);
    focus_pause();
    if (AudioManagerInterface* audio = services_.audio) audio->resume_battle_music();
    if (game_manager_ != nullptr && game_manager_->battle().game_speed > 0) pause_tavern_clocks(false);
}

void HUD::_pause_menu_closed() {
    pause_menu_.reset();
    if (!showing_tavern) unpause_game();
}

void HUD::cover_ui(int64_t set_speed) {
    ui_block_->show();
    if (showing_tavern) hide_tavern();
    if (set_speed != -1) set_game_speed(set_speed);
}

void HUD::uncover_ui(bool restore_speed) {
    ui_block_->hide();
    if (restore_speed && !pause_speed_button_->is_pressed()) {
        if (game_manager_ != nullptr && game_manager_->run().final_battle &&
            game_manager_->battle().boss_phase == 0)
            on_game_speed_pressed(0);
        else
            set_game_speed(current_speed + 1);
    }
    if (game_manager_ != nullptr && game_manager_->battle().game_speed > 0) pause_tavern_clocks(false);
}

void HUD::esc_pressed() {
    if (building_menu_ != nullptr && building_menu_->is_open()) {
        hide_building_menu();
        return;
    }
    if (auto* sheet = dynamic_cast<CharacterSheetInterface*>(current_sheet_.get())) {
        sheet->go_away();
        return;
    }
    if (showing_tavern) {
        hide_tavern();
        return;
    }
    pause_game(true);
}

void HUD::focus_pause() {
    if (!is_inside_tree()) return;
    engine::WeakRef<engine::Button> button(pause_speed_button_);
    get_tree()->call_deferred(
        [button] {
            if (engine::Button* b = button.get();
                b != nullptr && b->is_inside_tree() && b->is_visible_in_tree())
                b->grab_focus();
        },
        this);
}

void HUD::_unhandled_input(const engine::InputEvent& event) {
    if (event.is_action_pressed(engine::StringName("pause_key"))) {
        pause_speed_button_->release_focus();
        if (!is_tree_paused()) pause_speed_button_->set_pressed(!pause_speed_button_->is_pressed());
        set_input_as_handled();
    } else if (GameManager::DEBUG_MODE && event.is_action_pressed(engine::StringName("debug"))) {
        tavern_->refresh();
        hire_button_->set_disabled(false);
    }
}

void HUD::_input(const engine::InputEvent& event) {
    if (anim_->get_current_animation() != ANIM_DEFEAT) return;
    const auto* button = dynamic_cast<const engine::InputEventMouseButton*>(&event);
    if (button != nullptr && button->pressed && button->button_index == engine::MOUSE_BUTTON_LEFT &&
        anim_->get_current_animation_position() < 5.0)
        anim_->seek(5.0);
}

// --- tavern ---------------------------------------------------------------------------------------

TavernInterface* HUD::tavern() const {
    return tavern_;
}

void HUD::set_hire_text(const std::string& key) {
    hire_label_->set_key(key);
}

void HUD::slide_tavern(engine::Vector2 to, bool ease_in) {
    if (tavern_tween_) tavern_tween_->kill();
    tavern_tween_ = create_tween();
    tavern_tween_->set_pause_mode(engine::Tween::TWEEN_PAUSE_PROCESS);
    tavern_tween_->tween_property(tavern_holder_->position_property(), to, TAVERN_SLIDE_SEC)
        ->set_trans(engine::Tween::TRANS_CUBIC)
        ->set_ease(ease_in ? engine::Tween::EASE_IN : engine::Tween::EASE_OUT);
}

void HUD::copy_hover_style(engine::BaseButton* button) {
    if (game_manager_ == nullptr || game_manager_->session().system == "PC" || button == nullptr) return;
    engine::Ref<engine::StyleBox> style =
        button->get_theme_stylebox(button->is_disabled() ? "disabled" : "normal");
    if (!style) return;
    button->add_theme_stylebox_override("hover", style);
    button->add_theme_stylebox_override("hover_pressed", style);
}

void HUD::_on_hire_button_pressed() {
    if (!showing_tavern)
        show_tavern();
    else {
        hide_tavern();
        copy_hover_style(hire_button_);
    }
}

void HUD::_on_roster_button_pressed() {
    if (!showing_tavern)
        show_tavern(true);
    else {
        hide_tavern();
        copy_hover_style(roster_button_);
    }
}

void HUD::show_tavern(bool skip_to_roster) {
    showing_tavern = true;
    tavern_opened.emit();
    set_hire_text("Close");
    roster_label_->set_key("Close");
    // Open, the two buttons read one word: they become one wide Close button over both places.
    hire_button_->set_size(engine::Vector2(roster_button_->get_position().x + roster_button_->get_size().x -
                                               hire_button_->get_position().x,
                                           hire_button_->get_size().y));
    hire_label_->set_size(engine::Vector2(hire_button_->get_size().x, hire_label_->get_size().y));
    roster_button_->hide();
    pause_game(false);
    if (skip_to_roster) tavern_->skip_to_roster();
    slide_tavern(tavern_extended, false);
    if (game_manager_ != nullptr && game_manager_->run().game_mode == GameManager::ADVENTURE &&
        game_manager_->battle().in_battle)
        tavern_->only_show_roster();
}

void HUD::set_screen_items(ServiceRef<ItemManagerInterface> items) {
    screen_items_ = std::move(items);
    tavern_->set_screen_items(screen_items_);
}

void HUD::hide_tavern() {
    // A sheet the roster opened goes with the tavern.
    if (roster_sheet_.get() != nullptr) {
        if (auto* sheet = dynamic_cast<CharacterSheetInterface*>(roster_sheet_.get())) sheet->go_away();
        roster_sheet_.reset();
    }
    unpause_game();
    const bool adventure_battle = game_manager_ != nullptr &&
                                  game_manager_->run().game_mode == GameManager::ADVENTURE &&
                                  game_manager_->battle().in_battle;
    set_hire_text(adventure_battle ? "Roster" : "Hire");
    roster_label_->set_key("Roster");
    hire_button_->set_size(engine::Vector2(TOP_BUTTON_WIDTH, hire_button_->get_size().y));
    hire_label_->set_size(engine::Vector2(TOP_BUTTON_WIDTH, hire_label_->get_size().y));
    roster_button_->show();
    // The battle's item bar, or on the route screen the screen's own item manager when it has one.
    if (BattleScene* battle = battle_.get()) {
        if (ItemManagerInterface* items = battle->item_manager()) items->add_icons();
    } else if (ItemManagerInterface* items = screen_items_.get()) {
        items->add_icons();
    }
    slide_tavern(tavern_origin, true);
    showing_tavern = false;
    pause_screen_->hide();
    tavern_->hide_tavern();
    focus_pause();
    if (is_inside_tree())
        start_task(after_seconds_real(TAVERN_CLOSED_DELAY_SEC, [this] { tavern_closed.emit(); }));
}

void HUD::_on_tavern_new_time(int64_t total_time) {
    refresh_progress_->set_value(static_cast<double>(total_time));
}

void HUD::update_heroes(const std::vector<std::string>& hero_list, bool force_refresh) {
    tavern_->update_hero_list(hero_list);
    if (force_refresh) tavern_->refresh();
}

std::vector<std::string> HUD::get_possible_heroes() const {
    return tavern_->hero_list();
}

void HUD::update_refreshes(int64_t amount) {
    tavern_->update_refreshes(amount);
}

void HUD::fade_in(bool with_refresh) {
    if (with_refresh) tavern_->refresh();
    anim_->play(ANIM_FADE_IN);
}

engine::Task HUD::after_seconds_real(double seconds, std::function<void()> then) {
    co_await engine::wait_seconds(seconds, engine::Clock::REAL);
    then();
}

engine::Task HUD::after_frames(int frames, std::function<void()> then) {
    for (int i = 0; i < frames; ++i)
        co_await engine::next_frame();
    then();
}

// --- windows and run transitions ------------------------------------------------------------------

void HUD::set_autoplay_panel(bool on) {
    if (auto* panel = dynamic_cast<AutoplayOptionsInterface*>(autoplay_panel_.get()))
        panel->change_visible(on);
}

void HUD::show_character_sheet(Hero* unit) {
    show_character_sheet(static_cast<Character*>(unit));
}

std::unique_ptr<engine::Node> HUD::copy_hero_sprite(const Hero& hero) {
    // The figure the battle draws for the hero: its class's strip, in the pose it stands in.
    auto copy = std::make_unique<engine::AnimatedSprite2D>("HeroCopy");
    if (!hero.hero_resource) return copy;
    engine::TextureCache* textures = tree_textures(hero, "HUD");
    engine::Ref<engine::SpriteFrames> frames =
        textures != nullptr ? StripFrames::load_unit_frames(*textures, hero.hero_resource->art.char_texture)
                            : engine::Ref<engine::SpriteFrames>();
    if (!frames) {
        engine::push_error("HUD: no figure strip " + hero.hero_resource->art.char_texture +
                           " for the sheet of " + hero.hero_name);
        return copy;
    }
    copy->set_sprite_frames(frames);
    engine::StringName pose(
        hero.presence().current_animation().empty() ? "idle" : hero.presence().current_animation());
    if (!frames->has_animation(pose))
        pose = engine::StringName(frames->has_animation(engine::StringName("idle")) ? "idle" : "default");
    copy->set_animation(pose);
    copy->set_modulate(hero.visuals().sprite_modulate());
    // Where the battle draws the figure (its feet at the hero's place), through the battle's camera.
    const engine::Node2D* place = hero.sprite_holder != nullptr ? hero.sprite_holder : &hero;
    const engine::Transform2D on_screen = place->get_global_transform_with_canvas();
    const engine::Ref<engine::Texture> first = frames->get_frame_texture(pose, 0);
    const float height = first ? first->get_size().y : 32.0f;
    const engine::Vector2 scale = on_screen.get_scale();
    copy->set_scale(scale);
    // At the hero's height, in the strip the sheet leaves free beside it, so that it covers no text.
    const float half_width = (first ? first->get_size().x / 2.0f : 16.0f) * std::abs(scale.x);
    const float x = std::clamp(on_screen.get_origin().x, half_width,
                               std::max(half_width, CharacterSheetInterface::FREE_LEFT_STRIP - half_width));
    copy->set_position(engine::Vector2(x, on_screen.get_origin().y + (4.0f - height / 2.0f) * scale.y));
    copy->play();
    return copy;
}

void HUD::show_character_sheet(Character* target_hero_node) {
    if (idle_panel_button_->is_pressed()) {
        idle_panel_button_->set_pressed_no_signal(false);
        set_autoplay_panel(false);
    }
    pause_game();
    cover_ui();
    // A tavern that was open has resumed the game as it shut: the sheet holds it again.
    pause_game();
    ui_block_->show();
    std::unique_ptr<engine::Node> made = instantiate(CharacterSheetInterface::PATH);
    auto* sheet = dynamic_cast<CharacterSheetInterface*>(made.get());
    if (sheet == nullptr) {
        engine::push_error("HUD: no character sheet scene \"" + std::string(CharacterSheetInterface::PATH) +
                           "\" to open");
        unpause_game();
        return;
    }
    auto* target_hero = dynamic_cast<Hero*>(target_hero_node);
    sheet->set_hero_node(target_hero);
    // A copy of the hero's figure stands above the veil and the sheet's shade, at the hero's height and
    // scale and in its pose, beside the sheet.
    std::unique_ptr<engine::Node> copy = target_hero != nullptr ? copy_hero_sprite(*target_hero) : nullptr;
    const engine::WeakRef<engine::Node> sprite_copy(copy.get());
    sheet_sprite_ = sprite_copy;
    sheet->stand_figure(std::move(copy));
    engine::WeakRef<Hero> hero(target_hero);
    sheet->sheet_closed.connect(this, [this, sprite_copy, hero] {
        unpause_game();
        if (engine::Node* c = sprite_copy.get()) c->queue_free();
        if (Hero* h = hero.get()) h->sheet_closed();
    });
    current_sheet_ = engine::WeakRef<engine::Node>(window_layer_->add_child(std::move(made)));
}

void HUD::show_combat_log(CombatLogBuffer* target_log) {
    pause_game();
    cover_ui();
    pause_game();
    ui_block_->show();
    std::unique_ptr<engine::Node> made = instantiate(CombatLogViewerInterface::PATH);
    auto* window = dynamic_cast<CombatLogViewerInterface*>(made.get());
    if (window == nullptr) {
        engine::push_error("HUD: no combat log viewer scene \"" +
                           std::string(CombatLogViewerInterface::PATH) + "\" to open");
        unpause_game();
        return;
    }
    window->set_combat_log(engine::Ref<CombatLogBuffer>(target_log));
    if (BattleScene* battle = battle_.get())
        window->set_battle_director(ServiceRef<BattleDirectorInterface>(battle->director()));
    window->window_closed.connect(this, [this] { unpause_game(); });
    window_layer_->add_child(std::move(made));
}

void HUD::show_roster_sheet(std::unique_ptr<engine::Node> sheet) {
    if (sheet == nullptr) return;
    // Only one sheet at a time: one the roster opened before gives way.
    if (engine::Node* open = current_sheet_.get())
        if (auto* old = dynamic_cast<CharacterSheetInterface*>(open)) old->go_away();
    current_sheet_ = engine::WeakRef<engine::Node>(window_layer_->add_child(std::move(sheet)));
    roster_sheet_ = current_sheet_;
}

void HUD::entered_battle() {
    focus_pause();
    GameManager* gm = game_manager_ != nullptr ? game_manager_ : services_.game;
    if (gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE) set_hire_text("Roster");
    consumable_row_->show();
    refresh_consumables();
    if (overworld_elements_->is_visible()) {
        auto_holder_->hide();
        overworld_elements_->hide();
        battle_ui_->show();
        adventure_ui_->hide();
        if (gm != nullptr && gm->session().system == "Mobile") menu_button_->hide();
        if (gm != nullptr) supply_changed(gm->resources().supply_current, gm->resources().supply_max);
        if (is_inside_tree()) start_task(after_frames(3, [this] { uncover_ui(true); }));
    }
}

void HUD::left_battle() {
    if (!overworld_elements_->is_visible()) {
        set_hire_text("Hire");
        tavern_->left_battle();
        overworld_elements_->show();
        adventure_ui_->show();
        battle_ui_->hide();
        hire_button_->set_disabled(false);
        if (game_manager_ != nullptr)
            supply_changed(game_manager_->resources().supply_current, game_manager_->resources().supply_max);
    }
    consumable_row_->hide();
    refresh_consumables();
    update_resources();
    // A run that has just started or been loaded keeps its tavern until the route screen shows it.
    const AdventureManagerInterface* adventure =
        game_manager_ != nullptr ? game_manager_->get_adventure_manager() : nullptr;
    if (adventure == nullptr || !adventure->is_just_started_or_loaded()) tavern_->refresh();
}

void HUD::show_game_over() {
    // The last hero's death and the director's empty party both report the loss: one defeat screen.
    if (defeat_plays > 0) return;
    GameManager* gm = game_manager_ != nullptr ? game_manager_ : services_.game;
    if (gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE) quit_button_->hide();
    set_autoplay_panel(false);
    if (engine::Node* sheet = current_sheet_.get()) {
        sheet->queue_free();
        current_sheet_.reset();
        if (engine::Node* copy = sheet_sprite_.get()) copy->queue_free();
    }
    ++defeat_plays;
    anim_->play(ANIM_DEFEAT);
}

void HUD::set_battle(BattleScene* battle) {
    battle_ = engine::WeakRef<BattleScene>(battle);
    tavern_->set_battle(battle);
}

void HUD::show_stats() {
    // Out of battle (the route screen) the run ends at once, without statistics.
    BattleScene* battle = battle_.get();
    CharacterManager* manager = battle != nullptr ? battle->director() : nullptr;
    if (manager == nullptr) {
        on_quit_button_pressed();
        return;
    }
    // One statistics screen per battle, however many ways lead to it: a completed map's director opens
    // its own.
    if (manager->end_flow().started() || stats_shown_for_.get() == manager) return;
    BattleResultsInterface* results = battle->results();
    if (results == nullptr) {
        engine::push_error("HUD: the battle '" + battle->get_path() +
                           "' has no statistics screen service; the run ends without its statistics");
        on_quit_button_pressed();
        return;
    }
    stats_shown_for_ = engine::WeakRef<CharacterManager>(manager);
    if (AudioManagerInterface* audio = services_.audio) audio->play_music(GameManager::GAME_OVER_MUSIC);
    manager->change_game_speed(0.0);
    set_game_speed(0);
    pause_game();
    // The battle's statistics, kept as the run's recent ones, then the screen; its Continue ends the run.
    const engine::Array stats = manager->get_stats();
    const engine::Dictionary results_stats = manager->update_battle_stats(stats);
    GameManager* gm = game_manager_ != nullptr ? game_manager_ : services_.game;
    if (gm != nullptr) gm->merge_battle_into_adventure(stats, true);
    const bool adventure = gm != nullptr && gm->run().game_mode == GameManager::ADVENTURE;
    if (adventure && manager->services().adventure != nullptr)
        manager->services().adventure->merge_battle_results_into_adventure(results_stats, stats);
    const bool final_stats = adventure && !results_stats.get(engine::StringName("success"), false).as_bool();
    const engine::WeakRef<HUD> self(this);
    results->show_results(results_stats, stats, manager->dead_mobs, manager->unlocks_dict, final_stats,
                          [self] {
                              if (HUD* hud = self.get()) hud->on_quit_button_pressed();
                          });
}

// --- building window ------------------------------------------------------------------------------

void HUD::show_building_menu(BuildingNode* building, StrategyMapInterface* map) {
    if (building_menu_ == nullptr) {
        building_menu_ = window_layer_->create_child<BuildingMenu>(texts());
        building_menu_->close_pressed.connect(this, [this] { hide_building_menu(); });
    }
    pause_game();
    building_menu_->show_building(building, map);
}

void HUD::_on_upgrade_button_pressed(int64_t slot) {
    if (building_menu_ != nullptr) building_menu_->select_upgrade(slot);
}

void HUD::_on_purchase_upgrade_button_pressed() {
    if (building_menu_ != nullptr) building_menu_->purchase_upgrade();
}

void HUD::hide_building_menu() {
    if (building_menu_ == nullptr || !building_menu_->is_open()) return;
    unpause_game();
    building_menu_->close();
}

void HUD::on_quit_button_pressed() {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) return;
    tree->set_paused(false);
    if (game_manager_ != nullptr) game_manager_->restart_game();
    FadeManager* fade = nullptr;
    for (engine::Node* child : tree->get_root()->get_children())
        if ((fade = dynamic_cast<FadeManager*>(child)) != nullptr) break;
    auto finish = [this] {
        // The run is over: its battle's difficulty stops climbing at once.
        if (BattleScene* battle = battle_.get())
            if (DifficultyManager* difficulty = battle->difficulty()) difficulty->queue_free();
        removing_ = true;
        queue_free();
    };
    if (fade == nullptr || !tree->get_scene_registry().has_scene(MAIN_MENU_PATH)) {
        engine::push_error(std::string("HUD: no screen fade or no main menu scene \"") + MAIN_MENU_PATH +
                           "\" to end the run on");
        finish();
        return;
    }
    fade->switched.connect(this, finish, engine::CONNECT_ONE_SHOT);
    fade->fade_to_scene(MAIN_MENU_PATH);
}

} // namespace game
