/*
 * Registers each capture in the logger's shared list for its lifetime and answers queries about
 * what it recorded. The logger's mutex guards both the list and the messages, so queries may run
 * while other threads log.
 */
#include "engine/core/log_capture.h"
#include "engine/core/log_state.h"

#include <algorithm>
#include <mutex>

namespace engine {

LogCapture::LogCapture(bool silence) : silence_(silence) {
    detail::LogState& state = detail::log_state();
    std::lock_guard lock(state.mutex);
    state.captures.push_back(this);
}

LogCapture::~LogCapture() {
    detail::LogState& state = detail::log_state();
    std::lock_guard lock(state.mutex);
    // Once this returns, the logger no longer holds the pointer; taking the lock first waits for
    // any message still being delivered.
    std::erase(state.captures, this);
}

// Takes no lock because log_message already holds it when calling; locking again here would
// deadlock.
void LogCapture::record(LogKind kind, std::string_view text) {
    messages_.push_back({kind, std::string(text)});
}

std::vector<LogMessage> LogCapture::messages() const {
    std::lock_guard lock(detail::log_state().mutex);
    // The copy is made before the lock is released, so later messages do not affect it.
    return messages_;
}

std::vector<std::string> LogCapture::texts(LogKind kind) const {
    std::lock_guard lock(detail::log_state().mutex);
    std::vector<std::string> out;
    for (const LogMessage& m : messages_)
        if (m.kind == kind) out.push_back(m.text);
    return out;
}

size_t LogCapture::count(LogKind kind) const {
    std::lock_guard lock(detail::log_state().mutex);
    return size_t(std::count_if(messages_.begin(), messages_.end(),
                                [kind](const LogMessage& m) { return m.kind == kind; }));
}

bool LogCapture::contains(LogKind kind, std::string_view fragment) const {
    std::lock_guard lock(detail::log_state().mutex);
    return std::any_of(messages_.begin(), messages_.end(), [&](const LogMessage& m) {
        return m.kind == kind && m.text.find(fragment) != std::string::npos;
    });
}

void LogCapture::clear() {
    std::lock_guard lock(detail::log_state().mutex);
    messages_.clear();
}

} // namespace engine
