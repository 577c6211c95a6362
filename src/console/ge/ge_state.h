// The engine's register file and what its stages share.
#pragma once

#include "console/ge/ge.h"

#include <array>

namespace ge {

// Command numbers (cmd << 24 | arg24).
enum Cmd : u8 {
    NOP = 0x00, VADDR = 0x01, IADDR = 0x02, PRIM = 0x04, BEZIER = 0x05, SPLINE = 0x06,
    BBOX = 0x07, JUMP = 0x08, BJUMP = 0x09, CALL = 0x0A, RET = 0x0B, END = 0x0C,
    SIGNAL = 0x0E, FINISH = 0x0F, BASE = 0x10, VTYPE = 0x12, OFFSET = 0x13, ORIGIN = 0x14,
    REGION1 = 0x15, REGION2 = 0x16,
    LTE = 0x17, LTE0 = 0x18, CPE = 0x1C, BCE = 0x1D, TME = 0x1E, FGE = 0x1F, DTE = 0x20,
    ABE = 0x21, ATE = 0x22, ZTE = 0x23, STE = 0x24, AAE = 0x25, PCE = 0x26, CTE = 0x27,
    LOE = 0x28, BOFS = 0x2A, BONE = 0x2B, MW0 = 0x2C, PSUB = 0x36, PPRIM = 0x37, PFACE = 0x38,
    WMS = 0x3A, WORLD = 0x3B, VMS = 0x3C, VIEW = 0x3D, PMS = 0x3E, PROJ = 0x3F,
    TMS = 0x40, TMATRIX = 0x41,
    XSCALE = 0x42, YSCALE = 0x43, ZSCALE = 0x44, XPOS = 0x45, YPOS = 0x46, ZPOS = 0x47,
    USCALE = 0x48, VSCALE = 0x49, UOFFSET = 0x4A, VOFFSET = 0x4B, OFFSETX = 0x4C, OFFSETY = 0x4D,
    SHADE = 0x50, RNORM = 0x51, CMAT = 0x53, EMC = 0x54, AMC = 0x55, DMC = 0x56, SMC = 0x57,
    AMA = 0x58, SPOW = 0x5B, ALC = 0x5C, ALA = 0x5D, LMODE = 0x5E, LT0 = 0x5F,
    LXP0 = 0x63, LXD0 = 0x6F, LCA0 = 0x7B, SPOTEXP0 = 0x87, SPOTCUT0 = 0x8B, LAC0 = 0x8F,
    FFACE = 0x9B, FBP = 0x9C, FBW = 0x9D, ZBP = 0x9E, ZBW = 0x9F,
    TBP0 = 0xA0, TBW0 = 0xA8, CBP = 0xB0, CBW = 0xB1, TSIZE0 = 0xB8,
    TMAP = 0xC0, TEXSHADE = 0xC1, TMODE = 0xC2, TPSM = 0xC3, CLOAD = 0xC4, CMODE = 0xC5,
    TFLT = 0xC6, TWRAP = 0xC7, TBIAS = 0xC8, TFUNC = 0xC9, TEC = 0xCA, TFLUSH = 0xCB,
    TSYNC = 0xCC, FOG1 = 0xCD, FOG2 = 0xCE, FOGCOL = 0xCF, TSLOPE = 0xD0, FPF = 0xD2,
    CLEAR = 0xD3, SCISSOR1 = 0xD4, SCISSOR2 = 0xD5, MINZ = 0xD6, MAXZ = 0xD7,
    CTST = 0xD8, CREF = 0xD9, CMSK = 0xDA, ATST = 0xDB, STST = 0xDC, SOP = 0xDD,
    ZTST = 0xDE, ALPHA = 0xDF, SFIX = 0xE0, DFIX = 0xE1, DITH0 = 0xE2, LOP = 0xE6,
    ZMSK = 0xE7, PMSKC = 0xE8, PMSKA = 0xE9,
};

// 24-bit float argument: the top 24 bits of an IEEE single.
inline float argFloat(u32 arg) {
    u32 bits = arg << 8;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

struct State {
    std::array<u32, 256> reg{};   // last argument of every command

    // addressing
    u32 offset = 0;
    u32 vaddr = 0, iaddr = 0;

    // matrices, row-vector form (p' = p * M); 4x3 are row-major 4 rows x 3 columns
    float world[12], view[12], proj[16], tmat[12];
    float bones[8 * 12];
    u32 worldIdx = 0, viewIdx = 0, projIdx = 0, tmatIdx = 0, boneIdx = 0;
    float morphWeight[8]{};

    std::array<u8, 1024> clut{};   // the palette cache, filled by CLOAD
    u32 clutVersion = 1;           // bumped when a load changes the palette, so the expanded one is rebuilt (it keeps its mode)
    // Bumped wherever the processor may have written memory since (a list's start, its signal and finish callbacks):
    // within one value only the engine writes, and only to EDRAM.
    u32 hostEpoch = 1;
};

State& state();
Stats& mutableStats();

// Whether this processor runs the AVX2 forms of the hot loops (asked once; safe from static initialisers).
bool cpuHasAvx2();
// Makes the loops chosen per call take their SSE2 forms, so that the two can be compared.
void limitToSse2(bool on);
// Makes draws take their plain forms where there are any (vertices one at a time, sprites by the span road), so
// that they can be compared with the vector forms this processor runs.
void limitToPlain(bool on);
bool plainOnly();

// Logs an error and stops the running list.
void fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
bool failed();

// Stages (run from the command decoder).
void drawPrimitive(u32 type, u32 count);
void drawSpline(u32 arg);
void loadClut();

inline bool enabled(Cmd c) { return state().reg[c] & 1; }

}  // namespace ge
