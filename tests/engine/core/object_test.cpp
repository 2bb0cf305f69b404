#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/object_db.h"
#include "engine/core/ref_counted.h"
#include "engine/core/variant.h"
#include "engine/core/weak_ref.h"

using namespace engine;

namespace {
struct Unit : Object {
    int hp = 10;
};

struct Record : RefCounted {
    explicit Record(int* destroyed_) : destroyed(destroyed_) {}
    ~Record() override { ++*destroyed; }
    int* destroyed;
};
} // namespace

TEST(Object, IdsAreUniqueAndNeverReused) {
    ObjectId first;
    {
        Unit a;
        first = a.get_instance_id();
        EXPECT_FALSE(first.is_null());
    }
    Unit b; // may reuse a's address, never its id
    EXPECT_NE(b.get_instance_id(), first);
    EXPECT_GT(b.get_instance_id().value, first.value);
    EXPECT_EQ(first.get_object(), nullptr);
    EXPECT_EQ(b.get_instance_id().get<Unit>(), &b);
}

TEST(Object, WeakHandlesGoNullAfterFree) {
    auto unit = std::make_unique<Unit>();
    Unit* raw = unit.get();
    WeakRef<Unit> weak(raw);
    WeakRef<Object> base = weak;
    ObjectId id = raw->get_instance_id();
    Variant v = raw; // a plain Object is held weakly
    EXPECT_EQ(weak.get(), raw);
    EXPECT_EQ(base.get(), raw);
    EXPECT_EQ(v.as_object<Unit>(), raw);
    EXPECT_TRUE(is_instance_valid(raw));
    EXPECT_TRUE(is_instance_valid(id));

    unit.reset();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_FALSE(weak);
    EXPECT_EQ(base.get(), nullptr);
    EXPECT_EQ(weak.get_id(), id); // the id stays readable
    EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
    EXPECT_FALSE(is_instance_valid(id));
    EXPECT_FALSE(is_instance_valid(raw)); // dangling pointer: looked up, not dereferenced
    EXPECT_TRUE(v.is_object());
    EXPECT_EQ(v.as_object(), nullptr);
    EXPECT_FALSE(v.as_bool());
    EXPECT_EQ(v.as_string(), "<Freed Object>");
}

TEST(Object, VariantKeepsRefCountedAlive) {
    int destroyed = 0;
    Variant v;
    WeakRef<Record> weak;
    {
        Ref<Record> r = make_ref<Record>(&destroyed);
        weak = WeakRef<Record>(r.get());
        v = r;
        EXPECT_EQ(r->get_reference_count(), 2);
    }
    EXPECT_EQ(destroyed, 0);
    ASSERT_NE(v.as_object<Record>(), nullptr);
    EXPECT_EQ(v.as_ref<Record>()->get_reference_count(), 2); // v plus the temporary
    Variant copy = v;
    v = Variant();
    EXPECT_EQ(destroyed, 0);
    copy = Variant();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(weak.get(), nullptr);
}

// A Variant made from a bare Object pointer tells the two kinds apart by the object itself: a record
// reached through its Object base is still kept alive, a unit with more bases than Object stays weak.
TEST(Object, VariantFromObjectPointerKeepsOnlyRecordsAlive) {
    struct Listener {
        virtual ~Listener() = default;
        virtual void heard() {}
    };
    struct ListeningUnit : Unit, Listener {};

    int destroyed = 0;
    Variant strong;
    {
        Ref<Record> r = make_ref<Record>(&destroyed);
        strong = Variant(static_cast<const Object*>(r.get()));
        EXPECT_EQ(r->get_reference_count(), 2);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_NE(strong.as_ref<Record>(), nullptr);
    strong = Variant();
    EXPECT_EQ(destroyed, 1);

    auto unit = std::make_unique<ListeningUnit>();
    const Variant weak(static_cast<const Object*>(unit.get()));
    EXPECT_EQ(weak.as_object<ListeningUnit>(), unit.get());
    EXPECT_EQ(weak.as_ref<RefCounted>(), nullptr);
    unit.reset();
    EXPECT_EQ(weak.as_object(), nullptr);
}

TEST(Object, RefHandles) {
    int destroyed = 0;
    Ref<Record> a = make_ref<Record>(&destroyed);
    Ref<RefCounted> base = a;
    Ref<Record> back = base.cast<Record>();
    EXPECT_EQ(back, a);
    EXPECT_EQ(a->get_reference_count(), 3);
    Ref<Record> moved = std::move(back);
    EXPECT_TRUE(back.is_null());
    a = a; // self-assignment keeps it alive
    EXPECT_EQ(a->get_reference_count(), 3);
    a.reset();
    base = nullptr;
    EXPECT_EQ(destroyed, 0);
    moved.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(Object, InvalidateEarlyCutsHandlesBeforeMembersGo) {
    struct Seen {
        bool weak_null = false;
        bool id_gone = false;
        bool alive = true;
    };
    struct Node : Object {
        explicit Node(Seen* seen_) : seen(seen_) {}
        ~Node() override {
            invalidate_instance();
            seen->weak_null = self.get() == nullptr;
            seen->id_gone = !is_instance_valid(get_instance_id());
            seen->alive = is_instance_alive();
        }
        Seen* seen;
        WeakRef<Node> self;
    };
    Seen seen;
    auto node = std::make_unique<Node>(&seen);
    node->self = WeakRef<Node>(node.get());
    node.reset();
    EXPECT_TRUE(seen.weak_null);
    EXPECT_TRUE(seen.id_gone);
    EXPECT_FALSE(seen.alive);
}

// A watch answers as a WeakRef made at the same moment would: false once its object is invalidated
// or destroyed, whichever watch (of nested ones, some on the same object) looks, and whatever the
// watches that were made and ended after it.
TEST(Object, AWatchSeesItsObjectGoAsAWeakHandleWould) {
    auto a = std::make_unique<Unit>();
    auto b = std::make_unique<Unit>();
    const AliveWatch outer(a.get());
    {
        const AliveWatch on_b(b.get());
        const AliveWatch on_a_again(a.get());
        {
            // More watches than the first room holds, made and ended again.
            std::vector<std::unique_ptr<AliveWatch>> deep;
            for (int i = 0; i < 200; ++i)
                deep.push_back(std::make_unique<AliveWatch>(b.get()));
            while (!deep.empty())
                deep.pop_back();
        }
        EXPECT_TRUE(on_b);
        EXPECT_TRUE(on_a_again);
        b.reset();
        EXPECT_FALSE(on_b);
        EXPECT_TRUE(on_a_again);
        a.reset();
        EXPECT_FALSE(on_a_again);
    }
    EXPECT_FALSE(outer);
    // An object that is already invalidated, or none, is not alive to a watch made afterwards.
    const AliveWatch none(nullptr);
    EXPECT_FALSE(none);
    Unit c;
    const AliveWatch on_c(&c);
    EXPECT_TRUE(on_c.alive());
}
