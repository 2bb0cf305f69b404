// One row of a priority list: what a drop asks for, the quantity field, the options of each kind of
// entry, the right click, and touches held, lifted early, dragged and doubled.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/game_root_test_support.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/ui/button.h"
#include "engine/ui/check_box.h"
#include "engine/ui/label.h"
#include "engine/ui/spin_box.h"
#include "resources/item_resource.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/magic_panel.h"
#include "scenes/objects/resource_order_row.h"
#include "services/game_manager.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

// Puts a single ResourceOrderRow into a test scene and records what it reports. make_row connects
// the row's signals to the vectors below, and the tests then send drops, clicks or touches and
// compare those vectors. Holds are timed against the fixture's own clock, which moves only through
// wait. The vectors belong to the fixture and outlive a row, so a test that makes several rows or
// gestures clears them where it needs a fresh count.
class RowTest : public GameRootTest {
protected:
    ResourceOrderRow* make_row(const Variant& entry, int64_t index, bool disabled = false) {
        auto made = std::make_unique<ResourceOrderRow>();
        // The row reads its milliseconds from the fixture, so a hold lasts as long as the test
        // says, whatever the real time. The clock is set before the row enters the scene.
        made->msec_clock = [this] { return static_cast<uint64_t>(now * 1000.0); };
        row = harness->set_scene_as(std::move(made));
        row->set_position(Vector2(100, 100));
        // The signals are connected before setup runs, so anything reported while the row is being
        // filled would be recorded; the check that filling reports nothing depends on this order.
        row->move_requested.connect(row, [this](int64_t a, int64_t b) { moves.emplace_back(a, b); });
        row->disable_toggled.connect(row, [this](int64_t i) { toggles.push_back(i); });
        row->quantity_changed.connect(row, [this](int64_t, int64_t q) { quantities.push_back(q); });
        row->ascend_toggled.connect(row, [this](int64_t, bool on) { marks.push_back(on); });
        row->setup(entry, index, disabled, false, "heroes", false, 0);
        harness->advance_frames(1);
        return row;
    }
    Variant hero() const { return Variant(gm->classes().hero_resources.front()); }
    void send_touch(bool pressed, Vector2 at, int finger = 0) {
        harness->send(engine::InputEventScreenTouch::make(finger, pressed, at));
    }
    // Advances the clock in steps of 0.05 s with one frame after each, so the row gets frames in
    // which to notice that a hold has run its time. Setting the clock alone would give it none.
    void wait(double seconds) {
        for (double t = 0.0; t < seconds; t += 0.05) {
            now += 0.05;
            harness->advance_frames(1);
        }
    }
    Vector2 centre() const { return row->get_global_rect().get_center(); }

    double now = 0.0;
    ResourceOrderRow* row = nullptr;
    std::vector<std::pair<int64_t, int64_t>> moves;
    std::vector<int64_t> toggles;
    std::vector<int64_t> quantities;
    std::vector<bool> marks;
};

TEST_F(RowTest, ADropAsksForThePlaceOfTheRowItLandedOn) {
    struct DropCase {
        int64_t from, onto;
        Variant data;
        bool accepted;
        std::pair<int64_t, int64_t> sent;
    };
    // Dropping row 2 on row 5 asks for place 6, just after the target, while dropping it on row 0
    // asks for place 0 itself. The refused rows carry another type, lack from_index, or are plain
    // text instead of a dictionary.
    const DropCase cases[] = {
        {2, 5, Variant(ResourceOrderRow::drag_data(2)), true, {2, 6}},
        {2, 0, Variant(ResourceOrderRow::drag_data(2)), true, {2, 0}},
        {0,
         3,
         Variant(
             Dictionary{{StringName("type"), std::string("other")}, {StringName("from_index"), int64_t{0}}}),
         false,
         {}},
        {0, 3, Variant(Dictionary{{StringName("type"), std::string("resource_order_row")}}), false, {}},
        {0, 3, Variant(std::string("resource_order_row")), false, {}},
    };
    for (const DropCase& c : cases) {
        moves.clear();
        make_row(hero(), c.onto);
        EXPECT_EQ(row->_can_drop_data(Vector2(), c.data), c.accepted) << c.from << "->" << c.onto;
        if (c.accepted) {
            // The drop is delivered only after the row has accepted the data, so refused data
            // never reaches _drop_data.
            row->_drop_data(Vector2(), c.data);
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(moves[0], c.sent);
        }
    }
    // A switched-off row takes no drop and cannot be dragged.
    make_row(hero(), 1, true);
    EXPECT_FALSE(row->_can_drop_data(Vector2(), Variant(ResourceOrderRow::drag_data(2))));
    EXPECT_TRUE(row->_get_drag_data(Vector2()).is_nil());
}

TEST_F(RowTest, FillingAndTheOptionsOfEachKindOfEntry) {
    make_row(hero(), 4);
    EXPECT_TRUE(marks.empty());
    EXPECT_TRUE(quantities.empty()) << "filling reports nothing";
    // The index counts from 0 and the label from 1, so index 4 shows "5".
    EXPECT_EQ(row->place_label()->get_text(), "5");
    EXPECT_EQ(row->quantity_box()->get_suffix(), ResourceOrderRow::INFINITE_SUFFIX);
    // The options button shows while the pointer is over the row, so the move has to come before
    // the click.
    harness->move_mouse(centre());
    EXPECT_TRUE(row->options_button()->is_visible());
    harness->click(row->options_button()->get_global_rect().get_center());
    EXPECT_TRUE(row->options_box()->is_visible());
    row->quantity_box()->set_value(5);
    EXPECT_EQ(quantities, (std::vector<int64_t>{5}));
    // Setting a number replaces the unlimited state, and the suffix that marked it goes away.
    EXPECT_EQ(row->quantity_box()->get_suffix(), "");
    row->ascend_box()->set_pressed(true);
    EXPECT_EQ(marks, (std::vector<bool>{true}));

    // A spell row has no options, even under the pointer.
    make_row(Variant(MagicPanel::load_catalogue(services->records()).front()), 0);
    // The pointer is still where the previous row left it. Moving it out and back makes it enter
    // the new row, so the hidden button is tested under a real hover.
    harness->move_mouse(Vector2(10, 10));
    harness->move_mouse(centre());
    EXPECT_FALSE(row->options_button()->is_visible());
    EXPECT_FALSE(row->options_available());
    // Anything else shows "Error?".
    make_row(Variant(int64_t{3}), 0);
    EXPECT_EQ(row->name_label()->get_tr_key(), "Error?");
}

TEST_F(RowTest, ARightClickAsksToSwitchTheEntryEvenWhenItIsOff) {
    make_row(hero(), 2, true);
    harness->click(centre(), engine::MOUSE_BUTTON_RIGHT);
    // The switch is reported by the row's index, 2, and goes out although the row was set up as
    // disabled.
    EXPECT_EQ(toggles, (std::vector<int64_t>{2}));
    // A pooled row takes no input.
    row->release_to_pool();
    EXPECT_EQ(row->row_index, -1);
    EXPECT_FALSE(row->is_visible());
}

TEST_F(RowTest, TouchesHeldLiftedDraggedAndDoubled) {
    // Held still for 0.55 s: exactly one switch.
    make_row(hero(), 1);
    send_touch(true, centre());
    // The wait is more than twice the hold time, so a hold that repeated would show up as a second
    // switch.
    wait(1.5);
    send_touch(false, centre());
    EXPECT_EQ(toggles, (std::vector<int64_t>{1}));
    // Lifted after 0.3 s: nothing.
    toggles.clear();
    send_touch(true, centre());
    wait(0.3);
    send_touch(false, centre());
    // Waiting on past the 0.55 s mark shows that lifting the finger cancelled the hold and did not
    // just delay it.
    wait(1.0);
    EXPECT_TRUE(toggles.empty());
    // A second finger while one is down is ignored, and the first still times its hold.
    send_touch(true, centre(), 0);
    wait(0.3);
    send_touch(true, centre() + Vector2(3, 0), 1);
    // By now the first finger has been down for 0.6 s and the second for 0.3 s. A press by the
    // second finger that restarted the timing would leave no switch at all.
    wait(0.3);
    EXPECT_EQ(toggles.size(), 1u) << "held from the first finger's press";
    // Both fingers are lifted so that the next gesture starts with none down.
    send_touch(false, centre(), 0);
    send_touch(false, centre(), 1);
    // Moving 14 units before the hold starts a drag on an enabled row, and cancels the hold.
    toggles.clear();
    send_touch(true, centre());
    // The move of 15 units is just over the 14 that turn a touch into a drag.
    harness->send(engine::InputEventScreenDrag::make(0, centre() + Vector2(15, 0), Vector2(15, 0)));
    EXPECT_TRUE(row->touch_drag_started());
    wait(1.0);
    EXPECT_TRUE(toggles.empty());
    send_touch(false, centre() + Vector2(15, 0));
    // On a switched-off row it neither drags nor switches.
    moves.clear();
    // A new, disabled row gets the same gesture. The long wait after it checks that the move ended
    // the hold even though no drag could begin.
    make_row(hero(), 1, true);
    send_touch(true, centre());
    harness->send(engine::InputEventScreenDrag::make(0, centre() + Vector2(15, 0), Vector2(15, 0)));
    EXPECT_FALSE(row->touch_drag_started());
    wait(1.0);
    send_touch(false, centre() + Vector2(15, 0));
    EXPECT_TRUE(toggles.empty());
    EXPECT_TRUE(moves.empty());
}

} // namespace
} // namespace game
