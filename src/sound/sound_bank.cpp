/*
 * Looks up entries in sound tables and records in instrument banks, and holds the built-in sample
 * sizes. A BankView carries the number of bytes that may be read; sdrvFindBankEntry walks a table
 * chunk by chunk and hxRecord follows a table of offsets, both testing ranges against that size.
 * Found entries point into the caller's memory, which must outlive them.
 */
#include "sound/sound_bank.h"

#include "console/memory.h"

namespace {

// Kept in the top bit of a size: 8208 | L becomes size 8208 with loop 1.
constexpr u32 L = 0x80000000u;  // looped

constexpr u32 kBody0[12] = {7008, 12144, 1024, 3312, 1584, 3072, 2304, 48, 8208 | L, 3632 | L, 10448 | L, 304};
constexpr u32 kBody1[60] = {
    36512 | L, 17312 | L, 23024 | L, 43184 | L, 29920 | L, 16480 | L, 17312 | L, 54384 | L, 28288 | L, 29584 | L,
    23056 | L, 63072 | L, 27040,     21936 | L, 42240,     7296,      3360,      30336,     9152,      15152 | L,
    15328 | L, 30080 | L, 13824 | L, 8832 | L,  5200 | L,  25584,     6432 | L,  9008 | L,  2672,      7664,
    8000,      5216,      7280 | L,  7904,      4352,      7024,      7264 | L,  6976,      9168,      4736 | L,
    5216,      3920,      3248,      3920,      7296,      5872,      3792,      6560,      3680,      6272,
    3312,      3728,      3712,      4192,      5584,      2736,      2944,      16240 | L, 10688 | L, 10496 | L};

struct Table {
    SampleInfo body0[12], body1[60];
    constexpr Table() : body0{}, body1{} {
        for (int i = 0; i < 12; ++i) body0[i] = {kBody0[i] & ~L, kBody0[i] & L ? 1u : 0u};
        for (int i = 0; i < 60; ++i) body1[i] = {kBody1[i] & ~L, kBody1[i] & L ? 1u : 0u};
    }
};
constexpr Table kTable;

}  // namespace

BankView bankView(const void* p, u32 size) {
    BankView v;
    v.data = static_cast<const u8*>(p);
    if (!p) return v;
    // An address outside both ranges leaves the size at 0, and `has` then refuses every read of a
    // byte or more.
    if (size == 0) {
        const u32 a = mem::addrOf(p);
        if (mem::contains(p) && a >= mem::kMainBase && a < mem::kMainEnd) size = mem::kMainEnd - a;
        else if (mem::contains(p) && a >= mem::kEdramBase && a < mem::kEdramEnd) size = mem::kEdramEnd - a;
    }
    v.size = size;
    return v;
}

int sdrvFindBankEntry(const BankView& table, u32 id, BankEntry* out) {
    *out = BankEntry{nullptr, 0, 0, {0, 0, 0}};
    if (!table.has(0, 16)) return -1;
    // The total counts the 16-byte header, so a table of exactly 16 has no chunks and the walk
    // ends with -1.
    const u32 total = table.u32at(0x0c);
    if (total < 16) return -1;
    u32 remaining = total - 16, pos = 16;
    while (remaining != 0) {
        if (!table.has(pos, 4)) return -1;
        const u32 tag = table.u32at(pos);
        if (tag == kTagTvag) {
            // A chunk that runs past the table's size ends the walk.
            if (remaining < 32 || !table.has(pos, 32)) return -1;
            if (table.u32at(pos + 8) == id) {
                *out = {table.data + pos, 32, 1, {table.u8at(pos + 0x10), table.u8at(pos + 0x11), table.u8at(pos + 0x12)}};
                return int(id);
            }
            pos += 32;
            remaining -= 32;
        } else if (tag == kTagTmid) {
            if (!table.has(pos, 0x20)) return -1;
            const u32 size = table.u32at(pos + 4);
            // The size leaves out the 8 bytes of tag and size. At 100, the data is 76 bytes from
            // pos + 32 and the next chunk starts at pos + 108. The minimum of 24 keeps the length
            // from wrapping, and the 64-bit sum does the same for a huge size.
            if (size < 24 || u64(size) + 8 > remaining || !table.has(pos, size + 8)) return -1;
            if (table.u32at(pos + 8) == id) {
                *out = {table.data + pos + 32, size - 24, 2, {0, 0, table.u8at(pos + 0x10)}};
                return int(id);
            }
            pos += size + 8;
            remaining -= size + 8;
        } else {
            return -1;
        }
    }
    return -1;
}

int sdrvFindBankEntry(const void* table, u32 id, BankEntry* out) { return sdrvFindBankEntry(bankView(table, 0), id, out); }

u32 hxRecord(const BankView& bank, HxTable which, u32 index, u32 recordSize) {
    // 0x30 is the last of the four table words, so this one test covers them all.
    if (!bank.has(0x30, 4)) return 0;
    const u32 table = bank.u32at(u32(which));
    if (!bank.has(table, 16)) return 0;
    const u32 highest = bank.u32at(table + 0x0c);
    // The highest index is itself valid: with 3 stored, indexes 0 to 3 exist.
    if (index > highest) return 0;
    const u64 slot = u64(table) + 0x10 + 4ull * index;
    if (slot + 4 > bank.size) return 0;
    // Slots hold offsets from their table, while the result counts from the start of the bank. The
    // 64-bit sums cannot wrap past the size tests.
    const u64 record = u64(table) + bank.u32at(u32(slot));
    if (record + recordSize > bank.size) return 0;
    return u32(record);
}

SampleInfo sdrvSampleInfo(u32 body, u32 index) {
    if (body == 0 && index < 12) return kTable.body0[index];
    if (body == 1 && index < 60) return kTable.body1[index];
    return {0, 0};
}

const SampleInfo* sdrvBuiltinSamples(u32 body, u32* count) {
    if (body == 0) {
        *count = 12;
        return kTable.body0;
    }
    if (body == 1) {
        *count = 60;
        return kTable.body1;
    }
    *count = 0;
    return nullptr;
}
