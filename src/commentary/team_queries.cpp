// Pitch comparisons, team shape and counts, and the searches of the engine's
// presentation history by subject.
#include "commentary/queries.h"
#include "commentary/records.h"

#include "match/match_actors.h"
#include "match/match_players.h"

#include <cstring>

namespace {

// The eleven actors of a team, from its goalkeeper on.
template <typename Fn>
void forTeam(u32 team, Fn fn) {
    u8 keeper;
    cmqGetTeamKeeper(&keeper, team);
    for (u32 i = 0; i < 11; ++i) fn(keeper + i);
}

// Packs a back and midfield count into one code: two backs give 1, three backs give 1 to 4, four
// give 5 to 8, five give 9 to 11. Four backs with four midfielders is 4 + 3 = 7. A midfield count
// outside the range of its case gives 0, so the ranges keep the groups from running into one
// another.
s32 shapeOf(u32 backs, u32 mid) {
    switch (backs) {
    case 2: return 1;
    case 3: return mid >= 3 && mid <= 6 ? s32(mid) - 2 : 0;
    case 4: return mid >= 2 && mid <= 5 ? s32(mid) + 3 : 0;
    case 5: return mid >= 2 && mid <= 4 ? s32(mid) + 7 : 0;
    default: return 0;
    }
}

// Entries are 64 bytes apart behind a 4-byte head, so entry 1 starts at byte 68. The searches
// below keep i under 10.
const u8* historyEntry(u32 i) { return cmqPresentationHistory() + 64 * i + 4; }
u32 serialOf(const u8* e) {
    u32 v;
    std::memcpy(&v, e + 24, 4);
    return v;
}

}  // namespace

// A point off the pitch answers 0 for each op, even "not equal", so 0 does not prove the opposite
// relation.
int cmtPitchCompare(u32 op, f32 a, f32 b, f32 z) {
    if (!cmtOnPitch(a, z)) return 0;
    switch (op) {
    case 1: return a == b;
    case 2: return a != b;
    case 3: return a < b;
    case 4: return a > b;
    case 5: return a <= b;
    case 6: return a >= b;
    default: return 0;
    }
}

int cmtFloatEq(f32 a, f32 b) { return a == b; }
int cmtFloatNe(f32 a, f32 b) { return a != b; }
int cmtFloatLt(f32 a, f32 b) { return a < b; }
int cmtFloatGt(f32 a, f32 b) { return a > b; }
int cmtFloatLe(f32 a, f32 b) { return a <= b; }
int cmtFloatGe(f32 a, f32 b) { return a >= b; }

int cmtDeepInOwnHalf(u32 actor, f32 x, f32 z) {
    return cmtOnPitch(x, z) && x < -7680 && cmqGetSideLineXB(cmqQueryActor(actor)) > 7680;
}

int cmtEntryCode4or5(const u32* word) { return word && (*word == 4 || *word == 5); }

int cmtTeamShape(TeamShape* out, u32 team) {
    u32 backs = 0, mid = 0;
    forTeam(team, [&](u32 a) {
        const u8 line = cmqGetActorLine(a);
        backs += line == 1;
        mid += line == 2;
    });
    // The keeper is among the eleven visited, so 10 is right only while his line is neither 1 nor
    // 2. Four backs and four midfielders leave 2 others.
    out->others = u8(10 - backs - mid);
    out->midfield = u8(mid);
    out->backs = u8(backs);
    out->shape = shapeOf(backs, mid);
    return 1;
}

int cmtCountMatchPlayers(u32* out, u32 team) {
    u32 n = 0;
    forTeam(team, [&](u32 a) { n += cmqGetActorMatchByte(a) != 0; });
    *out = n;
    return 1;
}

int cmtIsStarPlayer(u32 actor) {
    const MatchActor* a = mchActor(actor);
    const MatchPlayer* p = mchPlayer(a->team, a->slot);
    return p && mchPercentAbove(p->baseAbilities.bytes[19] & 127u, 50) > 90;
}

int cmtAnyBelow(u32 actor, u32 count, s32 x) {
    for (u32 i = 0; i < count; ++i)
        if (cmqGetActorMetric(cmqGetActorSideEntry(actor, i)) < x) return 1;
    return 0;
}

// n counts runs from 0. With subjects 7 7 255 7 3 7, subject 7 has its run 0 at entry 0 and its
// run 1 at entry 5. A miss still points out at entry 0, so the return value must be tested.
int cmtFindSubjectRun(const u8** out, u8 subject, u32 n) {
    u32 runs = 0;
    bool inRun = false;
    for (u32 i = 0; i < 10; ++i) {
        const u8* e = historyEntry(i);
        const u8 s = e[4];
        if (s == subject) {
            if (!inRun) {
                if (runs == n) {
                    *out = e;
                    return 1;
                }
                ++runs;
            }
            inRun = true;
        } else if (s != 255) {
            inRun = false;   // 255 joins the run it follows
        }
    }
    *out = historyEntry(0);
    return 0;
}

// Finds the start entry by serial, not by address, then walks to higher indices until the subject
// has changed n times. From entry 0 of 7 7 255 3 3 7, n = 1 gives entry 3 and n = 2 gives entry 5;
// n = 0 finds nothing.
int cmtFindEarlierSubject(const u8** out, const u8* entry, u32 n) {
    *out = historyEntry(9);
    if (!entry) return 0;
    const u32 serial = serialOf(entry);
    // 10 means not found, and it also ends the loop at the first match.
    u32 from = 10;
    for (u32 i = 0; i < 10 && from == 10; ++i)
        if (serialOf(historyEntry(i)) == serial) from = i;
    if (from == 10) return 0;
    u8 prev = historyEntry(from)[4];
    u32 changes = 0;
    for (u32 i = from + 1; i < 10; ++i) {
        const u8* e = historyEntry(i);
        const u8 s = e[4];
        // Skipping 255 without touching prev keeps 7 255 7 from counting as a change.
        if (s == 255 || s == prev) continue;
        prev = s;
        if (++changes == n) {
            *out = e;
            return 1;
        }
    }
    return 0;
}
