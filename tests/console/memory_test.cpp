/*
 * Checks that fixed 32-bit addresses resolve to writable memory, that a reset clears static
 * records without giving their space back, and that functions can be called through registered
 * addresses. Each test runs mem::init() before touching memory or the code map, because both are
 * reached through namespace-level functions rather than an object the test owns.
 */
#include "console/codemap.h"
#include "console/memory.h"

#include <gtest/gtest.h>

TEST(Memory, RangesAreMappedAtTheirAddresses) {
    mem::init();
    struct { u32 addr; } probes[] = {{mem::kMainBase}, {mem::kUserBase}, {mem::kMainEnd - 4}, {mem::kEdramBase}, {mem::kEdramEnd - 4}};
    for (auto p : probes) {
        auto* w = mem::ptr<u32>(p.addr);
        *w = 0xA5A5A5A5u ^ p.addr;
        EXPECT_EQ(*w, 0xA5A5A5A5u ^ p.addr);
        EXPECT_TRUE(mem::contains(p.addr, 4));
    }
    // The start is in range, but four bytes from two below the end run past it, so the whole span
    // must fit.
    EXPECT_FALSE(mem::contains(mem::kMainEnd - 2, 4));
    EXPECT_FALSE(mem::contains(0x0A000000u));
    EXPECT_FALSE(mem::contains(0u));
    int host = 0;
    EXPECT_FALSE(mem::contains(&host));
}

TEST(Memory, ResetZeroesButKeepsStaticRecords) {
    mem::init();
    struct Rec { u32 a, b; };
    Rec* r = mem::staticRecord<Rec>();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(mem::contains(r, sizeof(Rec)));
    r->a = 7;
    mem::reset();
    EXPECT_EQ(r->a, 0u);
    Rec* r2 = mem::staticRecord<Rec>();
    EXPECT_NE(r, r2);
    // Two records are already taken, so a request for the entire static region cannot fit.
    EXPECT_EQ(mem::staticAlloc(mem::kStaticEnd - mem::kStaticBase), nullptr);
}

namespace {
int twice(int x) { return 2 * x; }
void nothing() {}
}  // namespace

TEST(Codemap, CallsThroughRegisteredAddresses) {
    mem::init();
    u32 at = 0x08F2C840;
    ASSERT_TRUE(codemap::add(at, &twice));
    EXPECT_EQ((codemap::call<int, int>(at, 21)), 42);
    // A wrong signature or an empty slot gives the neutral value.
    EXPECT_EQ((codemap::call<int, int, int>(at, 1, 2)), 0);
    EXPECT_EQ((codemap::call<int, int>(at + 4, 1)), 0);
    // The range covers 0x08F2C840, so this drops the entry added above.
    codemap::unregisterRange(0x08F2C800, 0x08F2E000);
    EXPECT_FALSE(codemap::isRegistered(at));
    EXPECT_FALSE(codemap::add(0, &twice));
    EXPECT_FALSE(codemap::add(0x10, &twice));

    u32 r1 = codemap::resident(&nothing);
    EXPECT_EQ(codemap::resident(&nothing), r1);
    EXPECT_GE(r1, mem::kResidentTextBase);
    EXPECT_LT(r1, mem::kResidentTextEnd);
    codemap::call<void>(r1);
}
