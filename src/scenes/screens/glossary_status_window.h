#pragma once

#include <string>

#include "engine/core/ref_counted.h"
#include "engine/ui/control.h"
#include "resources/achievement.h"
#include "resources/glossary_resource.h"
#include "scenes/screens/glossary_page_parts.h"

namespace engine {
class CheckBox;
class TextureRect;
class TranslationServer;
} // namespace engine

namespace game {

class GameManager;
class LocalizedLabel;

// The glossary's status page and mechanic page (icon, name, description) and, as a third instance,
// its achievement page (name, description, whether it is unlocked, its picture and what it unlocks).
class GlossaryStatusWindow : public engine::Control {
public:
    static constexpr const char* UNLOCKED_FRAME = "assets/ui/unlocked_ach.png";
    static constexpr const char* LOCKED_FRAME = "assets/ui/locked_ach.png";

    explicit GlossaryStatusWindow(engine::TranslationServer& translations,
                                  std::string name = "GlossaryStatusWindow");
    const char* get_class_name() const override { return "GlossaryStatusWindow"; }
    void set_game_manager(GameManager* gm) { game_manager_ = gm; }

    engine::TextureRect* icon = nullptr;
    engine::TextureRect* frame = nullptr;
    LocalizedLabel* title = nullptr;
    LocalizedLabel* description = nullptr;
    engine::CheckBox* unlocked_box = nullptr;
    engine::Control* unlocks_box = nullptr;
    LocalizedLabel* unlocks_label = nullptr;

    void display_status(const engine::Ref<GlossaryResource>& status);
    void display_mechanic(const engine::Ref<GlossaryResource>& mechanic) { display_status(mechanic); }
    void display_ach(const engine::Ref<Achievement>& ach);

    // Lays the page out from top to bottom: what follows the description stands below its last line.
    void flow();

protected:
    void _process(double delta) override;

private:
    void build(engine::TranslationServer& texts);
    GlossaryPageParts::Head head_;
    GameManager* game_manager_ = nullptr;
};

} // namespace game
