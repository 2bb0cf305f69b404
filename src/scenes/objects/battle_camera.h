#pragma once

#include <cstdint>

#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/camera2d.h"
#include "engine/random/simplex_noise.h"
#include "engine/scene/tween.h"
#include "interfaces/camera_interface.h"

namespace game {

// The battle's camera (group "camera"): a trauma shake (the shake is trauma cubed, the trauma fades by
// 0.8 a second) and a short zoom toward a character during an ultimate's slow motion. Runs on the
// engine clock.
class BattleCamera : public engine::Camera2D, public CameraInterface {
public:
    static constexpr double DECAY = 0.8;
    static constexpr double MAX_ROLL = 0.1;
    static constexpr double TRAUMA_POWER = 3.0;
    static inline const engine::Vector2 MAX_OFFSET{100.0f, 75.0f};
    static inline const engine::Vector2 ZOOMED{1.1f, 1.1f};
    static constexpr double ZOOM_SECONDS = 0.25;
    static constexpr double ZOOM_RETURN_AFTER = 0.3;

    explicit BattleCamera(std::string name = "game_camera");
    const char* get_class_name() const override { return "BattleCamera"; }

    engine::Vector2 initial_position;
    double decay = DECAY;
    engine::Vector2 max_offset = MAX_OFFSET;
    double max_roll = MAX_ROLL;
    engine::SimplexNoise noise;
    int64_t noise_y = 0;
    double trauma = 0.0;
    double trauma_pwr = TRAUMA_POWER;
    engine::Vector2 default_offset;

    void add_trauma(double amount) override;
    void zoom_on_character(engine::Node* character, int64_t zoom_level) override;
    // One frame of the shake (the engine calls it every frame).
    void step_shake(double delta);

    // Where and how far a zoom of that level toward a point goes.
    engine::Vector2 zoom_target_position(engine::Vector2 toward, int64_t zoom_level) const;
    engine::Vector2 zoom_target_zoom(int64_t zoom_level) const;

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    void shake();
    engine::Ref<engine::Tween> zoom_tween_;
};

} // namespace game
