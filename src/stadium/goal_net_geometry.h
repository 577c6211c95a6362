// The goal net's shape in net space: its 235 points, 208 cells, strips and
// ties, and the two draw records (the full net the simulation moves and the
// coarse outline).
#pragma once

#include "console/types.h"

// Net space: x depth (goal line 13440, back 13935), y height (0 ground, -640
// crossbar), z across the mouth (-951..951).
inline constexpr int kGnetPoints = 235;
inline constexpr int kGnetCells = 208;
inline constexpr int kGnetCoarsePoints = 17;
inline constexpr int kGnetTieVertices = 28;
inline constexpr u32 kGnetFullBytes = 14148, kGnetCoarseBytes = 1724;

struct GnetStripEntry {
    s16 point;
    u8 v, u;
};
struct GnetStripRange {
    s16 first, count;
};
struct GnetTieVertex {
    f32 x, y, z;
    u8 colour[4];
    f32 u, v;
};
static_assert(sizeof(GnetTieVertex) == 24);

struct GnetDrawRecord {
    u32 zero0;
    u32 pointCount;         // with the next four words: the record's mesh set
    u8 colour[4];
    u32 vertices;           // 48-byte records: x, y, z, 1
    u32 stripEntries;
    u32 stripList;
    u16 tieFlags, tieCount; // with the next three words: the ties' mesh block
    u8 tieColour[4];
    u32 ties;
    u32 zero36;
    u32 pad[2];
};
static_assert(sizeof(GnetDrawRecord) == 48);
static_assert(offsetof(GnetDrawRecord, vertices) == 12 && offsetof(GnetDrawRecord, ties) == 32);

struct GnetCorners {
    s16 a, c, b, d;
};
// A, C, B, D of a cell; false past cell 207.
bool gnetCellCorners(GnetCorners* out, int cell);
const f32* gnetRestPosition(int point);   // a static (x, y, z); unchanged past 234

GnetDrawRecord* gnetAllocDrawRecord(int kind);   // 0 full, 1 coarse
GnetDrawRecord* gnetCreateDrawRecord(int kind);
void gnetFreeDrawRecord(GnetDrawRecord* r);
void gnetFillRestVertices(GnetDrawRecord* r, int kind);
void gnetBuildStrips(GnetDrawRecord* r, int kind);
void gnetBuildTies(GnetDrawRecord* r);
void gnetStaticInit();

f32* gnetVertexAt(GnetDrawRecord* r, int i);       // null past the count
GnetTieVertex* gnetTieEntryAt(GnetDrawRecord* r, int i);
void* gnetStripsOf(GnetDrawRecord* r);   // the record's mesh set
void* gnetTiesOf(GnetDrawRecord* r);     // the ties' mesh block
int gnetStripCount(const GnetDrawRecord* r);
