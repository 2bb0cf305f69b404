#pragma once

#include <string>

#include "engine/core/ref_counted.h"
#include "engine/render/texture.h"
#include "engine/ui/h_box_container.h"

namespace engine {
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class LocalizedLabel;

// One row of the statistics screen's unlocks: an icon and what was unlocked.
class UnlockLine : public engine::HBoxContainer {
public:
    const char* get_class_name() const override { return "UnlockLine"; }
    static constexpr float ICON_SIZE = 16.0f;
    // Icons taller than this show their top-left 64 by 64 region.
    static constexpr int TALL_ICON = 32;

    explicit UnlockLine(engine::TranslationServer& translations, std::string name = "UnlockLine");

    engine::Ref<engine::Texture> unlock_icon;
    std::string unlock_text;

    engine::TextureRect* icon = nullptr;
    LocalizedLabel* text_label = nullptr;

protected:
    void _enter_tree() override;

private:
    bool shown_ = false;
};

} // namespace game
