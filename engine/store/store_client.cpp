/*
 * Holds queued answers until the next pump delivers them in posting order, and parses the
 * configured application identifier.
 */
#include "engine/store/store_client.h"

#include "build_config.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace engine {

void StoreClient::run_callbacks() {
    // Runs before the empty check, so answers it posts still go out in this pump.
    on_pump();
    if (queue_.empty()) return;
    std::vector<std::function<void()>> due;
    due.swap(queue_);
    for (auto& answer : due)
        answer();
}

void StoreClient::post(std::function<void()> answer) {
    if (answer) queue_.push_back(std::move(answer));
}

int64_t store_app_id() {
#ifdef STORE_APP_ID
    const char* text = STORE_APP_ID;
#else
    const char* text = "0";
#endif
    int64_t value = 0;
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, value);
    // Trailing characters void the number: "480x" gives 0, not 480.
    if (ec != std::errc() || ptr != end || value < 0) return 0;
    return value;
}

} // namespace engine
