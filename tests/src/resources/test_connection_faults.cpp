// A failed connection is logged once per kind, with what was looked for and where, and every report
// counts.
#include <gtest/gtest.h>

#include "engine/core/log_capture.h"
#include "resources/connection_faults.h"

namespace game {
namespace {

// What was looked for and where make up the kind together: the loot manager and the zone manager
// are two kinds although the place is the same.
TEST(ConnectionFaults, EachKindIsLoggedOnceWithWhatAndWhereAndEveryReportCounts) {
    engine::LogCapture log;
    // The calls share static state, so faults left by another test would change the counts.
    ConnectionFaults::clear();
    ConnectionFaults::missing("loot manager", "a unit's drops");
    ConnectionFaults::missing("loot manager", "a unit's drops");
    ConnectionFaults::missing("zone manager", "a unit's drops");
    ConnectionFaults::stand_in("battle HUD", "the battle scene");
    // The repeated loot manager report counts here, though it adds no line to the log.
    EXPECT_EQ(ConnectionFaults::count(), 4);
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "Failed connection: a unit's drops found no loot manager",
                  "Failed connection: a unit's drops found no zone manager",
                  "Failed connection: the battle scene uses a stand-in for battle HUD, although the "
                  "game has the real one"}));
    // One entry per kind, in the order of first report; their times, 2 + 1 + 1, make up the count
    // of 4.
    const std::vector<ConnectionFaults::Fault> faults = ConnectionFaults::faults();
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_EQ(faults[0].times, 2);
    EXPECT_FALSE(faults[0].stand_in);
    EXPECT_TRUE(faults[2].stand_in);
    EXPECT_EQ(ConnectionFaults::describe(), "a unit's drops found no loot manager (2 times)\n"
                                            "a unit's drops found no zone manager (1 time)\n"
                                            "the battle scene uses a stand-in for battle HUD (1 time)\n");
    // Forgotten: the next report of a kind is logged again.
    ConnectionFaults::clear();
    EXPECT_EQ(ConnectionFaults::count(), 0);
    ConnectionFaults::missing("loot manager", "a unit's drops");
    // clear leaves the captured log alone: its three earlier errors stay and the new report adds
    // the fourth.
    EXPECT_EQ(log.error_count(), 4u);
    ConnectionFaults::clear();
}

} // namespace
} // namespace game
