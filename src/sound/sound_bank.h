// The driver's data files: sound tables (.tx), instrument banks (.hx), sample
// bodies (.bx) and KDT1 sequences. Little-endian; every read is checked against
// the bytes the file may occupy.
#pragma once

#include "console/types.h"

inline constexpr u32 kTagTvag = 0x67617674;  // "tvag"
inline constexpr u32 kTagTmid = 0x64696d74;  // "tmid"
inline constexpr int kSeqMaxTracks = 16;

// A file in memory and the bytes it may be read over.
struct BankView {
    const u8* data = nullptr;
    u32 size = 0;
    bool has(u32 offset, u32 n) const { return data && u64(offset) + n <= size; }
    u8 u8at(u32 o) const { return data[o]; }
    s8 s8at(u32 o) const { return s8(data[o]); }
    u16 u16at(u32 o) const { return rdU16(data + o); }
    u32 u32at(u32 o) const { return rdU32(data + o); }
};

// `size` 0: up to the end of the console memory range the file lies in.
BankView bankView(const void* p, u32 size);

struct BankEntry {
    const u8* data;  // one-shot: the chunk; sequence: the KDT1 data
    u32 length;
    u8 type;         // 0 none, 1 one-shot, 2 sequence
    u8 param[3];     // one-shot: program, note, velocity; sequence: 0, 0, volume
};

// The entry `id` of a sound table; id, or -1 when there is none.
int sdrvFindBankEntry(const BankView& table, u32 id, BankEntry* out);
int sdrvFindBankEntry(const void* table, u32 id, BankEntry* out);

// Records of an instrument bank, each checked against the bank and its table's
// highest index. Offsets are from the start of the bank; 0 when absent.
enum class HxTable : u32 { Program = 0x24, SampleSet = 0x28, Sample = 0x2c, SampleData = 0x30 };
u32 hxRecord(const BankView& bank, HxTable table, u32 index, u32 recordSize);

inline constexpr u32 kHxProgramSize = 10, kHxRegionSize = 20, kHxSampleSetHead = 4, kHxSampleSize = 0x2a,
                     kHxSampleDataSize = 6;

// The driver's sample table: {size, loop} by sample body index and sample-data
// index; {0, 0} outside it.
struct SampleInfo {
    u32 size;
    u32 loop;
};
SampleInfo sdrvSampleInfo(u32 body, u32 index);
inline constexpr int kSampleTableBodies = 3, kSampleTableEntries = 200;
// The listed sizes of bodies 0 and 1 (12 and 60 entries).
const SampleInfo* sdrvBuiltinSamples(u32 body, u32* count);
