#pragma once

#include <array>
#include <cstdint>

#include "engine/core/rect2.h"
#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/nodes2d/camera2d.h"
#include "engine/random/simplex_noise.h"
#include "engine/scene/tween.h"
#include "interfaces/camera_interface.h"

namespace game {

// The battle's camera (registered with the game state by the stage): a trauma shake (the shake is trauma
// cubed, the trauma fades by 0.8 a second) and a short zoom toward a character during an ultimate's slow
// motion. Runs on the engine clock. The view never leaves the backdrop: a shake leans in a little (up to
// SHAKE_ZOOM more zoom at full trauma) to get room at the edges, and every move, roll and zoom is held to the
// room the backdrop has around the view.
class BattleCamera : public engine::Camera2D, public CameraInterface {
public:
    static constexpr double DECAY = 0.8;
    static constexpr double MAX_ROLL = 0.1;
    static constexpr double TRAUMA_POWER = 3.0;
    static inline const engine::Vector2 MAX_OFFSET{100.0f, 75.0f};
    static inline const engine::Vector2 ZOOMED{1.1f, 1.1f};
    static constexpr double ZOOM_SECONDS = 0.25;
    static constexpr double ZOOM_RETURN_AFTER = 0.3;
    static constexpr float SHAKE_ZOOM = 0.1f;
    // The backdrop's area on the field (the map art is one canvas).
    static inline const engine::Rect2 BACKDROP{0.0f, 0.0f, 480.0f, 270.0f};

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
    engine::Rect2 backdrop = BACKDROP;

    void add_trauma(double amount) override;
    void zoom_on_character(engine::Node* character, int64_t zoom_level) override;
    // One frame of the shake (the engine calls it every frame).
    void step_shake(double delta);

    // Where and how far a zoom of that level toward a point goes.
    engine::Vector2 zoom_target_position(engine::Vector2 toward, int64_t zoom_level) const;
    engine::Vector2 zoom_target_zoom(int64_t zoom_level) const;
    // The corners of what the camera shows now, in field coordinates.
    std::array<engine::Vector2, 4> view_corners() const;

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    void shake();
    void set_base_zoom(const engine::Vector2& zoom);
    // Holds the shake's and the zoom's moves, roll and lean to what keeps the view on the backdrop.
    void keep_view_on_backdrop();
    // The zoom is one tween played again for each zoom, its moves aimed anew.
    engine::Ref<engine::Tween> zoom_tween_;
    engine::PropertyTweener<engine::Vector2>* zoom_in_ = nullptr;
    engine::PropertyTweener<engine::Vector2>* move_in_ = nullptr;
    engine::PropertyTweener<engine::Vector2>* move_back_ = nullptr;
    engine::Vector2 base_zoom_{1.0f, 1.0f};
    engine::Vector2 shake_shift_;
    float shake_roll_ = 0.0f;
};

} // namespace game
