/*
 * Decides when a match player gets hurt, how badly, and what follows until he is treated or taken
 * off. An injury's kind, row and length look up a value, which gives a level from 0 to 2; healing
 * is taken off the length to get the current level. A contact fills the shared contact record and
 * adds load to both players, then the check on the second actor may draw an injury, rebuild his
 * abilities and set the down and injured records. While the down record is active, further checks
 * return at once, until treatment or a reset clears it. Fall motions, end of treatment and the
 * seven-player floor then work on the same player records.
 */
#include "match/injuries.h"

#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "match/effective_abilities.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "match/match_stats.h"
#include "match/match_users.h"
#include "match/squad_management.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "runtime/game_work.h"
#include "runtime/settings.h"

#include <cstring>
#include <initializer_list>

namespace {

// Rows are the record's row, columns the length left. Columns 0 to 2 are zero throughout, so a
// length below 3 has level 0 whatever the kind and row.
constexpr u16 kInjuryValue[6][6] = {
    {0, 0, 0, 2, 5, 10}, {0, 0, 0, 2, 5, 10}, {0, 0, 0, 5, 15, 30},
    {0, 0, 0, 7, 20, 60}, {0, 0, 0, 10, 30, 90}, {0, 0, 0, 30, 90, 180},
};

// Indexed by kind, 0 to 30. The factor can tip the level: row 3 at length 4 is 20, which stays
// level 1 for kind 8 (1.0) but becomes 24 and level 2 for kind 4 (1.2).
constexpr f32 kKindFactor[31] = {0.9f, 0.9f, 0.9f, 0.9f, 1.2f, 1.2f, 0.9f, 0.9f, 1.0f, 1.0f, 1.8f,
                                 1.8f, 1.1f, 1.1f, 1.1f, 1.1f, 1.1f, 1.1f, 1.1f, 1.1f, 1.0f, 1.0f,
                                 0.9f, 0.9f, 1.0f, 1.0f, 0.9f, 0.9f, 1.0f, 0.9f, 0.9f};

// The first count entries of rows and weights belong together. A row's chance is its weight over
// the sum of the weights, so the weights need no fixed total.
struct SeverityLine {
    u8 count;
    u8 rows[5];
    u8 weights[5];
};
constexpr SeverityLine kSeverity[4] = {
    {4, {0, 2, 4, 5}, {15, 6, 3, 1}},
    {4, {0, 1, 2, 5}, {15, 15, 6, 1}},
    {4, {0, 1, 2, 3}, {15, 15, 6, 5}},
    {5, {0, 1, 2, 3, 5}, {15, 15, 6, 5, 1}},
};

// Kinds 14 and up have no severity line: their row stays as it is.
const SeverityLine* severityOf(u8 kind) {
    switch (kind) {
    case 0: case 1: case 4: case 5: case 10: case 11: return &kSeverity[0];
    case 2: case 3: case 6: case 7: return &kSeverity[1];
    case 8: case 9: return &kSeverity[2];
    case 12: case 13: return &kSeverity[3];
    default: return nullptr;
    }
}

// Indexed by the top two bits of ability byte 28, so a higher ability adds less to the injury
// roll.
constexpr u8 kToleranceBonus[4] = {2, 1, 0, 0};
// Indexed by full level + 3 * current level: full 1 healed to 0 gives 7, full 2 healed to 0 gives
// 8, full 2 healed to 1 gives 9. The other pairs have no code.
constexpr u8 kCodesType3[9] = {0, 7, 8, 0, 0, 9, 0, 0, 0};

// Pairs of a motion and the frame in it at which the faller's action state changes.
constexpr u16 kFallMotions[7][2] = {{298, 62}, {365, 56}, {388, 20}, {595, 12}, {596, 44}, {670, 2}, {901, 0}};

InjuryWork gWork{};

MatchPlayer* playerOf(const MatchActor* a) { return a ? mchPlayer(a->team, a->slot) : nullptr; }

u32 matchTime() {
    const MatchRunState* r = mchRun();
    return gmoMatchClock(r->period, r->periodStepsLeft);
}

// The 11 actors of the actor's side: 1-11 when actor 1 plays for his team.
u32 firstActorOfTeam(u32 team) { return mchActor(1)->team == team ? 1 : 12; }

u32 inPlayOfTeam(u32 team) {
    u32 n = 0;
    const u32 first = firstActorOfTeam(team);
    for (u32 id = first; id < first + 11; ++id)
        if (const MatchPlayer* p = playerOf(mchActor(id)); p && p->inPlay) ++n;
    return n;
}

void setDown(DownRecord& d, const MatchActor* a) {
    d.active = 1;
    d.actor = a->id;
    d.team = a->team;
    d.slot = a->slot;
}

bool names(const DownRecord& d, u32 actor) { return d.active && d.actor == mchActorIndex(actor); }

// Raises healing until the current level is down to the allowed one, or healing has used up the
// length. Kind 8, row 3, length 5 is worth 60; with allowed level 0 it passes 20 and 7 and stops
// at healing 3, where the column is 2 and the value 0.
void heal(MatchPlayer* p) {
    InjuryRecord* r = &p->injury;
    while (mchInjuryLevelOf(r, 1) > p->injuryEvent.allowedLevel && r->healing < r->length) ++r->healing;
}

// The side's match squad, first n entries of its slot order.
template <class F> void forMatchSquad(F f) {
    const u32 n = mchMatchSquadSize();
    for (u32 team = 0; team < 2; ++team) {
        const SideTeamRecord* t = mtdSideTeam(int(team));
        if (!t) continue;
        for (u32 i = 0; i < n && i < 32; ++i)
            if (MatchPlayer* p = mchPlayer(team, t->order[i])) f(p);
    }
}

u32 liveGoals(u32 team) {
    return mssCountTeamStatIn(gmoEvBegin(), gmoEvEnd(), team, 0) + u32(mrlFirstLegGoals(int(team)));
}

}  // namespace

InjuryWork* mchInjuryWork() { return &gWork; }
void mchSetInjurySwitch(u8 on) { mchRun()->injurySwitch = on; }
u8 mchInjurySwitch() { return mchRun()->injurySwitch; }

// ---- the level rule

u32 mchInjuryValueAt(const InjuryRecord* r, int c) {
    // A missing record or an index outside the tables is worth 0, which the level rule reads as
    // unhurt.
    if (!r || r->kind > 30 || r->row > 5 || c < 0 || c > 5) return 0;
    return u16(u32(kKindFactor[r->kind] * f32(kInjuryValue[r->row][c])));
}

u32 mchInjuryValue(const InjuryRecord* r) { return r ? mchInjuryValueAt(r, r->length) : 0; }
u32 mchInjuryValueFifth(const InjuryRecord* r) { return mchInjuryValue(r) / 5; }

int mchInjuryLevelOf(const InjuryRecord* r, int current) {
    if (!r) return 0;
    // More healing than length would give a negative column; that counts as fully healed. Values 1
    // to 20 are level 1, anything above is level 2.
    const int c = current ? int(r->length) - int(r->healing) : int(r->length);
    const u32 v = c < 0 ? 0 : mchInjuryValueAt(r, c);
    return v == 0 ? 0 : v <= 20 ? 1 : 2;
}

int mchGetInjuryLevel(const InjuryRecord* r) { return mchInjuryLevelOf(r, 0); }

// Finds the shortest length whose value reaches the threshold, or 5 when none does. For kind 8,
// row 3 the values run 7, 20, 60, so a threshold of 15 gives 4. Threshold 0 gives a length that is
// itself worth 0.
int mchInjuryLengthFor(const InjuryRecord* r, u32 threshold, int flag) {
    if (threshold == 0) return flag ? 2 : 0;
    for (int c = 3; c <= 5; ++c)
        if (mchInjuryValueAt(r, c) >= threshold) return c;
    return 5;
}

int mchInjuryIsLengthTwo(const InjuryRecord* r) { return r && r->length == 2 ? 1 : 0; }
void mchInjurySetHealing(InjuryRecord* r, u8 value) {
    if (r) r->healing = value;
}

int mchInjuryCode(const InjuryRecord* r, int type) {
    const int full = mchGetInjuryLevel(r);
    switch (type) {
    case 1: return 1 + full;
    case 2: return 4 + full;
    case 3: return kCodesType3[full + 3 * mchInjuryLevelOf(r, 1)];
    default: return 0;
    }
}

// The two waiting flags come first. State 3 means healing has brought a real injury below its full
// level; keepOn hides that state unless flag is set.
int mchInjuryTreatState(const MatchPlayer* p, int flag) {
    if (!p) return 0;
    if (p->injuryEvent.treatWait) return 1;
    if (p->injuryEvent.treatWait2) return 2;
    if (p->injury.healing == 0) return 0;
    const int full = mchGetInjuryLevel(&p->injury);
    if (full != mchInjuryLevelOf(&p->injury, 1) && full != 0 && (p->injuryEvent.keepOn == 0 || flag)) return 3;
    return 0;
}

// A serious current injury gives 2 when fewer than 8 are in play, otherwise 2 or 1 by an even
// draw. A lighter one gives 0 below 8, or on one draw in five (one in two at level 0), else 1. The
// flag turns the 1 into 2 or 0. The random draw is skipped when the head count has already
// decided.
int mchInjuryDecide(const MatchPlayer* p, u32 team, int flag) {
    const u32 n = inPlayOfTeam(team);
    const int cur = mchInjuryLevelOf(&p->injury, 1);
    if (cur == 2) {
        if (n < 8 || gmoRandom(2) != 0) return 2;
        return flag ? 2 : 1;
    }
    if (n < 8 || gmoRandom(cur == 1 ? 5 : 2) == 0) return 0;
    return flag ? 0 : 1;
}

// Lengths 4 and 5 are shortened straight away; at length 3 the row is redrawn, where row 5 is the
// one still serious. Length 2 is worth 0, so the loop ends there at the latest.
void mchInjuryDowngrade(InjuryRecord* r) {
    // a stream that keeps drawing serious rows must not hold the match: after
    // 100 draws the length shortens instead
    for (int draws = 0; mchGetInjuryLevel(r) > 1;) {
        if (r->length < 4 && draws++ < 100) mchInjuryDrawRow(r, 0);
        else --r->length;
    }
}

// ---- draws

void mchInjuryDrawRow(InjuryRecord* r, int source) {
    // Weighted pick by running sum: x falls in 0 to sum - 1 and the first row whose running sum
    // exceeds it wins. For kind 0 the sum is 25; x = 16 passes 15 and stops at 21, giving row 2.
    const SeverityLine* line = r ? severityOf(r->kind) : nullptr;
    if (!line) return;
    u32 sum = 0;
    for (u32 i = 0; i < line->count; ++i) sum += line->weights[i];
    const u32 x = source == 0 ? gmoRandom(sum) : u32(rndInt(int(sum)));
    u32 run = 0;
    for (u32 i = 0; i < line->count; ++i) {
        run += line->weights[i];
        if (run > x) {
            r->row = line->rows[i];
            return;
        }
    }
    r->row = line->rows[0];
}

void mchInjuryDrawKind(InjuryRecord* r, int source, int type, int party) {
    // An injury already serious at its full length keeps its kind and row. Below that, a new draw
    // needs an empty length, type 1, or type 2 with length 5.
    if (!r || mchGetInjuryLevel(r) == 2) return;
    const u32 m = mchInjuryValue(r);
    if (!(r->length == 0 || type == 1 || (type == 2 && r->length == 5))) return;
    u8 kind = 0;
    // A draw worth less than the present injury is undone and tried again, so a redraw cannot make
    // it milder. After 100 failures the old kind and row stand. With source 0 the kind comes from
    // the contact record and is the same on each attempt; just the row varies.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const u8 oldKind = r->kind, oldRow = r->row;
        if (source == 0) {
            const u32 k = party ? gWork.contact.kindB : gWork.contact.kindA;
            if (k < 14) kind = u8(k);
        } else {
            kind = u8(rndInt(14));
        }
        r->kind = kind;
        mchInjuryDrawRow(r, source);
        if (mchInjuryValue(r) >= m) return;
        r->kind = oldKind;
        r->row = oldRow;
    }
}

void mchInjuryDrawKindA(InjuryRecord* r, int source, int type) { mchInjuryDrawKind(r, source, type, 0); }

// ---- contacts and the decision

int mchContactInjuryCheck(u32 idA, u32 idB, u16 load1, u16 load2) {
    // Both loads must be nonzero, or the contact is not recorded at all. The first actor takes a
    // fifth of his load and the second the whole: 50 and 40 add 10 and 40 to the players' running
    // contactLoad.
    if (load1 == 0 || load2 == 0) return 0;
    const MatchActor* a = mchActor(idA);
    const MatchActor* b = mchActor(idB);
    ContactRecord& c = gWork.contact;
    c.active = 1;
    c.actorA = a->id;
    c.teamA = a->team;
    c.slotA = a->slot;
    c.actorB = b->id;
    c.teamB = b->team;
    c.slotB = b->slot;
    c.kindA = gmoRandom(14);
    c.kindB = gmoRandom(14);
    c.loadA = u16(load1 / 5);
    c.loadB = load2;
    if (MatchPlayer* p = playerOf(a)) p->contactLoad = u16(p->contactLoad + c.loadA);
    if (MatchPlayer* p = playerOf(b)) p->contactLoad = u16(p->contactLoad + c.loadB);
    // The second actor alone is checked, and from a load of 16 up.
    if (c.loadB < 16 || mchInjuryCheck(idB) != 1) return 0;
    mchInjuryMark(idB);
    return 1;
}

int mchInjuryCheck(u32 actor) {
    if (gWork.down.active) return 0;
    // The old names go before the tests below, so an early return still leaves both records empty.
    for (DownRecord* d : {&gWork.down, &gWork.injured}) d->active = d->actor = d->team = d->slot = 0;
    MatchActor* a = mchActor(actor);
    MatchPlayer* p = playerOf(a);
    if (!p) return 0;
    const ContactRecord& c = gWork.contact;
    // Tells which half of the contact record is his: 1 for the second actor, 0 otherwise. It
    // selects both the load and the drawn kind.
    const int q = a->id == c.actorB && a->id != c.actorA ? 1 : 0;
    if (gwbGameMode() == GAME_MODE_TRAINING) return 0;
    // With 7 or fewer in play and no substitution left, the side cannot afford to lose him.
    if (inPlayOfTeam(a->team) < 8 && gmoSubstitutionsLeft(a->team) == 0) return 0;
    if (mchInjurySwitch() == 0) return 0;
    const bool falling = a->actionState == 20 || a->actionState == 70 || (a->controller && a->controller->motion == 682);
    if (!falling) return 0;
    // The snapshot must come before the draws, since they overwrite the player's record.
    mchInjurySaveSnapshot(actor);
    InjuryRecord* r = &p->injury;
    const int s = mchGetInjuryLevel(r);
    const u32 t = p->strain > 99 ? 99 : p->strain;
    const u32 A = kToleranceBonus[p->abilities.bytes[28] >> 6] + u32(s);
    const u32 base = A == 0 ? 0 : A == 1 ? 60 : 120;
    // Old level, strain, tolerance, a small draw and a third of the gathered load make the score.
    // Level 0, strain 50, base 60, draw 3 and contactLoad 90 sum to 143, so C is about 24.2.
    const f32 C = 100.0f * (f32(300 * u32(s)) + f32(t) + f32(base) + f32(gmoRandom(6)) + f32(p->contactLoad / 3)) / 590.6666f;
    // The result is dropped, but the call still draws a number; removing it would shift the draws
    // that follow.
    gmoRandom(10000);
    f32 e = 0.0f;
    // With C at 24.2, 18 of 24 draws go on to a second one below 242, so e reaches 2.41 at most.
    // That maps to length 4; length 2 is not among the outcomes.
    if (gmoRandom(u32(C)) >= 6) e = f32(gmoRandom(u32(10.0f * C))) / 100.0f;
    u8 b = e < 0.5f ? 0 : e < 1.0f ? 1 : e < 2.0f ? 3 : e < 3.0f ? 4 : 5;
    // Without load from this contact the length is held to 1, which is worth 0.
    if ((q ? c.loadB : c.loadA) == 0 && b > 1) b = 1;
    bool taken = false;
    if (b != 0 && s < 2 && (b > r->length || b == 5)) {
        taken = true;
        // Taken before the draw, because heal() later brings him back to the level he had before
        // this injury.
        p->injuryEvent.allowedLevel = u8(mchInjuryLevelOf(r, 1));
        // The kind is drawn while the old length still stands, since the draw tests it. Setting
        // the new length first would block the draw for a first injury of length 1, 3 or 4.
        mchInjuryDrawKind(r, 0, 2, q);
        r->length = b;
        // On one draw in the injury's value, a first injury starts partly healed. Healing that
        // does not lower the level is put back to 0.
        if (s == 0 && mchGetInjuryLevel(r) != 0 && gmoRandom(mchInjuryValue(r)) == 0) {
            r->healing = u8(gmoRandom(r->length));
            if (mchGetInjuryLevel(r) == mchInjuryLevelOf(r, 1)) r->healing = 0;
        }
        const u32 now = matchTime();
        if (s == 0) {
            p->injuryDetail.firstByte = gmoPlayerTeamSlot(a->id);
            p->injuryDetail.firstTime = now;
        }
        p->injuryDetail.latestByte = gmoPlayerTeamSlot(a->id);
        p->injuryDetail.latestTime = now;
        p->engineState = 0;
        mchApplyInjury(a->team, a->slot);
        if (mchInjuryLevelOf(r, 1) != 0) {
            setDown(gWork.down, a);
            setDown(gWork.injured, a);
        }
    }
    // A player without a new injury may still stay down, and then the injured record stays empty.
    // The chance is 1 in 30, or 1 in 15 when his side leads, or 1 in 10 when ability byte 35 also
    // has bit 0x10.
    if (!taken && s == 0) {
        const u32 g = liveGoals(a->team), o = liveGoals(a->team ^ 1);
        const u32 chance = o < g ? ((p->abilities.bytes[35] & 0x10) ? 10 : 15) : 30;
        if (gmoRandom(chance) == 0) setDown(gWork.down, a);
    }
    if (gWork.down.active) p->injuryDetail.downTime = matchTime();
    return gWork.down.active || taken ? 1 : 0;
}

int mchInjuryFallFrame(u32 actor) {
    // Returns 1 on the listed frame, having set state 70 if the down record names him and 79 if
    // not. Before that frame it waits without healing; past it, or in another motion, pending
    // healing may run.
    MatchActor* a = mchActor(actor);
    const MotionController* mc = a->controller.get();
    for (const auto& f : kFallMotions) {
        if (!mc || mc->motion != f[0] || a->actionState == 70) continue;
        if (motIsAtFrame(mc, f32(f[1]))) {
            a->actionState = names(gWork.down, actor) ? 70 : 79;
            a->stateTimer = 0;
            return 1;
        }
        if (mc->frame < f32(f[1])) return 0;
        break;
    }
    mchInjuryHealPending(actor);
    return 0;
}

void mchInjuryTreat(u32 actor) {
    MatchPlayer* p = playerOf(mchActor(actor));
    if (!p) return;
    p->injuryEvent.treatWait2 = 0;
    gWork.contact.active = gWork.down.active = gWork.injured.active = 0;
    heal(p);
}

void mchInjuryHealPending(u32 actor) {
    const MatchActor* a = mchActor(actor);
    if (!names(gWork.down, actor) && !names(gWork.injured, actor)) return;
    // In states 20 and 70 he is still going down or lying, so healing waits until he has left
    // them.
    if (a->actionState == 20 || a->actionState == 70) return;
    if (MatchPlayer* p = playerOf(a)) heal(p);
}

void mchInjuryHealPendingAll() {
    for (u32 id = 1; id <= 22; ++id) mchInjuryHealPending(id);
}

void mchInjuryEndTreatment(u32 team, u32 slot, int type) {
    if (type < 1 || type > 3) return;
    MatchPlayer* p = mchPlayer(team, slot);
    const SideTeamRecord* t = mtdSideTeam(int(team));
    if (!p || !t) return;
    p->injuryEvent.treatWait = p->injuryEvent.treatWait2 = 0;
    // Dropping the healing puts the current level back to the full one. A serious injury that had
    // eased therefore counts as serious below and takes him off, unless keepOn was set.
    if (p->injuryEvent.keepOn == 0) p->injury.healing = 0;
    mchApplyInjury(team, slot);
    if (mchInjuryLevelOf(&p->injury, 1) == 2) mchRemovePlayer(team, slot, slot == t->order[0] ? 1 : 0, 0);
}

void mchInjuryKeepSeven(int zero, int useSubs) {
    if (zero != 0) return;
    for (u32 team = 0; team < 2; ++team) {
        // J holds those whose injury has eased and who can simply be kept on; K holds those whose
        // injury must itself be made lighter.
        MatchPlayer* J[11];
        MatchPlayer* K[11];
        u32 nj = 0, nk = 0;
        const u32 first = firstActorOfTeam(team);
        for (u32 id = first; id < first + 11; ++id) {
            MatchPlayer* p = playerOf(mchActor(id));
            if (!p || mchGetInjuryLevel(&p->injury) != 2) continue;
            const InjuryEvent& ev = p->injuryEvent;
            if (!p->inPlay && !ev.treatWait) continue;
            if (!ev.treatWait && !ev.treatWait2 && !p->injury.healing) continue;
            if (mchInjuryTreatState(p, 0) == 3) J[nj++] = p;
            else K[nk++] = p;
        }
        if (nj == 0 && nk == 0) continue;
        const s32 d = useSubs ? s32(gmoSubstitutionsLeft(team)) : 0;
        // Counts what would be left if they all went off. With 8 in play, no substitutions and two
        // in J, 7 - (0 + 8 - 2 - 0) = 1, so one of them must stay.
        s32 deficit = 7 - (d + s32(inPlayOfTeam(team)) - s32(nj) - s32(nk));
        while (deficit > 0 && nj) {
            const u32 i = gmoRandom(nj);
            // keepOn makes the end of treatment keep his healing, so he stays with the lower
            // current level. The last entry then fills his place, so nobody is picked twice.
            J[i]->injuryEvent.keepOn = 1;
            J[i] = J[--nj];
            --deficit;
        }
        while (deficit > 0 && nk) {
            const u32 i = gmoRandom(nk);
            mchInjuryDowngrade(&K[i]->injury);
            K[i] = K[--nk];
            --deficit;
        }
    }
}

void mchInjuryMark(u32 actor) {
    MatchPlayer* p = playerOf(mchActor(actor));
    if (!p) return;
    const u32 c1 = gmoSideZoneCount(1), c0 = gmoSideZoneCount(0);
    // The event type follows the down record, so this has to run after the injury check has set
    // it.
    mchInjuryPostEvent(actor, gWork.down.active);
    InjuryEvent& ev = p->injuryEvent;
    ev.eventPrev = ev.eventNow;
    ev.eventZone = 0;
    if (c1 < 10 || c0 < 10) {
        const BallState* b = balGet();
        const s32 s = b->x < 0.0f ? -1 : 1;
        const bool near = gmoSideOfPoint(b->x, b->z) == s;
        // The side with the lower zone count decides, and a tie tests count 0. Counts of 5 and 9
        // for sides 1 and 0 give zone 1 when near holds (5 < 6), and none otherwise.
        if (c1 < c0) {
            if (c1 < (near ? 6u : 3u)) ev.eventZone = 1;
        } else if (c0 < (near ? 6u : 3u)) {
            ev.eventZone = 2;
        }
    }
    ev.eventDone = 1;
}

void mchRemovePlayer(u32 team, u32 slot, int keeper, u32 detail) {
    MatchPlayer* p = mchPlayer(team, slot);
    const SideTeamRecord* t = mtdSideTeam(int(team));
    if (!p || !t) return;
    // Cleared before the table below is filled, so the removal sees him as already gone.
    p->inPlay = 0;
    u8 inPlay[32];
    for (u32 s = 0; s < 32; ++s) inPlay[s] = mchPlayer(team, s)->inPlay;
    gmoPlayerTeamSlotRemove(inPlay, slot, keeper, detail);
    if (mchIsSideComputer(int(team)) == 0 && keeper) {
        const u8* counters = mtdSubCounters(int(team));
        // Both numbers are capped so that the index stays within plans 0 to 6: counters of 3 and 5
        // look at plans 5 and 6. A plan that already replaces this keeper makes the call for a
        // lost one unnecessary.
        const u32 firstPending = counters[1] < 7 ? counters[1] : 7;
        const u32 count = counters[0] < 7 - firstPending ? counters[0] : 7 - firstPending;
        bool planned = false;
        for (u32 i = 0; i < count; ++i) planned = planned || t->subPlans[firstPending + i][1] == slot;
        if (!planned) gmoKeeperLost(team, slot, count);
    }
    sqaChooseCaptain(int(team));
}

void mchRemoveActorPlayer(u32 actor, u32 detail) {
    const MatchActor* a = mchActor(actor);
    mchRemovePlayer(a->team, a->slot, a->posCode == 0 ? 1 : 0, detail);
}

void mchApplyInjury(u32 team, u32 slot) {
    MatchPlayer* p = mchPlayer(team, slot);
    if (!p) return;
    // Starting again from the base values keeps the adjustments from piling up when this runs more
    // than once.
    p->abilities = p->baseAbilities;
    mchApplyEffectiveAbilities(int(team), int(slot));
}

void mchActorApplyInjury(u32 actor) {
    const MatchActor* a = mchActor(actor);
    mchApplyInjury(a->team, a->slot);
}

int mchSideHasInjuryEvent(u32 actorId) {
    const MatchActor* a = mchActor(gmoBodyLinkB(u8(actorId)));
    const u32 first = a->id <= 11 ? 1 : 12;
    for (u32 id = first; id < first + 11; ++id)
        if (const MatchPlayer* p = playerOf(mchActor(id)); p && p->injuryEvent.treatWait) return 1;
    return 0;
}

InjuryEvent* mchActorInjuryEvent(u32 actor) {
    MatchPlayer* p = playerOf(mchActor(actor));
    return p ? &p->injuryEvent : nullptr;
}
InjuryEvent* mchActorInjuryEventById(u32 actorId) { return mchActorInjuryEvent(mchActorIndex(actorId)); }

void mchInjurySaveSnapshot(u32 actor) {
    const MatchActor* a = mchActor(actor);
    const MatchPlayer* p = playerOf(a);
    if (!p) return;
    InjurySnapshot& s = gWork.snapshot;
    // The copy runs on from the injury record into the fields behind it, so their order in
    // MatchPlayer matters.
    std::memcpy(s.injury, &p->injury, sizeof s.injury);
    std::memcpy(s.injured, &gWork.injured, 4);
    std::memcpy(s.injuredValues, gWork.injured.values, 8);
    std::memcpy(s.down, &gWork.down, 4);
    std::memcpy(s.downValues, gWork.down.values, 8);
    s.engineState = p->engineState;
}

int mchInjuryPostEvent(u32 actor, int which) {
    const MatchActor* a = mchActor(actor);
    const MatchPlayer* p = playerOf(a);
    u8* ev = gmoNewEvent(a->id, u32(which));
    if (!ev || !p) return 0;
    ev[0] = 2;
    ev[1] = 1;
    ev[2] = a->id;
    ev[3] = a->team;
    ev[4] = a->slot;
    // The byte grows with the frame rate: a rate of 60 gives 1 + 2 * 20 = 41, a rate of 30 gives
    // 21.
    ev[5] = u8(1.0f + 2.0f * (f32(gwbGet()->logicFrameRate) / 3.0f));
    wrU32(ev + 6, which ? p->injuryDetail.downTime : p->injuryDetail.latestTime);
    return 1;
}

// Bit i stands for actor i + 1, so the referee, actor 0, has no bit.
u32 mchActorTestMask() {
    u32 m = 0;
    for (u32 i = 0; i < 22; ++i)
        if (gmoActorTest(i + 1)) m |= 1u << i;
    return m;
}

// ---- resets

void mchClearInjuryEvents() {
    forMatchSquad([](MatchPlayer* p) { p->injuryEvent.treatWait = p->injuryEvent.treatWait2 = 0; });
}

// Clearing the active flags is enough here, as names() tests the flag before the actor.
void mchResetInjuryPending() { gWork.contact.active = gWork.injured.active = gWork.down.active = 0; }

void mchStampInjuryTimes(u32 period) {
    if (period == 0) return;
    const u32 mark = gmoMatchClock(period - 1, 0);
    forMatchSquad([mark](MatchPlayer* p) {
        // A second time lower than the first marks a span still open; it is closed at the end of
        // the previous period.
        u32* w = p->injuryDetail.extraTimes;
        if (w[1] < w[0]) w[1] = mark;
    });
}

u32 mchMatchSquadSize() { return u32(mrlByte3()); }

// Abilities are not rebuilt here, so earlier injury adjustments stay until mchApplyInjury or
// another rebuild.
void mchClearInjuryState(MatchPlayer* p) {
    if (!p) return;
    std::memset(&p->injury, 0, sizeof p->injury);
    std::memset(&p->injuryEvent, 0, sizeof p->injuryEvent);
    std::memset(&p->injuryDetail, 0, sizeof p->injuryDetail);
    p->contactLoad = 0;
    std::memset(p->contactBytes, 0, sizeof p->contactBytes);
}
