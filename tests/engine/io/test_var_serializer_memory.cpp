// What a decode may allocate, measured by a counting hook on the global allocator of this test binary.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>

#include "engine/io/var_serializer.h"

using namespace engine;

namespace {

std::atomic<bool> g_counting{false};
std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};
std::atomic<size_t> g_ceiling{~size_t(0)};

void* counted_alloc(size_t size) {
    // The ceiling: an allocation that would take the counted bytes above it fails as on a small machine.
    if (g_counting.load(std::memory_order_relaxed) &&
        size > g_ceiling.load() - std::min(g_live.load(), g_ceiling.load()))
        throw std::bad_alloc();
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    if (g_counting.load(std::memory_order_relaxed)) {
        const size_t now = g_live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
        size_t peak = g_peak.load();
        while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}

void counted_free(void* p) {
    if (p == nullptr) return;
    if (g_counting.load(std::memory_order_relaxed)) {
        const size_t size = malloc_usable_size(p);
        size_t live = g_live.load();
        // Blocks from before counting began are freed without going below zero.
        while (!g_live.compare_exchange_weak(live, live >= size ? live - size : 0)) {
        }
    }
    std::free(p);
}

// Peak bytes held while fn runs (above what was held before), or nullopt when fn needed more than
// ceiling bytes.
template <class F> std::optional<size_t> peak_bytes(size_t ceiling, F&& fn) {
    g_live = 0;
    g_peak = 0;
    g_ceiling = ceiling;
    g_counting = true;
    bool out_of_memory = false;
    try {
        fn();
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
    }
    g_counting = false;
    g_ceiling = ~size_t(0);
    if (out_of_memory) return std::nullopt;
    return g_peak.load();
}

void put_u32(PackedByteArray& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

PackedByteArray header() {
    PackedByteArray b;
    for (uint8_t byte : {uint8_t('R'), uint8_t('G'), uint8_t('V'), uint8_t('S'), uint8_t(1), uint8_t(0),
                         uint8_t(0), uint8_t(0)})
        b.push_back(byte);
    return b;
}

// Containers nested as deep as allowed, each claiming as many entries as the bytes left could hold,
// then filler bytes up to size bytes. (A filler of nils in an array would decode to a million real
// elements, which is what an honest 1 MB file may hold; a bad tag stops the decode there instead.)
PackedByteArray nested_claims(size_t size, uint8_t tag, uint32_t divisor, bool key_before_child,
                              uint8_t filler) {
    PackedByteArray b = header();
    for (int level = 0; level < VarFormat::MAX_DEPTH; ++level) {
        const size_t left = size - size_t(b.size()) - 5;
        b.push_back(tag);
        put_u32(b, uint32_t(left / divisor));
        if (key_before_child) b.push_back(0); // a nil key; its value is the next level
    }
    while (size_t(b.size()) < size)
        b.push_back(filler);
    return b;
}

} // namespace

void* operator new(size_t size) {
    return counted_alloc(size);
}
void* operator new[](size_t size) {
    return counted_alloc(size);
}
void operator delete(void* p) noexcept {
    counted_free(p);
}
void operator delete[](void* p) noexcept {
    counted_free(p);
}
void operator delete(void* p, size_t) noexcept {
    counted_free(p);
}
void operator delete[](void* p, size_t) noexcept {
    counted_free(p);
}

// A crafted file of 1 MB must not make the decoder reserve gigabytes over its nesting levels (a
// damaged profile would then keep the game from starting). What the decode holds at its peak stays
// within a small multiple of the input.
TEST(VarSerializerMemory, CraftedCountsAtEveryLevelStayWithinACeiling) {
    constexpr size_t SIZE = size_t(1) << 20;
    constexpr size_t CEILING = size_t(32) << 20;
    struct Case {
        const char* name;
        PackedByteArray bytes;
    };
    const Case cases[] = {
        {"dictionaries", nested_claims(SIZE, 12, 2, true, 0)},
        {"arrays", nested_claims(SIZE, 11, 1, false, 0xff)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(size_t(c.bytes.size()), SIZE) << c.name;
        bool decoded = true;
        const std::optional<size_t> peak =
            peak_bytes(CEILING, [&] { decoded = decode_var(c.bytes).has_value(); });
        EXPECT_TRUE(peak.has_value())
            << c.name << ": the decode needed more than " << (CEILING >> 20) << " MB for a 1 MB input";
        EXPECT_FALSE(decoded) << c.name;
    }
}

// The bound on reservations must not refuse or mangle honest data: a large flat dictionary and a
// large array inside nested containers still decode whole.
TEST(VarSerializerMemory, LargeHonestContainersStillDecode) {
    Dictionary big;
    for (int64_t i = 0; i < 50000; ++i)
        big[Variant(i)] = Variant(double(i) / 2);
    Array items;
    for (int i = 0; i < 50000; ++i)
        items.push_back(Variant(int64_t(i)));
    Dictionary outer{{Variant("big"), Variant(big)}, {Variant("items"), Variant(Array{Variant(items)})}};
    const PackedByteArray bytes = encode_var(Variant(outer));
    std::optional<Variant> back = decode_var(bytes);
    ASSERT_TRUE(back.has_value());
    const Dictionary d = *back->get_if<Dictionary>();
    const Dictionary b2 = *d.get(Variant("big")).get_if<Dictionary>();
    ASSERT_EQ(b2.size(), 50000);
    EXPECT_EQ(b2.get(Variant(int64_t(49999))), Variant(49999.0 / 2));
    const Array nested = *d.get(Variant("items")).get_if<Array>();
    ASSERT_EQ(nested.size(), 1);
    const Array inner = *nested[0].get_if<Array>();
    ASSERT_EQ(inner.size(), 50000);
    EXPECT_EQ(inner[49999], Variant(int64_t(49999)));
}
