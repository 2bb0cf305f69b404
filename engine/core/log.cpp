/*
 * Sends each message through one function, log_message, which hands it to the active captures,
 * then to the log file and the standard streams. The settings and the capture list live in one
 * shared LogState, read and changed here under its mutex.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log_capture.h"
#include "engine/core/log_state.h"

namespace engine {

namespace detail {
LogState& log_state() {
    static LogState* state = new LogState(); // never destroyed: logging works during shutdown
    return *state;
}
} // namespace detail

void log_message(LogKind kind, std::string_view message) {
    detail::LogState& state = detail::log_state();
    // Held to the end of the function, so lines from different threads do not interleave and
    // captures cannot come or go during the loop.
    std::lock_guard lock(state.mutex);
    bool silenced = false;
    for (LogCapture* capture : state.captures) {
        capture->record(kind, message);
        // The loop goes on after a silencing capture is found, so that the remaining ones still
        // record the message.
        silenced = silenced || capture->silences();
    }
    // Leaves before the file write too, so a silenced message reaches only the captures.
    if (silenced) return;
    const bool to_stream = kind != LogKind::PRINT || state.print_to_stdout;
    if (!to_stream && state.file == nullptr) return;
    std::string line;
    // Room for the longest prefix, "WARNING: " with 9 characters, plus the newline.
    line.reserve(message.size() + 10);
    if (kind == LogKind::ERROR)
        line = "ERROR: ";
    else if (kind == LogKind::WARNING)
        line = "WARNING: ";
    line.append(message);
    line.push_back('\n');
    if (state.file != nullptr) {
        std::fwrite(line.data(), 1, line.size(), state.file);
        std::fflush(state.file);
    }
    if (!to_stream) return;
    std::FILE* stream = kind == LogKind::PRINT ? stdout : stderr;
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

void set_print_to_stdout(bool on) {
    detail::LogState& state = detail::log_state();
    std::lock_guard lock(state.mutex);
    state.print_to_stdout = on;
}

bool set_log_file(const std::string& path) {
    detail::LogState& state = detail::log_state();
    std::lock_guard lock(state.mutex);
    // The old file is closed before the new one opens, so after a failed open no log file is
    // active.
    if (state.file != nullptr) std::fclose(state.file);
    state.file = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
    return path.empty() || state.file != nullptr;
}

void push_error(std::string_view message) {
    log_message(LogKind::ERROR, message);
}
void push_warning(std::string_view message) {
    log_message(LogKind::WARNING, message);
}
void print(std::string_view message) {
    log_message(LogKind::PRINT, message);
}

} // namespace engine
