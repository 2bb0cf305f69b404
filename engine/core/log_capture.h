#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"

namespace engine {

struct LogMessage {
    LogKind kind;
    std::string text; // without the "ERROR: " / "WARNING: " prefix and the newline
};

// Records every message logged (from any thread) while it exists. With silence true (the default),
// nothing is written to stdout/stderr while any silencing capture is active. Captures nest: every
// active capture records each message.
class LogCapture {
public:
    explicit LogCapture(bool silence = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogMessage> messages() const;
    std::vector<std::string> texts(LogKind kind) const;
    std::vector<std::string> errors() const { return texts(LogKind::ERROR); }
    std::vector<std::string> warnings() const { return texts(LogKind::WARNING); }
    std::vector<std::string> prints() const { return texts(LogKind::PRINT); }
    size_t count(LogKind kind) const;
    size_t error_count() const { return count(LogKind::ERROR); }
    size_t warning_count() const { return count(LogKind::WARNING); }
    // Any message of this kind whose text contains the fragment.
    bool contains(LogKind kind, std::string_view fragment) const;
    bool has_error(std::string_view fragment) const { return contains(LogKind::ERROR, fragment); }
    bool has_warning(std::string_view fragment) const { return contains(LogKind::WARNING, fragment); }
    void clear();

    // Called by the logger.
    void record(LogKind kind, std::string_view text);
    bool silences() const { return silence_; }

private:
    bool silence_;
    std::vector<LogMessage> messages_; // guarded by the logger's mutex
};

} // namespace engine
