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
    std::lock_guard lock(state.mutex);
    bool silenced = false;
    for (LogCapture* capture : state.captures) {
        capture->record(kind, message);
        silenced = silenced || capture->silences();
    }
    if (silenced) return;
    std::string line;
    line.reserve(message.size() + 10);
    if (kind == LogKind::ERROR)
        line = "ERROR: ";
    else if (kind == LogKind::WARNING)
        line = "WARNING: ";
    line.append(message);
    line.push_back('\n');
    std::FILE* stream = kind == LogKind::PRINT ? stdout : stderr;
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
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
