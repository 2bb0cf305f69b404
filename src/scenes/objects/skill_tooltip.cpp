/*
 * Lays out the tooltip's widgets in the constructor and fills them in `_ready` from the fields its
 * creator has set, so those fields must be in place before it enters the tree. Zoom changes only
 * set target scales; `_process` eases the drawn scale toward its target each frame and, without
 * the touch box, the position toward the pointer. The unrolling is driven by one value, the
 * clipping container's minimum height, which a tween grows and `fit_panel` passes on to the panel.
 * `leave` raises `leaving_`, which stops the unrolling and the following, and the node frees
 * itself after its fade.
 */
#include "scenes/objects/skill_tooltip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/input/input.h"
#include "engine/io/path.h"
#include "engine/render/atlas_texture.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "resources/tree_servers.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/pan_zoom_camera.h"
#include "scenes/objects/skill_node.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Ref;
using engine::Tween;
using engine::Vector2;

namespace {

constexpr float ICON = 12.0f;
constexpr float MARGIN = 4.0f;
// Tints for a node shut out by an exclusion: the texts take the lighter grey, the hero picture the
// darker one.
const Color DARK_GREY(169.0f / 255.0f, 169.0f / 255.0f, 169.0f / 255.0f, 1.0f);
const Color DIM_GREY(105.0f / 255.0f, 105.0f / 255.0f, 105.0f / 255.0f, 1.0f);

Ref<engine::Texture> status_picture(const engine::Node& node, const std::string& name) {
    return load_texture(node,
                        std::string(engine::path::RES_PREFIX) + SkillTooltip::STATUS_FOLDER + name + ".png");
}

Ref<engine::Texture> picture(const engine::Node& node, std::string_view path) {
    return load_texture(node, std::string(engine::path::RES_PREFIX) + std::string(path));
}

// The parent owns the new label; the returned pointer is only borrowed. Returning the concrete
// type lets the caller set its key and prefix without a cast.
template <class T> T* small_label(engine::Node* parent, const char* name) {
    auto* label = parent->add_child(std::make_unique<T>(name));
    label->add_theme_font_size_override("font_size", 8);
    return label;
}

} // namespace

SkillTooltip::SkillTooltip(engine::WeakRef<GameManager> game, std::string name)
    : engine::Node2D(std::move(name)), game_(std::move(game)) {
    set_z_index(100);
    build();
}

SkillTooltip::~SkillTooltip() = default;

// Creates all the parts once, nested as panel, clipping container, content column and rows. Parts
// that only some skills need start hidden, and `_ready` shows them.
void SkillTooltip::build() {
    panel = create_child<engine::Panel>("Panel");
    // The panel, the clipping container and the column ignore the mouse, so the tooltip's
    // background doesn't take pointer events from what lies under it.
    panel->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    clipping_container = panel->create_child<engine::Control>("ClippingContainer");
    // The unrolling rests on this clipping: the column always has its full height, and the
    // container's height decides how much of it is seen.
    clipping_container->set_clip_contents(true);
    clipping_container->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    clipping_container->set_position(Vector2(MARGIN, MARGIN));
    content = clipping_container->create_child<engine::VBoxContainer>("Content");
    content->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);

    auto* head = content->create_child<engine::HBoxContainer>("Head");
    type_texture = head->create_child<engine::TextureRect>("TypeTexture");
    type_texture->set_custom_minimum_size(Vector2(ICON, ICON));
    // Without this the picture's own size would count as the minimum, and a large texture would
    // push the row beyond ICON.
    type_texture->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    name_label = small_label<LocalizedLabel>(head, "NameLabel");
    name_label->set_h_size_flags(engine::Control::SIZE_EXPAND_FILL);
    lock_texture = head->create_child<engine::TextureRect>("LockTexture");
    lock_texture->set_custom_minimum_size(Vector2(ICON, ICON));
    lock_texture->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);

    auto* body = content->create_child<engine::HBoxContainer>("Body");
    char_sprite = body->create_child<engine::TextureRect>("CharSprite");
    char_sprite->set_custom_minimum_size(Vector2(32, 32));
    char_sprite->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    char_sprite->hide();
    desc_label = small_label<LocalizedLabel>(body, "DescLabel");
    desc_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    desc_label->set_h_size_flags(engine::Control::SIZE_EXPAND_FILL);
    desc_label->fit_mode = LocalizedLabel::NONE;

    auto* keys = content->create_child<engine::HBoxContainer>("KeystoneRow");
    key_icon = keys->create_child<engine::TextureRect>("KeyIcon");
    key_icon->set_custom_minimum_size(Vector2(ICON, ICON));
    key_icon->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    key_icon->hide();
    keystone_label = small_label<LocalizedLabel>(keys, "KeystoneLabel");
    keystone_label->hide();

    auto* costs = content->create_child<engine::HBoxContainer>("CostRow");
    cost_icon = costs->create_child<engine::TextureRect>("CostIcon");
    cost_icon->set_custom_minimum_size(Vector2(ICON, ICON));
    cost_icon->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    cost_label = small_label<LocalizedLabel>(costs, "CostLabel");

    mobile_ui = content->create_child<engine::HBoxContainer>("MobileUI");
    mobile_ui->hide();
    unlock_button = mobile_ui->add_child(std::make_unique<AudioButton>("Unlock"));
    unlock_button->set_h_size_flags(engine::Control::SIZE_EXPAND_FILL);
    unlock_button->pressed.connect(this, [this] { _on_unlock_pressed(); });
    close_button = mobile_ui->add_child(std::make_unique<engine::Button>("CloseButton", "X"));
    close_button->pressed.connect(this, [this] { _on_close_pressed(); });
}

// --- Start ----------------------------------------------------------------------------------------

void SkillTooltip::_ready() {
    // 0. The pictures, from the tree's texture cache.
    lock_textures = {status_picture(*this, "lock"), status_picture(*this, "checkmark")};
    // Index 0 is the lock and index 1 the check mark; `lock` and `unlock` rely on that order.
    lock_texture->set_texture(lock_textures[0]);
    key_icon->set_texture(status_picture(*this, "key"));
    cost_icon->set_texture(status_picture(*this, "skill_gem"));
    // Read before the first `new_zoom`, which picks the touch or PC scale by this name. With no
    // game it stays "PC".
    if (GameManager* gm = game_.get()) current_system = gm->session().system;
    // 1. The camera's zoom.
    if (PanZoomCamera* zoom = camera.get()) {
        // The signal tells of later changes only, so the zoom the camera is heading for is also
        // applied by hand below.
        zoom->magnification_changed.connect(this, [this](double z) { new_zoom(z); });
        new_zoom(zoom->zoom_target.x);
    } else {
        new_zoom(1.0);
    }
    // The first scale is set outright; otherwise the tooltip would open at scale 1 and visibly
    // ease to its size.
    set_scale(drawn_scale_target);
    // 2. Beside the pointer.
    set_position(get_global_mouse_position() + opening_offset(pointer_window().x, scale_target.x));
    // 3. Fade in.
    set_modulate(Color(1, 1, 1, 0));
    Ref<Tween> fade = create_tween();
    fade->tween_property(modulate_property(), Color::white(), 0.2);
    // 4. Texts and type icon.
    if (!skill_resource) skill_resource = engine::make_ref<SkillResource>();
    // An unset resource has just been replaced by a default one, so the reads from here on need no
    // null check.
    name_label->set_key(skill_resource->skill_name);
    desc_label->amt = skill_resource->skill_amount;
    desc_label->set_key(skill_resource->skill_description);
    type_texture->set_texture(picture(*this, skill_resource->get_skill_icon()));
    // 5. Keystone.
    if (keystone) {
        keystone_label->show();
        keystone_label->set_key(KEYSTONE_KEY);
        key_icon->show();
    }
    // 6. Hero unlock.
    panel_width_ = PANEL_WIDTH;
    if (skill_resource->hero_unlock) {
        auto atlas = engine::make_ref<engine::AtlasTexture>();
        // The first frame of the hero's strip (square frames of the strip's height).
        const Ref<engine::Texture> strip = picture(*this, skill_resource->special_art);
        // A strip 32 pixels high gives the region (0, 0, 32, 32), whatever its width. If the
        // picture can't be loaded, the side falls back to 32.
        const float side = strip ? float(strip->get_height()) : 32.0f;
        atlas->set_atlas(strip);
        atlas->set_region(engine::Rect2(0, 0, side, side));
        char_sprite->set_texture(atlas);
        char_sprite->show();
        desc_label->set_custom_minimum_size(Vector2(HERO_DESC_WIDTH, 0));
        // The wider panel makes room for the picture: 140 less two margins of 4 leaves 132, which
        // holds the 32 of the picture, the 80 of the text and the spacing.
        panel_width_ = HERO_PANEL_WIDTH;
    }
    // 7. Conflict or cost.
    if (exclusion_locked) {
        cost_icon->hide();
        cost_label->set_key(CONFLICT_KEY);
        name_label->set_modulate(DARK_GREY);
        desc_label->set_modulate(DARK_GREY);
        char_sprite->set_modulate(DIM_GREY);
    } else {
        // A cost of 3 gives the prefix "3 " with the plural key, a cost of 1 the singular key. The
        // conflict text above takes the place of the cost, so it gets no prefix.
        cost_label->prefix = std::to_string(cost) + " ";
        cost_label->set_key(cost > 1 ? GEMS_KEY : GEM_KEY);
    }
    // 8. The touch box.
    if (show_unlock_box) {
        mobile_ui->show();
        // `can_disable` wins over `can_unlock`: a skill that can be given back always gets an
        // enabled button.
        if (can_disable) {
            unlock_button->set_disabled(false);
            unlock_button->set_key(DISABLE_KEY);
        } else {
            unlock_button->set_disabled(!can_unlock);
            unlock_button->set_key(UNLOCK_KEY);
        }
    }
    // 9. The mark.
    if (unlocked) unlock();
    // Starts rolled up: the width is final (120 - 8 = 112) and the height zero. The column needs
    // its real width now, because the description's wrapping, and so the height that `reveal`
    // measures, depends on it.
    clipping_container->set_custom_minimum_size(Vector2(panel_width_ - 2 * MARGIN, 0));
    content->set_size(Vector2(panel_width_ - 2 * MARGIN, 0));
    fit_panel();
    set_process(true);
    // 10. Unroll once the layout has settled.
    start_task(reveal());
}

// Waits two frames before it measures the column, so that the wrapped description has its final
// height. `leave` may have been called meanwhile, and a tween started then would open the closing
// box again.
engine::Task SkillTooltip::reveal() {
    co_await engine::next_frame();
    co_await engine::next_frame();
    if (leaving_) co_return;
    const float height = content->get_combined_minimum_size().y;
    // Kept in a member so that `leave` can stop it halfway.
    reveal_tween_ = create_tween();
    reveal_tween_
        ->tween_property(clipping_container->custom_minimum_size_property(),
                         Vector2(panel_width_ - 2 * MARGIN, height), 0.5)
        ->set_trans(Tween::TRANS_CUBIC)
        ->set_ease(Tween::EASE_OUT);
}

// Carries the container's animated minimum size over to the real sizes, so it has to run each
// frame while that is changing. A clip of 112 by 40 gives a panel of 120 by 48.
void SkillTooltip::fit_panel() {
    const Vector2 clip = clipping_container->get_custom_minimum_size();
    clipping_container->set_size(clip);
    content->set_size(Vector2(clip.x, content->get_combined_minimum_size().y));
    // While leaving, the panel's height belongs to the closing tween, and writing it here would
    // undo that tween's work.
    if (!leaving_) panel->set_size(Vector2(panel_width_, clip.y + 2 * MARGIN));
}

// The pointer in window pixels, used only to choose a side; world coordinates would shift that
// choice as the camera pans. Outside the tree it is zero, which selects the right-hand side of the
// pointer.
Vector2 SkillTooltip::pointer_window() const {
    engine::SceneTree* tree = get_tree();
    return tree != nullptr ? tree->get_input().get_mouse_position() : Vector2();
}

// --- Placement and zoom ---------------------------------------------------------------------------

Vector2 SkillTooltip::opening_offset(float pointer_window_x, float scale) {
    // At scale 1 a pointer at x = 100 gives (10, -30), and one at x = 400 gives (-130, -30): the
    // panel's 120 plus a gap of 10, so it opens to the left.
    return pointer_window_x < FLIP_X ? Vector2(10.0f, -30.0f * scale) : Vector2(-130.0f, -30.0f * scale);
}

Vector2 SkillTooltip::follow_offset(float pointer_window_x, float scale) {
    // On the left side this offset grows with the scale, unlike the opening one: -150 at scale 1
    // and -285 at scale 2. A tooltip opened there therefore slides to its following place.
    return pointer_window_x < FLIP_X ? Vector2(10.0f, -30.0f * scale)
                                     : Vector2(-15.0f - 135.0f * scale, -30.0f * scale);
}

float SkillTooltip::scale_for_zoom(double zoom_level, bool mobile) {
    // Falls in a line from 1 at zoom 0.3 to 0 at zoom 4, and below zoom 1 is also divided by the
    // zoom. Zoom 1 gives about 0.81; zoom 0.5 gives 0.946 / 0.5, about 1.89; zoom 4 gives 0, which
    // the clamp raises to 0.4. The floor on the divisor keeps a zoom of zero from dividing by
    // zero.
    double s = 1.0 - (zoom_level - 0.3) / (4.0 - 0.3);
    if (zoom_level < 1.0) s /= std::max(zoom_level, 0.0001);
    s = std::clamp(s, 0.4, mobile ? 4.0 : 3.25);
    // Added after the clamp, so the touch range is 0.65 to 4.25.
    if (mobile) s += 0.25;
    return float(s);
}

void SkillTooltip::new_zoom(double zoom_level) {
    const float s = scale_for_zoom(zoom_level, current_system == "Mobile");
    // Used for the offsets from the pointer only, not for drawing.
    scale_target = Vector2(s, s);
    // Text is drawn at its own pixel size whatever the scale, so the box around it is kept at the
    // same pixel size on screen: the tooltip cancels the camera's zoom.
    const float view = 1.0f / float(std::max(zoom_level, 0.0001));
    // Zoom 2 gives a scale of 0.5, so the two multiply to 1.
    drawn_scale_target = Vector2(view, view);
}

void SkillTooltip::_process(double delta) {
    fit_panel();
    const Vector2 scale = get_scale();
    // Eases by a share of the remaining gap, about 13% per frame at 60 frames a second. The cap at
    // 1 makes a long frame land on the target instead of passing it.
    if (!engine::is_equal_approx(double(scale.x), double(drawn_scale_target.x)) ||
        !engine::is_equal_approx(double(scale.y), double(drawn_scale_target.y)))
        set_scale(scale.lerp(drawn_scale_target, std::min(float(delta) * 8.0f, 1.0f)));
    // A touch box stays put so that its buttons can be pressed, and a leaving tooltip fades where
    // it is. The scale above is still eased for both.
    if (show_unlock_box || leaving_) return;
    const Vector2 target = get_global_mouse_position() + follow_offset(pointer_window().x, scale_target.x);
    set_position(get_position().lerp(target, std::min(float(delta) * 10.0f, 1.0f)));
}

// --- Marks, leaving and buttons -------------------------------------------------------------------

void SkillTooltip::unlock() {
    // Changes the picture only; the `unlocked` field keeps its value.
    lock_texture->set_texture(lock_textures[1]);
}

void SkillTooltip::lock() {
    lock_texture->set_texture(lock_textures[0]);
}

// Can be called repeatedly; only the first call starts the closing.
void SkillTooltip::leave() {
    if (leaving_) return;
    leaving_ = true;
    // Otherwise the unrolling would go on enlarging the container emptied below.
    if (reveal_tween_) reveal_tween_->kill();
    // Outside the tree there are no frames to run a tween, so the node is freed without a fade.
    if (!is_inside_tree()) {
        queue_free();
        return;
    }
    clipping_container->set_custom_minimum_size(Vector2());
    clipping_container->set_size(Vector2());
    Ref<Tween> tween = create_tween();
    // Folding (0.25 s) and fading (0.4 s) start together. The chained callback waits for both, so
    // the node is freed after the longer one.
    tween->set_parallel(true);
    tween->tween_property(panel->size_property(), Vector2(panel->get_size().x, 0.0f), 0.25)
        ->set_trans(Tween::TRANS_CUBIC)
        ->set_ease(Tween::EASE_IN);
    tween->tween_property(modulate_property(), Color(1, 1, 1, 0), 0.4)
        ->set_trans(Tween::TRANS_CUBIC)
        ->set_ease(Tween::EASE_IN);
    tween->chain()->tween_callback([this] { queue_free(); }, this);
}

void SkillTooltip::_on_close_pressed() {
    leave();
    // Sent as soon as the closing starts, while the tooltip still exists and `is_leaving` is true.
    // `leave` doesn't send it itself, so a direct caller closes the tooltip silently.
    info_panel_left.emit();
}

void SkillTooltip::_on_unlock_pressed() {
    SkillNode* node = skill_node_parent.get();
    // One button serves both actions and this flag selects which. Giving a skill back also closes
    // the tooltip, while unlocking leaves it open.
    if (can_disable) {
        if (node != nullptr) node->_request_unactivate_chain();
        _on_close_pressed();
        return;
    }
    const GameManager* gm = game_.get();
    // `can_unlock` was fixed when the tooltip opened, so the points are checked again at the
    // press.
    if (gm == nullptr || !gm->check_resource("skill_points", cost) || node == nullptr) return;
    node->mobile_unlock();
    // The button turns into Disable only when the node really unlocked (a refused or unaffordable
    // request leaves it as it was).
    if (!node->activated) return;
    // From here the next press takes the disabling branch above.
    can_disable = true;
    unlock_button->set_key(DISABLE_KEY);
    unlock_button->set_disabled(false);
}

} // namespace game
