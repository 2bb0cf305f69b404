#pragma once

// A virtual X server for tests that open the game's real window and drive it with real pointer
// events (xdotool), and the small shell helpers they use. Such tests skip where Xvfb, xdotool or
// xdpyinfo is missing (`./rowguard.sh test` installs them).

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace game::testing {

inline bool have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool have_virtual_display_tools() {
    return have("Xvfb") && have("xdotool") && have("xdpyinfo");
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
            if (name.find("_dri.so") != std::string::npos) static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& name : drivers)
        (void)dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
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
    explicit VirtualDisplay(int display_offset = 70) {
        display_ = ":" + std::to_string(display_offset + getpid() % 200);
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
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    bool ready() const { return ready_; }
    const std::string& name() const { return display_; }

private:
    std::string display_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// Runs xdotool against the display, its output dropped.
inline void xdotool(const std::string& display, const std::string& args) {
    (void)std::system(("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1").c_str());
}

} // namespace game::testing
