#pragma once

// A real window on a virtual X server for the window tests: whether the X tools are there, the first
// line a command prints, an Xvfb of the test's own, the game's window found by its title with canvas
// points in its pixels (real clicks on controls, key presses, pictures of it), and the game started
// in such a window at a battle or at any scene. Such tests skip where Xvfb, xdotool or
// xdpyinfo is missing (`./rowguard.sh test` installs them).

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "battle_window.h"
#include "engine/app/app.h"
#include "engine/app/command_line.h"
#include "engine/core/vector2.h"
#include "engine/render/canvas_viewport.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"
#include "game_services.h"
#include "services/game_manager.h"

namespace game {

inline bool have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The programs a window test needs.
inline bool have_window_tools() {
    return have("Xvfb") && have("xdotool") && have("xdpyinfo");
}

// The first line a command prints.
inline std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        if (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) out = buffer.data();
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Runs xdotool against the display, its output dropped.
inline void xdotool(const std::string& display, const std::string& args) {
    (void)std::system(("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1").c_str());
}

// The X server's GL driver, loaded for the window, keeps a few blocks for itself and is unloaded when
// the window closes, so the leak check at exit would find them without knowing whose they are. Kept
// loaded to the end (call it while the game's window is open), the driver still holds them there and
// the leak check's suppressions name it.
inline void keep_gl_drivers_loaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos)
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& name : drivers)
        (void)dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// A virtual X server of its own for the test's lifetime.
class VirtualDisplay {
public:
    VirtualDisplay() {
        // The server picks a free display number itself and writes it to the pipe: tests running at
        // the same time (also other checkouts' tests) never share a server.
        int ready_pipe[2];
        if (pipe(ready_pipe) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // The server must not hold the test's output open, nor outlive the test if it dies:
            // the test runner waits for its output to close.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ready_pipe[0]);
            const int null_fd = open("/dev/null", O_RDWR);
            if (null_fd >= 0) {
                dup2(null_fd, STDIN_FILENO);
                dup2(null_fd, STDOUT_FILENO);
                dup2(null_fd, STDERR_FILENO);
            }
            const std::string fd = std::to_string(ready_pipe[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready_pipe[1]);
        if (pid_ < 0) {
            close(ready_pipe[0]);
            return;
        }
        std::string number;
        char c = 0;
        while (read(ready_pipe[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        close(ready_pipe[0]);
        if (number.empty()) return;
        display_ = ":" + number;
        for (int i = 0; i < 100; ++i) {
            if (std::system(("xdpyinfo -display " + display_ + " >/dev/null 2>&1").c_str()) == 0) {
                ready_ = true;
                break;
            }
            usleep(50 * 1000);
        }
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    bool ready() const { return ready_; }
    // The game's windows open on this display, with SDL's X11 video and no sound device.
    void make_current() const {
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The software GL driver draws on the calling thread and keeps no shader cache thread: the
        // leak check at exit stops every thread of the process, and a driver thread still winding
        // down at that moment has crashed it.
        setenv("LP_NUM_THREADS", "0", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    }
    const std::string& name() const { return display_; }

private:
    std::string display_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The window named "Rowguard" on a display and its size in pixels; false when there is none.
inline bool find_game_window(const std::string& display, std::string& window, int& width, int& height) {
    window = output_of("DISPLAY=" + display + " xdotool search --name '^Rowguard$' 2>/dev/null");
    if (window.empty()) return false;
    std::istringstream geometry(output_of("DISPLAY=" + display + " xdotool getwindowgeometry --shell " +
                                          window + " | grep -E 'WIDTH|HEIGHT' | tr '\\n' ' '"));
    std::string field;
    width = height = 0;
    while (geometry >> field) {
        if (field.rfind("WIDTH=", 0) == 0) width = std::stoi(field.substr(6));
        if (field.rfind("HEIGHT=", 0) == 0) height = std::stoi(field.substr(7));
    }
    return width > 0 && height > 0;
}

// The game's window on a display, found by its title, and canvas points in its pixels: the canvas
// sits in the window at the largest whole scale that fits, centred, the rest letterboxed (worked out
// here from the window's own size, not asked of the game).
class GameWindow {
public:
    explicit GameWindow(std::string display) : display_(std::move(display)) {}
    // Finds the window and reads its size again (it may have changed since).
    bool find() { return find_game_window(display_, id_, width_, height_); }
    const std::string& id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    engine::Vector2 to_pixel(engine::Vector2 canvas) const {
        return engine::CanvasViewport::compute(width_, height_, engine::RenderServer::CANVAS_WIDTH,
                                               engine::RenderServer::CANVAS_HEIGHT)
            .canvas_to_output(canvas);
    }
    std::string to_window(engine::Vector2 canvas) const {
        const engine::Vector2 p = to_pixel(canvas);
        return std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
    }
    // One xdotool command on the display.
    void xdo(const std::string& args) const { xdotool(display_, args); }
    void move_to(engine::Vector2 canvas) const { xdo("mousemove --window " + id_ + " " + to_window(canvas)); }
    // A real click (a move there, then the press and release) at a pixel of the window.
    void click_pixel(engine::Vector2 pixel, int button = 1) const {
        xdo("mousemove --window " + id_ + " " + std::to_string(static_cast<int>(pixel.x)) + " " +
            std::to_string(static_cast<int>(pixel.y)) + " click " + std::to_string(button));
    }
    // A real click at the middle of a control, with the window's size read again first; false when
    // there is no control or no window.
    bool click_on(const engine::Control* control, int button = 1) {
        if (control == nullptr || !find()) return false;
        const engine::Rect2 r = control->get_global_rect();
        click_pixel(to_pixel(r.position + r.size * 0.5f), button);
        return true;
    }
    // A real key press and release (an X key name such as Escape) to the window under the pointer.
    void key(const std::string& name) const { xdo("key " + name); }
    // The window as a PNG picture, where ImageMagick's import is installed; false otherwise.
    bool screenshot(const std::string& path) const {
        if (id_.empty() || !have("import")) return false;
        return std::system(
                   ("import -display " + display_ + " -window " + id_ + " '" + path + "' >/dev/null 2>&1")
                       .c_str()) == 0;
    }

private:
    std::string display_;
    std::string id_;
    int width_ = 0, height_ = 0;
};

// Plays `--battle 1` (seed 3, 60 frames a second, at most `seconds` of game time, and any further flags)
// in a real window on the display, with every lesson seen so that no lesson panel takes the pointer;
// on_frame runs as each frame starts. The exit code of the game, or -1 when the command line was
// refused.
inline int run_battle_window(const VirtualDisplay& display,
                             std::function<void(engine::SceneTree&, GameServices&)> on_frame,
                             int seconds = 120, const std::vector<std::string>& more_args = {}) {
    display.make_current();
    std::vector<std::string> args{"--battle",    "1",  "--seed",    "3",
                                  "--fixed-fps", "60", "--seconds", std::to_string(seconds)};
    args.insert(args.end(), more_args.begin(), more_args.end());
    std::string error;
    const std::optional<engine::CommandLine> cl = engine::CommandLine::parse(args, error);
    if (!cl.has_value()) return -1;
    GameServices::register_scenes(engine::SceneRegistry::get_singleton());
    return BattleWindow::run(args, *cl, [&on_frame](engine::SceneTree& tree, GameServices& services) {
        for (const engine::Variant& lesson : services.game_manager()->progress().tutorial.keys())
            services.game_manager()->progress().tutorial.set(lesson, true);
        tree.frame_started.connect([&on_frame, &tree, &services, pinned = false]() mutable {
            if (!pinned) keep_gl_drivers_loaded();
            pinned = true;
            on_frame(tree, services);
        });
    });
}

// Starts the game in a real window on the display as the game binary starts it: its scenes, its seed
// and its services through the composition root (with the store client `store`), opening at `scene`,
// with the command line `args`. on_start runs once the services stand, on_frame as each frame starts.
// The exit code of the game.
inline int run_game_window(const VirtualDisplay& display, const std::string& scene,
                           const std::vector<std::string>& args,
                           const std::function<void(engine::SceneTree&, GameServices&)>& on_start,
                           const std::function<void(engine::SceneTree&, GameServices&)>& on_frame,
                           const std::string& store = "absent") {
    display.make_current();
    GameServices::register_scenes(engine::SceneRegistry::get_singleton());
    engine::App app;
    // The services the command line asks for, as the game binary makes them.
    std::string refused;
    const std::optional<engine::CommandLine> cl = engine::CommandLine::parse(args, refused);
    GameServices::Options options = cl ? GameServices::options_from(*cl) : GameServices::Options();
    options.store_backend = store;
    app.set_seed_hook([&options](uint64_t seed) { options.seed = seed; });
    std::unique_ptr<GameServices> services;
    app.set_tree_hook([&](engine::SceneTree& tree) {
        services = std::make_unique<GameServices>(tree, options);
        if (on_start) on_start(tree, *services);
        tree.frame_started.connect([&on_frame, &tree, &services, pinned = false]() mutable {
            if (!pinned) keep_gl_drivers_loaded();
            pinned = true;
            on_frame(tree, *services);
        });
    });
    app.set_default_scene(scene);
    const int code = app.main(args);
    services.reset();
    return code;
}

// The older names some window tests use.
namespace testing {
using game::have;
using game::keep_gl_drivers_loaded;
using game::output_of;
using game::VirtualDisplay;
using game::xdotool;
inline bool have_virtual_display_tools() {
    return have_window_tools();
}
} // namespace testing

} // namespace game
