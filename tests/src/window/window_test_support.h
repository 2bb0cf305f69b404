#pragma once

// A virtual X server for the tests that open the game in a real window, and the shell helpers they
// drive it with.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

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
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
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
    bool ready() const { return ready_; }
    // The game's windows open on this display, with SDL's X11 video and no sound device.
    void make_current() const {
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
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
    std::istringstream geometry(output_of("DISPLAY=" + display + " xdotool getwindowgeometry --shell " + window +
                                          " | grep -E 'WIDTH|HEIGHT' | tr '\\n' ' '"));
    std::string field;
    width = height = 0;
    while (geometry >> field) {
        if (field.rfind("WIDTH=", 0) == 0) width = std::stoi(field.substr(6));
        if (field.rfind("HEIGHT=", 0) == 0) height = std::stoi(field.substr(7));
    }
    return width > 0 && height > 0;
}

} // namespace game
