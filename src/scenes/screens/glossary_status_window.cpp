#include "scenes/screens/glossary_status_window.h"

#include <utility>

#include "engine/ui/check_box.h"
#include "engine/ui/texture_rect.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/stage_settings.h"
#include "scenes/screens/glossary_page_parts.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Vector2;

using Parts = GlossaryPageParts;

GlossaryStatusWindow::GlossaryStatusWindow(engine::TranslationServer& translations, std::string name)
    : engine::Control(std::move(name)) {
    set_size(Vector2(320.0f, 226.0f));
    build(translations);
    set_process(true);
}

void GlossaryStatusWindow::_process(double) {
    if (is_visible_in_tree()) flow();
}

void GlossaryStatusWindow::flow() {
    // What an achievement unlocks follows its description.
    // An achievement's tick box stands under its title, however many lines that takes.
    const float below_title = Parts::fit_title(head_);
    unlocked_box->set_position(Vector2(unlocked_box->get_position().x, below_title));
    const float top = unlocked_box->is_visible() ? below_title + unlocked_box->get_size().y + Parts::Head::GAP
                                                 : below_title + Parts::Head::GAP;
    const float y = Parts::fit_description(head_, top);
    auto* caption = dynamic_cast<engine::Label*>(unlocks_box->get_node_or_null("Caption"));
    const float caption_h = caption != nullptr ? caption->get_layout().size.y : 0.0f;
    if (caption != nullptr) caption->set_size(Vector2(caption->get_size().x, caption_h));
    unlocks_label->set_position(Vector2(0.0f, caption_h));
    const float unlocks_h = unlocks_label->get_text().empty() ? 0.0f : unlocks_label->get_layout().size.y;
    unlocks_label->set_size(Vector2(unlocks_label->get_size().x, unlocks_h));
    unlocks_box->set_position(Vector2(unlocks_box->get_position().x, y));
    unlocks_box->set_size(Vector2(unlocks_box->get_size().x, caption_h + unlocks_h));
}

void GlossaryStatusWindow::build(engine::TranslationServer& texts) {
    // The frame lies under the icon.
    frame = Parts::make<engine::TextureRect>(this, "Frame", Vector2(4.0f, 4.0f), Vector2(32.0f, 32.0f));
    frame->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    head_ = Parts::add_head(texts, this, 90.0f);
    icon = head_.icon;
    title = head_.title;
    description = head_.description;
    unlocked_box = Parts::tick_box(this, "Unlocked", "GLOSSARY_UNLOCKED", Vector2(42.0f, 20.0f));
    unlocks_box =
        Parts::make<engine::Control>(this, "UnlocksBox", Vector2(4.0f, 140.0f), Vector2(312.0f, 40.0f));
    auto* caption =
        Parts::make<LocalizedLabel>(unlocks_box, "Caption", Vector2(), Vector2(312.0f, 12.0f), texts);
    caption->fit_mode = LocalizedLabel::NONE;
    caption->set_key("GLOSSARY_UNLOCKS");
    unlocks_label = Parts::make<LocalizedLabel>(unlocks_box, "Unlocks", Vector2(0.0f, 13.0f),
                                                Vector2(312.0f, 26.0f), texts);
    unlocks_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    unlocks_label->fit_mode = LocalizedLabel::NONE;
}

void GlossaryStatusWindow::display_status(const engine::Ref<GlossaryResource>& status) {
    if (!status) return;
    icon->set_texture(Parts::art(*this, status->glossary_icon));
    icon->set_modulate(Color(1, 1, 1, 1));
    frame->hide();
    title->set_key(status->glossary_name);
    description->set_key(status->glossary_desc);
    unlocked_box->hide();
    unlocks_box->hide();
    flow();
}

void GlossaryStatusWindow::display_ach(const engine::Ref<Achievement>& ach) {
    if (!ach) return;
    GameManager* gm = handed_game_manager(game_manager_, "GlossaryStatusWindow");
    const bool unlocked = gm != nullptr && gm->get_achievement_status(ach->ach_tag);
    title->set_key(ach->ach_name);
    description->set_key(ach->description);
    unlocked_box->show();
    unlocked_box->set_pressed_no_signal(unlocked);
    const std::string& own = unlocked ? ach->unlocked_art : ach->locked_art;
    if (!own.empty()) {
        icon->set_texture(Parts::art(*this, own));
        icon->set_modulate(Color(1, 1, 1, 1));
        frame->hide();
    } else {
        icon->set_texture(Parts::art(*this, ach->ach_icon));
        icon->set_modulate(unlocked ? Color(1, 1, 1, 1) : Color(0.4f, 0.4f, 0.4f, 1.0f));
        frame->set_texture(Parts::art(*this, unlocked ? UNLOCKED_FRAME : LOCKED_FRAME));
        frame->show();
    }
    unlocks_box->set_visible(!ach->unlocks.empty());
    if (!ach->unlocks.empty()) unlocks_label->set_key(ach->unlocks);
    flow();
}

} // namespace game
