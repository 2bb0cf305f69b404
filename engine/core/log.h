#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

// Logging. Errors and warnings go to stderr prefixed "ERROR: " / "WARNING: "; print() goes to stdout
// while prints are shown there (set_print_to_stdout, on until a program says otherwise); each message
// ends with a newline. Every message also reaches the open log file and the active LogCapture objects.
// Thread-safe. The fmt-style overloads take compile-time checked format strings only, so text from
// files or translations can never act as a format.

namespace engine {

enum class LogKind { PRINT, WARNING, ERROR };

void push_error(std::string_view message);
void push_warning(std::string_view message);
void print(std::string_view message);
void log_message(LogKind kind, std::string_view message);

// Whether print() messages are shown on stdout.
void set_print_to_stdout(bool on);
// Every later message is also appended to the file at path (made or emptied first); false when it
// cannot be opened. An empty path closes the log file.
bool set_log_file(const std::string& path);

template <class... T>
requires(sizeof...(T) > 0) void push_error(fmt::format_string<T...> format, T&&... args) {
    log_message(LogKind::ERROR, fmt::format(format, std::forward<T>(args)...));
}
template <class... T>
requires(sizeof...(T) > 0) void push_warning(fmt::format_string<T...> format, T&&... args) {
    log_message(LogKind::WARNING, fmt::format(format, std::forward<T>(args)...));
}
template <class... T>
requires(sizeof...(T) > 0) void print(fmt::format_string<T...> format, T&&... args) {
    log_message(LogKind::PRINT, fmt::format(format, std::forward<T>(args)...));
}

} // namespace engine
