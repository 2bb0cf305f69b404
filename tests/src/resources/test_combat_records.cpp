/*
 * Checks the combat log ring, the FakeUnit calls that write into it, and the pooled hit and cast
 * reports. Events go in through push_event, or through a unit's record calls, which work out the
 * health, texts and portrait first, and come back by slot number as a Dictionary from read_event.
 * The index queries give slot numbers oldest first, because after a wrap the slot number alone no
 * longer tells an event's age. The reports come from a pool that outlives a single test, so pool
 * sizes are compared with a count taken just before.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../../common/combat_test_support.h"
#include "resources/ability_report.h"
#include "resources/combat_log_buffer.h"
#include "resources/target_hit_report.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::PackedInt32Array;
using testing::FakeUnit;

// Varies just the time and the amount and fixes the texts, cast id and health, so the tests built
// on it depend on slot order and timestamps alone.
void push_at(CombatLogBuffer& log, int64_t t, double amount = 1.0) {
    log.push_event(CombatLogBuffer::DAMAGE_TAKEN, amount, "Attack", 1, false, "src", "CLASS",
                   engine::Variant(), 10, 20, t);
}

// Copies the indices into a std::vector so that EXPECT_EQ can compare them with a literal list and
// print both sides when they differ.
std::vector<int32_t> values(const PackedInt32Array& a) {
    return a.vector();
}

// A requested capacity of 10 is raised to 32, and no argument gives 512. Exactly 32 pushes fill
// the small log without a wrap, so the oldest event is still in slot 0; one more would overwrite
// it.
TEST(CombatLogBuffer, CapacityHasAFloorOf32) {
    EXPECT_EQ(CombatLogBuffer(10).get_max_events(), 32);
    EXPECT_EQ(CombatLogBuffer().get_max_events(), 512);
    CombatLogBuffer small(10);
    for (int i = 0; i < 32; ++i)
        push_at(small, i);
    EXPECT_EQ(small.get_count(), 32);
    EXPECT_EQ(small.get_all_indices().get(0), 0);
}

// Push i lands in slot (i - 1) % 512. Push 513 therefore returns to slot 0 and push 600 ends in
// slot 87, which leaves push 89 in slot 88 as the oldest of the 512 kept.
TEST(CombatLogBuffer, RingWrapsAfter600Pushes) {
    CombatLogBuffer log;
    for (int i = 1; i <= 600; ++i)
        push_at(log, i * 10, i);
    const PackedInt32Array all = log.get_all_indices();
    // Stops the test on a mismatch, since the lines below read positions up to 511.
    ASSERT_EQ(all.size(), 512);
    EXPECT_EQ(all.get(0), 88);
    EXPECT_EQ(all.get(511), 87);
    // The amount equals the push number, so it tells which event a slot holds.
    EXPECT_DOUBLE_EQ(log.read_event(88).get("amount").as_float(), 89.0);
    EXPECT_DOUBLE_EQ(log.read_event(87).get("amount").as_float(), 600.0);
    EXPECT_EQ(log.final_msec, 6000);
    // Oldest first, consecutive slots wrapping at the capacity.
    for (int64_t k = 1; k < all.size(); ++k)
        EXPECT_EQ(all.get(k), (all.get(k - 1) + 1) % 512);
}

// An event is in the window when its time is at least the asked time minus the window length. At
// 40000 with 30000 the cutoff is 10000, so the event at exactly 10000 counts and the one at 0 does
// not.
TEST(CombatLogBuffer, RecentWindowIncludesItsCutoff) {
    CombatLogBuffer log;
    push_at(log, 0);
    push_at(log, 10000);
    push_at(log, 40000);
    EXPECT_EQ(values(log.get_recent_indices(40000, 30000)), (std::vector<int32_t>{1, 2}));
    // Asked a millisecond earlier: later events are not excluded.
    EXPECT_EQ(values(log.get_recent_indices(39999)), (std::vector<int32_t>{1, 2}));
    // The default window acts as 30000 here: the cutoff moves to 10001, just past the event in
    // slot 1.
    EXPECT_EQ(values(log.get_recent_indices(40001)), (std::vector<int32_t>{2}));
    // The cutoff falls to 0, which lets in the event pushed at time 0.
    EXPECT_EQ(values(log.get_recent_indices(40000, 40000)), (std::vector<int32_t>{0, 1, 2}));
}

// Forty pushes into 32 slots leave events 8 to 39, the oldest in slot 8, so this window has to run
// across the end of the ring. The cutoff 39000 - 9000 = 30000 takes in event 30 itself, which
// makes ten events, not nine.
TEST(CombatLogBuffer, RecentWindowAfterWrap) {
    CombatLogBuffer log(32);
    for (int i = 0; i < 40; ++i)
        push_at(log, i * 1000);
    // Events 30..39 stand in slots 30, 31, 0, ..., 7.
    EXPECT_EQ(values(log.get_recent_indices(39000, 9000)),
              (std::vector<int32_t>{30, 31, 0, 1, 2, 3, 4, 5, 6, 7}));
}

// clear empties both index queries but leaves final_msec alone, so the time of the last event can
// still be read from an emptied log.
TEST(CombatLogBuffer, ClearKeepsFinalTime) {
    CombatLogBuffer log;
    push_at(log, 500);
    log.clear();
    EXPECT_TRUE(log.get_recent_indices(500).is_empty());
    EXPECT_TRUE(log.get_all_indices().is_empty());
    EXPECT_EQ(log.final_msec, 500);
    push_at(log, 100);
    EXPECT_EQ(log.final_msec, 500); // only a later event moves it
}

// Fixes the shape of the Dictionary that a reader of the log gets: its 14 keys, their order and
// the value types.
TEST(CombatLogBuffer, ReadEventKeysTypesAndOrder) {
    CombatLogBuffer log;
    log.push_event(CombatLogBuffer::DODGE, 0, "", 77, true, "Bo", "ROGUE", engine::Variant(), 5, 9, 123,
                   "KEY", 0.255);
    const Dictionary e = log.read_event(0);
    const std::vector<const char*> keys = {
        "t_msec",   "etype",          "amount",       "reason", "cast_id", "amount2",     "is_crit",
        "src_name", "src_class_name", "src_portrait", "hp_cur", "hp_max",  "ability_key", "chance"};
    // Compared before the loop so that key_at stays in range and an added key fails the test too.
    ASSERT_EQ(e.size(), int64_t(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(e.key_at(int64_t(i)).as_string(), keys[i]);
    EXPECT_TRUE(e.get("t_msec").is_int());
    // DODGE reads back as the plain number 4, so renumbering the event types would fail here.
    EXPECT_EQ(e.get("etype").as_int(), 4);
    // The amount was passed as the integer 0 and must still read back as a float.
    EXPECT_TRUE(e.get("amount").is_float());
    EXPECT_EQ(e.get("cast_id").as_int(), 77);
    EXPECT_TRUE(e.get("is_crit").is_bool());
    EXPECT_TRUE(e.get("is_crit").as_bool());
    EXPECT_EQ(e.get("ability_key").as_string(), "KEY");
    // The chance is kept as a 32-bit float.
    EXPECT_EQ(e.get("chance").as_float(), static_cast<double>(0.255f));
    // The nearest 32-bit float to 0.255 is about 0.254999995, so the strict comparison shows that
    // the value really was narrowed.
    EXPECT_LT(e.get("chance").as_float(), 0.255);
    // A slot outside the ring reads as empty instead of out of bounds.
    EXPECT_TRUE(log.read_event(512).is_empty());
    EXPECT_TRUE(log.read_event(-1).is_empty());
}

TEST(CombatLogBuffer, TextsStayRightAsTheyRepeatChangeAndWrap) {
    // Each event's texts read back as pushed, whether a text repeats the one before it, comes back
    // after another, or is empty; and after the ring wraps over older events.
    struct Row {
        const char* reason;
        const char* name;
        const char* cls;
        const char* key;
    };
    // Row 1 repeats row 0, row 3 brings the same texts back after row 2, and rows 2 and 5 hold
    // empty texts. Event i uses row i % 6.
    const std::vector<Row> rows = {
        {"Poison", "Sir Aldous the Unbroken", "KNIGHT_CLASS_NAME", "SHIELD_BASH_ABILITY_NAME"},
        {"Poison", "Sir Aldous the Unbroken", "KNIGHT_CLASS_NAME", "SHIELD_BASH_ABILITY_NAME"},
        {"", "Meg", "WIZARD_CLASS_NAME", ""},
        {"Poison", "Sir Aldous the Unbroken", "KNIGHT_CLASS_NAME", "SHIELD_BASH_ABILITY_NAME"},
        {"Burn", "Meg", "WIZARD_CLASS_NAME", "FIREBALL_ABILITY_NAME"},
        {"", "", "", ""},
    };
    // The 32 slots are not a multiple of the 6 rows. Event 32 therefore puts row 2 into slot 0,
    // where event 0 had row 0, and a text left over from the older event would show.
    CombatLogBuffer log(32);
    for (int i = 0; i < 45; ++i) {
        const Row& r = rows[size_t(i) % rows.size()];
        log.push_event(CombatLogBuffer::DAMAGE_TAKEN, i + 1, r.reason, i, false, r.name, r.cls,
                       engine::Variant(), 1, 2, i, r.key);
    }
    // 45 pushes less 32 slots make event 13 the oldest one. The slots come oldest first, so
    // position k holds event 13 + k.
    const engine::PackedInt32Array slots = log.get_all_indices();
    ASSERT_EQ(slots.size(), 32);
    for (int64_t k = 0; k < slots.size(); ++k) {
        const int event = 13 + int(k); // events 13..44 are still kept
        const Row& r = rows[size_t(event) % rows.size()];
        const Dictionary e = log.read_event(slots[k]);
        SCOPED_TRACE(event);
        // The amount differs for each event, which tells a wrong slot apart from a wrong text.
        EXPECT_EQ(e.get("amount").as_float(), event + 1);
        EXPECT_TRUE(e.get("reason").is_string());
        EXPECT_EQ(e.get("reason").as_string(), r.reason);
        EXPECT_EQ(e.get("src_name").as_string(), r.name);
        EXPECT_EQ(e.get("src_class_name").as_string(), r.cls);
        EXPECT_EQ(e.get("ability_key").as_string(), r.key);
    }
}

// The portrait is pushed once as an interned StringName and once as a plain string. Both must read
// back as strings, so that a reader needs no separate case for the interned kind.
TEST(CombatLogBuffer, AnInternedPortraitReadsAsPlainText) {
    CombatLogBuffer log;
    log.push_event(CombatLogBuffer::DAMAGE_TAKEN, 3, "", 1, false, "Bo", "ROGUE",
                   engine::Variant(engine::StringName("assets/sprites/heroes/rogue.png")), 5, 9, 1);
    log.push_event(CombatLogBuffer::DAMAGE_TAKEN, 3, "", 1, false, "Bo", "ROGUE",
                   engine::Variant(std::string("assets/sprites/heroes/rogue_evolved.png")), 5, 9, 2);
    const engine::Variant first = log.read_event(0).get("src_portrait");
    const engine::Variant second = log.read_event(1).get("src_portrait");
    EXPECT_TRUE(first.is_string());
    EXPECT_EQ(first.as_string(), "assets/sprites/heroes/rogue.png");
    EXPECT_TRUE(second.is_string());
    EXPECT_EQ(second.as_string(), "assets/sprites/heroes/rogue_evolved.png");
}

// Each record call works out the health to log from the unit's current_health of 80 and leaves
// that field as it is. The expected values therefore do not build on each other: 80 - 30 = 50,
// then 80 + 15 = 95, and at the end 80 - 10 = 70.
TEST(CombatRecords, RecordOperations) {
    FakeUnit unit;
    unit.combat_log = engine::make_ref<CombatLogBuffer>();
    unit.current_health = 80;
    unit.max_health = 100;
    unit.clock_msec = 4321;
    unit.hero_name = "Ada";
    unit.character_class_name = "WARRIOR";
    FakeUnit src;
    src.hero_name = "Bo";
    src.character_class_name = "ROGUE";
    // Two different portrait texts, with has_evolved set, show which of the two fields a record
    // call picked.
    src.char_sprite = engine::Variant("strip");
    src.syn_sprite = engine::Variant("evolved strip");
    src.has_evolved = true;

    unit.record_damage_taken(0, "Attack", false, &src, 1); // nothing for 0 or less
    EXPECT_EQ(unit.combat_log->get_count(), 0);
    unit.record_damage_taken(30, "Attack", true, &src, 2);
    unit.record_heal_received(15, "Potion", false, &src, 3);
    unit.record_ultimate_used("BIG_ULT", 4);
    unit.record_evade(&src, 0.25, 5);
    unit.record_block(&src, 0.5, 6);
    unit.record_damage_taken(10, "Poison", false, nullptr, 7);
    // Six events have not wrapped the ring, so slots 0 to 5 below match the order of the calls.
    ASSERT_EQ(unit.combat_log->get_count(), 6);

    struct Expect {
        int64_t etype;
        double amount;
        const char* reason;
        const char* src_name;
        double hp;
        const char* ability;
        double chance;
        bool crit;
        int64_t cast;
    };
    const std::vector<Expect> expected = {
        {CombatLogBuffer::DAMAGE_TAKEN, 30, "Attack", "Bo", 50, "", 0, true, 2},
        {CombatLogBuffer::HEAL_RECEIVED, 15, "Potion", "Bo", 95, "", 0, false, 3},
        {CombatLogBuffer::ABILITY_USED, 0, "", "Ada", 80, "BIG_ULT", 0, false, 4},
        {CombatLogBuffer::DODGE, 0, "", "Bo", 80, "", 0.25, false, 5},
        {CombatLogBuffer::BLOCK, 0, "", "Bo", 80, "", 0.5, false, 6},
        {CombatLogBuffer::DAMAGE_TAKEN, 10, "???", "Ada", 70, "", 0, false, 7},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        const Dictionary e = unit.combat_log->read_event(int64_t(i));
        const Expect& x = expected[i];
        EXPECT_EQ(e.get("etype").as_int(), x.etype) << i;
        EXPECT_DOUBLE_EQ(e.get("amount").as_float(), x.amount) << i;
        EXPECT_EQ(e.get("reason").as_string(), x.reason) << i;
        EXPECT_EQ(e.get("src_name").as_string(), x.src_name) << i;
        EXPECT_DOUBLE_EQ(e.get("hp_cur").as_float(), x.hp) << i;
        EXPECT_DOUBLE_EQ(e.get("hp_max").as_float(), 100) << i;
        EXPECT_EQ(e.get("ability_key").as_string(), x.ability) << i;
        EXPECT_DOUBLE_EQ(e.get("chance").as_float(), x.chance) << i;
        EXPECT_EQ(e.get("is_crit").as_bool(), x.crit) << i;
        EXPECT_EQ(e.get("cast_id").as_int(), x.cast) << i;
        EXPECT_EQ(e.get("t_msec").as_int(), 4321) << i;
    }
    // Damage records show an evolved source's evolved strip; dodges and blocks its current strip.
    EXPECT_EQ(unit.combat_log->read_event(0).get("src_portrait").as_string(), "evolved strip");
    EXPECT_EQ(unit.combat_log->read_event(3).get("src_portrait").as_string(), "strip");
    // Without a source the portrait is nil, not an empty text.
    EXPECT_TRUE(unit.combat_log->read_event(5).get("src_portrait").is_nil());

    // Outside the scene tree a missing source records nothing.
    unit.in_scene = false;
    unit.record_damage_taken(10, "Poison", false, nullptr, 8);
    EXPECT_EQ(unit.combat_log->get_count(), 6);
}

// recycle clears the caller's reference and pools the report only if nobody else holds it. obtain
// then hands out the report recycled last, with its fields back at their defaults.
TEST(CombatRecords, ReportsArePooledAndNeverReusedWhileHeld) {
    engine::Ref<TargetHitReport> a = TargetHitReport::obtain();
    a->rolls.evade_roll = 12;
    a->result = "DAMAGED";
    // Serves to recognise the same object later. A raw pointer adds no reference, so recycle still
    // finds a to be the sole holder.
    TargetHitReport* raw = a.get();
    const size_t before = TargetHitReport::pooled_count();
    TargetHitReport::recycle(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(TargetHitReport::pooled_count(), before + 1);
    engine::Ref<TargetHitReport> b = TargetHitReport::obtain();
    EXPECT_EQ(b.get(), raw);
    // The 12 and DAMAGED written above must not reach the next user of the report.
    EXPECT_EQ(b->rolls.evade_roll, -1);
    EXPECT_EQ(b->result, "");
    EXPECT_DOUBLE_EQ(b->damage.weakness_resist_mult, 1.0);

    // A report a viewer still holds stays out of the pool.
    engine::Ref<TargetHitReport> viewer = b;
    const size_t held = TargetHitReport::pooled_count();
    TargetHitReport::recycle(b);
    EXPECT_EQ(TargetHitReport::pooled_count(), held);
    // Two references held the report. recycle dropped the one in b, which leaves the viewer's.
    EXPECT_EQ(viewer->get_reference_count(), 1);

    engine::Ref<AbilityReport> cast = AbilityReport::obtain();
    EXPECT_EQ(cast->reason, "Ability");
    EXPECT_EQ(cast->hit_count, 1);
    cast->cast_id = 9;
    cast->add_target_report(viewer);
    // A null reference is ignored, so targets keeps its one entry.
    cast->add_target_report(engine::Ref<TargetHitReport>());
    ASSERT_EQ(cast->targets.size(), 1u);
    // Has to come before the recycle: with the viewer still holding the report, it would stay out
    // of the pool and the count would not rise.
    viewer.reset();
    const size_t targets_before = TargetHitReport::pooled_count();
    // Recycling the cast also returns its target to the TargetHitReport pool.
    AbilityReport::recycle(cast);
    EXPECT_EQ(TargetHitReport::pooled_count(), targets_before + 1);
    engine::Ref<AbilityReport> again = AbilityReport::obtain();
    EXPECT_EQ(again->cast_id, 0);
    EXPECT_TRUE(again->targets.empty());
}

} // namespace
} // namespace game
