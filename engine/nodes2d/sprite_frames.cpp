/*
 * Keeps a list of named animations, each with a speed, a loop flag and an ordered list of textures
 * with durations. A name belongs to one animation at most, and lookups are linear searches through
 * the list. Most changes go through find_or_error(), which logs an unknown name so the caller can
 * leave the data as it was, while the getters return a fallback silently. Speeds and durations are
 * checked on the way in, so readers get finite values.
 */
#include "engine/nodes2d/sprite_frames.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/render/atlas_texture.h"

namespace engine {

SpriteFrames::SpriteFrames() {
    add_animation(StringName("default"));
}

// The pointer aims into animations_, so adding or removing an animation can invalidate it: use it
// at once and don't store it.
SpriteFrames::Animation* SpriteFrames::find(const StringName& name) {
    for (Animation& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

const SpriteFrames::Animation* SpriteFrames::find(const StringName& name) const {
    for (const Animation& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

SpriteFrames::Animation* SpriteFrames::find_or_error(const StringName& name) {
    Animation* a = find(name);
    if (!a) push_error("SpriteFrames: no animation '{}'", name.str());
    return a;
}

void SpriteFrames::add_animation(const StringName& name) {
    if (find(name)) {
        push_error("SpriteFrames: animation '{}' already exists", name.str());
        return;
    }
    animations_.push_back(Animation{name, DEFAULT_SPEED, true, {}});
}

bool SpriteFrames::has_animation(const StringName& name) const {
    return find(name) != nullptr;
}

void SpriteFrames::remove_animation(const StringName& name) {
    // An unknown name is ignored without an error. Removing the last animation leaves the list
    // empty; only clear_all() puts "default" back.
    std::erase_if(animations_, [&](const Animation& a) { return a.name == name; });
}

void SpriteFrames::rename_animation(const StringName& name, const StringName& new_name) {
    Animation* a = find_or_error(name);
    // The same name must stop here, or the check below would find this very animation and report a
    // clash.
    if (!a || name == new_name) return;
    if (find(new_name)) {
        push_error("SpriteFrames: animation '{}' already exists", new_name.str());
        return;
    }
    a->name = new_name;
}

std::vector<StringName> SpriteFrames::get_animation_names() const {
    std::vector<StringName> names;
    for (const Animation& a : animations_)
        names.push_back(a.name);
    return names;
}

void SpriteFrames::clear_all() {
    // Empty the list first, since add_animation() refuses a name already in use.
    animations_.clear();
    add_animation(StringName("default"));
}

void SpriteFrames::set_animation_speed(const StringName& name, double fps) {
    // Zero, negative, infinite and NaN speeds all become 0.
    if (Animation* a = find_or_error(name)) a->speed = std::isfinite(fps) && fps > 0.0 ? fps : 0.0;
}

double SpriteFrames::get_animation_speed(const StringName& name) const {
    const Animation* a = find(name);
    return a ? a->speed : 0.0;
}

void SpriteFrames::set_animation_loop(const StringName& name, bool loop) {
    if (Animation* a = find_or_error(name)) a->loop = loop;
}

bool SpriteFrames::get_animation_loop(const StringName& name) const {
    const Animation* a = find(name);
    return a && a->loop;
}

void SpriteFrames::add_frame(const StringName& name, const Ref<Texture>& texture, double duration,
                             int at_position) {
    Animation* a = find_or_error(name);
    if (!a) return;
    // A duration that is not finite and positive becomes 1, so no frame is stored with zero
    // length.
    const Frame f{texture, std::isfinite(duration) && duration > 0.0 ? duration : 1.0};
    // With 3 frames, position 1 inserts before the second, while -1, 3 or 9 appends.
    if (at_position < 0 || at_position >= int(a->frames.size())) {
        a->frames.push_back(f);
    } else {
        a->frames.insert(a->frames.begin() + at_position, f);
    }
}

void SpriteFrames::set_frame(const StringName& name, int index, const Ref<Texture>& texture,
                             double duration) {
    Animation* a = find_or_error(name);
    if (!a) return;
    if (index < 0 || index >= int(a->frames.size())) {
        push_error("SpriteFrames: frame {} of '{}' is out of range", index, name.str());
        return;
    }
    a->frames[size_t(index)] = Frame{texture, std::isfinite(duration) && duration > 0.0 ? duration : 1.0};
}

void SpriteFrames::remove_frame(const StringName& name, int index) {
    Animation* a = find_or_error(name);
    if (!a) return;
    if (index < 0 || index >= int(a->frames.size())) {
        push_error("SpriteFrames: frame {} of '{}' is out of range", index, name.str());
        return;
    }
    a->frames.erase(a->frames.begin() + index);
}

void SpriteFrames::clear(const StringName& name) {
    if (Animation* a = find_or_error(name)) a->frames.clear();
}

int SpriteFrames::get_frame_count(const StringName& name) const {
    const Animation* a = find(name);
    return a ? int(a->frames.size()) : 0;
}

const SpriteFrames::Frame* SpriteFrames::frame_at(const StringName& name, int index) const {
    const Animation* a = find(name);
    // Like find(), this points into a vector, so it holds only until the frames or animations
    // change.
    if (!a || index < 0 || index >= int(a->frames.size())) return nullptr;
    return &a->frames[size_t(index)];
}

Ref<Texture> SpriteFrames::get_frame_texture(const StringName& name, int index) const {
    const Frame* f = frame_at(name, index);
    return f ? f->texture : Ref<Texture>();
}

double SpriteFrames::get_frame_duration(const StringName& name, int index) const {
    const Frame* f = frame_at(name, index);
    return f ? f->duration : 1.0;
}

// One lookup gathers what the separate getters would search for four times. An unknown name leaves
// FrameTiming's defaults; an index out of range leaves only the default frame_duration.
SpriteFrames::FrameTiming SpriteFrames::get_frame_timing(const StringName& name, int index) const {
    FrameTiming timing;
    const Animation* a = find(name);
    if (!a) return timing;
    timing.speed = a->speed;
    timing.loop = a->loop;
    timing.frame_count = int(a->frames.size());
    if (index >= 0 && index < timing.frame_count) timing.frame_duration = a->frames[size_t(index)].duration;
    return timing;
}

int SpriteFrames::add_frames_from_strip(const StringName& name, const Ref<Texture>& strip, int frame_width,
                                        double duration) {
    if (!strip || frame_width <= 0) {
        push_error("SpriteFrames: cannot cut a strip into frames of width {}", frame_width);
        return 0;
    }
    // Checked once up front, so an unknown name logs one error instead of one for each frame.
    if (!find_or_error(name)) return 0;
    // Whole division drops leftover pixels on the right: a strip 100 wide cut at 32 gives 3
    // frames, at x = 0, 32 and 64. A strip narrower than one frame adds nothing and returns 0.
    const int count = strip->get_width() / frame_width;
    const float height = float(strip->get_height());
    for (int i = 0; i < count; ++i)
        add_frame(
            name,
            AtlasTexture::create(strip, Rect2(float(i * frame_width), 0.0f, float(frame_width), height)),
            duration);
    return count;
}

} // namespace engine
