// Heap allocations of warm battle frames, counted on the thread that plays them (this binary
// replaces the global operator new, so it holds only these tests). A warm frame is meant to make no
// allocation; each battle's ceiling is what its frames still make, so a change that brings
// allocations back into the frame fails here. Counts, never times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>

#include "battle_cli.h"
#include "common/io_test_support.h"
#include "engine/core/dictionary.h"
#include "engine/core/log.h"
#include "resources/keys/unit_keys.h"
#include "scenes/managers/character_manager.h"
#include "services/game_manager.h"

namespace {
// Allocations of the counting thread while counting is on.
thread_local bool g_counting = false;
thread_local int64_t g_allocations = 0;

void* counted_malloc(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
} // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    return counted_malloc(size);
}
void* operator new[](std::size_t size) {
    return counted_malloc(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;

// Counts the allocations of fn on this thread.
template <class Fn> int64_t allocations_of(Fn&& fn) {
    g_allocations = 0;
    g_counting = true;
    fn();
    g_counting = false;
    return g_allocations;
}

struct WarmBattle {
    const char* name;
    // Fifty level-60 heroes in endless mode with the Swarm kept at the cap; else eight gamblers with
    // autoplay hiring and buying in the shop.
    bool full_field;
    // Frames played before the count (the full field plays on until its report ring is full).
    int warm;
    int frames;
    // Most allocations the counted frames may make.
    int64_t ceiling;
    // The player's language (texts of other lengths take other paths).
    const char* locale;
};

// Sets LC_ALL for the test's life, then puts back what stood before.
class LocaleEnv {
public:
    explicit LocaleEnv(const char* locale) {
        if (const char* old = std::getenv("LC_ALL")) previous_ = old;
        had_ = std::getenv("LC_ALL") != nullptr;
        setenv("LC_ALL", locale, 1);
    }
    ~LocaleEnv() {
        if (had_)
            setenv("LC_ALL", previous_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    LocaleEnv(const LocaleEnv&) = delete;
    LocaleEnv& operator=(const LocaleEnv&) = delete;

private:
    std::string previous_;
    bool had_ = false;
};

BattleSession::Options options_of(const WarmBattle& b) {
    BattleSession::Options o;
    o.seed = b.full_field ? 9 : 3;
    o.speed_index = 5;
    if (b.full_field) {
        o.mode = GameManager::ENDLESS;
        o.store_backend = "local";
        static const char* classes[] = {"knight", "warrior", "ranger",  "wizard",
                                        "cleric", "rogue",   "paladin", "druid"};
        for (int i = 0; i < BattleSession::MAX_PARTY; ++i)
            o.party.append(
                Dictionary{{StringName(keys::HERO_CLASS), classes[i % 8]}, {StringName(keys::LEVEL), 60}});
    } else {
        o.autoplay = true;
        for (int i = 0; i < 8; ++i)
            o.party.append(
                Dictionary{{StringName(keys::HERO_CLASS), "gambler"}, {StringName(keys::LEVEL), 30}});
    }
    return o;
}

void PrintTo(const WarmBattle& b, std::ostream* os) {
    *os << b.name;
}

class FrameAllocations : public ::testing::TestWithParam<WarmBattle> {};

TEST_P(FrameAllocations, WarmFramesStayUnderTheirCeiling) {
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "counted in optimised builds without sanitizers, whose allocations the ceilings hold";
#endif
    const WarmBattle& b = GetParam();
    engine::set_print_to_stdout(false);
    TempUserDir user;
    const LocaleEnv locale(b.locale);
    BattleSession s(options_of(b));
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    CharacterManager* director = s.director();
    ASSERT_NE(director, nullptr);
    // Topping the wave up is the test's own doing, outside the count.
    auto top_up = [&] {
        if (!b.full_field) return;
        director->waves().set_wave_type(CharacterManager::Swarm);
        while (director->spawn_mob()) {
        }
    };
    for (int i = 0; i < 60 * 60 && !director->map_started; ++i)
        s.step_frame();
    ASSERT_TRUE(director->map_started);
    // Warm, and on the full field until the report ring is full, so its records are handed on (a
    // party of eight falls before it fills).
    auto warming = [&](int i) {
        return i < b.warm || (b.full_field && i < 60 * 600 &&
                              director->report_ring().count() < CharacterManager::MAX_ABILITY_REPORTS);
    };
    for (int i = 0; warming(i); ++i) {
        top_up();
        s.step_frame();
    }
    ASSERT_FALSE(s.is_over()) << "the battle ended while warming";
    int64_t allocations = 0;
    for (int i = 0; i < b.frames; ++i) {
        top_up();
        allocations += allocations_of([&] { s.step_frame(); });
    }
    ASSERT_FALSE(s.is_over()) << "the battle ended while counted";
    std::printf("%s: %lld allocations in %d warm frames\n", b.name, static_cast<long long>(allocations),
                b.frames);
    EXPECT_LE(allocations, b.ceiling)
        << b.name << ": " << allocations << " allocations in " << b.frames << " warm frames";
}

INSTANTIATE_TEST_SUITE_P(
    Battles, FrameAllocations,
    ::testing::Values(WarmBattle{"full_field", true, 600, 1000, 5, "en_US.UTF-8"},
                      WarmBattle{"full_field_in_german", true, 600, 1000, 10, "de_DE.UTF-8"},
                      WarmBattle{"gamblers_with_autoplay", false, 3000, 1000, 7000, "en_US.UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace game
