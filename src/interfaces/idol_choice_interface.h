#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace game {

// The idol choice window a battle opens when the player spends a boss's idol blueprint. The window
// is built later; until then the battle scene installs NullIdolChoice, which keeps what it was shown
// and leaves the choice to its caller.
class IdolChoiceInterface {
public:
    struct Offer {
        // The idols on offer (record paths).
        std::vector<std::string> pool;
        // Owned idols that can be bought only once: never offered.
        std::vector<std::string> items_to_ignore;
        // An offer cancelled earlier, shown again, with its rerolls left (-1: the player's own).
        std::vector<std::string> reused_items;
        int64_t reused_rerolls = -1;
    };
    using Finished = std::function<void(const std::string& item)>;
    using Cancelled = std::function<void(const std::vector<std::string>& items, int64_t rerolls)>;
    virtual ~IdolChoiceInterface() = default;
    // Opens the window; exactly one of finished or cancelled runs when the player leaves it.
    virtual void open(const Offer& offer, Finished finished, Cancelled cancelled) = 0;
};

class NullIdolChoice : public IdolChoiceInterface {
public:
    int64_t opened = 0;
    Offer last_offer;
    Finished finished;
    Cancelled cancelled;
    void open(const Offer& offer, Finished on_finished, Cancelled on_cancelled) override {
        ++opened;
        last_offer = offer;
        finished = std::move(on_finished);
        cancelled = std::move(on_cancelled);
    }
};

} // namespace game
