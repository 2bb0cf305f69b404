/*
 * Steers one SDL window and its renderer through pointers kept in static state, which attach lends
 * and detach drops. The cursor is the one SDL object owned here, so detach frees it as well. Each
 * setter that touches the window reports failure as false instead of throwing. The vsync mode is
 * remembered here once the renderer has accepted it, and frame_pace combines it with the cap to
 * give the main loop its rate.
 */
#include "engine/os/display.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

void Display::attach(SDL_Window* window, SDL_Renderer* renderer) {
    window_ = window;
    renderer_ = renderer;
}

void Display::detach() {
    free_cursor();
    window_ = nullptr;
    renderer_ = nullptr;
    vsync_ = VSYNC_DISABLED;
}

bool Display::set_fullscreen(bool fullscreen) {
    if (!window_) return false;
    // The desktop variant covers the screen at the desktop's own resolution, so the display mode
    // does not change.
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        push_warning(std::string("Could not change the fullscreen mode: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool Display::is_fullscreen() {
    if (!window_) return false;
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

bool Display::set_window_size(const Vector2i& size) {
    if (!window_) return false;
    SDL_SetWindowSize(window_, std::max(size.x, MIN_WINDOW_WIDTH), std::max(size.y, MIN_WINDOW_HEIGHT));
    return true;
}

Vector2i Display::fit_window_size(const Vector2i& preferred, const Vector2i& usable) {
    if (usable.x <= 0 || usable.y <= 0) return preferred;
    if (preferred.x <= usable.x && preferred.y <= usable.y) return preferred;
    // Integer division finds how often the minimum fits each way, and the smaller count wins: 1366
    // x 728 gives min(2, 2), so 960 x 540. The outer max keeps a scale of 1 on a desktop smaller
    // than the minimum.
    const int scale = std::max(1, std::min(usable.x / MIN_WINDOW_WIDTH, usable.y / MIN_WINDOW_HEIGHT));
    return {MIN_WINDOW_WIDTH * scale, MIN_WINDOW_HEIGHT * scale};
}

Vector2i Display::usable_desktop_size() {
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) return {};
    return {area.w, area.h};
}

Vector2i Display::get_window_size() {
    if (!window_) return {};
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

bool Display::center_window() {
    if (!window_) return false;
    // SDL reports a failed lookup as a negative index; the first display is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    return true;
}

bool Display::set_vsync_mode(VsyncMode mode) {
    if (!window_ || !renderer_) return false;
    const int value = mode == VSYNC_DISABLED ? 0 : mode == VSYNC_ENABLED ? 1 : -1;
    if (SDL_RenderSetVSync(renderer_, value) != 0) {
        // Adaptive sync is not offered everywhere: plain vsync is the nearest.
        if (mode != VSYNC_ADAPTIVE || SDL_RenderSetVSync(renderer_, 1) != 0) {
            push_warning(std::string("Could not change vsync: ") + SDL_GetError());
            return false;
        }
    }
    // After the fallback to plain vsync this still stores VSYNC_ADAPTIVE. frame_pace only asks
    // whether the mode differs from VSYNC_DISABLED.
    vsync_ = mode;
    return true;
}

Display::VsyncMode Display::get_vsync_mode() {
    return window_ ? vsync_ : VSYNC_DISABLED;
}

int Display::refresh_rate() {
    if (window_ == nullptr) return DEFAULT_REFRESH_RATE;
    SDL_DisplayMode mode{};
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0 || mode.refresh_rate <= 0)
        return DEFAULT_REFRESH_RATE;
    return mode.refresh_rate;
}

int Display::frame_pace() {
    // The cap wins even with vsync on: a cap of 30 on a 60 Hz display gives 30.
    if (max_fps_ > 0) return max_fps_;
    return get_vsync_mode() != VSYNC_DISABLED ? refresh_rate() : 0;
}

void Display::set_max_fps(int fps) {
    max_fps_ = std::clamp(fps, 0, MAX_FPS_LIMIT);
}

bool Display::set_custom_cursor(const std::vector<uint8_t>& rgba, int width, int height,
                                const Vector2i& hotspot) {
    if (!window_) return false;
    if (rgba.empty()) {
        free_cursor();
        SDL_SetCursor(SDL_GetDefaultCursor());
        return true;
    }
    // The signs are checked first, so the casts cannot wrap, and the product is taken in size_t,
    // where large sizes do not overflow int. A 32 x 32 image needs 4096 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4u) {
        push_warning("Cursor image data does not match its size");
        return false;
    }
    // The surface borrows the pixels instead of copying them, so rgba must outlive it; it is freed
    // below, before this call returns.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width,
                                                              height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    // SDL refuses a hot spot outside the image, so it is pulled to the nearest pixel.
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, std::clamp(hotspot.x, 0, width - 1),
                                               std::clamp(hotspot.y, 0, height - 1));
    SDL_FreeSurface(surface);
    if (!cursor) {
        push_warning(std::string("Could not make the cursor: ") + SDL_GetError());
        return false;
    }
    // The new cursor goes active before the old one is freed, because SDL falls back to the
    // default cursor when the active one is freed. cursor_ must hold the old pointer until
    // free_cursor has run.
    SDL_SetCursor(cursor);
    free_cursor();
    cursor_ = cursor;
    return true;
}

void Display::free_cursor() {
    if (!cursor_) return;
    SDL_FreeCursor(cursor_);
    cursor_ = nullptr;
}

} // namespace engine
