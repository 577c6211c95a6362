// The engine's side of injuries: rated contacts at its challenges, the fall,
// the treatment pause and what follows it (play on weakened, or off and a
// replacement while substitutions last), and the queries the resident
// injury rules ask.
#include "overlays/game/game.h"
#include "overlays/game/game_changes.h"
#include "overlays/game/game_stats.h"
#include "overlays/game/game_stoppage_show.h"

#include "console/log.h"
#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "match/injuries.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "match/match_runtime.h"
#include "match/match_stats.h"
#include "match/match_users.h"
#include "match/squad_engine.h"
#include "match/squad_management.h"
#include "matchview/motion.h"
#include "screens/setup/setup_flow.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u16 kFallMotion = 595;
constexpr u8 kTreatSteps = 90;
// The treatment is seen on the pitch before the restart begins: its hold takes
// in the restart's fade to black, so play resumes at the step it does when
// the stoppage is not shown.
constexpr u8 kTreatHoldSteps = kTreatSteps + 16;
constexpr u8 kFallGiveUp = 120;

u8 gRecord[kGmoEventBytes];
u8 gFallSteps = 0;

const char* nameOf(const MatchActor* a) {
    const MatchPlayer* p = mchPlayer(a->team, a->slot);
    return p ? p->name : "?";
}

void logInjury(const MatchActor* a) {
    const MatchPlayer* p = mchPlayer(a->team, a->slot);
    if (!p) return;
    const InjuryRecord& r = p->injury;
    logf("game: %s of team %u hurt (kind %u, row %u, length %u, level %d)", p->name, u32(mstSetup()->teamId[a->team & 1]),
         u32(r.kind), u32(r.row), u32(r.length), mchGetInjuryLevel(&r));
}

// The side's change: the squad engine brings on the best bench player for the
// injured one, who keeps his place in the order.
void replace(GmoEngine* e, MatchActor* a) {
    const u32 team = a->team & 1;
    SideTeamRecord* t = mtdSideTeam(int(team));
    const u8 out = a->slot;
    LineupWork w{};
    w.computerSide = 1;
    w.squadSize = u8(mrlByte3());
    w.markLimit = u8(mrlByte4());
    w.benchMarkLimit = u8(mrlByte5());
    w.excluded = 255;
    w.computerSide = u8(mchIsSideComputer(int(team)));
    sqaFillWork(&w, int(team), t->order);
    // only the match squad's bench may come on, and only for him: players sent
    // off stay off
    for (u32 i = w.squadSize < 11 ? 23 : w.squadSize; i < 32; ++i) w.available[w.order[i]] = 0;
    for (u32 i = 0; i < 11; ++i)
        if (w.order[i] != out) w.available[w.order[i]] = 1;
    sqaBenchAndReplace(&w);
    int pos = -1, from = -1;
    for (int i = 0; i < 11; ++i)
        if (t->order[i] == out) pos = i;
    const u8 in = pos >= 0 ? w.order[pos] : out;
    for (int i = 11; i < 32; ++i)
        if (t->order[i] == in) from = i;
    const MatchPlayer* sub = mchPlayer(team, in);
    if (pos < 0 || from < 0 || !sub || !sub->inPlay || sub->isEmpty) {
        logf("game: %s leaves, no change possible", nameOf(a));
        return;
    }
    gmoChangeSwap(e, team, u32(pos), u32(from), GMO_CHANGE_INJURY, "injured");
}

void finishTreatment(GmoEngine* e, MatchActor* a) {
    MatchPlayer* p = mchPlayer(a->team, a->slot);
    mchInjuryTreat(a->id);
    mchRecordAppearanceEvent(a->id, 2);
    mchInjuryEndTreatment(a->team, a->slot, 1);
    if (p->inPlay) {
        logf("game: %s treated, plays on (level %d)", p->name, mchGetInjuryLevel(&p->injury));
        return;
    }
    logf("game: %s treated, cannot go on", p->name);
    const u32 team = a->team & 1;
    const u8 before = e->changes[team];
    if (gmoSubstitutionsLeft(team)) replace(e, a);
    else logf("game: %s leaves, no substitutions left", p->name);
    sqaRefreshSide(int(team));
    const SideTeamRecord* t = mtdSideTeam(int(team));
    logf("game: team %u captain slot %u, takers %u %u %u %u %u", u32(mstSetup()->teamId[team]), u32(t->extraRoleSlot),
         u32(t->roleSlots[0]), u32(t->roleSlots[1]), u32(t->roleSlots[2]), u32(t->roleSlots[3]),
         u32(t->roleSlots[4]));
    gmoChangedSidesTakeThePitch();
    if (e->changes[team] != before) gmoChangeHoldBegin(e);   // the substitute is seen coming on
}

}  // namespace

u32 gmoSubstitutionsLeft(u32 team) {
    const GmoEngine* e = gmoEngine("gmoSubstitutionsLeft");
    if (!e || team > 1) return 0;
    return e->changes[team] < kGmoSubstitutions ? kGmoSubstitutions - e->changes[team] : 0;
}

u8 gmoPlayerTeamSlot(u32) {
    gmoEngine("gmoPlayerTeamSlot");
    return gmoCurrentTimeCode();
}

void gmoPlayerTeamSlotRemove(const u8*, u32 slot, int keeper, u32) {
    gmoEngine("gmoPlayerTeamSlotRemove");
    if (keeper) logf("game: the keeper (slot %u) is out", slot);
}

void gmoKeeperLost(u32 team, u32 slot, u32) {
    gmoEngine("gmoKeeperLost");
    logf("game: team %u lost its keeper (slot %u)", team, slot);
}

u8* gmoNewEvent(u32, u32) {
    if (!gmoEngine("gmoNewEvent")) return nullptr;
    std::memset(gRecord, 0, sizeof gRecord);
    return gRecord;
}

u32 gmoSideZoneCount(u32 side) {
    if (!gmoEngine("gmoSideZoneCount")) return 11;
    u32 n = 0;
    for (u32 id = 1; id <= 22; ++id) {
        const MatchActor* a = mchActor(id);
        n += a->side == (side & 1) && a->controller && a->controller->active;
    }
    return n;
}

u8* gmoEnginePeriodByte() {
    GmoEngine* e = gmoEngine("gmoEnginePeriodByte");
    return e ? &e->periodByte : nullptr;
}

s32 gmoSideOfPoint(f32 x, f32) { return x < 0.0f ? -1 : 1; }
int gmoActorTest(u32) { return 0; }
int gmoModeTestA() { return 0; }
int gmoModeTestB() { return 0; }
int gmoModeTestC() { return 0; }
int gmoModeKind() { return 0; }

void gmoChallengeContact(MatchActor* winner, MatchActor* loser) {
    GmoEngine* e = gmoEngine("gmoChallengeContact");
    if (!e || e->injuryStage || !winner || !loser || loser->team > 1) return;
    // the loads grow with the speeds the two meet at
    const u16 first = u16(10 + std::min(winner->runSpeed / 128, 50)), second = u16(std::min(loser->runSpeed / 256, 48));
    const u8 before = loser->actionState;
    loser->actionState = 20;
    const int down = mchContactInjuryCheck(winner->id, loser->id, first, second);
    if (!down) {
        loser->actionState = before;
        return;
    }
    e->fallen = loser->id;
    e->injuryStage = 1;
    gFallSteps = 0;
    if (loser->controller) motSet(loser->controller.get(), kFallMotion, 0);
    if (mchInjuryWork()->injured.active) {
        logInjury(loser);
        mchRecordAppearanceEvent(loser->id, 1);
    } else {
        logf("game: %s goes down", nameOf(loser));
    }
}

int gmoInjuryStep() {
    GmoEngine* e = gmoEngine("gmoInjuryStep");
    if (!e || e->injuryStage != 1) return 0;
    MatchActor* a = mchActor(e->fallen);
    const int hit = mchInjuryFallFrame(a->id);
    if (hit && a->actionState == 70) {
        // play stops for the treatment, which the restart waits for
        MatchPlayer* p = mchPlayer(a->team, a->slot);
        p->injuryEvent.treatWait = 1;
        e->injuryStage = 2;
        e->treatSteps = kTreatHoldSteps;
        logf("game: play stops while %s is treated", p->name);
        gmoShowBegin(GMO_SHOW_TREATMENT, a->id);
        gmoInjuryRestart(e, u8(a->team & 1), a->pos[0], a->pos[2]);
        mchRun()->skipSecondStep = 1;
        return 1;
    }
    if ((hit && a->actionState == 79) || ++gFallSteps >= kFallGiveUp) {
        // down without an injury: he gets up and play goes on
        a->actionState = 0;
        e->injuryStage = 0;
        mchResetInjuryPending();
    }
    return 0;
}

int gmoTreatmentHoldsRestart() { return gmoShowRunning() == GMO_SHOW_TREATMENT ? 1 : 0; }

int gmoTreatmentHoldStep(GmoEngine* e) {
    if (!e || !gmoTreatmentHoldsRestart()) return 0;
    if (e->treatSteps > 1) --e->treatSteps;
    gmoShowStep(e->treatSteps <= kGmoShowFadeSteps, false);
    if (e->treatSteps == 1) {
        // dealt with: under the black picture the players take up the restart
        // from where play stopped, and the treatment ends as it is taken
        gmoShowEnd();
        gmoFlowSet(0, 3);
        gmoFlowSet(1, 0);
    }
    return 1;
}

int gmoTreatmentStep() {
    GmoEngine* e = gmoEngine("gmoTreatmentStep");
    if (!e || e->injuryStage != 2) return 0;
    gmoTimeStampStep();
    if (e->treatSteps && --e->treatSteps) return 1;
    e->injuryStage = 0;
    MatchActor* a = nullptr;
    for (u32 id = 1; id <= 22 && !a; ++id) {
        MatchActor* x = mchActor(id);
        const MatchPlayer* p = mchPlayer(x->team, x->slot);
        if (p && p->injuryEvent.treatWait) a = x;
    }
    if (a) finishTreatment(e, a);
    return 0;
}
