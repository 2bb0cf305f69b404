/*
 * Builds a list entry from an icon and a label, then fills it from whichever kind of record it was
 * given. The constructor makes the children, set_up picks the page type, lock state, art and name,
 * and a press emits what set_up stored. Art may be chosen before the entry is in a tree: its path
 * is kept and the texture is loaded when _setup_button runs. The name is settled last, because its
 * wrapped height decides the height of the entry.
 */
#include "scenes/objects/glossary_button.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/render/font.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "resources/achievement.h"
#include "resources/char_class.h"
#include "resources/glossary_resource.h"
#include "resources/item_resource.h"
#include "resources/magic_resource.h"
#include "resources/mod_loader.h"
#include "resources/portrait_path.h"
#include "resources/tree_servers.h"
#include "scenes/objects/char_icon.h"
#include "services/game_manager.h"

namespace game {

using engine::Color;
using engine::Vector2;

namespace {

bool holds(const engine::Array& list, const std::string& key) {
    return list.has(engine::Variant(key));
}

} // namespace

GlossaryButton::GlossaryButton(engine::TranslationServer& translations, std::string name)
    : AudioButton(translations, std::move(name)) {
    set_custom_minimum_size(Vector2(WIDTH, HEIGHT));
    set_size(Vector2(WIDTH, HEIGHT));
    set_toggle_mode(true);
    auto* picture = add_child(std::make_unique<CharIcon>("Icon"));
    picture->set_position(Vector2(1.0f, 1.0f));
    picture->set_size(Vector2(16.0f, 16.0f));
    picture->set_expand_mode(engine::TextureRect::EXPAND_IGNORE_SIZE);
    // The picture and the label ignore the mouse so that presses on them reach the button.
    picture->set_mouse_filter(MOUSE_FILTER_IGNORE);
    icon = picture;
    name_label = add_child(std::make_unique<engine::Label>("Name"));
    name_label->set_position(Vector2(20.0f, NAME_TOP));
    name_label->set_size(Vector2(WIDTH - 22.0f, HEIGHT - NAME_TOP));
    name_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    name_label->set_mouse_filter(MOUSE_FILTER_IGNORE);
    // The type and record are read when the press happens, so set_up can fill them after this
    // connection is made.
    pressed.connect(this, [this] { glossary_pressed.emit(glossary_type, resource_to_share, this); });
}

void GlossaryButton::_setup_button() {
    // The entry shows its own icon and name; only the sounds of the game's button are kept. The icon
    // chosen before the entry was in a tree shows now.
    show_icon();
}

void GlossaryButton::set_icon_art(const std::string& path, bool cut) {
    icon_art_ = path;
    cut_icon_ = cut;
    // Loading needs the tree's texture cache, so outside a tree only the path and the cut flag are
    // kept.
    if (is_inside_tree()) show_icon();
}

void GlossaryButton::show_icon() {
    const std::string file = PortraitPath::loadable(icon_art_, ModLoader::get_mods_directory());
    // A path that resolves to no file clears the picture rather than keeping the former one.
    icon->set_texture(file.empty() ? engine::Ref<engine::Texture>()
                                   : engine::Ref<engine::Texture>(load_texture(*this, file)));
    // The cast holds because the constructor creates the icon as a CharIcon. The cut follows
    // set_texture since it works on the art just set.
    if (cut_icon_) static_cast<CharIcon*>(icon)->cut();
}

void GlossaryButton::show_locked(bool silhouette) {
    // Multiplying by black with full alpha blackens the colours but keeps the outline of the art.
    if (silhouette) icon->set_modulate(Color(0.0f, 0.0f, 0.0f, 1.0f));
    set_disabled(true);
}

void GlossaryButton::set_up(GameManager* gm, const engine::TranslationServer& texts) {
    // Only the first call fills the entry; a record changed afterwards is not picked up.
    if (set_up_) return;
    set_up_ = true;
    // Without a game manager the list is empty, so characters, items and spells show as locked.
    const engine::Array unlocks = gm != nullptr ? gm->progress().glossary_unlocks : engine::Array();
    if (is_ascension_button) set_toggle_mode(false);
    if (auto* cls = resource_to_share.as_object<CharClass>()) {
        glossary_type = is_ascension_button ? "ascension_shortcut" : "character";
        // The lookup uses the record's untranslated name, so it doesn't depend on the language.
        unlocked = holds(unlocks, cls->char_name);
        if (cls->char_name == VEZEVERADU) {
            set_icon_art(VEZEVERADU_ICON, false);
        } else {
            set_icon_art(cls->art.char_texture, true);
        }
        shown_name = texts.translate(cls->char_name);
        if (!unlocked) {
            const engine::Variant count =
                gm != nullptr ? gm->progress().glossary_counts.get(cls->char_name, engine::Variant())
                              : engine::Variant();
            if (!count.is_nil()) {
                counted = true;
                shown_name = std::to_string(count.as_int()) + " / " + std::to_string(cls->kills_to_unlock);
            } else {
                shown_name = "???";
            }
            show_locked(true);
        }
    } else if (auto* item = resource_to_share.as_object<ItemResource>()) {
        glossary_type = "item";
        unlocked = holds(unlocks, item->item_name);
        set_icon_art(item->item_texture, false);
        shown_name = unlocked ? texts.translate(item->item_name) : "???";
        if (!unlocked) show_locked(true);
    } else if (auto* spell = resource_to_share.as_object<MagicResource>()) {
        glossary_type = "magic";
        unlocked = holds(unlocks, spell->magic_name);
        set_icon_art(spell->magic_icon, false);
        shown_name = unlocked ? texts.translate(spell->magic_name) : "???";
        if (!unlocked) show_locked(true);
    } else if (auto* ach = resource_to_share.as_object<Achievement>()) {
        glossary_type = "achievement";
        id = ach->ach_id;
        unlocked = gm != nullptr && gm->get_achievement_status(ach->ach_tag);
        const std::string& own = unlocked ? ach->unlocked_art : ach->locked_art;
        set_icon_art(!own.empty() ? own : ach->ach_icon, false);
        // Only the shared icon is dimmed for a locked achievement; art made for the locked state
        // shows as it is. Locked achievements also keep their name and stay pressable, as
        // show_locked isn't called.
        if (!unlocked && own.empty()) icon->set_modulate(Color(0.4f, 0.4f, 0.4f, 1.0f));
        shown_name = texts.translate(ach->ach_name);
    } else if (auto* entry = resource_to_share.as_object<GlossaryResource>()) {
        // These records have no lock check, so unlocked keeps its default of true.
        glossary_type = is_mechanic_resource ? "mechanic" : "glossary";
        set_icon_art(entry->glossary_icon, false);
        shown_name = texts.translate(entry->glossary_name);
    }
    if (gm != nullptr && gm->session().system == "Mobile") set_mouse_filter(MOUSE_FILTER_PASS);
    name_label->set_text(shown_name);
    // Must run before the height is measured, because a smaller font changes how the name wraps.
    fit_name_words();
    // A long name wraps: the entry grows by the lines it takes, so the whole name shows.
    const float text_height = name_label->get_layout().size.y;
    // A text height of 30 gives an entry of 32 with the margin above and below; a height of 10
    // gives 12 and is raised to HEIGHT, 18.
    const float height = std::max(HEIGHT, text_height + 2.0f * NAME_TOP);
    set_custom_minimum_size(Vector2(WIDTH, height));
    set_size(Vector2(WIDTH, height));
    name_label->set_size(Vector2(name_label->get_size().x, height - NAME_TOP));
}

void GlossaryButton::fit_name_words() {
    // A name wraps between its words. Where one of them is wider than the entry, the name takes a
    // smaller size, down to three quarters of its own, before that word breaks (at a soft hyphen of
    // its text where it has one).
    const engine::Ref<engine::Font> font = name_label->get_font();
    if (!font) return;
    const int own = name_label->get_font_size();
    // Rounding up keeps the size at or above the share: from 10 the limit is 7.5, so 8 is the
    // smallest size tried.
    const int smallest = static_cast<int>(std::ceil(own * NAME_MIN_SHARE));
    const float width = name_label->get_size().x;
    int size = own;
    // WORD mode leaves words whole, so a layout wider than the label means that one word doesn't
    // fit. The loop stops at the smallest size even if the word is still too wide.
    while (size > smallest &&
           font->layout(shown_name, size, width, engine::AutowrapMode::WORD).size.x > width)
        --size;
    if (size != own) name_label->add_theme_font_size_override("font_size", size);
}

} // namespace game
