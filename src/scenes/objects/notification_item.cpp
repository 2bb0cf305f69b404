/*
 * Builds a toast card, fills it for one message, and reports through signals when its time runs
 * out or the player clicks it. create() makes the child nodes and bind_children() finds them by
 * name, so configure() can work before the card is in the tree. configure() stores the sentiment,
 * size and log, dresses the nodes and starts the countdown; entered_screen() then plays the
 * effects the stored sentiment calls for. The card does not remove itself: it emits expired or
 * dismissed and leaves the rest to the listeners. Scene nodes, the game state, the sounds and the
 * HUD may each be null and are checked before use.
 */
#include "scenes/objects/notification_item.h"

#include "engine/nodes2d/cpu_particles2d.h"
#include "engine/render/atlas_texture.h"
#include "engine/scene/animation.h"
#include "engine/scene/animation_player.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "engine/ui/button.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/notification_hud_interface.h"
#include "resources/combat_log_buffer.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"
#include "services/game_manager.h"

namespace game {

namespace {

constexpr double ENTER_SECONDS = 0.3;
// The node's origin is the middle of the left edge, so the 48 high card runs from y = -24 to y =
// 24.
constexpr float HALF_HEIGHT = NotificationItem::CARD_HEIGHT / 2.0f;

} // namespace

// The timer is made here rather than in create(), so each item has one and timer_ is used without
// a null check. It is one-shot: a single start gives at most one expired signal.
NotificationItem::NotificationItem(std::string name) : engine::Node2D(std::move(name)) {
    auto timer = std::make_unique<engine::Timer>("TimeoutTimer");
    timer->set_one_shot(true);
    timer_ = add_child(std::move(timer));
    timer_->timeout.connect(this, [this] { expired.emit(); });
}

NotificationItem::~NotificationItem() = default;

// The card stands on its left edge and its middle (the stack places it by the y of its centre): the
// plate, the icon on its glow, the title over a description that wraps in its box.
std::unique_ptr<NotificationItem> NotificationItem::create(engine::TranslationServer& translations,
                                                           engine::TextureCache* textures) {
    auto card = std::make_unique<NotificationItem>();
    // The neutral tint is not set here and keeps its default white, which leaves the plate's own
    // colours unchanged.
    card->tint_achievement = engine::Color(1.0f, 0.86f, 0.45f, 1.0f);
    card->tint_positive = engine::Color(0.62f, 1.0f, 0.62f, 1.0f);
    card->tint_negative = engine::Color(1.0f, 0.55f, 0.55f, 1.0f);
    auto* background = card->add_child(std::make_unique<engine::TextureRect>("BG"));
    background->set_texture(baked_texture(textures, BACKGROUND));
    background->set_position(engine::Vector2(0, -HALF_HEIGHT));
    background->set_size(engine::Vector2(CARD_WIDTH, CARD_HEIGHT));
    background->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto* nova = card->add_child(std::make_unique<engine::TextureRect>("Nova"));
    nova->set_position(engine::Vector2(0, -HALF_HEIGHT));
    nova->set_size(engine::Vector2(CARD_HEIGHT, CARD_HEIGHT));
    nova->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto* icon = card->add_child(std::make_unique<CharIcon>("Icon"));
    // The icon covers x 8 to 40 and y -16 to 16, so its centre is (24, 0), the same point as the
    // centre of the 48 by 48 glow and the origin of the sparks.
    icon->set_position(engine::Vector2(8, -16));
    icon->set_size(engine::Vector2(32, 32));
    icon->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto* title = card->add_child(std::make_unique<LocalizedLabel>(translations, "Name"));
    // The boxes are the labels' least sizes, which their texts are fitted to.
    title->set_position(engine::Vector2(TEXT_X, -21));
    // The text column is 200 - 46 - 6 = 148 wide. The title takes y -21 to -6 and the description
    // y -5 to 21, so both stay inside the card.
    title->set_custom_minimum_size(engine::Vector2(CARD_WIDTH - TEXT_X - 6, 15));
    title->set_clip_text(true);
    title->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto* desc = card->add_child(std::make_unique<LocalizedLabel>(translations, "Desc"));
    desc->set_position(engine::Vector2(TEXT_X, -5));
    desc->set_custom_minimum_size(engine::Vector2(CARD_WIDTH - TEXT_X - 6, 26));
    desc->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    desc->add_theme_font_size_override("font_size", DESC_FONT_SIZE);
    desc->set_mouse_filter(engine::Control::MOUSE_FILTER_IGNORE);
    auto* sparks = card->add_child(std::make_unique<engine::CPUParticles2D>("Particles"));
    sparks->set_position(engine::Vector2(24, 0));
    sparks->set_emitting(false);
    // The button covers the whole card and is added after the pictures and labels. Those ignore
    // the mouse, so a click anywhere on the card reaches it.
    auto* button = card->add_child(std::make_unique<engine::Button>("Button"));
    button->set_flat(true);
    button->set_position(engine::Vector2(0, -HALF_HEIGHT));
    button->set_size(engine::Vector2(CARD_WIDTH, CARD_HEIGHT));
    auto* player = card->add_child(std::make_unique<engine::AnimationPlayer>("AnimationPlayer"));
    player->add_animation("enter", engine::make_ref<engine::Animation>(ENTER_SECONDS));
    // Binding now lets the caller use the label and icon pointers at once; the later calls in
    // configure() and _enter_tree() then do nothing.
    card->bind_children();
    return card;
}

// The flag keeps the button's signal from being connected twice, which would run the click handler
// twice per press. Pointers set beforehand are kept. The flag is raised before the lookups, so a
// child added after the first call is not picked up.
void NotificationItem::bind_children() {
    if (bound_) return;
    bound_ = true;
    if (!bg) bg = get_node_as<engine::TextureRect>("BG");
    if (!icon_rect) icon_rect = get_node_as<CharIcon>("Icon");
    if (!name_label) name_label = get_node_as<LocalizedLabel>("Name");
    if (!desc_label) desc_label = get_node_as<LocalizedLabel>("Desc");
    if (!particles) particles = get_node_as<engine::CPUParticles2D>("Particles");
    if (auto* button = get_node_as<engine::Button>("Button"))
        button->pressed.connect(this, [this] { _on_button_pressed(); });
}

void NotificationItem::_enter_tree() {
    bind_children();
    GameManager* gm = game_manager;
    // Read only on entering the tree: a card already shown when the final boss becomes active
    // keeps its look. Only the alpha changes, and the button is hidden so the faded card takes no
    // clicks.
    if (gm && gm->battle().active_final_boss) {
        engine::Color faded = get_modulate();
        faded.a = FINAL_BOSS_ALPHA;
        set_modulate(faded);
        if (auto* button = get_node_as<engine::Button>("Button")) button->hide();
    }
}

void NotificationItem::configure(const engine::Ref<engine::Texture>& icon, const std::string& title,
                                 const std::string& description, int64_t sentiment, int64_t size_type,
                                 double timeout, const engine::Ref<CombatLogBuffer>& new_log) {
    bind_children();
    sentiment_ = sentiment;
    size_ = size_type;
    timeout_ = timeout;

    GameManager* gm = game_manager;
    if (gm && gm->session().system == "Mobile") {
        if (name_label) name_label->add_theme_font_size_override("font_size", MOBILE_TITLE_SIZE);
        if (desc_label) {
            desc_label->add_theme_font_size_override("font_size", MOBILE_DESC_SIZE);
            engine::Vector2 min = desc_label->get_custom_minimum_size();
            // The width is only ever raised: a card from create() has 148 and keeps it, while a
            // label set to 100 would get 130.
            min.x = std::max(min.x, MOBILE_DESC_MIN_WIDTH);
            desc_label->set_custom_minimum_size(min);
        }
    }
    if (name_label) name_label->set_key(title);
    if (desc_label) desc_label->set_key(description);
    // A null log keeps the one from an earlier call instead of clearing it.
    if (new_log) combat_log_ = new_log;

    if (icon_rect && icon) {
        // An atlas texture is changed in place, with its region reset to the whole new icon, since
        // the old region was measured on another picture. Whatever else holds the same atlas
        // texture shows the new icon too. Without one, the icon simply becomes the texture.
        if (auto* region = dynamic_cast<engine::AtlasTexture*>(icon_rect->get_texture().get())) {
            region->set_atlas(icon);
            region->set_region(engine::Rect2(engine::Vector2(), icon->get_size()));
        } else {
            icon_rect->set_texture(icon);
        }
        icon_rect->cut();
    }

    if (size_ == SMALL) {
        if (particles) particles->set_scale(engine::Vector2(SMALL_PARTICLE_SCALE, SMALL_PARTICLE_SCALE));
        if (bg) bg->set_scale(small_bg_size);
        if (icon_rect) icon_rect->set_scale(engine::Vector2(SMALL_ICON_SCALE, SMALL_ICON_SCALE));
        if (name_label) name_label->set_scale(engine::Vector2(SMALL_ICON_SCALE, SMALL_ICON_SCALE));
        if (desc_label) {
            desc_label->set_scale(engine::Vector2(SMALL_DESC_SCALE, SMALL_DESC_SCALE));
            // The smaller text is also moved up: on a card from create() the description goes from
            // y = -5 to y = -9.
            desc_label->set_position(desc_label->get_position() - engine::Vector2(0, SMALL_DESC_RAISE));
        }
    }

    auto* nova = get_node_as<engine::CanvasItem>("Nova");
    auto tint = [&](const engine::Color& color, bool with_particles) {
        if (bg) bg->set_modulate(color);
        if (nova) nova->set_modulate(color);
        if (with_particles && particles) particles->set_color(color);
    };
    // The tests are on ranges, so a value above 1 is dressed as an achievement and a value below 0
    // as negative. The neutral case leaves the particles' colour as it was.
    if (sentiment_ > 1) {
        tint(tint_achievement, true);
        if (particles) particles->set_amount(ACHIEVEMENT_PARTICLES);
    } else if (sentiment_ == 1) {
        tint(tint_positive, true);
    } else if (sentiment_ < 0) {
        tint(tint_negative, true);
    } else {
        tint(tint_neutral, false);
    }

    // A timeout of zero or less starts no timer, so such a card stays until it is dismissed.
    if (timeout_ > 0) timer_->start(timeout_);
}

// Relies on the sentiment stored by configure(), so it has to come after it. Sparks and shake
// belong to achievements alone, while the sound is asked for with any sentiment.
void NotificationItem::entered_screen() {
    if (sentiment_ == SENTIMENT_ACHIEVEMENT) {
        if (particles) particles->set_emitting(true);
        if (GameManager* gm = game_manager) gm->screen_shake(ACHIEVEMENT_SHAKE);
    }
    if (audio != nullptr) audio->play_notification(sentiment_);
    if (auto* player = get_node_as<engine::AnimationPlayer>("AnimationPlayer")) {
        if (player->has_animation("enter")) player->play("enter");
    }
}

double NotificationItem::get_stack_width() const {
    return size_ == LARGE ? large_bg_size.x : small_bg_size.x;
}

double NotificationItem::get_stack_height() const {
    return size_ == SMALL ? SMALL_STACK_HEIGHT : LARGE_STACK_HEIGHT;
}

// Stopping the timer keeps expired from following a dismissal.
void NotificationItem::play_dismiss() {
    timer_->stop();
}

void NotificationItem::_on_button_pressed() {
    // The HUD is read again after the click's signal: a listener may have taken it away.
    if (NotificationHudInterface* h = hud.get(); combat_log_ && h) h->show_combat_log(combat_log_.get());
    // The handler still reads its own hud member after this signal, so a listener must not destroy
    // the card during the call.
    dismissed.emit();
    if (NotificationHudInterface* h = hud.get()) h->reset_pause_focus();
}

} // namespace game
