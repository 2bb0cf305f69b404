#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// A collaborator the game needs that was not there when it was needed: a lookup that found nothing,
// a pointer never handed over, or a stand-in used where the game has the real one. Such a fault is an
// error in the game, never a branch to skip quietly: each kind (what was looked for, and where) is
// logged once as an error, and every report is counted, so a whole-game test or a headless battle
// that saw one fails.
class ConnectionFaults {
public:
    ConnectionFaults() = delete;

    struct Fault {
        std::string what;  // the collaborator looked for
        std::string where; // who looked for it
        bool stand_in = false;
        int64_t times = 0;
    };

    // `where` looked for `what` and found nothing.
    static void missing(std::string_view what, std::string_view where);
    // `where` uses a stand-in for `what` although the game has the real one.
    static void stand_in(std::string_view what, std::string_view where);

    // Reports since the last clear (every report, not only the first of its kind).
    static int64_t count();
    // The kinds reported since the last clear, in the order they were first seen.
    static std::vector<Fault> faults();
    // One line per kind ("where found no what (n times)"), for failure messages.
    static std::string describe();
    // Forgets every report (a new test, or a test that provoked faults on purpose).
    static void clear();
};

} // namespace game
