#pragma once

#include <string>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/ui/texture_button.h"
#include "resources/glossary_resource.h"

namespace game {

// A small button that stands for one status record: it shows the record's icon (its name as the
// tooltip) and, pressed, emits tag_pressed with the record, which its row connects to the glossary.
class StatusGlossaryButton : public engine::TextureButton {
public:
    static constexpr float SIZE = 12.0f;

    explicit StatusGlossaryButton(std::string name = "StatusGlossaryButton");
    const char* get_class_name() const override { return "StatusGlossaryButton"; }

    engine::Ref<GlossaryResource> status_resource;
    engine::Signal<const engine::Ref<GlossaryResource>&> tag_pressed;

protected:
    void _enter_tree() override;
};

} // namespace game
