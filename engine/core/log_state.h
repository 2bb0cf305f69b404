#pragma once

#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
class LogCapture;
namespace detail {
// Shared by the logger and LogCapture: the active captures, guarded by one mutex.
struct LogState {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    bool print_to_stdout = true;
    std::FILE* file = nullptr;
};
LogState& log_state();
} // namespace detail
} // namespace engine
