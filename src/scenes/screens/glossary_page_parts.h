#pragma once

#include <memory>
#include <string>

#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace engine {
class CheckBox;
class Control;
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class LocalizedLabel;

// What the glossary's pages share: placing a child, their art, the read-only tick boxes, and the
// head of a page (icon, title and description).
class GlossaryPageParts {
public:
    // A new child of parent at a place and size; `made_with` comes before the name in its constructor
    // (the texts of a label, a button or a page).
    template <class T, class... MadeWith>
    static T* make(engine::Node* parent, const std::string& name, engine::Vector2 at, engine::Vector2 size,
                   MadeWith&... made_with) {
        T* node = parent->add_child(std::make_unique<T>(made_with..., name));
        node->set_position(at);
        node->set_size(size);
        return node;
    }

    // A picture of the game's files by its path below the resource folder, from the texture cache of
    // page's tree; none for an empty path.
    static engine::Ref<engine::Texture> art(const engine::Node& page, const std::string& path);

    // A tick box the player cannot change, captioned with the translation of key in the catalogue of the
    // tree it enters.
    static engine::CheckBox* tick_box(engine::Node* parent, const std::string& name, const char* key,
                                      engine::Vector2 at);

    // The head of a page: the icon at the top left, the title beside it and the word-wrapped
    // description below them, description_height high.
    struct Head {
        static constexpr float GAP = 4.0f;
        engine::TextureRect* icon = nullptr;
        LocalizedLabel* title = nullptr;
        LocalizedLabel* description = nullptr;
    };
    static Head add_head(engine::TranslationServer& texts, engine::Control* page, float description_height);

    // Gives the title the lines its text takes and returns the y below it.
    static float fit_title(const Head& head);
    // Puts the description at top (never above its first place, below the icon), gives it the height
    // its text takes at the font's own size and returns the y below it, where the page's next part goes.
    static float fit_description(const Head& head, float top);
};

} // namespace game
