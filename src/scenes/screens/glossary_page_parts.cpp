#include "scenes/screens/glossary_page_parts.h"

#include <algorithm>

#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/ui/check_box.h"
#include "engine/ui/texture_rect.h"
#include "resources/tree_servers.h"
#include "scenes/objects/localized_label.h"

namespace game {

using engine::Vector2;

namespace {
constexpr float DESCRIPTION_TOP = 42.0f;
} // namespace

engine::Ref<engine::Texture> GlossaryPageParts::art(const engine::Node& page, const std::string& path) {
    if (path.empty()) return {};
    return load_texture(page, std::string(engine::path::RES_PREFIX) + path);
}

engine::CheckBox* GlossaryPageParts::tick_box(engine::Node* parent, const std::string& name, const char* key,
                                              Vector2 at) {
    auto* box = make<engine::CheckBox>(parent, name, at, Vector2(120.0f, 14.0f));
    // The caption is written in the catalogue of the tree the page enters.
    write_texts_on_entering(
        *box, [box, key](const engine::TranslationServer& texts) { box->set_text(texts.translate(key)); });
    box->set_toggle_mode(true);
    box->set_disabled(true);
    return box;
}

GlossaryPageParts::Head GlossaryPageParts::add_head(engine::TranslationServer& texts, engine::Control* page,
                                                    float description_height) {
    Head head;
    head.icon = make<engine::TextureRect>(page, "Icon", Vector2(4.0f, 4.0f), Vector2(32.0f, 32.0f));
    head.icon->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    head.title = make<LocalizedLabel>(page, "Title", Vector2(42.0f, 4.0f), Vector2(270.0f, 16.0f), texts);
    head.title->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    head.description = make<LocalizedLabel>(page, "Description", Vector2(4.0f, DESCRIPTION_TOP),
                                            Vector2(312.0f, description_height), texts);
    head.description->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    // The page makes room for its texts: they keep the font's own size.
    head.title->fit_mode = LocalizedLabel::NONE;
    head.description->fit_mode = LocalizedLabel::NONE;
    return head;
}

float GlossaryPageParts::fit_title(const Head& head) {
    LocalizedLabel* t = head.title;
    const float height = std::max(t->get_layout().size.y, 16.0f);
    t->set_size(Vector2(t->get_size().x, height));
    return t->get_position().y + height;
}

float GlossaryPageParts::fit_description(const Head& head, float top) {
    LocalizedLabel* d = head.description;
    d->set_position(Vector2(d->get_position().x, std::max(top, DESCRIPTION_TOP)));
    const float height = d->get_text().empty() ? 0.0f : d->get_layout().size.y;
    d->set_size(Vector2(d->get_size().x, height));
    return d->get_position().y + height + Head::GAP;
}

} // namespace game
