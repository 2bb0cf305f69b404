#pragma once

#include <utility>

#include "engine/core/ref_counted.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/texture.h"
#include "interfaces/audio_manager_interface.h"
#include "interfaces/service_ref.h"

namespace game {

// One blast of the final boss's death: a little larger or smaller, faster or slower and turned at
// random each time, with the explosion sound of the audio service it is made with (none: silent); it
// removes itself when it has played.
class Explosion : public engine::Node2D {
public:
    static constexpr const char* ART = "assets/effects/explosion.png";
    static constexpr int FRAME_SIZE = 32;
    static constexpr int FRAMES = 5;
    static constexpr double DURATION = 0.5;
    static constexpr int64_t EXPLOSION_SOUND = 6;

    explicit Explosion(ServiceRef<AudioManagerInterface> audio)
        : engine::Node2D("Explosion"), audio_(std::move(audio)) {}
    const char* get_class_name() const override { return "Explosion"; }

    double anim_speed() const { return anim_speed_; }
    int frame() const { return frame_; }

protected:
    void _ready() override;
    void _process(double delta) override;
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    ServiceRef<AudioManagerInterface> audio_;
    engine::Ref<engine::Texture> strip_;
    double anim_speed_ = 1.0;
    double elapsed_ = 0.0;
    int frame_ = 0;
};

} // namespace game
