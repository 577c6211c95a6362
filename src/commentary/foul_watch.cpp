/*
 * Follows a foul from the stoppage to the restart with one long-lived task that alternates between
 * two steps. The waiting step gathers offender, victim, zone, class and decision into a shared
 * record and starts the first line; the stoppage step then runs pass after pass, moves the
 * record's phase on and starts further lines as the phase or the match conditions allow. Two
 * schedules exist, chosen by language. The line tasks read the same record and turn it into
 * condition bits for an event, so the record has to be filled before they speak. When the stoppage
 * is over, the per-foul state is cleared and the task waits again.
 */
#include "commentary/foul_watch.h"

#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/lifecycle.h"
#include "commentary/line_set.h"
#include "commentary/lines_followups.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/watchers_entries.h"
#include "competition/competition_codes.h"
#include "match/match_actors.h"
#include "overlays/game/game.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_fouls.h"
#include "matchview/frame_rate.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_flow.h"

#include <cmath>
#include <cstring>

namespace {

const u32 kTag = 150;
FoulRecord F{};
f32 gWindowLow = 1.0f, gWindowLate = 3.0f, gWindowHigh = 4.0f;

// These helpers read the slots filled by cmtFoulWatchStart and fall back to the shared objects
// when a slot is null, so a task without data still works on the same record.
FoulRecord* recOf(const CommentaryTask* t) {
    return t->data[4] ? static_cast<FoulRecord*>(t->data[4]) : &F;
}
CommentaryEventLog* logOf(const CommentaryTask* t) {
    return t->data[0] ? static_cast<CommentaryEventLog*>(t->data[0]) : cmtEventLog();
}
ZoneStats* zoneOf(const CommentaryTask* t) {
    return t->data[5] ? static_cast<ZoneStats*>(t->data[5]) : cmtZoneStats();
}
const CommentaryMatchInfo* infoOf(const CommentaryTask* t) {
    return t->data[1] ? static_cast<const CommentaryMatchInfo*>(t->data[1]) : cmiGet();
}
const LeadTracker* leadOf(const CommentaryTask* t) {
    return t->data[2] ? static_cast<const LeadTracker*>(t->data[2]) : cmtLeadTracker();
}

bool altLanguage() { return cmtLanguageIs(1, {5, 6}) != 0; }

// Stays 0 if the query writes nothing.
u32 countA(u32 actor) {
    u32 a = 0;
    cmqGetActorCountA(&a, actor);
    return a;
}

// The actor supplies only the direction: the point is the run vector's, mirrored to his side.
// Offender and victim therefore give different views of one place.
void scaledPoint(u32 actor, f32* x, f32* z) {
    f32 p[3] = {};
    cmqGetRunVector(p);
    *x = cmqScaleBySide(actor, 1, p[0]);
    *z = cmqScaleBySide(actor, 1, p[2]);
}

// Takes over the parent's priority. The result can be null, so callers test it before setting
// parameters.
CommentaryTask* spawn(u32 id, CmtTaskFn fn, const CommentaryTask* from) {
    return cmtSpawnLine(id, fn, from->priority, from, &kTag);
}

u8 kindByte() { return gmoCommentaryKind()[0]; }

// The victim's injury: 0 none, 1 light, 2 serious.
s32 injuryOf(u32 actor) {
    const u8* rec = nullptr;
    s32 level = 0;
    if (cmqGetActorInjuryRecord(&rec, actor) && rec) cmqGetInjuryLevel(&level, rec);
    return level;
}

// Rule 6 of the foul class: the offender came in from behind the victim.
bool fromBehind(u32 o, u32 v) {
    if (!cmqIsActorInState(o, 13)) return false;
    const u16 oh = cmqGetActorHeading(o, 0);
    const u16 vf = cmqGetActorFacing(v), vh = cmqGetActorHeading(v, 0);
    // The offender's stored angle towards the victim; the remainder by 23 keeps both indexes
    // inside the actor tables.
    const u16 stored = mchActor(o % 23)->angleTo[v % 23];
    // All three differences must be below 0x3000, which is 12288 or 67.5 degrees with 65536 as a
    // full turn. One angle out of line is enough to reject the foul.
    return gmoAngleDiff(vf, oh) < 0x3000 && gmoAngleDiff(vh, oh) < 0x3000 && gmoAngleDiff(vf, stored) < 0x3000;
}

}  // namespace

FoulRecord* cmtFoulRecord() { return &F; }
// levels holds a pair for each team, the current level and then the previous one: team 1 uses
// indexes 2 and 3. A team above 1, such as the 255 of a reset record, reads as 0.
s32 cmtFoulLevel(const FoulRecord* f, u32 team) { return team < 2 ? f->levels[2 * team] : 0; }
s32 cmtFoulPrevLevel(const FoulRecord* f, u32 team) { return team < 2 ? f->levels[2 * team + 1] : 0; }
f32 cmtFoulWindowLow() { return gWindowLow; }
f32 cmtFoulWindowLate() { return gWindowLate; }
f32 cmtFoulWindowHigh() { return gWindowHigh; }

// Kind 1 resets the match-long values, kind 2 the levels and kind 3 the zone; kinds 2 and 3 leave
// the lost-player history alone. Any kind, even an unknown one, also sets the windows for the
// current language.
int cmtFoulRecordResetOf(FoulRecord* f, int kind) {
    if (kind == 1) {
        f->lostMinute = f->prevLostMinute = f->lostTeam = f->prevLostTeam = 255;
        f->lostLevel = f->prevLostLevel = 1;
        f->repeatLevel2 = 0;
        f->zone = 1;
        f->team = f->userSide = f->offender = f->victim = 255;
        f->deepLowLevel = 0;
        std::memset(f->levels, 0, sizeof f->levels);
        std::memset(f->lostByPeriod, 0, sizeof f->lostByPeriod);
        for (FouledEntry& e : f->fouledList) e = {255, 255, 0};
    } else if (kind == 2) {
        f->deepLowLevel = 0;
        std::memset(f->levels, 0, sizeof f->levels);
    } else if (kind == 3) {
        f->deepLowLevel = 0;
        f->zone = 1;
    }
    const bool alt = altLanguage();
    gWindowLow = alt ? 0.0f : 1.0f;
    // In the alternative language this equals the high window, so the second late bit in
    // cmtFoulWait cannot be set there: a delay would have to be above and below 4 at once.
    gWindowLate = alt ? 4.0f : 3.0f;
    gWindowHigh = 4.0f;
    return 1;
}

void cmtFoulRecordReset(int kind) { cmtFoulRecordResetOf(&F, kind); }

void cmtFoulWatchStart(void* const* block) {
    CommentaryTask* t = cmtTaskCreate(5, cmtFoulWait, 3, &kTag);
    if (!t) return;
    // The order is fixed by the helpers above: log 0, match info 1, lead tracker 2, record 4, zone
    // stats 5. Slot 3 stays empty here; cmtFoulStoppage uses that slot on the break tasks it
    // starts.
    void* slots[8] = {cmtEventLog(), block[0], cmtLeadTracker(), nullptr, &F, cmtZoneStats(), cmtEventLog(),
                      cmtZoneStats()};
    cmtTaskLoadData(t, slots);
}

// Bytes 0 and 1 both give level 1, and 2 to 4 give themselves. Above 4 it returns 0 and leaves
// *out untouched, which is why callers preset it to 1.
int cmtFoulDecisionLevel(s32* out) {
    const u8 d = gmoMatchState()->decision;
    if (d > 4) return 0;
    *out = d < 2 ? 1 : d;
    return 1;
}

int cmtFoulRecordDecision(FoulRecord* f) {
    s32 level = 1;
    if (!cmtFoulDecisionLevel(&level)) return 0;   // no level for a byte above 4
    const u32 t = f->team;
    if (t > 1) return 0;
    // The old level must be moved aside before the new one is stored. Two fouls in a row at level
    // 2 leave the pair 2, 2 and set repeatLevel2; 2 followed by 3 clears it.
    f->levels[2 * t + 1] = f->levels[2 * t];
    f->levels[2 * t] = level;
    f->repeatLevel2 = level == 2 && f->levels[2 * t + 1] == 2 ? 1 : 0;
    // A player counts as lost at level 4, or at level 3 when his count A is 2. The last two losses
    // are kept, so the newer one is shifted down first.
    if (level == 4 || (level == 3 && countA(f->offender) == 2)) {
        f->prevLostMinute = f->lostMinute;
        f->lostMinute = cmqGetMatchMinute();
        f->prevLostTeam = f->lostTeam;
        f->lostTeam = u8(t);
        f->prevLostLevel = f->lostLevel;
        f->lostLevel = u8(level);
        const u8 p = cmqGetPeriod();
        if (p < 4) f->lostByPeriod[t][p]++;
    }
    return 1;
}

// The first matching rule wins and the order is not that of the numbers: 9 is tried before 5, and
// 8 before 7. Moving a test changes the class of fouls that meet several. 0 means that none
// matched.
s32 cmtFoulClass(u32 o, u32 v, const void* zoneStats) {
    const MatchRunState& r = gwbGet()->run;
    const u8 vs = cmqGetActorSide(v) & 1, os = cmqGetActorSide(o) & 1;
    const f32 a = r.sideLineB[vs], b = r.sideValues[os];
    const MatchActor* va = mchActor(v % 23);
    if (std::fabs(a - b) < 1280.0f && va->pos[0] == a) return 1;
    if ((cmqGetActorAbility6(v) & 0x7f) > 90) return 2;
    u8 code = 255;
    cmqGetActorPositionCode(&code, v);
    const f32 sf = f32(va->sideFactor);
    if (code == 0 && cmtInOwnBox(va->pos[0] * sf, va->pos[2] * sf)) return 3;
    const u32 ca = countA(o);
    if (ca == 1 || ca == 2) return 4;
    const u8 ot = cmqGetActorTeam(o);
    const ZoneStats* z = static_cast<const ZoneStats*>(zoneStats);
    // The team is checked before it is used as an index, and the zone stats and setup before they
    // are read. cmtFoulWait has already set mark 8 for this foul when it calls here.
    if (cmqGetPeriod() == 1 && ot < 2 && z &&
        mstSetup() && s32(mstSetup()->commentaryOption) < cmqGetTeamStat14(0) + cmqGetTeamStat14(1) &&
        cmtMarkInterval(z, 8, ot) < cmtFrames(15)) return 9;
    if (fromBehind(o, v)) return 5;
    f32 p[3] = {};
    cmqGetRunVector(p);
    if (cmtInAttackBox(p[0] * sf, p[2] * sf)) return 8;
    if (cmqIsActorInState(v, 2)) return 7;
    return 0;
}

// The low bits have two meanings. If any test on the place of the foul holds, they are returned
// with the top bit set; otherwise the same bits are refilled from the match situation with the top
// bit clear. cmtSayFoulFlags uses that bit to tell them apart.
u32 cmtFoulFlags(CommentaryTask* t) {
    FoulRecord* f = recOf(t);
    const u32 o = f->offender;
    f32 x = 0, z = 0;
    scaledPoint(o, &x, &z);
    const f32 lineX = cmqGetSideLineActorX(o);
    const f32 a = cmqScaleBySide(o, 1, lineX);
    const u8 line = cmqGetActorLine(o);
    u32 w = 0;
    if (f->zone == 5 && (x < -9497.0f || z > 4904.0f) && line != 0) w |= 2;
    if (f->zone == 5 && std::fabs(x) < std::fabs(lineX)) w |= 4;
    if (std::fabs(a - x) < 1024.0f && line != 0) w |= 8;
    if (f->attackNear) w |= 0x10;
    if (std::fabs(z) < 2344.0f && f->zone == 4) w |= 0x20;
    if (w & 0x3f) return w | 0x80000000u;
    const LeadTracker* lead = leadOf(t);
    const u32 team = f->team;
    if (f->lostMinute < 16 && cmtFoulLevel(f, team) == 4) w = 2;
    s32 rule = 0;
    cmiSideRuleValue(&rule, infoOf(t), team);
    const s32 agg = team < 2 ? cmtLeadAggCode(lead, team) : 0;
    if (rule > 4 && agg > 13) w |= 4;
    if ((f->zone == 4 || f->zone == 5) && cmqGetMatchMinute() >= 80 && agg == 16) w |= 8;
    if (team < 2) {
        const s32* c = logOf(t)->chanceTimes[team];
        // Wants three times with both gaps under cmtFrames(5); a first entry of 0xabababab does
        // not count as a time.
        if (c[0] != s32(0xabababab) && c[2] - c[1] < cmtFrames(5) && c[1] - c[0] < cmtFrames(5)) w |= 0x10;
    }
    // 0x20 is added unconditionally, so the second meaning never returns an empty set.
    return w | 0x20;
}

namespace {

FouledEntry* findFouled(FoulRecord* f, u8 team, u8 slot) {
    // Bounded by the capacity as well as by the count, so a count that is too large cannot lead
    // past the array.
    for (u32 i = 0; i < f->fouledCount && i < kFouledEntries; ++i)
        if (f->fouledList[i].team == team && f->fouledList[i].slot == slot) return &f->fouledList[i];
    return nullptr;
}

// A new entry with count 1; 0 when the list is full: the sixth player is not kept.
int addFouled(FoulRecord* f, u8 team, u8 slot) {
    if (f->fouledCount >= kFouledEntries) return 0;
    f->fouledList[f->fouledCount++] = {team, slot, 1};
    return 1;
}

}  // namespace

int cmtFouledListAdd(FoulRecord* f, u8 team, u8 slot) {
    if (FouledEntry* e = findFouled(f, team, slot)) {
        // Stops at 255, because one more would wrap the byte to 0 and the player would look as if
        // he had never been fouled.
        if (e->count < 255) e->count++;
        return 1;
    }
    return addFouled(f, team, slot);
}

int cmtFoulWait(CommentaryTask* t) {
    if (!cmqMatchCondKH()) return 0;
    cmtSetSituation(11, 1);
    *cmtFoulFollowFlag() = 0;
    // When this condition already holds, nothing is gathered and the stoppage step works with the
    // record as it stands.
    if (!gmoMatchCondH()) {
        FoulRecord* f = recOf(t);
        ZoneStats* z = zoneOf(t);
        CommentaryEventLog* log = logOf(t);
        cmtRestartWhenStopped(32, log, 4);
        f->offender = cmqGetEventActor(nullptr, 1);
        f->victim = cmqGetEventActor(nullptr, 2);
        cmtGetContext()->sayActorB = f->offender;
        f->team = cmqGetActorTeam(f->offender);
        const u8 team = f->team;
        cmtMark(z, 8, team, 2);
        // Flipping the low bit names the other team: 0 becomes 1 and 1 becomes 0.
        cmtUserSide(&f->userSide, 3, u8(team ^ 1));
        f32 x = 0, z0 = 0;
        scaledPoint(f->offender, &x, &z0);
        // The zones are tested from the offender's own goal outwards and the first match counts,
        // so a point in his box is 5 even if it also lies deep in his half. Zone 5 is what later
        // selects the penalty.
        f->zone = cmtInOwnBox(x, z0) ? 5 : cmtDeepInOwnHalf(f->offender, x, z0) ? 4 : cmtInBuildUp(x, z0) ? 3 : 2;
        f->attackNear = 0;
        const u8 first = cmqGetLinkedActorB(f->victim);
        // Looks through the eleven actors that start at the victim's linked actor and stops at the
        // first one that qualifies.
        for (u32 i = 0; i < 11; ++i) {
            f32 ax = 0, az = 0;
            cmtActorXZ(first + i, &ax, &az);
            if (cmtInAttackThird(ax, az) && f32(cmqGetActorMetric(first + i)) < 3211264.0f) {
                f->attackNear = 1;
                break;
            }
        }
        if (team < 2) f->foulMinute[team] = cmqGetMatchMinute();
        const s32 d = s32(cmtActiveFrames(z)) - log->clearWord;
        CmtTaskFn line = cmtSayFoulGiven;
        // A clearWord of 0 means there is no earlier moment to measure from. With windows 1, 3 and
        // 4, a delay of cmtFrames(2) sets only bit 1, cmtFrames(3.5) sets both bits, and
        // cmtFrames(5) gets the ordinary line.
        if (cmtFrames(gWindowLow) < d && d < cmtFrames(gWindowHigh) && log->clearWord != 0) {
            *cmtFoulLateBits() |= 1;
            if (d > cmtFrames(gWindowLate)) *cmtFoulLateBits() |= 2;
            line = cmtFoulLateTask;
        }
        if (!altLanguage()) cmtSayEvent0(cmtBusyFor(24000));
        const s32 cls = cmtFoulClass(f->offender, f->victim, z);
        if (CommentaryTask* n = spawn(0x80000029, line, t)) cmtTaskSetParam(n, 0, cls);
        // Kept in the task's own parameter too, because cmtFoulStoppage hands it to the marker
        // task later.
        cmtTaskSetParam(t, 0, cls);
        // Must come before the next two steps: cmtFoulFlags and deepLowLevel both read the level
        // stored here.
        cmtFoulRecordDecision(f);
        f->flags = cmtFoulFlags(t);
        f->deepLowLevel = f->zone == 4 && cmtFoulLevel(f, team) < 3 ? 1 : 0;
    }
    cmtTaskSetNext(t, cmtFoulStoppage, &kTag);
    return 1;
}

// Moves the phase by at most one step a pass. 1 and 2 are the early and late part of the decision,
// 3 follows gmoMatchCondB, and 4 is reached from 1 at level 1 or from 2 at any level. 5 can be
// entered only from 3 or 4, and it lets cmtFoulStoppage start the set-piece task.
int cmtFoulPhaseUpdate(FoulRecord* f) {
    const s32 k = cmtFoulLevel(f, f->team);
    if (cmqIsPlayRunning()) {
        f->phase = 1;
    } else if (gmoMatchCondF()) {
        // Counts passes under gmoMatchCondF alone. For kinds 5, 7 and 9, passes 1 to 150 stay in
        // phase 1 and pass 151 enters phase 2. A level of 0 with kinds 1 to 3 leaves the phase as
        // it was.
        const s32 c = ++f->phaseCount;
        switch (kindByte()) {
        case 1: case 2: case 3:
            if (k == 1) f->phase = c < 151 ? 1 : 2;
            else if (k == 2) f->phase = gmoStopCondA() ? 2 : 1;
            else if (k == 3 || k == 4) f->phase = gmoMatchCondE() ? 2 : 1;
            break;
        case 4: f->phase = gmoMatchCondC() ? 2 : 1; break;
        case 5: case 7: case 9: f->phase = c < 151 ? 1 : 2; break;
        case 6: f->phase = gmoStopCondA() ? 2 : 1; break;
        case 8: f->phase = gmoMatchCondD() ? 2 : 1; break;
        default: break;
        }
    } else if (gmoMatchCondB()) {
        f->phase = 3;
    } else if ((f->phase == 3 || f->phase == 4) && (gmoStopCondB() || gmoMatchCondN())) {
        f->phase = 5;
    } else if (f->phase == 1 && k == 1) {
        f->phase = 4;
    } else if (f->phase == 2) {
        f->phase = 4;
    }
    return 1;
}

int cmtFoulStoppage(CommentaryTask* t) {
    FoulRecord* f = recOf(t);
    // Read once, so that a line queued during this pass does not change the later decisions of the
    // same pass.
    const int b = cmtIsBusy();
    cmtSetSituation(14, cmqIsReplayActive() ? 1 : 0);
    s32 lineFlags = cmtTaskGetParam(t, 1);
    if (!b && cmtGetSituation(14) && cmtGetSituation(11) && !cmtGetSituation(10) && !(lineFlags & 0x20)) {
        if (CommentaryTask* m = spawn(0x8000002c, cmtFoulMarkerEnd, t)) cmtTaskSetParam(m, 0, cmtTaskGetParam(t, 0));
        cmtTaskSetParam(t, 1, lineFlags |= 0x20);
    }
    if (!cmtGetSituation(10)) {
        cmtFoulPhaseUpdate(f);
        if (altLanguage()) cmtFoulLinesAlt(t, b);
        else cmtFoulLines(t, b);
    }
    // Read again because the line functions set bits in parameter 1 themselves and the local copy
    // is out of date.
    lineFlags = cmtTaskGetParam(t, 1);
    // In a special match the task ends for good instead of returning to the wait. The ordinary
    // schedule first has to reach 0x200; the alternative one ends at once.
    if (cmqIsSpecialMatch() && (altLanguage() || (lineFlags & 0x200))) {
        cmtSetSituation(11, 0);
        cmtSetSituation(22, 1);   // a forced result
        cmtTaskEnd(t);
        return 1;
    }
    u32 id = 0;
    CmtTaskFn fn = nullptr;
    if (cmtPickBreakTask(&t->params[3], &id, &fn) && fn) {
        if (CommentaryTask* n = spawn(id, fn, t)) {
            // The child gets a pointer into this task's own parameters, so it depends on this task
            // staying alive.
            cmtTaskSetData(n, &t->params[3], 3);
            cmtTaskSetParam(n, 0, 4);
        }
        cmtTaskSetParam(t, 1, 5);
    } else if (cmtTaskGetParam(t, 2) == 0 && !b && f->phase == 5) {
        // Parameter 2 remembers the id started, which keeps the set-piece task to one per
        // stoppage; 41 is also looked for after the restart, so that only a free kick gets an
        // outcome line.
        const bool penalty = f->zone == 5;
        cmtTaskSetParam(t, 2, penalty ? 58 : 41);
        CommentaryTask* n = spawn(penalty ? 58 : 41, penalty ? cmtPenaltyWatch : cmtFreeKickWatch, t);
        if (n && !penalty) cmtTaskDelay(n, 10);
    }
    if (cmqMatchCondKH()) return 0;
    cmtSetSituation(11, 0);
    cmtTaskKillById(41);
    if (cmtTaskGetParam(t, 2) == 41) {
        if (CommentaryTask* n = spawn(42, cmtSayFreeKickOutcome, t)) {
            cmtTaskSetParam(n, 0, 0);
            cmtTaskSetParam(n, 1, 5);
            cmtTaskSetParam(n, 2, 2);
        }
    }
    cmtInstallLateTriggers();
    // Clears the line flags, the started id and the break state, or the next foul would find its
    // lines already marked as said. Parameter 0 is left for the next foul to overwrite.
    for (u32 i = 1; i < 4; ++i) cmtTaskSetParam(t, i, 0);
    f->phaseCount = 0;
    cmtTaskSetNext(t, cmtFoulWait, &kTag);
    return 1;
}

// Two steps, each taken once: 0x100 for what was seen, then 0x200 for the verdict. While speech is
// busy neither flag is set, so a line is put off and not lost.
int cmtFoulLines(CommentaryTask* t, int busy) {
    if (busy || cmqIsPlayRunning()) return 0;
    s32 fl = cmtTaskGetParam(t, 1);
    if (!(fl & 0x100)) {
        if (gmoMatchCondF()) {
            cmtTaskSetParam(t, 1, fl | 0x100);
            cmtSayFoulSeen(t);
        }
        return 1;
    }
    if (!(fl & 0x200) && gmoMatchCondE()) {
        // Set even in a special match, where no verdict is spoken, because cmtFoulStoppage waits
        // for this bit before it ends the task.
        cmtTaskSetParam(t, 1, fl | 0x200);
        if (!cmqIsSpecialMatch()) {
            if (*cmtFoulFollowFlag()) spawn(0x80000057, cmtSayFoulFollowUp, t);
            else spawn(0x80000056, cmtSayFoulVerdict, t);
        }
    }
    return 0;
}

namespace {

void sayShort124(CommentaryTask* t) {
    FoulRecord* f = recOf(t);
    const s32 k = cmtFoulLevel(f, f->team);
    CmtLine s(4, f->team);
    s.bit(0, k >= 2);
    s.bit(1, k == 3);
    s.bit(2, gmoFoulAnswerA() != 0);
    s.bit(3, kindByte() != 9);
    s.say(124);
}

}  // namespace

// The phase selects the group of lines and a bit in parameter 1 marks each as started. In phase 2
// the order is 0x8, 0x10, 0x2, one step a pass and only while nothing is being said.
int cmtFoulLinesAlt(CommentaryTask* t, int busy) {
    if (!cmqMatchCondKH()) return 0;
    FoulRecord* f = recOf(t);
    s32 fl = cmtTaskGetParam(t, 1);
    // Updates the local copy and the parameter together, so a second bit set in the same pass
    // keeps the first.
    auto setFlag = [&](s32 bit) { cmtTaskSetParam(t, 1, fl |= bit); };
    switch (f->phase) {
    case 1:
        if (!(fl & 0x1)) {
            if (CommentaryTask* n = spawn(0x80000055, cmtSayFoulDelayed, t)) cmtTaskDelay(n, 30);
            setFlag(0x1);
        }
        if (!(fl & 0x80) && f->phaseCount >= 3) {
            sayShort124(t);
            setFlag(0x80);
        }
        return 0;
    case 2:
        if (busy) return 0;
        // Catches up on the short line if phase 1 ended before the count reached 3; the shared bit
        // 0x80 prevents a repeat.
        if (!(fl & 0x80) && f->phaseCount >= 3) {
            sayShort124(t);
            setFlag(0x80);
        }
        if (!(fl & 0x8)) {
            spawn(0x80000059, cmtSayFouledAgain, t);
            setFlag(0x8);
        } else if (!(fl & 0x10)) {
            spawn(0x8000005a, cmtSayOffenderFouled, t);
            setFlag(0x10);
        } else if (!(fl & 0x2)) {
            spawn(0x80000056, cmtSayFoulVerdictAlt, t);
            setFlag(0x2);
            if (cmtFoulLevel(f, f->team) >= 3) spawn(0x80000058, cmtSayFoulFlags, t);
        }
        return 0;
    case 3:
        if (!busy && !(fl & 0x40)) {
            spawn(0x8000005a, cmtFoulPhase3Mark, t);
            setFlag(0x40);
        }
        return 0;
    default: return 1;
    }
}

int cmtSayFoulSeen(CommentaryTask* t) {
    FoulRecord* f = recOf(t);
    const s32 k = cmtFoulLevel(f, f->team);
    const u32 a = countA(f->offender);
    const s32 inj = injuryOf(f->victim);
    const u8 g = kindByte();
    const bool hurt = inj > 0 || g == 5;
    // The first line, this one and the verdict use the same 78-bit layout but fill separate
    // ranges: 0 to 40, 43 to 59 and 60 to 77.
    CmtLine s(78, f->team);
    s.bit(43, k < 3);
    s.bit(44, f->zone == 5);
    for (s32 b : {45, 48, 55}) s.bit(b, hurt);
    for (s32 b : {46, 49}) s.bit(b, !hurt);
    s.bit(47, f->zone != 5);
    s.bit(50, g == 6);
    s.bit(51, cmqIsCommentaryKindInSet() != 0);
    s.bit(52, g == 8);
    s.bit(53, g == 7);
    s.bit(54, k > 2);
    s.bit(56, f->zone == 5);
    s.bit(57, k == 4);
    // Bits 57 to 59 exclude each other. Level 3 with a count A of neither 1 nor 2 sets none of
    // them.
    s.bit(58, k == 3 && a == 2);
    s.bit(59, k == 3 && a == 1);
    return s.say(124);
}

int cmtSayFoulVerdict(CommentaryTask* t) {
    FoulRecord* f = recOf(t);
    const s32 k = cmtFoulLevel(f, f->team);
    const u32 a = countA(f->offender);
    const s32 inj = injuryOf(f->victim);
    CmtLine s(78, f->team);
    s.bit(60, k > 2);
    s.bit(61, inj > 0);
    // Several bits carry the same answer here, so all bits of a group must be changed together.
    for (s32 b : {62, 74}) s.bit(b, f->zone != 5);
    for (s32 b : {63, 71, 75}) s.bit(b, k == 4);
    for (s32 b : {64, 72, 76}) s.bit(b, k == 3 && a == 2);
    for (s32 b : {65, 73, 77}) s.bit(b, k == 3 && a == 1);
    s.bit(66, inj == 0);
    s.bit(70, f->zone == 5);
    return s.sayAndEnd(72, t);
}

int cmtSayFoulFollowUp(CommentaryTask* t) {
    cmtFoulFollowLine(recOf(t));
    cmtTaskEnd(t);
    return 1;
}

int cmtSayFoulDelayed(CommentaryTask* t) {
    FoulRecord* f = recOf(t);
    const s32 k = cmtFoulLevel(f, f->team);
    f32 vx = 0, vz = 0;
    cmtActorXZ(f->victim, &vx, &vz);
    CmtLine s(9, f->team);
    s.bit(0, f->zone != 5);
    s.bit(1, countA(f->offender) == 2);
    s.bit(2, cmqIsGoalkeeper(f->victim) && cmtInOwnBox(vx, vz));
    s.bit(3, k == 2 || k == 3);
    s.bit(4, gmoFoulAnswerB() != 0);
    s.bit(8, k > 1);
    return s.sayAndEnd(71, t, 0);
}

int cmtSayFoulFlags(CommentaryTask* t) {
    FoulRecord* f = recOf(t);
    const u32 w = f->flags;
    const CommentaryMatchInfo* info = infoOf(t);
    const bool sp = cmiActorIsSpotlightOpponent(info, f->offender) != 0;
    const bool ss = cmiActorIsSpotlightSide(info, f->offender) != 0;
    const bool top = (w & 0x80000000u) != 0;
    CmtLine s(13, f->team);
    // The mask drops the top bit. Flags 0x80000012 set bits 0, 2, 5, 8 and 11, and bit 1 unless
    // the offender is a spotlight opponent; plain 0x20 sets bits 0 and 6, and bit 7 unless he is
    // on the spotlight side.
    s.bit(0, w & 0x3f);
    s.bit(1, top && !sp);
    for (s32 b : {2, 8}) s.bit(b, w & 2);
    for (s32 b : {3, 9}) s.bit(b, w & 4);
    for (s32 b : {4, 10}) s.bit(b, w & 8);
    for (s32 b : {5, 11}) s.bit(b, w & 0x10);
    s.bit(6, w & 0x20);
    s.bit(7, !top && !ss);
    return s.sayAndEnd(154, t);
}

int cmtSayFouledAgain(CommentaryTask* t) {
    FoulRecord* f = recOf(t);
    const u8 g = kindByte();
    u8 team = 255, slot = 255;
    cmqGetActorTeamSlot(&team, &slot, f->victim);
    // Only a kind-8 stoppage counts a player again; any other adds him anew.
    if (g == 8) cmtFouledListAdd(f, team, slot);
    else addFouled(f, team, slot);
    s32 k = 1;
    cmtFoulDecisionLevel(&k);
    CmtLine s(9, f->team);
    s.bit(1, k < 3 && g == 4);
    s.bit(2, g == 6);
    s.bit(3, f->repeatLevel2);
    s.bit(5, g == 5);
    s.bit(6, g == 7);
    s.bit(7, g == 8);
    s.bit(8, g == 9);
    return s.sayAndEnd(155, t);
}

int cmtSayOffenderFouled(CommentaryTask* t) {
    FoulRecord* f = recOf(t);
    if (kindByte() == 8) {
        u8 team = 255, slot = 255;
        cmqGetActorTeamSlot(&team, &slot, f->offender);
        // Looks up the offender among the fouled players, so the count tells how often he was on
        // the receiving end. A player who is not listed counts 0 and sets neither count group.
        const FouledEntry* entry = findFouled(f, team, slot);
        const u32 c = entry ? entry->count : 0;
        const u8 e = cmqGetActorAbilityBits(f->offender);
        static const u8 kChoice[4] = {4, 1, 2, 3};
        const u32 ch = u32(gmoFoulChoice(8));
        // Choices 0 to 3 become 4, 1, 2 and 3. The unsigned cast turns a negative choice into a
        // huge number, which falls to 0 like anything above 3.
        const u8 fc = ch < 4 ? kChoice[ch] : 0;
        CmtLine s(17, f->team);
        s.bit(1, fc == 2);
        s.bit(9, fc == 3);
        for (s32 b : {2, 10}) s.bit(b, e != 0);
        for (s32 b : {6, 14}) s.bit(b, e == 0);
        for (s32 b : {3, 7, 11, 15}) s.bit(b, c >= 2);
        for (s32 b : {4, 12}) s.bit(b, c == 1);
        s.say(156);
    }
    cmtTaskEnd(t);
    return 1;
}

int cmtFoulMarkerEnd(CommentaryTask* t) {
    cmtTaskEnd(t);
    return 1;
}

int cmtSayFoulGiven(CommentaryTask* t) {
    FoulRecord* f = recOf(t);
    const CommentaryMatchInfo* info = infoOf(t);
    const LeadTracker* lead = leadOf(t);
    const u32 v = f->victim, team = f->team;
    f32 bx = 0, bz = 0;
    scaledPoint(v, &bx, &bz);
    const bool box = cmtInAttackBox(bx, bz) != 0;
    const bool third = cmtInAttackThird(bx, bz) != 0, mid = cmtInAttackMiddle(bx, bz) != 0;
    const s32 agg = team < 2 ? cmtLeadAggCode(lead, team) : 0;
    s32 rule = 0;
    cmiSideRuleValue(&rule, info, f->userSide);
    // userSide was derived from the team opposite the offender's, so this compares that result
    // with the offender's own team.
    const bool same = team == f->userSide;
    const s32 k = cmtFoulLevel(f, team);
    cmtSayEvent1(box && cmtBusyFor(24000));
    f32 vx = 0, vz = 0;
    cmtActorXZ(v, &vx, &vz);
    CmtLine s(78, u8(team));
    s.bit(0, box || cmtEndsWithin(24000));
    s.bit(1, box);
    s.bit(5, !box);
    s.bit(2, cmqGetPeriod() == 1 && cmqGetCountdown() == 0 && agg == 13);
    // Bits 3 and 8 overlap in a band of 512 around the box edge: x 9200 with z 0 is outside 9497
    // but beyond 8985, and sets both.
    s.bit(3, bx < 9497.0f || std::fabs(bz) > 4904.0f);
    s.bit(8, bx > 8985.0f && std::fabs(bz) < 5416.0f);
    s.bit(39, bx > 4488.3335f);
    s.bit(4, cmqIsActorState20(v) != 0);
    s.bit(13, cmqIsActorPairMotion(f->offender, v) != 0);
    s.bit(6, cmiActorIsSpotlightSide(info, v) != 0);
    s.bit(7, gmoMatchState()->decisionFlag == 1 && cmtBallGoesIn(evsFramesFor60Hz(224), 6));
    s.bit(9, third || mid);
    s.bit(10, cmqGetTeamStat14(0) + cmqGetTeamStat14(1) == 0 && !cmtDeepInOwnHalf(f->offender, bx, bz) && k < 2);
    s.bit(12, !third && !mid && fromBehind(f->offender, v));
    s.bit(14, cmqGetActorLine(v) == 0 && cmtInOwnBox(vx, vz));
    s.bit(15, f->zone == 5);
    s.bit(16, rule > 4 && agg >= 10 && agg <= 16);
    for (s32 b : {17, 23, 29}) s.bit(b, !same);
    for (s32 b : {19, 24, 28}) s.bit(b, same);
    // The range check comes first because only teams 0 and 1 have an opposite number that can be
    // looked up.
    s.bit(22, team < 2 && cmtLeadNextAggCode(lead, team ^ 1) == 13);
    s.bit(38, k < 3);
    s.bit(40, k > 2);
    return s.sayAndEnd(57, t);
}

// A caution count that reaches the competition's code brings a ban, in the
// competitive kinds only; a competition without a code bans no one.
bool cmtFoulBansNow(const CommentaryMatchInfo* info, u32 cautions) {
    if (!info || info->leagueClass == 6) return false;
    const s32 k = info->kind;
    if (k != 6 && k != 8 && (k < 11 || k > 13)) return false;
    const u8 code = gwbGameMode() == GAME_MODE_CAREER ? mdaCompetitionCodeA(info->competition)
                                                      : mdaCompetitionCodeB(info->competition);
    // Tests equality, not a minimum: with a code of 3, the third caution gives true and the fourth
    // gives false.
    return code != 0 && cautions == code;
}

int cmtSayFoulVerdictAlt(CommentaryTask* t) {
    FoulRecord* f = recOf(t);
    const CommentaryMatchInfo* info = infoOf(t);
    const u32 o = f->offender, v = f->victim, team = f->team;
    // Takes the level from the match state instead of the record; the preset 1 stands if the byte
    // gives none.
    s32 k = 1;
    cmtFoulDecisionLevel(&k);
    u32 a = 0, b = 0, sum = 0;
    cmqGetActorCountA(&a, o);
    cmqGetActorCountB(&b, o);
    cmqGetActorCountSum(&sum, o);
    s32 st16[2] = {}, st17[2] = {};
    for (u32 i = 0; i < 2; ++i) {
        cmqGetTeamStat16(&st16[i], i);
        cmqGetTeamStat17(&st17[i], i);
    }
    u32 n = 0;
    const u8 first = cmqGetLinkedActorB(o);
    // Counts how many of the offender's eleven have a non-zero match byte. A result of 9 sets bits
    // 17 and 21, and 11 sets none of the group.
    for (u32 i = 0; i < 11; ++i) n += cmqGetActorMatchByte(first + i) != 0;
    const bool pen = f->zone == 5;
    const bool ban = cmtFoulBansNow(info, sum);
    s32 cs = 0;
    cmiPlayerCompStat(&cs, info, o);
    const s32 own16 = team < 2 ? st16[team] : 0;
    f32 vx = 0, vz = 0;
    cmtActorXZ(v, &vx, &vz);
    const bool keeperInBox = cmqIsGoalkeeper(v) && cmtInOwnBox(vx, vz);
    CmtLine s(60, u8(team));
    s.bit(0, k > 1);
    s.bit(1, a || b);
    s.bit(2, k == 3 && a == 1);
    s.bit(3, f->zone == 4);
    s.bit(4, a == 2);
    s.bit(5, k == 3 && f->lostLevel == f->prevLostLevel);
    s.bit(9, b != 0);
    s.bit(16, a == 2 || b != 0);
    s.bit(10, k == 3 && st16[0] + st16[1] + st17[0] + st17[1] == 1 && pen);
    s.bit(11, keeperInBox && k > 2);
    s.bit(12, cmqIsGoalkeeper(o) && k == 4);
    s.bit(17, n != 11);
    s.bit(18, n == 10);
    s.bit(21, n == 9);
    s.bit(22, n == 8);
    s.bit(23, n == 7);
    s.bit(19, cmqGetMatchMinute() < 16);
    s.bit(24, !cmiActorIsSpotlightOpponent(info, v));
    s.bit(33, k == 3 && own16 >= 2 && own16 <= 6 && pen);
    // Gives each count from 2 to 6 its own bit, so 4 sets bit 37. The loop over sum below works
    // the same way from bit 44: a sum of 4 sets bit 46.
    for (s32 i = 0; i < 5; ++i) s.bit(35 + i, own16 == 2 + i);
    s.bit(41, k == 3 && ban && pen);
    for (s32 bit : {53, 54}) s.bit(bit, ban);
    for (s32 i = 0; i < 4; ++i) s.bit(44 + i, sum == u32(2 + i));
    s.bit(48, sum == 8);
    s.bit(49, sum == 12);
    s.bit(55, sum == 11);
    for (u32 i = 0; i < 3; ++i) s.bit(50 + s32(i), cs > 0 && sum == i + 1);
    s.bit(57, cmiHasSpotlightTeam(info) != 0);
    return s.sayAndEnd(72, t);
}
