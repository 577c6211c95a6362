/*
 * Drives the match frame by frame. mchFrame runs one display frame and, unless the game overlay
 * takes it over, reaches mchStep once or twice through mchFrameStep; mchNetStep is the online
 * counterpart with a single step. mchStep reads the phase from flow value 0 and calls the matching
 * function: reset, kick-off, period start, restart or play. A phase hands over by setting flow
 * value 0, and flow value 1 is the sub-step inside reset, restart and play. The phases share the
 * run state, while the bytes kept here outlast the clearing of the work block.
 */
#include "match/match_host.h"
#include "match/match_length.h"

#include "sound/sound_director.h"

#include "console/codemap.h"
#include "console/power.h"
#include "gfx3d/camera.h"
#include "gfx3d/fade.h"
#include "gfx3d/model_passes.h"
#include "football/formations.h"
#include "gfx3d/display_frame.h"
#include "match/ball_step.h"
#include "match/injuries.h"
#include "match/match_users.h"
#include "net/match_sync.h"
#include "overlays/netlib/netlib.h"
#include "players/character_light.h"
#include "players/model_hooks.h"
#include "gfx3d/texture_manager.h"
#include "console/memory.h"
#include "stadium/scene_settings.h"
#include "stadium/stadium_steps.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "match/match_runtime.h"
#include "match/match_stats.h"
#include "match/squad_management.h"
#include "football/match_team_data.h"
#include "football/players.h"
#include "overlays/enter/enter.h"
#include "overlays/game/game.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "runtime/sys_utils.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Host bytes that lie outside the game work block and survive its clearing.
u8 gDrawAfterUpdate = 0;
// Used by phaseKickoff in GAME_MODE_USER_MUSIC only; other modes start at period 0.
u8 gStartPeriod = 0;
// The value 1 asks mchFrameStep for a second logic step in each unpaused frame.
u8 gDoubleStep = 0;
u8 gKickoffDone = 0;
// Non-zero lets phaseKickoff refill the stamina; the cup, league and career modes are excluded
// whatever it holds.
s32 gStaminaReset = 1;
// Advanced by mchFrame alone; frames run through mchNetStep are not counted.
u32 gMatchFrames = 0;
// Each side's line-up as the kick-off set-up read it out.
u8 gKickoffLineup[2][kLineupDataSize];

MatchRunState* run() { return &gwbGet()->run; }
// The entrance screens answer only while their overlay holds area 9 (the
// training overlay takes it for most matches).
bool entranceResident() { return ovlGetAreaOverlay(kEnoArea) == kEnoOverlay && ovlIsAreaReady(kEnoArea); }
u8 gameMode() { return gwbGet()->gameMode; }

void phaseReset() {
    MatchRunState* r = run();
    // Sub-step 0 does the whole reset in one step and goes straight to phase 1. Sub-steps 1 to 3
    // form a slower way there, waiting for a fade and then for gmoResetReady.
    switch (gmoFlowGet(1)) {
    case 0:
        r->resetWord = 0;
        r->phaseStep = 0;
        r->phaseStepB = 0;
        gmoSceneModeSet(0);
        for (int i = 0; i < kActorCount; ++i) {
            MotionController* c = mchActors()[i].controller.get();
            motSet(c, 0, 0);
            c->frame = 0.0f;
        }
        mdiSet3dOn(1);
        r->ballHolder = 2;
        r->contactLock = 0;
        if (gameMode() == GAME_MODE_FULL_LOAD) {
            r->restartByte2 = 0;
            balReset();
        }
        gmoFlowSet(0, 1);
        break;
    case 1:
        gmoResetFade();
        if (fadeRequest(0, 32)) gmoFlowAdvance(1);
        break;
    case 2:
        gmoResetFade();
        if (gmoResetReady()) gmoFlowAdvance(1);
        break;
    case 3: gmoFlowSet(0, 1); break;
    default: break;
    }
}

// Runs once the fade asked for in mchStep has answered, and ends by setting phase 2, so this work
// is done once per kick-off.
void phaseKickoff() {
    MatchRunState* r = run();
    mchSetKickoffDone();
    if (entranceResident()) enoKickoffSetup();
    gmoKickoffSetup();
    chrApplyLightSet(reinterpret_cast<const LightSet*>(stsGetLightSet()));
    r->pauseAllowed = 0;
    r->skipSecondStep = 0;
    r->addedAnnounced = 0;
    r->situation = 0;
    if (u8* st = gmoMatchStateRecord()) st[0] = 255;
    r->recentTouchers[0] = 255;
    r->newestToucherSnap = 255;
    for (int side = 0; side < 2; ++side) {
        r->phaseStepB = 0;
        mtdSideTeam(side)->lastByte = 11;
        r->sideKickoff[side][0] = r->sideKickoff[side][1] = 0;
        if (gameMode() != GAME_MODE_TRAINING)
            for (u32 slot = 0; slot < u32(kSquadSlots); ++slot) {
                MatchPlayer* p = mchPlayer(u32(side), slot);
                p->matchCounts[0] = p->matchCounts[1] = 0;
            }
        // The copy is what mchKickoffLineup hands out later, so it shows the line-up as it stood
        // here.
        sqaReadFormationSlots(side, gKickoffLineup[side]);
    }
    for (int side = 0; side < 2; ++side) {
        SideTeamRecord* t = mtdSideTeam(side);
        // The first eleven entries of the order become the selection for this match.
        std::memcpy(t->squadSelection, t->order, 11);
    }
    // Besides the period this sets endsSwapped, so an odd start period begins with the ends
    // changed.
    mchSetPeriod(gameMode() == GAME_MODE_USER_MUSIC ? gStartPeriod : 0);
    mchClearActorFatigue();
    mchResetAppearance();
    gmoKickoffA();
    gmoKickoffB();
    stsKickoffStep();
    gmoKickoffC();
    const u8 m = gameMode();
    // In these four modes the players keep the stamina they came with.
    if (m != GAME_MODE_CUP && m != GAME_MODE_LEAGUE && m != GAME_MODE_CAREER_LEAGUE && m != GAME_MODE_CAREER &&
        gStaminaReset)
        mchKickoffStamina();
    gmoFlowSet(0, 2);
}

void phasePeriodStart() {
    MatchRunState* r = run();
    gmoSideStateClear(r->period);
    r->countdownActive = 0;
    if (u8* st = gmoMatchStateRecord())
        for (int i = 2; i < 8; ++i) st[i] = 0;
    r->addedAnnounced = 0;
    r->regularTimeOver = 0;
    if (sysIsNetSession() && !nloStatusFlag()) {
        // online, the period waits until the member is in the match
        const void* rec = nloMemberRecord();
        const u32 member = rec ? rdU16(static_cast<const u8*>(rec)) : 0;
        // Flow value 0 is still 2 at this point, so the next step enters the function again from
        // the top. The lines above therefore run repeatedly while waiting and must stay harmless
        // to repeat.
        if (!rec || nloMemberState(member) != 3) return;
        nloPostEvent(1, 13, 5, 0, member, 0, 0, 0);
    }
    gmoPeriodStartA();
    frmInitAll();
    if (r->period > 0 && gameMode() != GAME_MODE_USER_MUSIC && entranceResident()) enoPeriodStart();
    MatchActor* a = mchActors();
    // After a change of ends the pair values move to the counterpart actor, 1 with 12 up to 11
    // with 22. Ids inside them are mirrored first, so they point at counterparts too. If actor 1
    // holds 15 and actor 12 holds 0, mirroring gives 4 and 0, and the swap leaves 0 with actor 1
    // and 4 with actor 12.
    if (r->period != 0) {
        auto mirror = [](u8 t) -> u8 { return t >= 12 ? u8(t - 11) : (t >= 1 && t <= 11) ? u8(t + 11) : t; };
        for (int k = 0; k <= 10; ++k) {
            MatchActor& x = a[1 + k];
            MatchActor& y = a[12 + k];
            x.pairActor = mirror(x.pairActor);
            y.pairActor = mirror(y.pairActor);
            std::swap(x.pairActor, y.pairActor);
            std::swap(x.pairByte, y.pairByte);
            std::swap(x.engineBytes[0], y.engineBytes[0]);
            std::swap(x.engineBytes[1], y.engineBytes[1]);
        }
    }
    // This loop includes actor 0, which the pair exchange above leaves out.
    for (int i = 0; i < kActorCount; ++i) {
        a[i].actionState = 0;
        a[i].actionCounter = 0;
    }
    mchRefreshUserActors();
    mchClearInjuryEvents();
    mchInjuryHealPendingAll();
    mchResetInjuryPending();
    mchStampInjuryTimes(r->period);
    gmoPeriodStartB();
    gmoFlowSet(0, 3);
}

void phaseRestart() {
    MatchRunState* r = run();
    switch (gmoFlowGet(1)) {
    case 0:
        // The sub-step stays 0 until the fade answers, so the reset below runs once, after it.
        if (!fadeRequest(1, 16)) return;
        mchResetForKickoff();
        if (gameMode() == GAME_MODE_TRAINING) {
            mssStopEventLog();
            mssStartEventLog(-17);
        }
        mchAppearanceSyncAll();
        gmoRestartBegin();
        gmoFlowSet(1, 1);
        return;
    case 1:
        // Polled at each step; the restart goes no further while either side is still busy.
        if (gmoRestartBusy() || nsyCourseHoldsKick()) return;
        // Stored before falling through, so the work of sub-step 2 follows within the same step.
        gmoFlowSet(1, 2);
        [[fallthrough]];
    case 2:
        mdiSet3dOn(1);
        stsRestartStep();
        if (gameMode() == GAME_MODE_USER_MUSIC) {
            r->pauseAllowed = 0;
            gmoPauseSet(1);
            gmoFlowSet(0, 4);
            gmoRestartMode10();
        } else if (gameMode() == GAME_MODE_FULL_LOAD) {
            // A period byte of 2 is kept; other values become 1.
            if (u8* b = gmoEnginePeriodByte(); b && *b != 2) *b = 1;
            r->period = 4;
            r->endsSwapped = 0;
            r->restartByte2 = 0;
            gmoFlowSet(0, 4);
            // Sub-step 5 is one of those phasePlay passes to gmoPlaySub.
            gmoFlowSet(1, 5);
        } else {
            gmoFlowSet(0, 4);
            gmoRestartKick(0, gmoRestartValue(0));
            gmoPauseSet(1);
        }
        r->restartByte = 0;
        return;
    default: return;
    }
}

// The action states in which lookChoice may pick a new target.
bool lookState(u8 s) { return s <= 3 || s == 7 || s == 128 || s == 130 || s == 163; }

bool flagField4(const MatchActor* a) {
    const MatchPlayer* p = mchPlayer(a->team, a->slot);
    if (!p) return false;
    // Only the ability bytes are copied in; whatever else the structure holds stays zero for the
    // bit-field reader.
    PlayerAbilities tmp{};
    std::memcpy(tmp.bytes, p->abilities.bytes, sizeof p->abilities.bytes);
    return dbPlayerBitField(&tmp, 4) != 0;
}

// A new look target for a player whose look timer reads 128.
void lookChoice(MatchActor* a, s32 M) {
    MatchRunState* r = run();
    MotionController* c = a->controller.get();
    // Leaving here keeps the timer at 128, so the choice is tried again at the next update.
    if (gmoRandom(5) != 0 || !lookState(a->actionState)) return;
    const BallState* b = balGet();
    const f32 sf = f32(a->sideFactor);
    const u8 link = gmoBodyLinkA(a->id);
    if (M == 1 && r->ballOwner && mchActorIndex(r->ballOwner) == a->id) {
        // When the ball's goal angle lies well away from the owner's facing, the look goes to 31,
        // a special value that lookAtUpdate tests for, rather than to an actor.
        if (gmoAngleDiffCoarse(a->facing, b->goalAngle) >= 49) {
            c->lookTimer = 30;
            pmdLookAtActor(a, 31);
        } else if (flagField4(a) && gmoLookBusy(a, 0x240000) == 0) {
            for (u32 k = 0; k < 10; ++k) {
                // Ten actors in a row are tried from the linked one: a link of 12 gives 12 to 21.
                MatchActor* o = mchActor(mchActorIndex(link) + k);
                if (!o->controller->active || o->id == c->look.target) continue;
                // Multiplying by the side factor makes "ahead" the larger value for both
                // directions of play. With a factor of -1, x -5000 is ahead of x -3000, since 5000
                // > 3000. The candidate must also be more than 3072 away across the pitch.
                if (sf * o->pos[0] > sf * a->pos[0] &&
                    std::fabs(o->pos[2] - a->pos[2]) > 3072.0f) {
                    c->lookTimer = 20;
                    pmdLookAtActor(a, o->id);
                    break;
                }
            }
        }
    }
    // The owner's branch does not return, so a choice made here can replace its target. The team
    // test comes before the array access and limits the index to 0 and 1.
    if (gmoRandom(5) != 0 || a->team > 1 || r->possession[a->team] != 1) return;
    if (a->lookActor) {
        c->lookTimer = 30;
        pmdLookAtActor(a, a->lookActor);
        return;
    }
    if (a->posCode != 0 || !(gmoLookZone(255) == 4 || M == 2) || b->touchKind == 3 || !gmoLookAllowed()) return;
    c->lookTimer = 30;
    // The first active candidate is the fallback. Later ones replace it if the draw allows and
    // they stand deep (side-adjusted x below -9241) and near the middle, so the last match wins.
    // With no active candidate the target stays 0.
    u8 target = 0;
    for (u32 k = 0; k < 10; ++k) {
        MatchActor* o = mchActor(mchActorIndex(link) + k);
        if (!o->controller->active) continue;
        if (target == 0) target = o->id;
        else if (gmoRandom(2) != 0 && sf * o->pos[0] < -9241.0f && std::fabs(o->pos[2]) < 2344.0f) target = o->id;
    }
    pmdLookAtActor(a, target);
}

void lookAtUpdate() {
    MatchRunState* r = run();
    if (r->pauseState != 0 || gmoReplayActive() || gmoPlayStopped()) return;
    s32 M = 0;
    // M is 1 for situation 0 and 2 for situations 1 and 3, in the play phase only. With 0, the
    // loop below drops all looks and sets the timers to 128.
    if (gwbGet()->matchFlag == 0 && gmoFlowGet(0) == 4) M = r->situation == 0 ? 1 : (r->situation == 1 || r->situation == 3) ? 2 : 0;
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor* a = mchActor(id);
        MotionController* c = a->controller.get();
        // The request is withdrawn first and made again only while a look is running.
        pmdRequestLook(a, 0);
        if (M == 0 || !c->active) {
            c->lookTimer = 128;
            continue;
        }
        // The timer byte carries three states: 1 to 127 counts down a running look, above 128
        // counts down a pause, and 128 is ready for a new choice. A look of 30 makes 30 requests,
        // reaches 0 and is then reloaded with the pause.
        const u8 t = c->lookTimer;
        if (t >= 1 && t <= 127) {
            c->lookTimer = u8(t - 1);
            pmdRequestLook(a, 2);
        } else if (t == 0) {
            // A pause from 255 takes 127 updates to reach 128, one from 192 only 64. The ball
            // owner gets the shorter one unless his last target was 31.
            c->lookTimer = (r->ballOwner && mchActorIndex(r->ballOwner) == id && c->look.target != 31) ? 192 : 255;
        } else if (t > 128) {
            c->lookTimer = u8(t - 1);
        } else {
            lookChoice(a, M);
        }
    }
}

void phasePlay() {
    MatchRunState* r = run();
    if (!gmoLookAtBlock()) lookAtUpdate();
    // Cycles through 0 to 3, for work spread over four steps.
    r->stepPhase = s32(r->stepCount % 4);
    switch (const s32 sub = gmoFlowGet(1)) {
    case 1: case 5: case 8: case 10: case 11: case 13: case 14: gmoPlaySub(sub); break;
    case 12:
        scePowerTick(0);   // keeps the console awake
        camRequestClamp(2);
        // The hook is a function number resolved through the code map; zero means none.
        if (r->subState12Hook) codemap::call<void>(r->subState12Hook);
        break;
    default: break;
    }
    gmoPlayStepA();
    gmoPlayStepB();
    mssFrame();
    gmoPlayStepC();
    gmoPlayStepD();
    gmoPlayStepE();
    gmoFrameIdle();
    // Taken after the play steps, so it holds the newest toucher as this step leaves it.
    r->newestToucherSnap = r->touchHistory[0];
    // User-music play does not leave through here when it ends. Online, gmoPlayExit is left out
    // and only gmoPlayExitB runs.
    if (gmoPlayEnded() && gameMode() != GAME_MODE_USER_MUSIC) {
        if (!sysIsNetSession()) gmoPlayExit(0);
        gmoPlayExitB();
    }
    if (gmoPlayEnded() && gmoPlayEventPending()) gmoEventNodeSet(0);
    const u8 n = gmoPlayQueued();
    // The queue answer is one-based: 3 runs entry 2, and 0 runs nothing.
    if (n > 0) gmoPlayQueueRun(n - 1u);
}

}  // namespace

void mchSetDrawAfterUpdate(u8 value) { gDrawAfterUpdate = value; }
u8 mchGetDrawAfterUpdate() { return gDrawAfterUpdate; }
int mchIsDrawAfterUpdate() { return sysGetNetFrameMode() == 1 ? 1 : gDrawAfterUpdate; }

void mchFrame() {
    gMatchFrames++;
    mchUpdateElapsedTime();
    gmoFramePre();
    if (gmoFrameTakeover()) {
        // An aborted frame has been counted but skips gmoFramePost and the draw flag below.
        if (gmoFrameAbort()) return;
        gmoFrameIdle();
    } else {
        mchFrameStep();
    }
    gmoFramePost();
    if (run()->frameModeByte == 1) gDrawAfterUpdate = 0;
}

// The crowd director and the commentary's pass run every frame, paused too.
int mchFrameStep() {
    MatchRunState* r = run();
    if (r->pauseState != 0) {
        gmoFrameIdle();
    } else {
        // mchStep uses this count to tell a frame's first step from its second, so it has to be
        // zero before the first call.
        r->stepsThisFrame = 0;
        mchStep();
        // Read after the first step, which may itself set skipSecondStep. The byte is cleared
        // below, so it holds back one frame's second step at most.
        if (gDoubleStep == 1 && r->skipSecondStep == 0) mchStep();
        r->skipSecondStep = 0;
    }
    sdirFrame();
    return sndCallPendingHook();
}

void mchPeriodClockStep() {
    if (nsyCourseClock()) return;
    MatchRunState* r = run();
    if (r->periodStepsLeft != 0) {
        u32 u = gmoStepsPerMinute(r->period);
        // Keeps the divisions below from dividing by zero.
        if (u == 0) u = 1;
        r->periodStepsLeft--;
        // The added time is announced once per period, at a randomly drawn step after less than a
        // minute's worth of steps remains.
        if (r->addedAnnounced == 0 && r->periodStepsLeft < u && gmoRandom(r->periodStepsLeft) == 0) {
            gmoAddedTimeBegin();
            // The announcement is held to one digit. With 100 steps to the minute, 1200 added
            // steps would be 12 minutes and are cut to 900, shown as 9.
            if (s32(r->addedSteps) / s32(u) >= 10) r->addedSteps = s16(9 * u);
            gmoAddedTimeShow(s32(r->addedSteps) / s32(u));
            r->addedAnnounced = 1;
        }
        if (r->periodStepsLeft == 0) r->regularTimeOver = 1;
    }
    // Not an else: the step that uses up the regular time also takes the first step off the added
    // time.
    if (r->periodStepsLeft == 0) {
        r->addedSteps = s16(r->addedSteps - 1);
        if (r->addedSteps <= 0) {
            r->addedSteps = 0;
            // With the countdown off, mchStep no longer calls this function.
            r->countdownActive = 0;
        }
    }
}

void mchStep() {
    MatchRunState* r = run();
    const s32 phase = gmoFlowGet(0);
    // Phases 0 to 3 run at most once per frame, even with double stepping; only play gets the
    // second step.
    if (phase >= 0 && phase <= 3 && r->stepsThisFrame > 0) return;
    gfxStepBegin();
    r->stepCount++;
    if (r->countdownActive == 1 && r->pauseState == 0 && !gmoReplayActive() && !gmoPlayStopped()) mchPeriodClockStep();
    nsyFollowCourse();
    // Read once, so gmoStepPre and gmoStepPost stay paired even if a replay starts or ends during
    // the step.
    const bool replay = gmoReplayActive() != 0;
    if (!replay) gmoStepPre();
    gmoStepBegin();
    // Either block holds the phase back, yet the step is still closed and counted below.
    if (gmoStepBlockA() == 0 && gmoStepBlockB() == 0) {
        // The phase was read at the top, so a change made by a phase function takes effect at the
        // next step.
        switch (phase) {
        case 0: phaseReset(); break;
        case 1:
            if (fadeRequest(1, 16)) {
                phaseKickoff();
                gDrawAfterUpdate = 0;
            }
            break;
        case 2: phasePeriodStart(); break;
        case 3: phaseRestart(); break;
        case 4: phasePlay(); break;
        default: break;
        }
    }
    if (!replay) gmoStepPost();
    gmoStepEnd();
    r->stepsThisFrame++;
}

void mchKickoffStamina() {
    const s32 L = s32(mchMatchLength()) + 1;
    for (u32 side = 0; side < 2; ++side)
        for (u32 slot = 0; slot < u32(kSquadSlots); ++slot) {
            MatchPlayer* p = mchPlayer(side, slot);
            const s32 s = s32(mchAbility(p->abilities, 5));
            // The two formulas meet at 70, where 3 * 70 * 70 is 14700. Below that the base is
            // flat; at 80 it is 19200 + 2000 = 21200.
            const s32 base = s < 70 ? 14700 : 3 * s * s + 200 * (s - 70);
            // Condition 2 is neutral. Through 120 * 3 * q, condition 0 adds 720 inside the bracket
            // and condition 3 takes off 360.
            const s32 q = 2 - s32(p->condition);
            const s32 pc = s32(mchPercentAbove(u32(s), 50));
            // All three stamina fields start equal. The match length scales the total: a length of
            // 9 makes L 10 and the outer factor 1000.
            p->stamina = p->staminaFull = p->staminaHold = 100 * L * (base + 120 * (3 * q + pc) + 200 * s);
            // Scaled with the logic rate, so a rate of 60 gives 60000.
            p->reserveLevel = 1000 * gwbGet()->logicFrameRate;
        }
}

u32 mchFrameCount() { return gMatchFrames; }
s8 mchGetPauseState() { return run()->pauseState; }
void mchSetPauseState(s8 v) { run()->pauseState = v; }
s8 mchIsPauseEnabled() { return run()->pauseAllowed; }
void mchSetPauseEnabled(s8 v) { run()->pauseAllowed = v; }
u8 mchGetDoubleStep() { return gDoubleStep; }
void mchSetDoubleStep(u8 value) { gDoubleStep = value; }
void mchSetPeriod(u8 period) {
    run()->period = period;
    // Odd periods are played with the ends changed: 1 and 3 give 1, 0 and 2 give 0.
    run()->endsSwapped = period % 2;
}
void mchSetStaminaReset(s32 value) { gStaminaReset = value; }
u8 mchGetStartPeriod() { return gStartPeriod; }
void mchSetStartPeriod(u8 p) { gStartPeriod = p; }
void mchSetKickoffDone() { gKickoffDone = 1; }
u8 mchGetKickoffDone() { return gKickoffDone; }
u32 mchGetStepCount() { return run()->stepCount; }
void mchSetStepCount(u32 v) { run()->stepCount = v; }
u8** mchFlagPointerTable() {
    // The static table starts with null pointers and is shared by all callers, who can write its
    // entries through the result.
    static u8* table[kMchFlagPointers] = {};
    return table;
}
void mchSetEntranceWord(s32 value) { gwbGet()->entranceWord = value; }
s32 mchGetEntranceWord() { return gwbGet()->entranceWord; }
s32 mchGetResetWord() { return run()->resetWord; }
void mchSetResetWord(s32 v) { run()->resetWord = v; }
void mchSetJointPosX(f32 v) { run()->jointPos[0] = v; }
void mchSetJointPosY(f32 v) { run()->jointPos[1] = v; }
void mchSetJointPosZ(f32 v) { run()->jointPos[2] = v; }
f32 mchGetJointPosX() { return run()->jointPos[0]; }
f32 mchGetJointPosY() { return run()->jointPos[1]; }
f32 mchGetJointPosZ() { return run()->jointPos[2]; }
u8 mchGetPhaseStep() { return run()->phaseStep; }
void mchSetPhaseStep(u8 v) { run()->phaseStep = v; }
u8 mchGetPhaseStepB() { return run()->phaseStepB; }
void mchSetPhaseStepB(u8 v) { run()->phaseStepB = v; }
u8 mchGetFormationChanged() { return run()->formationChanged; }
void mchSetFormationChanged(u8 v) { run()->formationChanged = v; }
// The mask keeps the index to the two stored line-ups. They are zero until phaseKickoff first
// fills them.
const u8* mchKickoffLineup(int side) { return gKickoffLineup[side & 1]; }

void mchNop() {}
void mchModelHookNop(u32) {}
void mchInstallModelHook() { chrSetModelBuiltHook(mchModelHookNop); }
void mchSetupNop() {}

TexImage* mchFindTexture140() { return txmFind(140); }

int mchNetStep(u32 link) {
    MatchRunState* r = run();
    const int s = nloNetFrameBegin(link);
    if (gmoFrameTakeover()) {
        gmoFrameIdle();
        if (gmoFrameAbort()) return gmoFramePost();
        gmoFrameIdle();
    } else if (r->pauseState != 0 || nloHoldByte()) {
        gmoFrameIdle();
    } else if (s == 1) {
        nloNetStepBegin();
        nloNetStepPrepare();
        // Only one step is made per network frame, and the double-step byte is not consulted. The
        // step has to sit between the prepare and end calls.
        r->stepsThisFrame = 0;
        mchStep();
        nloNetStepEnd();
    } else {
        nloNetStepSkip();
    }
    // A zero link means no record. Otherwise its first three 32-bit words are function numbers, of
    // which zeros are skipped; they are called on held and skipped frames too, but not after an
    // abort.
    if (const u8* rec = link ? static_cast<const u8*>(mem::ptr(link)) : nullptr)
        for (int i = 0; i < 3; ++i)
            if (const u32 fn = rdU32(rec + 4 * i)) codemap::call<void>(fn);
    sdirFrame();
    sndCallPendingHook();
    gmoPlayReset();
    if (s == 1) gmoPlayRestart();
    return gmoFramePost();
}
void mchClearActorWords() {}
