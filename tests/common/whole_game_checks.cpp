// What every test of the game is checked for when it ends: a test that built the game through its
// composition root (a whole-game test or a battle session) fails when the game logged a failed
// connection during it, a collaborator looked for and not found or a stand-in used in place of the
// real one. Each test starts with the faults forgotten.
#include <gtest/gtest.h>

#include <cstdint>

#include "game_services.h"
#include "resources/connection_faults.h"

namespace game {
namespace {

class ConnectionFaultCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        ConnectionFaults::clear();
        roots_at_start_ = GameServices::roots_made();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (GameServices::roots_made() == roots_at_start_) return;
        EXPECT_EQ(ConnectionFaults::count(), 0) << "the game failed to connect what it needs:\n"
                                                << ConnectionFaults::describe();
        ConnectionFaults::clear();
    }

private:
    int64_t roots_at_start_ = 0;
};

[[maybe_unused]] const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ConnectionFaultCheck);
    return true;
}();

} // namespace
} // namespace game
