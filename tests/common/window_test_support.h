#pragma once

// A real window on a virtual X server for the window tests: whether the X tools are there, the first
// line a command prints, and an Xvfb of the test's own.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <functional>
#include <optional>
#include <vector>

#include "battle_window.h"
#include "engine/app/command_line.h"
#include "engine/core/vector2.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game_services.h"
#include "services/game_manager.h"

namespace game {

inline bool have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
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

// A virtual X server of its own for the test's lifetime.
class VirtualDisplay {
public:
    VirtualDisplay() {
        display_ = ":" + std::to_string(70 + getpid() % 200);
        pid_ = fork();
        if (pid_ == 0) {
            // The server must not hold the test's output open, nor outlive the test if it dies:
            // the test runner waits for its output to close.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null_fd = open("/dev/null", O_RDWR);
            if (null_fd >= 0) {
                dup2(null_fd, STDIN_FILENO);
                dup2(null_fd, STDOUT_FILENO);
                dup2(null_fd, STDERR_FILENO);
            }
            execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "1600x900x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && pid_ > 0; ++i) {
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
    bool ready() const { return ready_; }
    const std::string& name() const { return display_; }

private:
    std::string display_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The game's window on a display, found by its title, and canvas points in its pixels (the canvas
// is scaled to fill the window, letterboxed).
class GameWindow {
public:
    explicit GameWindow(std::string display) : display_(std::move(display)) {}
    bool find() {
        id_ = output_of("DISPLAY=" + display_ + " xdotool search --name '^Rowguard$' 2>/dev/null");
        if (id_.empty()) return false;
        std::istringstream geometry(output_of("DISPLAY=" + display_ + " xdotool getwindowgeometry --shell " + id_ +
                                              " | grep -E 'WIDTH|HEIGHT' | tr '\\n' ' '"));
        std::string field;
        while (geometry >> field) {
            if (field.rfind("WIDTH=", 0) == 0) width_ = std::stoi(field.substr(6));
            if (field.rfind("HEIGHT=", 0) == 0) height_ = std::stoi(field.substr(7));
        }
        return width_ > 0 && height_ > 0;
    }
    const std::string& id() const { return id_; }
    std::string to_window(engine::Vector2 canvas) const {
        const float scale = std::min(width_ / 480.0f, height_ / 270.0f);
        const float left = (width_ - 480.0f * scale) / 2.0f, top = (height_ - 270.0f * scale) / 2.0f;
        return std::to_string(static_cast<int>(left + canvas.x * scale)) + " " +
               std::to_string(static_cast<int>(top + canvas.y * scale));
    }
    // One xdotool command on the display.
    void xdo(const std::string& args) const {
        (void)std::system(("DISPLAY=" + display_ + " xdotool " + args + " >/dev/null 2>&1").c_str());
    }
    void move_to(engine::Vector2 canvas) const { xdo("mousemove --window " + id_ + " " + to_window(canvas)); }

private:
    std::string display_;
    std::string id_;
    int width_ = 0, height_ = 0;
};

// Plays `--battle 1` (seed 3, 60 frames a second, at most 120 s) in a real window on the display,
// with every lesson seen so that no lesson panel takes the pointer; on_frame runs as each frame
// starts. The exit code of the game, or -1 when the command line was refused.
inline int run_battle_window(const VirtualDisplay& display, std::function<void(engine::SceneTree&, GameServices&)> on_frame) {
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<std::string> args{"--battle", "1", "--seed", "3", "--fixed-fps", "60", "--seconds", "120"};
    std::string error;
    const std::optional<engine::CommandLine> cl = engine::CommandLine::parse(args, error);
    if (!cl.has_value()) return -1;
    GameServices::register_scenes(engine::SceneRegistry::get_singleton());
    return BattleWindow::run(args, *cl, [&on_frame](engine::SceneTree& tree, GameServices& services) {
        for (const engine::Variant& lesson : services.game_manager()->tutorial.keys())
            services.game_manager()->tutorial.set(lesson, true);
        tree.frame_started.connect([&on_frame, &tree, &services] { on_frame(tree, services); });
    });
}

} // namespace game
