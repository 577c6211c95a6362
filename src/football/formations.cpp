/*
 * Keeps a tactical record and an AI row for each of the two sides, and turns formation
 * descriptions into bodies: a position code, two values and a pitch place per slot. A preset or an
 * existing body is first reduced to a FormationShape, which counts the players per position
 * category and remembers one code for some of them. The build step writes codes from those counts,
 * and frmPlaceSlot derives each place from the code and the same counts. Counts must therefore be
 * complete before any slot is placed. The side state is allocated on first use and shared by all
 * the per-side calls.
 */
#include "football/formations.h"

#include "console/memory.h"
#include "football/match_team_data.h"
#include "football/position_ratings.h"
#include "match/match_users.h"
#include "runtime/game_work.h"

#include <cstdio>
#include <cstring>

namespace {

// Base place of each position code 0-40 as two coordinates; frmPlaceSlot starts from these and
// shifts them. The second is the one mirrored about 52, as in codes 1 and 7 at 32 and 72.
constexpr u8 kPlaces[41][2] = {
    {2, 52},  {9, 32},  {12, 19}, {9, 52},  {7, 52},  {7, 52},  {12, 85}, {9, 72},  {12, 17}, {12, 87}, {18, 43},
    {18, 27}, {18, 52}, {18, 77}, {18, 61}, {24, 24}, {24, 80}, {26, 43}, {26, 27}, {26, 52}, {26, 77}, {26, 61},
    {29, 24}, {29, 80}, {34, 43}, {34, 27}, {34, 52}, {34, 77}, {34, 61}, {43, 32}, {43, 72}, {39, 38}, {39, 26},
    {39, 52}, {39, 78}, {39, 66}, {43, 38}, {43, 24}, {43, 52}, {43, 80}, {43, 66}};

// Each row holds the counts for the back line, category 5, the middle, category 10 and category
// 12. A row must add up to 10, one for each slot after slot 0.
constexpr u8 kPresets[22][5] = {{4, 1, 4, 0, 1}, {4, 2, 3, 0, 1}, {4, 0, 5, 0, 1}, {4, 1, 3, 0, 2}, {4, 2, 2, 0, 2},
                                {4, 0, 4, 0, 2}, {4, 1, 2, 2, 1}, {4, 2, 1, 2, 1}, {4, 0, 3, 2, 1}, {3, 1, 5, 0, 1},
                                {3, 2, 4, 0, 1}, {3, 1, 4, 0, 2}, {3, 2, 3, 0, 2}, {3, 1, 3, 2, 1}, {3, 2, 2, 2, 1},
                                {3, 0, 4, 2, 1}, {5, 1, 3, 0, 1}, {5, 2, 2, 0, 1}, {5, 0, 4, 0, 1}, {5, 1, 2, 0, 2},
                                {5, 2, 1, 0, 2}, {5, 0, 3, 0, 2}};
constexpr char kPresetPrefix[3] = {'A', 'B', 'C'};

constexpr u8 kDefaultAiRow[16] = {2, 2, 2, 2, 2, 2, 2, 11, 2, 2, 2, 2, 2, 2, 2, 0};
constexpr u8 kAiRows012[3][16] = {{2, 3, 2, 2, 1, 2, 4, 0, 2, 3, 3, 2, 2, 1, 3, 0},
                                  {2, 4, 3, 3, 1, 1, 4, 0, 4, 2, 3, 2, 4, 4, 3, 0},
                                  {3, 1, 2, 3, 2, 3, 3, 0, 2, 4, 3, 2, 2, 2, 2, 0}};

// Rows 3-210 are the program's own: values 0-4 spread over each team's row,
// mostly around the middle, bytes 7 and 15 zero.
struct AiTable {
    u8 rows[211][16];
    constexpr AiTable() : rows{} {
        for (u32 r = 0; r < 211; ++r)
            for (u32 b = 0; b < 16; ++b) {
                if (r < 3) rows[r][b] = kAiRows012[r][b];
                else if (b == 7 || b == 15) rows[r][b] = 0;
                else {
                    // Unsigned arithmetic wraps, so each row and byte give the same value in every
                    // build.
                    const u32 h = (r * 2654435761u) ^ (b * 40503u + r * 97u);
                    const u32 t = (h >> 7) % 9;   // 0-8 weighted towards 2
                    rows[r][b] = u8(t < 1 ? 0 : t < 3 ? 1 : t < 6 ? 2 : t < 8 ? 3 : 4);
                }
            }
    }
};
constexpr AiTable kAiTable;

struct SideState {
    TacticalRecord records[2];
    u8 aiRows[2][16];
};
SideState* gState = nullptr;

// The state is fetched once and the pointer kept, so both sides' records and AI rows stay at one
// address.
SideState* state() {
    if (!gState) gState = mem::staticRecord<SideState>();
    return gState;
}

bool goodSide(int side) { return side == 0 || side == 1; }

// Place of a category in FormationShape::kept, or -1 when it has none. kept and keptOf do not
// check for -1, so call them only with the six categories listed here.
int keptIndex(int category) {
    switch (category) {
    case 3: return 0;
    case 6: return 1;
    case 8: return 2;
    case 11: return 3;
    case 10: return 4;
    case 12: return 5;
    default: return -1;
    }
}

u8& kept(FormationShape* s, int category) { return s->kept[keptIndex(category)]; }
u8 keptOf(const FormationShape* s, int category) { return s->kept[keptIndex(category)]; }

// Writes one line of n codes from slot s on, then places those slots. s moves on by n even when
// fewer slots were written, so the lines after it keep their numbering.
void writeLine(u8* body, const FormationShape* shape, int& s, int n, const u8* codes, u8 valueB) {
    if (n <= 0) return;
    u32 written = u32(n);
    // A line of four from slot 8 or of five from slot 7 would run past slot 10. Only its first
    // code is written then, and the slots after it keep what they had.
    if ((n == 4 && s > 7) || (n == 5 && s > 6)) written = 1;
    for (u32 i = 0; i < written && i < u32(n); ++i) {
        const int slot = s + int(i);
        if (slot > 10) break;
        body[kBodyCodes + slot] = codes[i];
        body[kBodyValueA + slot] = 0;
        body[kBodyValueB + slot] = valueB;
    }
    for (u32 i = 0; i < written && i < u32(n); ++i)
        if (s + int(i) <= 10) frmPlaceSlot(body, s + int(i), shape);
    s += n;
}

// The line lists by count (1-5) of the categories with five positions.
const u8* spread(int base, int n, u8* out) {
    // base is the middle code of the category (12, 19, 26, 33, 38).
    const int lo = base - 2, hi = base + 2, mid = base, lo2 = base - 1, hi2 = base + 1;
    // Codes run from the high side to the low side, with base±2 the inner pair and base±1 the
    // outer pair. For base 19 and n 4 the list is 20, 21, 17, 18, whose second coordinates are 77,
    // 61, 43, 27.
    switch (n) {
    case 1: out[0] = u8(mid); break;
    case 2: out[0] = u8(hi), out[1] = u8(lo); break;
    case 3: out[0] = u8(hi), out[1] = u8(mid), out[2] = u8(lo); break;
    case 4: out[0] = u8(hi2), out[1] = u8(hi), out[2] = u8(lo), out[3] = u8(lo2); break;
    default: out[0] = u8(hi2), out[1] = u8(hi), out[2] = u8(mid), out[3] = u8(lo), out[4] = u8(lo2); break;
    }
    return out;
}

}  // namespace

// ---- tactical records

TacticalRecord* frmRecord(int side) { return goodSide(side) ? &state()->records[side] : nullptr; }
TacticalRecord* frmRecordPtr(int side) { return frmRecord(side); }

// Leaves the flags, both settings and onPitchCount as they are; frmReset covers those.
void frmInit(TacticalRecord* r, int side) {
    if (!r) return;
    r->side = u8(side);
    r->engineByte = u32(side) & 0xff;
    r->halfFrames = 2700 * s32(gwbGet()->logicFrameRate);
    r->counter = 0;
    r->five = 5;
    std::memset(r->work, 0, sizeof r->work);
    std::memset(r->marks, 255, sizeof r->marks);
    // The orders stay zeroed if frmRefresh finds no team or tactics record for the side.
    std::memset(r->curOrder, 0, 100);
    std::memset(r->startOrder, 0, 100);
    frmRefresh(r);
}

// Copies the side's current order and formation into both the current and the start fields, so
// changes made to either during play are lost.
void frmRefresh(TacticalRecord* r) {
    if (!r) return;
    const SideTeamRecord* t = mtdSideTeam(r->side);
    const SideTacticsRecord* st = mtdSideTactics(r->side);
    if (!t || !st) return;
    // A formation index above 2 falls back to formation 0. The body starts one byte into the
    // stored formation.
    const u8* body = st->formations[st->curFormation < 3 ? st->curFormation : 0] + 1;
    std::memcpy(r->curOrder, t->order, 32);
    std::memcpy(r->startOrder, t->order, 32);
    std::memcpy(r->curBody, body, kFormationBodySize);
    std::memcpy(r->startBody, body, kFormationBodySize);
}

void frmInitAll() {
    frmInit(frmRecord(0), 0);
    frmInit(frmRecord(1), 1);
}

void frmReset(TacticalRecord* r, int side) {
    if (!r) return;
    r->flags = 0;
    r->settingB = 0;
    r->settingA = 0;
    frmInit(r, side);
    r->onPitchCount = 11;
}

// Takes an order of 32 bytes and a body from the caller instead of the side's stored records, and
// sets current and start alike.
void frmLoadOrderAndBody(TacticalRecord* r, const u8* order, const u8* body) {
    if (!r || !order || !body) return;
    r->work[0] = 0;
    std::memcpy(r->curOrder, order, 32);
    std::memcpy(r->startOrder, order, 32);
    std::memcpy(r->curBody, body, kFormationBodySize);
    std::memcpy(r->startBody, body, kFormationBodySize);
}

void frmSetTactics(int side, int a, int b, int switch1, int switch2) {
    TacticalRecord* r = frmRecord(side);
    if (!r) return;
    r->settingA = u8(a & 3);
    r->settingB = u8(b);
    // Bit 1 is switch 1 and bit 2 is switch 2; the mask 6 spares bit 0, the computer-controlled
    // bit. Flags of 3 with only switch 2 wanted become 5.
    r->flags = u8((r->flags & ~6) | (switch1 ? 2 : 0) | (switch2 ? 4 : 0));
}

void frmSetComControlledBit(int side) {
    if (TacticalRecord* r = frmRecord(side)) r->flags = u8((r->flags & ~1) | (mchIsSideComputer(side) ? 1 : 0));
}
void frmSetByte3Low(int side, int value) {
    if (TacticalRecord* r = frmRecord(side)) r->settingA = u8(value & 3);
}
int frmTacticA(int side) { return frmRecord(side) ? frmRecord(side)->settingA & 3 : 0; }
void frmSetTacticB(int side, int value) {
    if (TacticalRecord* r = frmRecord(side)) r->settingB = u8(value);
}
int frmTacticB(int side) { return frmRecord(side) ? frmRecord(side)->settingB : 0; }
void frmClearFlags(int side, int mask) {
    if (TacticalRecord* r = frmRecord(side)) r->flags = u8(r->flags & ~mask);
}
void frmSetFlags(int side, int mask) {
    if (TacticalRecord* r = frmRecord(side)) r->flags = u8(r->flags | mask);
}
int frmSwitch1(int side) { return frmRecord(side) ? frmRecord(side)->flags >> 1 & 1 : 0; }
int frmSwitch2(int side) { return frmRecord(side) ? frmRecord(side)->flags >> 2 & 1 : 0; }
int frmComControlled(int side) { return frmRecord(side) ? frmRecord(side)->flags & 1 : 0; }
void frmSetFormationByte(int side, u8 value) {
    if (TacticalRecord* r = frmRecord(side)) r->onPitchCount = value;
}

// Teams outside 0-210 share the default row, so the result is never null.
const u8* frmTeamAiRow(int baseTeam) { return baseTeam >= 0 && baseTeam <= 210 ? kAiTable.rows[baseTeam] : kDefaultAiRow; }
void frmSetAiRow(int side, const u8* row) {
    if (goodSide(side) && row) std::memcpy(state()->aiRows[side], row, 16);
}
const u8* frmAiRow(int side) { return goodSide(side) ? state()->aiRows[side] : nullptr; }
void frmFill15(u8* b) {
    // The sixteenth byte of a row is left alone.
    if (b) std::memset(b, 2, 15);
}

// ---- shapes and bodies

void frmShapeInit(FormationShape* s) {
    if (!s) return;
    // Default codes in the order of keptIndex: categories 3, 6, 8, 11, 10 and 12.
    static constexpr u8 kKept[6] = {3, 16, 23, 33, 30, 38};
    std::memcpy(s->kept, kKept, 6);
    std::memset(s->count, 0, sizeof s->count);
    s->zero = 0;
}

void frmShapeAddCode(FormationShape* s, u8 code) {
    if (!s) return;
    const int c = pabPositionCategory(code);
    s->count[c]++;
    // The last code added wins, so with several players in a category only the one in the highest
    // slot is remembered.
    if (keptIndex(c) >= 0) kept(s, c) = code;
}

void frmShapeFromBody(FormationShape* s, const u8* body) {
    frmShapeInit(s);
    if (!s || !body) return;
    for (int k = 0; k <= 10; ++k) frmShapeAddCode(s, body[kBodyCodes + k]);
}

// Sets the pitch place of one slot from its code and the shape's counts. Slot 0 has no stored
// place, so coordinates start at slot 1 and slot - 1 indexes the pairs.
void frmPlaceSlot(u8* body, int slot, const FormationShape* sh) {
    if (!body || !sh || slot < 1 || slot > 10) return;
    const int code = body[kBodyCodes + slot];
    if (code > kMaxPositionCode) return;   // no place of its own: left where it stands
    int x = kPlaces[code][0], y = kPlaces[code][1];
    const int* c = nullptr;
    int cc[13];
    for (int i = 0; i < 13; ++i) cc[i] = sh->count[i];
    c = cc;
    const int mid = c[6] + c[7] + c[8] + c[9], att = c[10] + c[11] + c[12];
    // Shifts the first coordinate of codes 17-21. With someone in category 5 and nobody in
    // category 9 they move up 3, so code 19 goes from 26 to 29. With category 5 empty and
    // categories 6, 8 or 9 in use they drop 4, to 22.
    auto middle = [&]() {
        if (c[5] > 0) {
            if (c[9] == 0) x += 3;
        } else if (c[7] != mid) {
            x -= 4;
        }
    };
    switch (code) {
    // With two or four in categories 2 and 3 together there is no middle man, so codes 1 and 7
    // close in to 41 and 63, each 11 from the centre line at 52.
    case 1: if (c[2] + c[3] == 2 || c[2] + c[3] == 4) y = 41; break;
    case 3: if (c[2] != 0 && c[3] < 2) x += 1; break;
    case 7: if (c[2] + c[3] == 2 || c[2] + c[3] == 4) y = 63; break;
    case 4:
    case 5:
        // A lone category 3 partner decides the side: if its code is 1 or 2, on the low side, this
        // player stands at 63, and for 6 or 7 at 41. With partner code 3 he stays at 52.
        if (c[3] == 1) {
            if (keptOf(sh, 3) < 3) y = 63;
            else if (keptOf(sh, 3) >= 6) y = 41;
        }
        if (c[3] == 1 || c[3] == 3) x -= 1;
        break;
    case 8: if (c[3] < 2) y += 4; break;
    case 9: if (c[3] < 2) y -= 4; break;
    case 17:
        // Without wide men from categories 6 and 8 the inner pair spreads to 34 and 70; a line of
        // three spreads further, to 27 and 77. Code 21 mirrors this, so change both together.
        if (c[7] < 3 && c[6] + c[8] == 0) y = 34;
        else if (c[7] == 3) y = 27;
        middle();
        break;
    case 18:
    case 19:
    case 20: middle(); break;
    case 21:
        middle();
        if (c[7] < 3 && c[6] + c[8] == 0) y = 70;
        else if (c[7] == 3) y = 77;
        break;
    case 22:
    case 23: if (c[9] == 0) x += 2; break;
    case 24:
        if (c[6] + c[8] < 2) y = 34;
        if (c[7] == 0) x -= 2;
        break;
    case 25:
    case 26:
    case 27: if (c[7] == 0) x -= 2; break;
    case 28:
        if (c[7] == 0) x -= 2;
        if (c[6] + c[8] < 2) y = 70;
        break;
    case 29: if (c[12] >= 2) y = 24; break;
    case 30: if (c[12] >= 2) y = 80; break;
    case 31:
        if (att == 3) y = 32;
        if (c[12] < 2 && c[9] == 0) x -= 2;
        break;
    case 32:
    case 33:
    case 34: if (c[12] < 2 && c[9] == 0) x -= 2; break;
    case 35:
        if (att == 3) y = 72;
        if (c[12] < 2 && c[9] == 0) x -= 2;
        break;
    default: break;
    }
    body[kBodyCoords + 2 * (slot - 1)] = u8(x);
    body[kBodyCoords + 2 * (slot - 1) + 1] = u8(y);
}

// dst may be the same body as src: the move copes with it and the codes read afterwards are
// unchanged.
void frmRebuildCoords(u8* dst, const u8* src) {
    if (!dst || !src) return;
    std::memmove(dst, src, kFormationBodySize);
    FormationShape s;
    frmShapeFromBody(&s, src);
    for (int k = 1; k <= 10; ++k) frmPlaceSlot(dst, k, &s);
}

// Fills slots from the back line forward, in rising category order from 5 on. A category with no
// players takes no slots, and one with too many for its code list skips its slots without writing
// them.
void frmBuildFromShape(u8* body, const FormationShape* sh) {
    if (!body || !sh) return;
    // Slot 0 gets code 0 and no place; the outfield starts at slot 1.
    body[kBodyCodes] = 0;
    body[kBodyValueA] = 0;
    body[kBodyValueB] = 1;
    int s = 1;
    const auto* c = sh->count;
    u8 codes[5];
    // The back line: centre backs, full backs and a sweeper together.
    const int back = c[2] + c[3] + c[4];
    // An odd back line has a man in the middle: three give 7, 3, 1, and five add the wide codes 9
    // and 8. A category 2 player turns the middle 3 into 4.
    if (back == 1 || back == 3 || back == 5) {
        const u8 list[5] = {7, 3, 1, 9, 8};
        std::memcpy(codes, list, 5);
        if (c[2]) codes[1] = 4;
        writeLine(body, sh, s, back, codes, 0);
    } else if (back == 2 || back == 4) {
        // An even back line has no middle man: four give 7, 1, 9, 8. With a category 2 player the
        // first two become 4 and 3, one behind the other.
        const u8 list[5] = {7, 1, 9, 8, 0};
        std::memcpy(codes, list, 5);
        if (c[2]) codes[0] = 4, codes[1] = 3;
        writeLine(body, sh, s, back, codes, 0);
    } else {
        s += back > 0 ? back : 0;
    }
    auto five = [&](int category, int middleCode, u8 valueB) {
        const int n = c[category];
        if (n <= 0) return;
        if (n > 5) {   // no list that long: the slots stay as they were
            s += n;
            return;
        }
        writeLine(body, sh, s, n, spread(middleCode, n, codes), valueB);
    };
    // For categories with a high and a low code only: two players take both, while a single one
    // takes the remembered code and so keeps his side.
    auto pair = [&](int category, u8 highCode, u8 valueB) {
        const int n = c[category];
        if (n <= 0) return;
        if (n > 2) {
            s += n;
            return;
        }
        codes[0] = n == 1 ? keptOf(sh, category) : highCode;
        codes[1] = u8(highCode - 1);
        writeLine(body, sh, s, n, codes, valueB);
    };
    five(5, 12, 0);
    pair(6, 16, 0);
    five(7, 19, 1);
    pair(8, 23, 1);
    five(9, 26, 2);
    pair(10, 30, 2);
    // A single player here keeps his remembered code, which may be off centre, where the general
    // list would put him in the middle.
    if (c[11] == 1) {
        codes[0] = keptOf(sh, 11);
        writeLine(body, sh, s, 1, codes, 2);
    } else {
        five(11, 33, 2);
    }
    if (c[12] == 1) {
        codes[0] = keptOf(sh, 12);
        writeLine(body, sh, s, 1, codes, 2);
    } else {
        five(12, 38, 2);
    }
}

// Turns a preset row p and the options o into a shape. Preset 0 with options all 0 gives two each
// in categories 3, 4, 8 and 9 and one each in 5 and 12, so slots 1-10 get codes 7, 1, 9, 8, 12,
// 23, 22, 28, 24, 38.
void frmBuildFromPreset(u8* body, const u8* p, const u8* o) {
    if (!body || !p || !o) return;
    FormationShape sh;
    frmShapeInit(&sh);
    s8* c = sh.count;
    c[0] = 1;
    if (p[0] == 4) c[3] = 2, c[4] = 2;
    else if (p[0] == 3) c[3] = 3;
    else if (p[0] == 5) c[3] = 3, c[4] = 2;
    // Moves one player from category 3 to category 2, so the total stays the same.
    if (o[1] == 1) c[2] = 1, c[3] = s8(c[3] - 1);
    c[5] = s8(p[1]);
    switch (o[2]) {
    case 0: c[8] = 2, c[9] = 2; break;
    case 1: c[8] = 2, c[9] = 1; break;
    case 2: c[8] = 2; break;
    case 3: c[9] = 2; break;
    case 4: c[9] = 1; break;
    default: break;
    }
    const int w = c[8] + c[9];
    // The chosen split needs w players. If the preset has fewer, as with 3 against 4, it is
    // dropped and all of them go to category 7.
    if (p[2] < w) c[7] = s8(p[2]), c[8] = 0, c[9] = 0;
    else c[7] = s8(p[2] - w);
    // Behind a back three the wide pair moves from category 8 to category 6.
    if (c[8] == 2 && p[0] == 3) c[6] = 2, c[8] = 0;
    c[12] = s8(p[4]);
    c[10] = s8(p[3]);
    const int t = p[3] + p[4];
    if (o[3] == 2 && t >= 2) {
        // With no category 10 players in the preset this makes the count -1, which is settled
        // against category 12 below.
        c[10] = s8(p[3] - 1), c[11] = 1;
        kept(&sh, 11) = 35, kept(&sh, 12) = 36, kept(&sh, 10) = 29;
    } else if (o[3] == 1 || (o[3] == 3 && t == 2)) {
        // The remembered codes set a staggered pair, 31 on the low side and 40 on the high side;
        // option 2 above mirrors it with 35 and 36.
        c[11] = 1, c[10] = s8(p[3] - 1);
        kept(&sh, 11) = 31, kept(&sh, 12) = 40;
    } else if (o[3] == 3 && t >= 3) {
        c[11] = 2, c[10] = s8(p[3] - 2);
    }
    // With support from category 10 a lone front man stands in the centre. Otherwise a negative
    // count is taken off category 12: a preset with 0 and 2 there and option 2 ends with one
    // player in category 11 and one in 12, still two in all.
    if (c[10] > 0) kept(&sh, 12) = 38;
    else c[12] = s8(c[12] + c[10]);
    frmBuildFromShape(body, &sh);
}

void frmApplyPreset(u8* dst, const u8* src, const u8* o) {
    if (!dst || !o || o[0] >= 23) return;
    // Choice 22 keeps the caller's own body; without one it falls through to preset 0. Larger
    // values leave dst untouched.
    if (o[0] == 22 && src) {
        std::memmove(dst, src, kFormationBodySize);
        return;
    }
    frmBuildFromPreset(dst, kPresets[o[0] == 22 ? 0 : o[0]], o);
}

const u8* frmPreset(int preset) { return preset >= 0 && preset <= 21 ? kPresets[preset] : nullptr; }

// Codes for a line of count players, by rising second coordinate; entries past count are only
// filler. A category without a list gives kNoLineCode, but a count outside 1-5 leaves out as it
// was, so fill it beforehand.
void frmLineCodes(int category, int count, u8* out) {
    if (!out) return;
    int middle = 0;
    switch (category) {
    case 3: {
        static constexpr u8 kBack[5][5] = {
            {3, 3, 3, 3, 3}, {1, 7, 3, 3, 3}, {1, 3, 7, 3, 3}, {2, 1, 7, 6, 3}, {2, 1, 3, 7, 6}};
        if (count >= 1 && count <= 5) std::memcpy(out, kBack[count - 1], 5);
        return;
    }
    case 5: middle = 12; break;
    case 7: middle = 19; break;
    case 9: middle = 26; break;
    case 11: middle = 33; break;
    case 12: middle = 38; break;
    default: out[0] = kNoLineCode; return;
    }
    if (count < 1 || count > 5) return;
    const u8 lo = u8(middle - 2), lo2 = u8(middle - 1), mid = u8(middle), hi2 = u8(middle + 1), hi = u8(middle + 2);
    const u8 lists[5][5] = {{mid, mid, mid, mid, mid},
                            {lo, hi, mid, mid, mid},
                            {lo, mid, hi, mid, mid},
                            {lo2, lo, hi, hi2, mid},
                            {lo2, lo, mid, hi, hi2}};
    std::memcpy(out, lists[count - 1], 5);
}

// Closes the gaps when players have left the pitch: the remaining ones in the affected categories
// get new codes and places. order maps slots to squad entries, and present is indexed by squad
// entry.
int frmRelayout(const u8* order, const s32* present, u8* body) {
    if (!order || !present || !body) return 0;
    // Order entries come from stored records: one beyond the squad counts as absent.
    auto here = [&](int slot) { return order[slot] < 32 && present[order[slot]] != 0; };
    FormationShape sh;
    frmShapeInit(&sh);
    for (int k = 0; k <= 10; ++k)
        if (here(k)) frmShapeAddCode(&sh, body[kBodyCodes + k]);
    // An absent player unsettles his own category and its neighbours; one from category 7 marks 5,
    // 7 and 9. Categories not listed trigger nothing.
    bool marked[13] = {};
    for (int k = 1; k <= 10; ++k) {
        if (here(k)) continue;
        switch (pabPositionCategory(body[kBodyCodes + k])) {
        case 3: marked[3] = true; break;
        case 5: marked[5] = marked[7] = true; break;
        case 7: marked[5] = marked[7] = marked[9] = true; break;
        case 9:
        case 11:
        case 12: marked[7] = marked[9] = marked[11] = marked[12] = true; break;
        default: break;
        }
    }
    for (int i = 0; i < 13; ++i) {
        if (!marked[i]) continue;
        // Prefilled so that a count of 0 or above 5, for which frmLineCodes writes nothing, is
        // skipped below.
        u8 list[5] = {kNoLineCode, kNoLineCode, kNoLineCode, kNoLineCode, kNoLineCode};
        frmLineCodes(i, sh.count[i], list);
        if (list[0] >= kNoLineCode) continue;
        // Codes go out in slot order. If one of three category 7 players is gone, the count is 2
        // and the other two get 17 and 21.
        u32 next = 0;
        for (int k = 1; k <= 10 && next < 5; ++k)
            if (here(k) && pabPositionCategory(body[kBodyCodes + k]) == i) body[kBodyCodes + k] = list[next++];
    }
    int moved = 0;
    for (int k = 0; k <= 10; ++k) {
        // Reports 1 once a slot lies in a marked category, even if its place comes out the same.
        // Slots of absent players are placed too.
        if (!marked[pabPositionCategory(body[kBodyCodes + k])]) continue;
        moved = 1;
        frmPlaceSlot(body, k, &sh);
    }
    return moved;
}

// Text may be null when only the result is wanted: 1 for a name of four numbers, else 0. codes[0]
// is not counted.
int frmFormationName(char* text, u32 size, const u8* codes) {
    if (!codes) return 0;
    int g[4] = {};
    for (int k = 1; k <= 10; ++k) {
        const int code = codes[k];
        // Tested before the lines so that category 9 forms a group of its own, between the second
        // and third lines.
        if (pabPositionCategory(code) == 9) g[2]++;
        else if (pabPositionLine(code) == 1) g[0]++;
        else if (pabPositionLine(code) == 2) g[1]++;
        else if (pabPositionLine(code) == 3) g[3]++;
    }
    // Closes empty groups by pulling the next filled one forward: 4, 4, 0, 2 becomes 4-4-2, while
    // 4, 2, 3, 1 stays as four numbers.
    for (int i = 0; i < 3; ++i) {
        if (g[i]) continue;
        for (int j = i + 1; j < 4; ++j)
            if (g[j]) {
                g[i] = g[j];
                g[j] = 0;
                break;
            }
    }
    const bool four = g[3] != 0;
    if (text && size) {
        if (four) std::snprintf(text, size, "%d-%d-%d-%d", g[0], g[1], g[2], g[3]);
        else std::snprintf(text, size, "%d-%d-%d", g[0], g[1], g[2]);
    }
    return four ? 1 : 0;
}

// A preset outside 0-21 leaves the text unchanged. variant counts from 0 and must stay below 9 to
// print as a digit.
void frmPresetName(char* text, u32 size, int preset, int variant, int sideType) {
    if (!text || !size || preset < 0 || preset > 21) return;
    // Letters restart for each group of presets with the same back line and the same last two
    // counts, so they repeat between groups. Preset 10 with variant 0 and side type 1 reads B-1L.
    static constexpr u8 kLabel[22] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2};
    const char* suffix = sideType == 1 ? "L" : sideType == 2 ? "R" : sideType == 3 ? "T" : "";
    std::snprintf(text, size, "%c-%c%s", kPresetPrefix[kLabel[preset]], char('1' + variant), suffix);
}
