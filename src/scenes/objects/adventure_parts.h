#pragma once

#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/render/texture.h"
#include "engine/ui/label.h"

namespace engine {
class ColorRect;
class Control;
class Node;
class TextureCache;
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class AudioButton;
class LocalizedLabel;

// What the adventure's widgets and screens share: their labels, boxes, pictures and buttons, placed at
// `at` in their parent (labels, boxes and pictures let the pointer through), and the pictures that
// records name by their asset path.
namespace adventure_parts {

LocalizedLabel* label(engine::TranslationServer& texts, engine::Node* parent, const std::string& name,
                      engine::Vector2 at, engine::Vector2 size, const std::string& key = "",
                      engine::HorizontalAlignment align = engine::HorizontalAlignment::CENTER);
engine::ColorRect* rect(engine::Node* parent, const std::string& name, engine::Vector2 at,
                        engine::Vector2 size, engine::Color color);
engine::TextureRect* picture(engine::Node* parent, const std::string& name, engine::Vector2 at,
                             engine::Vector2 size, const engine::Ref<engine::Texture>& texture);
engine::Control* box(engine::Node* parent, const std::string& name, engine::Vector2 at, engine::Vector2 size);
AudioButton* button(engine::TranslationServer& texts, engine::Node* parent, const std::string& name,
                    const std::string& key, engine::Vector2 at, engine::Vector2 size);
// The picture a record names ("assets/..." or "res://assets/..."), baked by the art tools; null when
// the file is not there. Through the cache of the node's tree, or through the cache handed over.
engine::Ref<engine::Texture> record_texture(const engine::Node& node, std::string_view path);
engine::Ref<engine::Texture> record_texture(engine::TextureCache* textures, std::string_view path);
// A framed panel: a dark body inside a one-pixel border.
engine::Control* panel(engine::Node* parent, const std::string& name, engine::Vector2 at,
                       engine::Vector2 size, engine::Color body = engine::Color(0.12f, 0.10f, 0.16f, 0.94f),
                       engine::Color border = engine::Color(0.55f, 0.45f, 0.30f, 1.0f));

} // namespace adventure_parts

} // namespace game
