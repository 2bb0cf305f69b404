#pragma once

namespace engine {

// True on the thread that started the process (the thread running static initialisation).
bool is_main_thread();

} // namespace engine
