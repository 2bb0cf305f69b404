#pragma once

#include <string>

#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "resources/adventure_building.h"

namespace engine {
class ColorRect;
class TextureRect;
class TranslationServer;
class Tween;
} // namespace engine

namespace game {

class AudioButton;
class BuildingPopout;
class LocalizedLabel;

// One kind of building in a construction menu: its picture and name ("???" while its blueprint is not
// owned), a pop-out card beside it while the pointer is over it (a press on touch devices), and a
// disabled cover once it stands in a slot. In the blueprint list it is display-only.
class BuildButton : public engine::Control {
public:
    static constexpr float WIDTH = 112.0f;
    static constexpr float HEIGHT = 18.0f;
    static constexpr const char* LOCKED_TEXT = "???";

    explicit BuildButton(engine::TranslationServer& translations, std::string name = "BuildButton");
    const char* get_class_name() const override { return "BuildButton"; }

    engine::Ref<AdventureBuilding> target_resource;
    // The layer that receives the pop-out (not owned).
    engine::Control* hud_parent = nullptr;
    bool locked = false;
    bool is_mobile = false;
    bool display_only = false;
    bool is_bought = false;
    // The highest its pop-out may open.
    float card_top_margin = 8.0f;

    engine::Signal<BuildButton*> pressed;
    engine::Signal<BuildButton*> showing_window;

    void show_window();
    void hide_window();
    void cant_afford();
    void disable();
    void enable();
    bool is_disabled() const { return disabled_; }
    BuildingPopout* pop_window() const;
    int64_t cant_afford_plays = 0;

    AudioButton* button = nullptr;
    engine::TextureRect* picture = nullptr;
    LocalizedLabel* name_label = nullptr;
    engine::ColorRect* disabled_cover = nullptr;
    engine::ColorRect* display_only_mark = nullptr;

protected:
    void _enter_tree() override;

private:
    void _on_pressed();
    void _on_hover(bool entered);

    engine::WeakRef<BuildingPopout> pop_window_;
    engine::Ref<engine::Tween> shake_;
    bool disabled_ = false;
    bool shown_ = false;
};

} // namespace game
