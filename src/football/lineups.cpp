/*
 * Builds line-ups from the team tables, carries them between a running side and fixed-layout byte
 * records, and keeps the queue of planned substitutions. mtdBuildLineupData fills the common
 * line-up part, which buildRecord wraps with a team id and name. Applying or importing a record
 * hands that part to sqaApplyFormationData and finishes by updating the actors. Export and import
 * must agree on each offset of the exchange record. They share the subPlans entries with the add
 * and drop functions, where counter 0 is the number pending and counter 1 the first pending entry.
 */
#include "football/lineups.h"

#include "football/formations.h"
#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "football/teams.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "match/squad_management.h"
#include "net/online.h"
#include "overlays/formation/formation.h"
#include "overlays/game/game.h"
#include "runtime/overlay.h"
#include "runtime/sys_utils.h"

#include <algorithm>
#include <cstring>

namespace {

// The engine's side values and tactical record are touched only while its overlay occupies the
// area.
bool engineResident() { return ovlGetAreaOverlay(ovlGetArea(kGmoOverlay)) == kGmoOverlay; }

// A network session whose options swap whole squads, with every peer settled.
bool orderWide() {
    return sysIsNetSession() && onlGetMatchOption1() == 0 && onlGetMatchOption2() != 0 && adhFindPeerState(-1) < 0 &&
           adhFindPeerState(1) < 0;
}

constexpr u8 kDefaultCodes[11] = {0, 1, 7, 8, 9, 12, 22, 23, 26, 36, 40};
// Ten places for slots 1-10; slot 0 has no stored coordinates.
constexpr u8 kDefaultPlaces[10][2] = {{9, 41},  {9, 63},  {11, 19}, {11, 85}, {18, 52},
                                      {26, 26}, {26, 78}, {34, 52}, {43, 38}, {43, 66}};

// Writes no terminator. The callers' records are zeroed first and leave spare bytes behind the
// name: 2 + 48 = 50 with the line-up at 52, and 2 + 3 = 5 with it at 6.
void copyName(u8* dst, const char* name, u32 max) {
    if (!name) return;
    const size_t n = std::strlen(name);
    std::memcpy(dst, name, n < max ? n : max);
}

}  // namespace

TeamId mtdValidTeamId(u32 t) {
    if (t <= 349 || t == 351 || t == 363 || t == kUserTeamA || t == kUserTeamB || t == kTeamNone) return TeamId(t);
    // Unknown ids collapse to kTeamNone, which makes the builders use the default codes and
    // places.
    return kTeamNone;
}

// Does not clear the output first. For kTeamNone the tactics bytes and role slots are not written,
// so the caller must zero the buffer, as buildRecord does.
void mtdBuildLineupData(u32 team, u8* d) {
    if (!d) return;
    for (u8 i = 0; i < 32; ++i) d[kLupOrder + i] = i;
    d[kLupTacticB] = 2;
    const bool none = team == kTeamNone;
    const TeamId t = TeamId(team);
    for (int f = 0; f < 3; ++f) {
        u8* b = d + kLupBlocks + kFormationBlockSize * u32(f);
        b[kFbValid] = 1;
        for (int j = 0; j <= 10; ++j) {
            const int code = none ? kDefaultCodes[j] : mtdFormationSlotCode(t, j, f);
            b[kFbCodes + j] = u8(code);
            b[kFbValueA + j] = u8(none ? 0 : mtdFormationSlotA(t, j, f));
            b[kFbValueB + j] = u8(none ? 1 : mtdFormationSlotB(t, j, f));
            if (j >= 1) {
                // Coordinates are pairs starting at slot 1: slot 1 uses bytes 0-1 and slot 10
                // bytes 18-19.
                b[kFbCoords + 2 * (j - 1)] = u8(none ? kDefaultPlaces[j - 1][0] : mtdFormationSlotX(t, j, f));
                b[kFbCoords + 2 * (j - 1) + 1] = u8(none ? kDefaultPlaces[j - 1][1] : mtdFormationSlotY(t, j, f));
            }
            // Code 4 marks a slot with no player in it.
            b[kFbPresent + j] = code == 4 ? 0 : 1;
            b[kFbMarks + j] = 255;
        }
        if (none) continue;
        b[77] = u8(mtdTeamTacticsByte31(t));
        b[78] = u8(mtdTeamTacticsByte32(t));
        b[79] = u8(mtdTeamTacticsByte33(t));
        b[80] = u8(mtdTeamTacticsByte34(t) & 15);
        b[81] = 0;
        frmSetSlotFlag(b, 4, 1);
    }
    if (none) return;
    for (int k = 0; k < 5; ++k) d[kLupRoleSlots + k] = u8(mtdTeamRoleSlot(t, k));
    d[kLupExtraRole] = u8(mtdTeamExtraRoleSlot(t));
    for (int n = 0; n < 4; ++n) d[kLupSettings + n] = u8(mtdTeamTacticsSetting(t, n));
}

namespace {

// A stored record: team id, the team's name (full or short) cut to fit, and
// its line-up at the record's offset.
void buildRecord(u8* r, u32 size, u32 team, u32 nameKind, u32 nameMax, u32 lineupAt) {
    if (!r) return;
    std::memset(r, 0, size);
    const TeamId t = mtdValidTeamId(team);
    wrU16(r, t);
    if (t != kTeamNone) copyName(r + 2, dbTeamName(t, nameKind, 0), nameMax);
    mtdBuildLineupData(t, r + lineupAt);
}

}  // namespace

void mtdBuildLineupStoreRecord(u8* r, u32 team) { buildRecord(r, kLineupStoreRecordSize, team, 0, 48, 52); }
void mtdBuildFormationRecord(u8* r, u32 team) { buildRecord(r, kFormationRecordSize, team, 1, 3, 6); }

void mtdResetFormationRecordSlots(u8* r) {
    if (!r) return;
    for (u32 f = 0; f < 3; ++f) {
        // The line-up starts at byte 6 of a formation record, behind the id and the short name.
        u8* b = r + 6 + kLupBlocks + kFormationBlockSize * f;
        std::memset(b + kFbPresent, 1, 11);
        std::memset(b + kFbMarks, 255, 11);
    }
}

int mtdApplyFormationRecord(int side, const u8* r, int kind) {
    SideTacticsRecord* st = mtdSideTactics(side);
    if (!r || !st || rdU16(r) == kTeamNone) return 0;
    u8 saved[3][22];
    // Saved before applying, since sqaApplyFormationData may overwrite the present flags and
    // marks.
    for (u32 f = 0; f < 3; ++f) std::memcpy(saved[f], st->formations[f] + kFbPresent, 22);
    sqaApplyFormationData(side, r + 6, kind == 1 || kind == 2 ? 1 : kind == 3 ? 2 : 0);
    // Only kind 1 takes these bytes from the record and flags the stored line-up as changed; other
    // kinds keep the side's own.
    if (kind != 1)
        for (u32 f = 0; f < 3; ++f) std::memcpy(st->formations[f] + kFbPresent, saved[f], 22);
    if (kind == 1) mtdLineupStore(side)->changed = 1;
    sqaApplyFormationToActors(side);
    return 1;
}

void mtdExportFormationRecord(int side, u8* r) {
    if (!r || (side != 0 && side != 1)) return;
    // Writes the base team id and the line-up; the name bytes 2-5 are left alone.
    wrU16(r, dbBaseTeamId(mtdSideTeamId(side)));
    sqaReadFormationSlots(side, r + 6);
}

// Bytes 0-3 hold engine values for both sides, 4-17 seven pairs of players on and off, 18 the
// pending count, 20 a work byte, and the line-up starts at 22.
void mtdExportLineup(int side, u8* r) {
    SideTeamRecord* tr = mtdSideTeam(side);
    if (!r || !tr) return;
    std::memset(r, 0, kLineupExchangeSize);
    sqaReadFormationSlots(side, r + 22);
    if (engineResident()) {
        r[0] = gmoSideValueB(0);
        r[1] = gmoSideValueB(1);
        r[2] = gmoSideValueA(0);
        r[3] = gmoSideValueA(1);
        if (const TacticalRecord* t = frmRecord(side)) r[20] = t->work[3];
    }
    const u8* c = mtdSubCounters(side);
    const u32 count = c[0] > 7 ? 7 : c[0], first = c[1] > 7 ? 7 : c[1];
    r[18] = u8(count);
    for (u32 i = 0; i < 7; ++i) {
        // With first 3 and count 2, pairs 0 and 1 come from entries 3 and 4, and the other five
        // pairs become 255. The pairs start at the first pending plan, not at entry 0.
        const bool pending = i < count && first + i < 7;
        r[4 + 2 * i] = pending ? tr->subPlans[first + i][0] : 255;
        r[5 + 2 * i] = pending ? tr->subPlans[first + i][1] : 255;
    }
}

void mtdImportLineup(int side, const u8* r) {
    SideTeamRecord* tr = mtdSideTeam(side);
    if (!r || !tr) return;
    const u32 watched = orderWide() ? 32 : 11;
    u8 order[32];
    // The old order and extra role are kept so that the change can be detected after applying.
    std::memcpy(order, tr->order, 32);
    const u8 extra = tr->extraRoleSlot;
    sqaApplyFormationData(side, r + 22, 3);
    // While the formation overlay is loaded its work area holds another copy of the line-up, which
    // has to follow.
    if (ovlGetAreaOverlay(kFmoArea) == kFmoOverlay)
        if (u8* work = static_cast<u8*>(fmoSideWork(u32(side)))) std::memcpy(work + 2398, r + 22, kLineupDataSize);
    bool changed = extra != tr->extraRoleSlot;
    // Normally only the eleven starting positions count as a change; bench moves count when
    // orderWide holds.
    for (u32 i = 0; i < watched; ++i) changed = changed || order[i] != tr->order[i];
    if (changed) mchSetFormationChanged(1);
    if (engineResident()) {
        // The values follow the side of the actor on the ball.
        if (r[0] != 255 && mchActor(mchRun()->ballOwner)->side == side)
            for (u32 j = 0; j < 2; ++j) {
                gmoSetSideValueB(r[j], j);
                gmoSetSideValueA(r[2 + j], j);
            }
        if (TacticalRecord* t = frmRecord(side)) t->work[3] = r[20];
    }
    // The record may come from a peer: the pending entries never run past the seventh.
    u8* c = mtdSubCounters(side);
    const u32 first = c[1] > 7 ? 7 : c[1];
    // With first 5 and a received count of 4, only 2 are kept, filling entries 5 and 6.
    const u32 count = r[18] > 7 - first ? 7 - first : r[18];
    c[0] = u8(count);
    // Entries before the first pending one stay untouched; those behind the new count are blanked
    // to 255.
    for (u32 j = first; j < 7; ++j) {
        const bool set = j < first + count;
        u8* e = tr->subPlans[j];
        const u8 in = set ? r[4 + 2 * (j - first)] : 255, out = set ? r[5 + 2 * (j - first)] : 255;
        // the record carries no minute: a plan it leaves as it was keeps its own
        if (!set || e[0] != in || e[1] != out) e[2] = e[3] = 255;
        e[0] = in;
        e[1] = out;
    }
    sqaApplyFormationToActors(side);
}

u32 mtdBenchEnd() {
    const int size = mrlByte3();
    // A size outside 11-32 gives 23, eleven starters and twelve on the bench.
    return size < 11 || size > 32 ? 23u : u32(size);
}

int mtdSubPlanAdd(int side, u8 in, u8 out, u8 minute, u8 score) {
    SideTeamRecord* tr = mtdSideTeam(side);
    u8* c = mtdSubCounters(side);
    // Keeps the index below 7: with first 2 and count 4 the plan goes to entry 6, and the next is
    // refused because 5 >= 5.
    if (!tr || !c || c[1] > 7 || c[0] >= 7 - c[1]) return 0;
    u8* e = tr->subPlans[c[1] + c[0]];
    e[0] = in;
    e[1] = out;
    e[2] = minute;
    e[3] = score;
    c[0]++;
    return 1;
}

void mtdSubPlanDrop(int side, u32 n) {
    SideTeamRecord* tr = mtdSideTeam(side);
    u8* c = mtdSubCounters(side);
    if (!tr || !c || c[1] > 7 || n >= c[0] || c[1] + n >= 7) return;
    // With first 1, count 3 and n 0, end is 4: entries 2 and 3 move to 1 and 2, entry 3 is blanked
    // and the count becomes 2. All four bytes move, so each plan keeps its minute and score.
    const u32 end = std::min<u32>(c[1] + c[0], 7);
    for (u32 j = c[1] + n; j + 1 < end; ++j) std::memcpy(tr->subPlans[j], tr->subPlans[j + 1], 4);
    std::memset(tr->subPlans[end - 1], 255, 4);
    c[0] = u8(end - c[1] - 1);
}
