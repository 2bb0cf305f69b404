/*
 * Runs the skill tree screen: it builds the nodes from a JSON layout, follows which are active,
 * and finds and buys the cheapest path to a chosen one. The constructor makes the fixed parts,
 * create fills the tree container, and _ready then wires the nodes to the screen, so the nodes
 * must be in place before the screen enters the tree. Nodes report activation by signal; the
 * handlers keep the keystone count, the counter text and the stat-ups button in step and signal
 * the limit back to the keystones. Profile writes are held from entering the tree until the end of
 * _ready.
 */
#include "scenes/screens/skill_screen.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

#include "engine/core/log.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/io/resource_loader.h"
#include "engine/nodes2d/canvas_layer.h"
#include "engine/nodes2d/sprite2d.h"
#include "engine/random/global_rng.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"
#include "engine/ui/texture_rect.h"
#include "resources/data_catalog.h"
#include "resources/record_loader.h"
#include "resources/tree_servers.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/pan_zoom_camera.h"
#include "scenes/objects/skill_node.h"
#include "scenes/objects/skill_node_art.h"
#include "scenes/objects/skill_panel.h"
#include "services/audio_manager.h"
#include "services/fade_manager.h"
#include "services/game_manager.h"
#include "services/steam_manager.h"

namespace game {

using engine::Color;
using engine::Ref;
using engine::StringName;
using engine::Tween;
using engine::Vector2;
using engine::WeakRef;

namespace {

const StringName SHOW_ANIM("show");
const StringName HIDE_ANIM("hide");
// The screen is laid out 270 high, so a panel at y 290 lies wholly below it. Both animations and
// the starting position use this pair, which lets each slide begin where the other ended.
const Vector2 PANEL_SHOWN(140.0f, 150.0f);
const Vector2 PANEL_HIDDEN(140.0f, 290.0f);

// A backdrop's picture is set when the screen is ready (see show_pictures).
engine::Sprite2D* backdrop(engine::Node* parent, const char* name, float scale) {
    // The holder and the picture are separate nodes because _process sets the holder's position
    // and scale each frame; the picture's own scale is then left alone. show_pictures finds the
    // sprite again by the name "Picture".
    auto* holder = parent->add_child(std::make_unique<engine::Node2D>(name));
    auto* sprite = holder->add_child(std::make_unique<engine::Sprite2D>("Picture"));
    sprite->set_scale(Vector2(scale, scale));
    return sprite;
}

constexpr const char* BACKGROUND2_ART = "assets/skill_tree/background2.png";
constexpr const char* BACKGROUND_ART = "assets/skill_tree/background.png";
constexpr const char* GEM_ART = "assets/sprites/status/skill_gem.png";

// The layer follows the camera by a fraction of its way from the origin. With the origin at 0, a
// camera at x 70 and a divisor of 7, the layer stands at x 10; a larger divisor makes it follow
// less. With the camera at the origin, the layer is there too.
Vector2 parallax(const Vector2& origin, const Vector2& camera, float divisor) {
    return origin + (camera - origin) / divisor;
}

} // namespace

// services_ has to be set before build runs, since build takes the translations and the services
// of the stat-up panel from it. The skill tree container is made here but stays empty.
SkillScreen::SkillScreen(ScreenServices services, std::string name)
    : engine::Node2D(std::move(name)), services_(std::move(services)) {
    services_.require(ScreenServices::GAME | ScreenServices::AUDIO | ScreenServices::STEAM |
                          ScreenServices::FADE,
                      "the skill screen");
    build();
}

SkillScreen::~SkillScreen() = default;

// Refills out from the start, in the order of all_skills. Nodes that have been freed, or that are
// outside the scene tree, are left out, so the list can be shorter than all_skills.
void SkillScreen::list_skill_nodes(std::vector<SkillNode*>& out) const {
    out.clear();
    for (const WeakRef<SkillNode>& ref : all_skills)
        if (SkillNode* node = ref.get(); node != nullptr && node->is_inside_tree()) out.push_back(node);
}

SkillNode::Services SkillScreen::node_services(const ScreenServices& services) {
    return SkillNode::Services{services.game, ServiceRef<AudioManagerInterface>(services.audio.get()),
                               services.steam};
}

// The nodes are added while the screen is still outside the scene tree. A layout that can't be
// read is only logged by build_tree, and the caller still gets a screen, with no nodes in its
// tree. Without with_tree the container is left for the caller to fill.
std::unique_ptr<SkillScreen> SkillScreen::create(ScreenServices services, bool with_tree) {
    auto screen = std::make_unique<SkillScreen>(std::move(services));
    if (with_tree) build_tree(screen->skill_tree, node_services(screen->services_));
    return screen;
}

// Works in two passes, because a node may name a connection that stands later in the layout: the
// first makes the nodes and notes their links by id, the second turns the ids into references. It
// returns false only when the layout has no readable node array; a bad entry is skipped and the
// rest is still built.
bool SkillScreen::build_tree(engine::Node2D* container, const SkillNode::Services& services,
                             std::string_view layout_path) {
    const std::optional<engine::Dictionary> layout = engine::ResourceLoader::load_json(layout_path);
    if (!layout || !layout->get("nodes", engine::Variant()).is_array()) {
        engine::push_error("Skill tree layout could not be read: {}", layout_path);
        return false;
    }
    struct Pending {
        SkillNode* node;
        engine::Array connects_from;
        int64_t exclusive_with;
    };
    std::map<int64_t, SkillNode*> by_id;
    std::vector<Pending> pending;
    for (const engine::Variant& entry : layout->get("nodes", engine::Variant()).as_array()) {
        if (!entry.is_dictionary()) continue;
        const engine::Dictionary d = entry.as_dictionary();
        const int64_t id = d.get("id", -1).as_int();
        // Ids must be unique and not negative. A missing id reads as -1 and is refused here, which
        // also keeps -1 free to mean "no partner" for exclusive_with.
        if (id < 0 || by_id.count(id)) {
            engine::push_error("Skill tree layout has a bad or repeated node id: {}", id);
            continue;
        }
        auto* node = container->add_child(
            std::make_unique<SkillNode>(services, SkillNode::NAME_PREFIX + std::to_string(id)));
        const std::string record = d.get("record", "").as_string();
        // A node without a record, or without a record loader, is still built and linked; its
        // skill_resource is just not set here, which is why _ready tests it before reading the
        // effect.
        if (!record.empty())
            if (RecordLoader* records = GameManager::records_of(services.game.get(), "the skill tree"))
                node->skill_resource = records->load<SkillResource>(record);
        const engine::Array pos = d.get("position", engine::Array()).as_array();
        // Positions are taken only as a pair; with another number of values the node stays where
        // it was created.
        if (pos.size() == 2) node->set_position(Vector2(float(pos[0].as_float()), float(pos[1].as_float())));
        node->is_keystone = d.get("is_keystone", false).as_bool();
        node->ignore_for_full = d.get("ignore_for_full", false).as_bool();
        // Revisions start at 1, so a missing value or a 0 becomes 1 and the node counts as part of
        // the first tree.
        node->introduced_in_skill_tree_revision =
            std::clamp<int64_t>(d.get("introduced_in_skill_tree_revision", 1).as_int(), 1, 999);
        node->skill_cost_override = d.get("skill_cost_override", -1).as_int();
        node->activated = d.get("activated", false).as_bool();
        by_id[id] = node;
        pending.push_back(
            {node, d.get("connects_from", engine::Array()).as_array(), d.get("exclusive_with", -1).as_int()});
    }
    // Ids that were never built are dropped silently here. The links are weak references, as the
    // container owns the nodes.
    for (const Pending& p : pending) {
        for (const engine::Variant& v : p.connects_from) {
            const auto it = by_id.find(v.as_int());
            if (it != by_id.end()) p.node->connects_from.emplace_back(it->second);
        }
        if (const auto it = by_id.find(p.exclusive_with); it != by_id.end())
            p.node->exclusive_with = WeakRef<SkillNode>(it->second);
    }
    return true;
}

// --- Layout ---------------------------------------------------------------------------------------

void SkillScreen::build() {
    engine::TranslationServer& texts = services_.translations_for("SkillScreen");
    auto* back_layer = create_child<engine::CanvasLayer>("BackLayer");
    back_layer->set_layer(-1);
    background_area = back_layer->create_child<engine::Control>("BackgroundArea");
    background_area->set_size(Vector2(480, 270));
    background_area->set_mouse_filter(engine::Control::MOUSE_FILTER_PASS);
    // A click that reaches the background takes the focus from the search field. The handler names
    // search_field before build has made it, which works because it runs only on input, after
    // construction.
    background_area->gui_input.connect(this, [this](const engine::InputEvent& e) {
        if (e.get_type() == engine::InputEvent::MOUSE_BUTTON && search_field->has_focus())
            search_field->release_focus();
    });

    backdrop(this, "Background2", 6.0f);
    // backdrop returns the inner picture, while the parallax has to move the holder, so the holder
    // is fetched by its name.
    background2 = get_node_as<engine::Node2D>("Background2");
    background2->set_modulate(Color(1, 1, 1, 0.55f));
    backdrop(this, "Background", 6.0f);
    background = get_node_as<engine::Node2D>("Background");
    background->set_modulate(Color(1, 1, 1, 0.3f));
    glowing_stars = create_child<engine::Node2D>("GlowingStars");
    build_stars();
    skill_tree = create_child<engine::Node2D>("SkillTree");

    pan_camera = create_child<PanZoomCamera>("PanCamera");
    // The camera's limits are the same box that build_stars spreads its stars around, so a change
    // to the box moves both.
    pan_camera->min_x = BOX_LEFT;
    pan_camera->max_x = BOX_RIGHT;
    pan_camera->min_y = BOX_TOP;
    pan_camera->max_y = BOX_BOTTOM;

    // The interface stays hidden until _ready has filled in the counter, then shows it in one go.
    ui = create_child<engine::CanvasLayer>("UI");
    ui->set_layer(5);
    ui->hide();
    auto* top = ui->create_child<engine::Panel>("TopBar");
    top->set_size(Vector2(480, 22));
    top->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto* gem = ui->add_child(std::make_unique<engine::TextureRect>("GemIcon"));
    gem->set_position(Vector2(4, 3));
    gem->set_size(Vector2(16, 16));
    gem->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    points_label = ui->add_child(std::make_unique<LocalizedLabel>(texts, "PointsLabel"));
    points_label->set_position(Vector2(22, 3));
    points_label->set_size(Vector2(40, 16));
    points_label->fit_mode = LocalizedLabel::NONE;

    keystone_count.keystone_text_holder = ui->create_child<engine::Control>("KeystoneTextHolder");
    // The caption takes the room of the longest translation and stands right against the count.
    keystone_count.keystone_text_holder->set_position(Vector2(64, 3));
    keystone_count.keystone_text_holder->set_size(Vector2(180, 16));
    keystone_count.keystone_text_holder->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto* key_caption = keystone_count.keystone_text_holder->add_child(
        std::make_unique<LocalizedLabel>(texts, "KeystonesCaption"));
    key_caption->set_size(Vector2(140, 16));
    key_caption->set_horizontal_alignment(engine::HorizontalAlignment::RIGHT);
    key_caption->set_key("SKILL_KEYSTONES");
    keystone_count.keystones_label =
        keystone_count.keystone_text_holder->add_child(std::make_unique<engine::Label>("KeystonesLabel"));
    // The caption ends at x 140 and the count starts at 148, which leaves a gap of 8; 148 + 32
    // fills the holder's width of 180. failed_to_keystone tints the holder, so caption and count
    // flash together.
    keystone_count.keystones_label->set_position(Vector2(148, 0));
    keystone_count.keystones_label->set_size(Vector2(32, 16));

    search_field = ui->add_child(std::make_unique<engine::LineEdit>("Search"));
    search_field->set_position(Vector2(248, 3));
    search_field->set_size(Vector2(166, 16));
    // The text is passed on through the searched signal, to which _ready connects each node; the
    // field needs to know nothing of the nodes.
    search_field->text_changed.connect(this, [this](const std::string& text) { searched.emit(text); });
    pan_camera->set_search_bar(search_field);

    back_button = ui->add_child(std::make_unique<AudioButton>(texts, "BackButton"));
    back_button->set_position(Vector2(420, 3));
    back_button->set_size(Vector2(56, 16));
    back_button->set_key("SKILL_BACK");
    back_button->pressed.connect(this, [this] { _on_back_pressed(); });

    hints.deactivate_tut_box = ui->create_child<engine::Control>("DeactivateTutBox");
    // The two hints stand on rows of their own along the bottom, left of the stat-ups button.
    hints.deactivate_tut_box->set_position(Vector2(4, 252));
    hints.deactivate_tut_box->set_size(Vector2(396, 16));
    hints.deactivate_tut_box->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto* refund_hint =
        hints.deactivate_tut_box->add_child(std::make_unique<LocalizedLabel>(texts, "DeactivateLabel"));
    refund_hint->set_size(Vector2(396, 16));
    refund_hint->set_key("SKILL_DISABLE_HINT");
    hints.activate_skill_icon = ui->add_child(std::make_unique<engine::Sprite2D>("ActivateSkillIcon"));
    hints.activate_skill_icon->set_position(Vector2(10, 242));
    hints.activate_skill_label = ui->add_child(std::make_unique<LocalizedLabel>(texts, "ActivateSkillLabel"));
    hints.activate_skill_label->set_position(Vector2(4, 234));
    hints.activate_skill_label->set_size(Vector2(396, 16));
    hints.activate_skill_label->set_key("SKILL_UNLOCK_HINT");

    infinite_stats.infinite_stat_up = ui->add_child(std::make_unique<SkillPanel>(
        services_.game, ServiceRef<AudioManagerInterface>(services_.audio.get()), texts, "InfiniteStatUp"));
    infinite_stats.infinite_stat_up->set_position(PANEL_HIDDEN);
    // Buying or losing extra keystones in the panel changes the limit at once, through the same
    // signals the nodes already listen to.
    infinite_stats.infinite_stat_up->extra_keystones_changed.connect(
        this, [this](int64_t extra) { _on_infinite_stat_up_extra_keystones_changed(extra); });
    infinite_stats.show_inf_skills = ui->add_child(std::make_unique<AudioButton>(texts, "ShowInfSkills"));
    infinite_stats.show_inf_skills->set_position(BUTTON_HIDDEN);
    infinite_stats.show_inf_skills->set_size(Vector2(70, 18));
    infinite_stats.show_inf_skills->set_key("SKILL_STAT_UPS");
    infinite_stats.show_inf_skills->pressed.connect(this, [this] { _on_show_inf_skills_pressed(); });

    infinite_stats.inf_stats_anim = ui->add_child(std::make_unique<engine::AnimationPlayer>("InfStatsAnim"));
    SkillPanel* panel = infinite_stats.infinite_stat_up;
    // The two animations are one slide run in opposite directions, each with a key at 0 and one at
    // 0.3 seconds. Because the first key sets the position outright, playing one from the wrong
    // end makes the panel jump.
    for (const auto& [name, from, to] : {std::tuple{SHOW_ANIM, PANEL_HIDDEN, PANEL_SHOWN},
                                         std::tuple{HIDE_ANIM, PANEL_SHOWN, PANEL_HIDDEN}}) {
        auto anim = engine::make_ref<engine::Animation>(0.3);
        const int track =
            anim->add_value_track<Vector2>([panel](const Vector2& p) { panel->set_position(p); }, panel);
        anim->value_track_insert_key(track, 0.0, from);
        anim->value_track_insert_key(track, 0.3, to);
        infinite_stats.inf_stats_anim->add_animation(name, anim);
    }
}

void SkillScreen::build_stars() {
    // Where the stars stand is cosmetic: the process-wide generator places them.
    engine::RandomNumberGenerator& rng = engine::global_rng();
    for (int i = 0; i < STAR_COUNT; ++i) {
        // About one star in five gets the larger radius. The stars reach 300 beyond the box at the
        // sides and 200 above and below, so that the camera does not run out of them near its
        // limits.
        const float radius = rng.randf() < 0.2 ? 1.5f : 0.8f;
        auto* star = glowing_stars->create_child<SkillNodeArt>("Star" + std::to_string(i), radius);
        star->set_position(Vector2(float(rng.randf_range(BOX_LEFT - 300.0, BOX_RIGHT + 300.0)),
                                   float(rng.randf_range(BOX_TOP - 200.0, BOX_BOTTOM + 200.0))));
        star->set_modulate(Color(0.85f, 0.9f, 1.0f, 0.6f));
    }
}

// --- Start ----------------------------------------------------------------------------------------

void SkillScreen::_enter_tree() {
    // The nodes start before the screen does and each saved one restores itself, asking for a
    // skill-tag rebuild and a profile write: they are done once, at the end of the screen's start.
    if (GameManager* gm = services_.game.get(); gm != nullptr && !holding_profile_writes_) {
        // The flag remembers that this screen holds the writes, so each hold is matched by one
        // release.
        gm->hold_profile_writes();
        holding_profile_writes_ = true;
    }
}

// Called both at the end of _ready and from _exit_tree. The flag is cleared first, so the second
// call does nothing and the manager never gets a release without a hold from this screen.
void SkillScreen::release_profile_writes() {
    if (!holding_profile_writes_) return;
    holding_profile_writes_ = false;
    if (GameManager* gm = services_.game.get()) gm->release_profile_writes();
}

void SkillScreen::show_pictures() {
    const auto picture = [this](const char* art) {
        return load_texture(*this, std::string(engine::path::RES_PREFIX) + art);
    };
    // The pictures are looked up under the names build gave them, so a node renamed there must be
    // renamed here as well.
    background2->get_node_as<engine::Sprite2D>("Picture")->set_texture(picture(BACKGROUND2_ART));
    background->get_node_as<engine::Sprite2D>("Picture")->set_texture(picture(BACKGROUND_ART));
    ui->get_node_as<engine::TextureRect>("GemIcon")->set_texture(picture(GEM_ART));
    search_field->set_placeholder(tree_texts(*this, "SkillScreen").translate("SKILL_SEARCH_HINT"));
}

void SkillScreen::_ready() {
    // 0. The pictures and the search hint, from the tree's servers.
    show_pictures();
    GameManager* gm = services_.game.get();
    // 1. A window, with the camera the game's shakes go to.
    if (gm != nullptr) {
        gm->open_window(this);
        gm->register_camera(pan_camera);
    }
    // 2. Keystones allowed.
    base_max_keystones = BASE_KEYSTONES;
    // Each of the two achievements adds one keystone to the base. The base is kept apart from
    // max_keystones because the stat-up panel later reports its whole extra amount, which is added
    // to the base afresh.
    if (gm != nullptr) {
        if (gm->get_achievement_status(QUEST_4)) ++base_max_keystones;
        if (gm->get_achievement_status(QUEST_5)) ++base_max_keystones;
    }
    max_keystones = base_max_keystones +
                    (infinite_stats.infinite_stat_up
                         ? infinite_stats.infinite_stat_up->skill_level(SkillPanel::EXTRA_KEYSTONES_KEY)
                         : 0);
    // 3. Touch hints.
    if (gm != nullptr && gm->session().system == "Mobile") {
        hints.deactivate_tut_box->hide();
        hints.activate_skill_icon->set_texture(
            load_texture(*this, std::string(engine::path::RES_PREFIX) + "assets/sprites/status/tap.png"));
        hints.activate_skill_label->set_key("Select Skill");
        // The hint makes room for the icon before it.
        hints.activate_skill_label->set_position(Vector2(20, 234));
        hints.activate_skill_label->set_size(Vector2(380, 16));
    }
    // 4. The nodes.
    all_skills.clear();
    // The count starts from zero and takes in nodes that are already active; later changes arrive
    // through new_activation and new_deactivation. Those handlers are connected before the
    // migration below, so an activation signalled by it is counted too.
    keystones_active = 0;
    for (engine::Node* child : skill_tree->get_children()) {
        // The container may hold other children; only skill nodes are wired and listed.
        auto* node = dynamic_cast<SkillNode*>(child);
        if (node == nullptr) continue;
        node->set_screen(this);
        node->node_clicked.connect(this, [this](SkillNode* who) { node_clicked(who); });
        searched.connect(node, [node](const std::string& text) { node->search(text); });
        all_skills.emplace_back(node);
        node->skill_activated.connect(this, [this](SkillNode* s) { new_activation(s); });
        node->skill_deactivated.connect(this, [this](SkillNode* s) { new_deactivation(s); });
        // Only keystones listen for the limit signals and can report a refused attempt; ordinary
        // nodes are not bound by the limit.
        if (node->is_keystone) {
            node->tried_to_keysyone.connect(this, [this] { failed_to_keystone(); });
            keystone_limit_reached.connect(node, [node] { node->keystones_disabled(); });
            keystones_allowed.connect(node, [node] { node->keystones_enable(); });
            if (node->activated) ++keystones_active;
        }
    }
    // 5. A newer tree for a complete old one.
    _migrate_completed_skill_tree_if_needed();
    // 6. The saved records.
    std::vector<GameManager::SkillNodeInfo> infos;
    // This runs after the migration so that the records include what it unlocked. Each node syncs
    // first and is read afterwards, since the sync may change the values handed to the repair. A
    // node without a resource gives an empty effect and an amount of 0.
    for (const WeakRef<SkillNode>& ref : all_skills) {
        SkillNode* node = ref.get();
        if (node == nullptr) continue;
        node->sync_saved_skill_data();
        infos.push_back({node->skill_id, node->blank_skill, node->get_name(),
                         node->skill_resource ? node->skill_resource->skill_effect : std::string(),
                         node->skill_resource ? node->skill_resource->skill_amount : 0});
    }
    if (gm != nullptr) gm->repair_skill_save_from_nodes(infos);
    // 7. A complete tree shows its stat-ups.
    started_ = true;
    // The button appears in place, without its slide, because the tree was complete before the
    // player arrived.
    if (is_tree_complete() && !showing_inf_button) show_infinite_skill_button(true);
    // 8. The limit.
    if (keystones_active >= max_keystones) keystone_limit_reached.emit();
    // 9. Counter, interface, music, parallax centre.
    write_keystone_counter();
    ui->show();
    if (AudioManager* audio = services_.audio.get()) audio->play_music(MENU_MUSIC);
    // The parallax measures from here, so the layers stand at the camera's starting position until
    // it moves. This must be set before the first _process.
    cam_origin = pan_camera->get_position();
    // 10. Points.
    if (gm != nullptr) {
        // The label is written once by hand, since the signal comes only with the next change.
        update_points_label(gm->progress().skill_points);
        gm->skill_points_changed.connect(this, [this](int64_t points) { update_points_label(points); });
    }
    // 11. Twinkling stars (cosmetic times).
    engine::RandomNumberGenerator& rng = engine::global_rng();
    for (engine::Node* child : glowing_stars->get_children()) {
        auto* star = dynamic_cast<engine::Node2D*>(child);
        if (star == nullptr) continue;
        Color c = star->get_modulate();
        // Each star gets its own starting alpha and its own times for fading down and up, so the
        // sky does not pulse in step. The colour is read back first, so that only the alpha
        // changes.
        c.a = float(rng.randf_range(0.5, 0.75));
        star->set_modulate(c);
        const double down = rng.randf_range(2.0, 6.0);
        const double up = rng.randf_range(2.0, 6.0);
        Ref<Tween> tween = star->create_tween();
        tween->set_loops(0);
        tween->set_trans(Tween::TRANS_SINE)->set_ease(Tween::EASE_IN_OUT);
        tween->tween_property(star->modulate_property(), Color(c.r, c.g, c.b, 0.25f), down);
        tween->tween_property(star->modulate_property(), Color(c.r, c.g, c.b, 0.75f), up);
    }
    // Released last, when the restored nodes, the migration and the repair have all made their
    // changes, so that they can go into one write.
    release_profile_writes();
    set_process(true);
}

void SkillScreen::_exit_tree() {
    // Covers a screen that leaves the tree before _ready has finished; after a normal start the
    // release has already happened.
    release_profile_writes();
    if (GameManager* gm = services_.game.get()) gm->close_window(this);
}

void SkillScreen::update_points_label(int64_t points) {
    points_label->set_key(DataCatalog::num_to_separated_string(double(points)));
}

std::string SkillScreen::keystone_counter_text() const {
    return std::to_string(keystones_active) + "/" + std::to_string(max_keystones);
}

void SkillScreen::write_keystone_counter() {
    keystone_count.keystones_label->set_text(keystone_counter_text());
}

// --- Frame ----------------------------------------------------------------------------------------

void SkillScreen::_process(double /*delta*/) {
    const Vector2 c = pan_camera->get_position();
    glowing_stars->set_position(parallax(cam_origin, c, 7.0f));
    background->set_position(parallax(cam_origin, c, 10.0f));
    background2->set_position(parallax(cam_origin, c, 12.0f));
    // The zoom is clamped so that the backdrops swell only slightly. At zoom 1 the stars are
    // scaled by 0.9 + 1/7, about 1.04; at the upper clamp of 1.1 they reach about 1.06, however
    // far the camera zooms in.
    const Vector2 z(std::clamp(pan_camera->get_zoom().x, 0.8f, 1.1f),
                    std::clamp(pan_camera->get_zoom().y, 0.8f, 1.1f));
    glowing_stars->set_scale(Vector2(0.9f, 0.9f) + z / 7.0f);
    background->set_scale(Vector2(0.9f, 0.9f) + z / 9.0f);
    background2->set_scale(Vector2(0.9f, 0.9f) + z / 11.0f);
}

// --- Migration ------------------------------------------------------------------------------------

bool SkillScreen::_was_skill_tree_complete_at_revision(int64_t revision) const {
    const GameManager* gm = services_.game.get();
    // Tells a complete tree from one with no countable nodes at that revision: the latter returns
    // false, so an empty tree never earns the migration.
    bool any = false;
    for (const WeakRef<SkillNode>& ref : all_skills) {
        const SkillNode* node = ref.get();
        if (node == nullptr || node->introduced_in_skill_tree_revision > revision ||
            !node->counts_toward_full_tree())
            continue;
        any = true;
        // The root that the layout activates is never among the saved ids; it counts as unlocked.
        if (node->activated) continue;
        if (gm == nullptr || !gm->progress().unlocked_skills.has(node->skill_id)) return false;
    }
    return any;
}

bool SkillScreen::_migrate_completed_skill_tree_if_needed() {
    GameManager* gm = services_.game.get();
    if (gm == nullptr) return false;
    const engine::Variant key(SKILL_TREE_REVISION_SAVE_KEY);
    const engine::Variant* stored = gm->progress().infinite_skill_levels.getptr(key);
    // A missing or non-numeric entry, or one below 1, is read as revision 1. The revision is
    // stored among the stat-up levels under a key of its own.
    const int64_t saved = std::max<int64_t>(1, stored != nullptr && stored->is_num() ? stored->as_int() : 1);
    if (saved >= CURRENT_SKILL_TREE_REVISION) return false;
    int unlocked = 0;
    // Completeness is judged by the saved revision, so nodes added since do not count against the
    // player. With 2 saved and 4 current, nodes of revisions 3 and 4 are unlocked if those of 1
    // and 2 were complete.
    if (_was_skill_tree_complete_at_revision(saved)) {
        for (const WeakRef<SkillNode>& ref : all_skills) {
            SkillNode* node = ref.get();
            if (node == nullptr || node->introduced_in_skill_tree_revision <= saved ||
                node->introduced_in_skill_tree_revision > CURRENT_SKILL_TREE_REVISION ||
                !node->counts_toward_full_tree())
                continue;
            if (node->unlock_from_skill_tree_migration()) ++unlocked;
        }
    }
    // The new revision is stored even when nothing was unlocked. Otherwise a player who completes
    // the old nodes later would be given the newer ones for free at the next visit.
    gm->progress().infinite_skill_levels.set(key, CURRENT_SKILL_TREE_REVISION);
    gm->save_profile();
    if (unlocked > 0) engine::print("Skill tree migration unlocked skills added after revision {}.", saved);
    return unlocked > 0;
}

// --- Complete tree and the stat-ups ---------------------------------------------------------------

bool SkillScreen::is_tree_complete() const {
    // Keystones and nodes marked ignore_for_full never hold up completion; the keystone limit may
    // keep the player from having them all. Freed nodes are passed over.
    return std::all_of(all_skills.begin(), all_skills.end(), [](const WeakRef<SkillNode>& ref) {
        const SkillNode* n = ref.get();
        return n == nullptr || n->activated || n->is_keystone || n->ignore_for_full;
    });
}

void SkillScreen::move_button(const Vector2& to, bool instant) {
    // A tween needs the scene tree to run, so outside it the button is simply placed.
    if (instant || !is_inside_tree()) {
        infinite_stats.show_inf_skills->set_position(to);
        return;
    }
    Ref<Tween> tween = create_tween();
    tween->tween_property(infinite_stats.show_inf_skills->position_property(), to, 0.5)
        ->set_trans(Tween::TRANS_CUBIC)
        ->set_ease(Tween::EASE_OUT);
}

void SkillScreen::show_infinite_skill_button(bool instant) {
    if (SteamManager* steam = services_.steam.get()) {
        // The statistic is set to 1, not added to, so showing the button again after a refund
        // changes nothing in it.
        steam->set_statistic("got_all_skills", int64_t{1});
        steam->store_steam_data();
    }
    showing_inf_button = true;
    infinite_stats.infinite_stat_up->enable();
    move_button(BUTTON_SHOWN, instant);
}

void SkillScreen::hide_infinite_skill_button() {
    // Played only while the panel is open: the animation starts from the shown position and would
    // otherwise make a hidden panel flash up. The flag has to be read before it is cleared.
    if (showing_window) infinite_stats.inf_stats_anim->play(HIDE_ANIM);
    showing_window = false;
    showing_inf_button = false;
    infinite_stats.infinite_stat_up->disable();
    move_button(BUTTON_HIDDEN, false);
}

void SkillScreen::_on_show_inf_skills_pressed() {
    // The animation is chosen by the old state, before the flag turns over.
    infinite_stats.inf_stats_anim->play(showing_window ? HIDE_ANIM : SHOW_ANIM);
    showing_window = !showing_window;
}

// --- Keystones ------------------------------------------------------------------------------------

void SkillScreen::new_activation(SkillNode* skill) {
    if (skill != nullptr && skill->is_keystone) {
        ++keystones_active;
        write_keystone_counter();
        // The signal goes out on reaching the limit, not on passing it: with 3 allowed, the third
        // activation already closes the remaining keystones.
        if (keystones_active >= max_keystones) keystone_limit_reached.emit();
    }
    if (is_tree_complete() && !showing_inf_button) show_infinite_skill_button();
}

void SkillScreen::new_deactivation(SkillNode* skill) {
    if (skill != nullptr && skill->is_keystone) {
        --keystones_active;
        write_keystone_counter();
        if (keystones_active < max_keystones) keystones_allowed.emit();
    }
    // Refunding a single counted node is enough to make the tree incomplete and take the stat-ups
    // away.
    if (!is_tree_complete() && showing_inf_button) hide_infinite_skill_button();
}

void SkillScreen::failed_to_keystone() {
    Ref<Tween> tween = create_tween();
    tween->tween_property(keystone_count.keystone_text_holder->modulate_property(), Color(1, 0, 0, 1), 0.15)
        ->set_ease(Tween::EASE_OUT);
    tween->tween_property(keystone_count.keystone_text_holder->modulate_property(), Color::white(), 0.15)
        ->set_ease(Tween::EASE_IN);
}

void SkillScreen::_on_infinite_stat_up_extra_keystones_changed(int64_t extra_amount) {
    // extra_amount is the total, not a step: a base of 3 with an amount of 2 gives 5, and a later
    // amount of 1 gives 4.
    max_keystones = base_max_keystones + extra_amount;
    write_keystone_counter();
    if (keystones_active >= max_keystones) {
        keystone_limit_reached.emit();
    } else {
        keystones_allowed.emit();
    }
    // When the limit falls below the active count, keystones are switched off one by one. The loop
    // relies on new_deactivation to lower keystones_active as each node reports back, and it stops
    // early if no active keystone is found.
    while (keystones_active > max_keystones)
        if (!_disable_one_active_keystone()) break;
}

bool SkillScreen::_disable_one_active_keystone() {
    // Takes the first active keystone in the order of the tree's children, not the cheapest or the
    // latest. The request goes through the node's chain so that whatever depends on it can be
    // dealt with as well.
    for (const WeakRef<SkillNode>& ref : all_skills) {
        SkillNode* node = ref.get();
        if (node != nullptr && node->is_keystone && node->activated) {
            node->_request_unactivate_chain();
            return true;
        }
    }
    return false;
}

// --- Cheapest path --------------------------------------------------------------------------------

void SkillScreen::_find_best_path_to(SkillNode* node, std::vector<SkillNode*>& path, int64_t cost,
                                     std::set<const SkillNode*>& branch, std::vector<SkillNode*>& best,
                                     int64_t& best_cost) const {
    // A path never takes the keystones above the limit, and never holds both nodes of an exclusion
    // pair.
    if (node == nullptr || branch.count(node) || node->activated || !node->available ||
        (node->exclusive_with.is_valid() && branch.count(node->exclusive_with.get())))
        return;
    if (node->is_keystone) {
        // The keystones already on this path are counted along with the active ones. With 2
        // active, 1 on the path and a limit of 3, one more would make 4, so this way is given up.
        const auto on_path =
            std::count_if(path.begin(), path.end(), [](const SkillNode* n) { return n->is_keystone; });
        if (node->max_keystones_reached || keystones_active + int64_t(on_path) + 1 > max_keystones) return;
    }
    // branch holds the same nodes as path, for quick lookup. It stops the search from walking in
    // circles and reveals an exclusion partner already chosen.
    branch.insert(node);
    path.push_back(node);
    const int64_t new_cost = GameManager::saturating_add(cost, node->skill_cost);
    // A way that is not cheaper than the best so far is dropped. A supported node ends the path;
    // otherwise each node it connects from is tried. If a target of cost 3 can be reached through
    // supported nodes of cost 2 or 1, the sums are 5 and 4, and the second is kept. On equal cost
    // the first one found stays.
    if (new_cost < best_cost) {
        if (node->is_supported()) {
            best = path;
            best_cost = new_cost;
        } else {
            for (const WeakRef<SkillNode>& ref : node->connects_from)
                _find_best_path_to(ref.get(), path, new_cost, branch, best, best_cost);
        }
    }
    // The node is taken off again on the way back, so that another way to the target may still
    // pass through it.
    path.pop_back();
    branch.erase(node);
}

// The path runs from the target back to the supported node, so a buyer has to walk it in reverse.
// It is empty when the target is null, already active or unavailable, or when no way keeps within
// the rules. A cost that saturates at the largest int64 value is never below the starting best and
// so gives no path either.
std::vector<SkillNode*> SkillScreen::get_activation_path_to(SkillNode* target) const {
    std::vector<SkillNode*> best;
    std::vector<SkillNode*> path;
    std::set<const SkillNode*> branch;
    int64_t best_cost = std::numeric_limits<int64_t>::max();
    _find_best_path_to(target, path, 0, branch, best, best_cost);
    return best;
}

int64_t SkillScreen::get_activation_path_cost(const std::vector<SkillNode*>& path) {
    int64_t total = 0;
    for (const SkillNode* n : path)
        if (n != nullptr && !n->activated) total = GameManager::saturating_add(total, n->skill_cost);
    return total;
}

// No value means that the target can't be reached, which is different from a cost of 0. Whether
// the player has the points is not checked here.
std::optional<int64_t> SkillScreen::check_activation_cost(SkillNode* target) {
    const std::vector<SkillNode*> path = get_activation_path_to(target);
    if (path.empty()) return std::nullopt;
    return get_activation_path_cost(path);
}

bool SkillScreen::activate_path_to(SkillNode* target) {
    std::vector<SkillNode*> path = get_activation_path_to(target);
    if (path.empty()) return false;
    GameManager* gm = services_.game.get();
    // The whole path is paid for in one go before any node is activated, so a player who is short
    // of points gets nothing and loses nothing.
    const int64_t total = get_activation_path_cost(path);
    if (gm == nullptr || !gm->check_resource("skill_points", total) ||
        !gm->spend_resource("skill_points", total))
        return false;
    std::vector<WeakRef<SkillNode>> order;
    // The order is turned round so that the supported node comes first and each later one finds
    // its support active. Weak references are kept because confirming a node sets off signals
    // while the list is still in use.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        order.emplace_back(*it);
    // A node that became active in the meantime is skipped. quick_confirm runs with the points
    // already spent above, and the sound is played once for the whole path.
    for (const WeakRef<SkillNode>& ref : order)
        if (SkillNode* n = ref.get(); n && !n->activated) n->quick_confirm();
    if (AudioManager* audio = services_.audio.get()) audio->play_skill_sfx();
    return true;
}

// --- Search, taps and leaving ---------------------------------------------------------------------

void SkillScreen::node_clicked(SkillNode* who) {
    // Only one info panel stays open: a click on another node closes the previous one, while a
    // second click on the same node leaves its panel alone. The weak reference reads as null if
    // the earlier node is gone.
    SkillNode* previous = recently_clicked_node.get();
    if (previous != nullptr && previous != who) previous->remove_info_panel();
    recently_clicked_node = WeakRef<SkillNode>(who);
}

void SkillScreen::_on_back_pressed() {
    if (FadeManager* fade = services_.fade.get()) fade->fade_to_scene(GameManager::MAIN_MENU_SCENE);
}

void SkillScreen::esc_pressed() {
    // While the search field has the focus, Esc only leaves the field; the next press leaves the
    // screen.
    if (search_field->has_focus()) {
        search_field->release_focus();
        return;
    }
    if (GameManager* gm = services_.game.get()) gm->close_window(this);
    _on_back_pressed();
}

} // namespace game
