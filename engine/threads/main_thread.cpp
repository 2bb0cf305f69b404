#include "engine/threads/main_thread.h"

#include <thread>

namespace engine {

namespace {
// Initialised during static initialisation, which runs on the main thread.
const std::thread::id MAIN_THREAD_ID = std::this_thread::get_id();
} // namespace

bool is_main_thread() {
    return std::this_thread::get_id() == MAIN_THREAD_ID;
}

} // namespace engine
