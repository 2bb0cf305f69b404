#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/render/texture.h"
#include "engine/scene/tween.h"
#include "engine/ui/control.h"

namespace engine {
class TextureCache;
class TextureRect;
} // namespace engine

namespace game {

// A row of icons, the first n shown in white and the others in black (the daily difficulty).
class DiffMeter : public engine::Control {
public:
    static constexpr engine::Color ON{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr engine::Color OFF{0.0f, 0.0f, 0.0f, 1.0f};

    // textures: where the icons' art is loaded.
    DiffMeter(std::string name, int icon_count, engine::TextureCache* textures);
    const char* get_class_name() const override { return "DiffMeter"; }

    void change_diff(int64_t n);
    const std::vector<engine::TextureRect*>& icons() const { return icons_; }

private:
    std::vector<engine::TextureRect*> icons_;
};

// One picture per map index (position id - 1), each holding marks named by their step number:
// change_map shows the picture of a map and hides the others, change_diff shows in every picture the
// marks up to a step.
class MapDifficultyIndicator : public engine::Control {
public:
    explicit MapDifficultyIndicator(std::string name = "MapDifficultyIndicator", int maps = 11,
                                    int steps = 10);
    const char* get_class_name() const override { return "MapDifficultyIndicator"; }

    void change_map(int64_t id);
    void change_diff(double d);
    const std::vector<engine::Control*>& map_scenes() const { return map_scenes_; }

private:
    std::vector<engine::Control*> map_scenes_;
};

// A picture that cross-fades through its textures in a loop: it holds one for hold_time, then blends
// to the next over transition_time, wrapping after the last. With fewer than two textures it warns
// and stays still. Its stars show on the daily map.
class EndlessPreview : public engine::Control {
public:
    static constexpr double HOLD_TIME = 1.5;
    static constexpr double TRANSITION_TIME = 0.6;

    explicit EndlessPreview(std::string name = "EndlessPreview");
    const char* get_class_name() const override { return "EndlessPreview"; }

    std::vector<engine::Ref<engine::Texture>> textures;
    double hold_time = HOLD_TIME;
    double transition_time = TRANSITION_TIME;

    size_t current_index() const { return current_; }
    // How far the blend to the next texture has gone, 0 to 1.
    float progress() const { return progress_; }
    void show_stars();
    void hide_stars();
    bool stars_shown() const;

protected:
    void _ready() override;
    // The two pictures always fill the preview.
    void _resized() override;

private:
    void hold();
    void blend();

    engine::TextureRect* texture_b_ = nullptr; // the current texture, underneath
    engine::TextureRect* texture_a_ = nullptr; // the next one, faded in by progress
    engine::Control* stars_ = nullptr;
    size_t current_ = 0;
    float progress_ = 0.0f;
    engine::Ref<engine::Tween> tween_;
};

} // namespace game
