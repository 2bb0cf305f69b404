#include "scenes/objects/char_icon.h"

#include <string>
#include <utility>

#include "engine/render/atlas_texture.h"
#include "resources/tree_servers.h"

namespace game {

CharIcon::CharIcon(std::string name) : engine::TextureRect(std::move(name)) {
    draw.connect(this, [this](engine::CanvasDrawer&) {
        if (cut_queued_ || !is_inside_tree()) return;
        cut_queued_ = true;
        start_task(cut_next_frame());
    });
}

void CharIcon::_enter_tree() {
    engine::TextureRect::_enter_tree();
    if (!waiting_file_.empty()) set_texture(load_texture(*this, std::exchange(waiting_file_, std::string())));
    cut();
}

void CharIcon::show_picture_file(const std::string& file) {
    if (is_inside_tree()) {
        waiting_file_.clear();
        set_texture(load_texture(*this, file));
    } else {
        waiting_file_ = file;
    }
}

engine::Task CharIcon::cut_next_frame() {
    co_await engine::next_frame();
    cut_queued_ = false;
    cut();
}

void CharIcon::cut() {
    const engine::Ref<engine::Texture>& texture = get_texture();
    if (!texture) return;
    auto* region = dynamic_cast<engine::AtlasTexture*>(texture.get());
    engine::Ref<engine::Texture> strip = region ? region->get_atlas() : texture;
    if (!strip) return;
    engine::Rect2 frame;
    if (strip->get_height() == SMALL_STRIP) {
        frame = engine::Rect2(0, 0, FRAME, FRAME);
    } else if (strip->get_height() == LARGE_STRIP) {
        frame = engine::Rect2(LARGE_INSET, LARGE_INSET, FRAME, FRAME);
    } else {
        return;
    }
    char_texture = strip;
    // Already showing that frame of that strip: nothing to rebuild, the picture stays the same.
    if (region && region->get_region() == frame) return;
    // The icon's own cut is set again in place while nobody else holds it (only this handle and,
    // when shown, the icon's); one handed out keeps its picture and a new cut is made.
    const int64_t own_handles = get_texture().get() == frame_cut_.get() ? 2 : 1;
    if (frame_cut_ && frame_cut_->get_reference_count() == own_handles) {
        frame_cut_->set_atlas(strip);
        frame_cut_->set_region(frame);
    } else {
        frame_cut_ = engine::AtlasTexture::create(strip, frame);
    }
    set_texture(frame_cut_);
}

} // namespace game
