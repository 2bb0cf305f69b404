#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/vector2i.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Cursor;

namespace engine {

// Window and display control: fullscreen, window size, vsync, frame-rate cap, cursor image, centring.
//
// The app attaches its window (and renderer) at start-up and detaches them before closing them.
// Without a window (headless runs, tests) every call that would touch the window does nothing and
// returns false; the getters then report the plain defaults (windowed, size 0 x 0, vsync off). The
// frame-rate cap is only a number the main loop reads, so it is kept either way.
class Display {
public:
    enum VsyncMode { VSYNC_DISABLED, VSYNC_ENABLED, VSYNC_ADAPTIVE };
    static constexpr int MIN_WINDOW_WIDTH = 480;
    static constexpr int MIN_WINDOW_HEIGHT = 270;
    static constexpr int MAX_FPS_LIMIT = 1000;

    static void attach(SDL_Window* window, SDL_Renderer* renderer);
    static void detach();
    static bool has_window() { return window_ != nullptr; }

    static bool set_fullscreen(bool fullscreen);
    static bool is_fullscreen();

    // Sizes below MIN_WINDOW_WIDTH x MIN_WINDOW_HEIGHT are raised to it.
    static bool set_window_size(const Vector2i& size);
    static Vector2i get_window_size();
    // The window size to open with: `preferred` when it fits in `usable` (the desktop's free area),
    // else the largest whole multiple of the minimum size that fits, the minimum at the least.
    // A usable area of 0 x 0 (unknown) keeps `preferred`.
    static Vector2i fit_window_size(const Vector2i& preferred, const Vector2i& usable);
    // The desktop's free area of the first display (0 x 0 when unknown).
    static Vector2i usable_desktop_size();
    // Puts the window in the middle of the display it is on.
    static bool center_window();

    static bool set_vsync_mode(VsyncMode mode);
    static VsyncMode get_vsync_mode();
    // The refresh rate of the display the window is on, in frames per second; DEFAULT_REFRESH_RATE
    // when there is no window or the display does not tell.
    static int refresh_rate();
    static constexpr int DEFAULT_REFRESH_RATE = 60;
    // The frames per second the game loop keeps to: the cap when one is set, else the display's rate
    // while vsync is on (a renderer that does not wait for the display, as a software one, would
    // otherwise draw as fast as it can), else 0 for no limit.
    static int frame_pace();

    // 0: no cap. Negative values become 0, values above MAX_FPS_LIMIT become MAX_FPS_LIMIT.
    static void set_max_fps(int fps);
    static int get_max_fps() { return max_fps_; }

    // A cursor from width x height RGBA8 pixels with its hot spot; an empty image gives back the
    // system cursor. False when there is no window or the data does not match the size.
    static bool set_custom_cursor(const std::vector<uint8_t>& rgba, int width, int height,
                                  const Vector2i& hotspot);
    static bool has_custom_cursor() { return cursor_ != nullptr; }

private:
    static void free_cursor();

    static inline SDL_Window* window_ = nullptr;
    static inline SDL_Renderer* renderer_ = nullptr;
    static inline SDL_Cursor* cursor_ = nullptr;
    static inline VsyncMode vsync_ = VSYNC_DISABLED;
    static inline int max_fps_ = 0;
};

} // namespace engine
