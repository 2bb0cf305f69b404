#pragma once

#include <vector>

#include "engine/core/ref_counted.h"
#include "engine/core/string_name.h"
#include "engine/render/texture.h"

namespace engine {

// Named animations of textures for AnimatedSprite2D. Each animation has a speed in frames per
// second, a loop flag and frames, each shown for `duration` (relative: 1 is one frame at the
// animation's speed). A new SpriteFrames holds one empty animation, "default" (5 fps, looping).
// Unknown animation names and frame indices out of range report an error and change nothing.
class SpriteFrames : public RefCounted {
public:
    static constexpr double DEFAULT_SPEED = 5.0;

    SpriteFrames();
    const char* get_class_name() const override { return "SpriteFrames"; }

    void add_animation(const StringName& name);
    bool has_animation(const StringName& name) const;
    void remove_animation(const StringName& name);
    void rename_animation(const StringName& name, const StringName& new_name);
    std::vector<StringName> get_animation_names() const;
    void clear_all();

    void set_animation_speed(const StringName& name, double fps);
    double get_animation_speed(const StringName& name) const;
    void set_animation_loop(const StringName& name, bool loop);
    bool get_animation_loop(const StringName& name) const;

    // at_position < 0 appends.
    void add_frame(const StringName& name, const Ref<Texture>& texture, double duration = 1.0,
                   int at_position = -1);
    void set_frame(const StringName& name, int index, const Ref<Texture>& texture, double duration = 1.0);
    void remove_frame(const StringName& name, int index);
    void clear(const StringName& name);
    int get_frame_count(const StringName& name) const;
    Ref<Texture> get_frame_texture(const StringName& name, int index) const;
    double get_frame_duration(const StringName& name, int index) const;

    // What a player stepping an animation reads at one of its frames, found with one lookup: the
    // values of get_animation_speed, get_animation_loop, get_frame_count and get_frame_duration.
    struct FrameTiming {
        double speed = 0.0;
        double frame_duration = 1.0;
        int frame_count = 0;
        bool loop = false;
    };
    FrameTiming get_frame_timing(const StringName& name, int index) const;

    // Appends the frames of a horizontal strip: the texture cut into frame_width wide regions
    // (AtlasTextures) from the left. Returns the number of frames added (0 with an error for a
    // frame width that is not positive or a missing texture).
    int add_frames_from_strip(const StringName& name, const Ref<Texture>& strip, int frame_width,
                              double duration = 1.0);

private:
    struct Frame {
        Ref<Texture> texture;
        double duration = 1.0;
    };
    struct Animation {
        StringName name;
        double speed = DEFAULT_SPEED;
        bool loop = true;
        std::vector<Frame> frames;
    };
    Animation* find(const StringName& name);
    const Animation* find(const StringName& name) const;
    Animation* find_or_error(const StringName& name);
    const Frame* frame_at(const StringName& name, int index) const;

    std::vector<Animation> animations_;
};

} // namespace engine
