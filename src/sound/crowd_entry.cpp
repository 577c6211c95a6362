/*
 * Drives the sound of the entry ceremony and keeps the crowd's excitement value. The ceremony is a
 * chain of handlers in gAmb.slotA: each waits for a cue byte of the entry overlay, acts on channel
 * 1 or the entry crowd sound, and hands the slot to the next. crwdAmbienceFrame installs the chain
 * on one call and runs it on later ones. The ambience countdowns share gAmb's step and timer with
 * it, while the excitement stands apart and follows the ball holder.
 */
#include "sound/crowd_entry.h"

#include "competition/mode_queries.h"
#include "football/crowd_queries.h"
#include "overlays/enter/enter.h"
#include "overlays/enter/enter_cues.h"
#include "runtime/overlay.h"
#include "overlays/league_prog/league_queries.h"
#include "players/special_match.h"
#include "runtime/file_loader.h"
#include "screens/setup/setup_flow.h"
#include "sound/crowd_chant.h"
#include "sound/crowd_common.h"
#include "sound/match_sound.h"
#include "sound/sound_front.h"

#include <cstring>
#include <initializer_list>

using namespace crowd;

namespace {

using Handler = void (*)();

// slotA holds the current link of the ceremony chain and slotD the guard that runs beside it.
// pending is an index into callbacks, with 3 meaning none is due.
struct StadiumAmbience {
    u8 setUp, enabled, step;
    s32 streams[12];
    Handler slotA, slotB, slotC, slotD, slotE, slotF;
    Handler callbacks[3];
    u32 timer;
    u32 pending;
};

StadiumAmbience gAmb{};
u32 gEntryState = 0, gEntryCounter = 0;
f32 gExcitement = 0.0f;
u8 gLastHolder = 255;

constexpr u32 kEntryCrowd = 0x8c087991;
constexpr u32 kLoopCode = 0x22000107;
constexpr u32 kPair[2] = {0x9609041b, 0x9609041c};

u32 pair() { return kPair[rndInt(2) & 1]; }

u8 cueByte() { return crwdEntryCueByte(); }

// Replaces self in slotA, or fills an empty slot. If another handler has taken the slot meanwhile,
// it is left alone.
void handOver(Handler self, Handler next) {
    if (gAmb.slotA == self) gAmb.slotA = nullptr;
    if (!gAmb.slotA) gAmb.slotA = next;
}

void entryFade();
void entryCrowdOn();
void entryCrowdOff();
void chooseCue();
void entryStep10();
void entryEnd();

// On cue bytes 3 to 5 it waits for the cue to become active and then for 120 further calls; on
// other bytes it moves on at once. The timer is cleared on both ways out because later countdowns
// use the same field.
void entryWait() {
    const u8 b = cueByte();
    if (b >= 3 && b <= 5) {
        if (!enoCueActive(b, crwdEntryIndexByte())) return;
        if (++gAmb.timer >= 120) {
            handOver(entryWait, entryFade);
            if (gAmb.enabled) msndPlayOn(u32(gAmb.streams[1 + rndInt(3)]), 1, 0, 0);
            gAmb.timer = 0;
        }
        return;
    }
    gAmb.timer = 0;
    handOver(entryWait, entryFade);
}

// Holds while the cue byte is 3, then stops channel 1. The stop argument shrinks as the frame rate
// grows: 333 at 30 frames, 166 at 60. Bytes 1 and 2 lead through the crowd pair, others straight
// to chooseCue.
void entryFade() {
    const u8 b = cueByte();
    if (b == 3) return;
    if (msndChannelBusy(1)) msndStopChannel(1, 10000 / fps());
    gAmb.timer = 0;
    handOver(entryFade, b == 1 || b == 2 ? entryCrowdOn : chooseCue);
}

// Reads the cue byte again because it runs on a later frame than entryFade. The sound it starts is
// stopped by entryCrowdOff once the byte leaves 1 and 2.
void entryCrowdOn() {
    const u8 b = cueByte();
    if (b != 1 && b != 2) return;
    SD_call(kEntryCrowd);
    handOver(entryCrowdOn, entryCrowdOff);
}

void entryCrowdOff() {
    const u8 b = cueByte();
    if (b == 1 || b == 2) return;
    SD_stop(kEntryCrowd);
    handOver(entryCrowdOff, chooseCue);
}

// The event flag outranks the round. Round 1 with its flag clear has a stream of its own; the
// remaining cases draw one of the pair.
u32 bracketRule() {
    if (lpoEventFlag()) return 0x9609041e;
    if (lpoBracketRound() == 1) return lpoRoundFlag() ? pair() : 0x9609041d;
    return pair();
}

// The ceremony stream of the game mode and competition; 0 none.
u32 ceremonyId() {
    const int a = mmsGetSpecialFlagA(), b = mmsGetSpecialFlagB();
    switch (gwbGameMode()) {
    case GAME_MODE_EXHIBITION: return a ? 0x96090419 : b ? 0x96090420 : 0;
    case GAME_MODE_CUP: {
        const int c = mdbCurrentCompetition();
        if (c == 16) return lpoStageRound() == 0 ? 0x9609041d : pair();
        for (int k : {12, 14, 17, 19, 21, 23, 25, 27})
            if (c == k) return bracketRule();
        return lpoStageRound() == 0 ? 0x9609041f : 0;
    }
    case GAME_MODE_LEAGUE: {
        // The special flags are settled before the competition is looked at. Here b comes before
        // a, the reverse of the exhibition case, which matters when both are set.
        if (b) return 0x96090420;
        if (a) return lpoEventFlag() ? 0x9609041a : 0x96090419;
        const int c = mdbCurrentCompetition();
        if (c == 0) return lpoStageRound() == 0 ? 0x9609041d : 0x96090415;
        if (c == 1 || c == 7) return lpoStageRound() == 0 ? 0x9609041d : pair();
        if (c == 9) return lpoEventFlag() ? 0x96090416 : 0x96090415;
        if ((c >= 2 && c <= 5) || c == 8 || c == 10) return bracketRule();
        return lpoEventFlag() ? 0x9609041e : pair();
    }
    case GAME_MODE_CAREER_LEAGUE: {
        // The career modes compare a with one exact value, 3 here and 4 below, where the other
        // modes accept any nonzero value.
        if (a == 3) return lpoEventFlag() ? 0x9609041a : 0x96090419;
        const int c = mdbCurrentCompetition();
        return c == 29 || c == 33 || c == 39 ? bracketRule() : 0;
    }
    case GAME_MODE_CAREER: {
        if (a == 4) return compStageCheck() ? 0x9609041a : 0x96090419;
        switch (mdaCurrentEvent()) {
        case 2: case 7: case 20: case 24:
            if (compStageCheck()) return 0x9609041e;
            if (compBracketByte16() == 1) return compRoundFlag() ? pair() : 0x9609041d;
            return pair();
        case 1: case 18: case 19: case 21: case 23: return compCurrentStageRound() == 0 ? 0x9609041d : pair();
        default:
            if (mdaSeasonStateByte() == 1) return pair();
            return compStageCheck() == 1 ? 0x9609041e : pair();
        }
    }
    default: return 0;
    }
}

// Waits until file loading is finished, then picks the stream for the cue byte. Bytes it does not
// handle, and byte 5, leave it in the slot to try again next frame.
void chooseCue() {
    if (fileAllDone() != 1) return;
    const u8 b = cueByte();
    const u32 s = crwdEntryStepWord();
    if (b == 5) return;
    // cue 11 plays the step-8 stream at steps 8 and 9, cue 10 the step-7 one at 7 and 9
    if (b == 11 || b == 10) {
        const int kind = b == 11 ? 8 : 7;
        gEntryState = 0;
        const s32 f = enoStreamFor(kind);
        if ((s == u32(kind) || s == 9) && f >= 0) {
            msndPlayOn(u32(f), 1, 0, 0);
            // Cue 10 still has the step-8 stream to follow, which entryStep10 starts; cue 11 has
            // nothing after it. State 1 tells crwdEntryHold that a stream was asked for.
            handOver(chooseCue, b == 11 ? entryEnd : entryStep10);
            gEntryState = 1;
        }
        return;
    }
    if ((b >= 6 && b <= 9) || b == 30) {
        if (s == 7 || s == 8 || s == 9 || msndChannelBusy(1)) return;
        const u32 id = ceremonyId();
        if (id && s != 1) {
            msndPlayOn(SD_streamFileIdOf(id), 1, 0, 0);
            // With no stream for the mode, or at step 1, the slot is emptied instead and the chain
            // rests until crwdAmbienceFrame passes step 0 again.
            handOver(chooseCue, entryEnd);
        } else if (gAmb.slotA == chooseCue) gAmb.slotA = nullptr;
    }
}

// Lets the first stream run out before starting the step-8 one. It stays put while the cue is
// still 10 or the stream number is negative.
void entryStep10() {
    if (fileAllDone() != 1 || msndChannelBusy(1)) return;
    const u8 b = cueByte();
    if (b == 11) {
        const s32 f = enoStreamFor(8);
        if (f < 0) return;
        msndPlayOn(u32(f), 1, 0, 0);
        handOver(entryStep10, entryEnd);
    } else if (b != 10) handOver(entryStep10, entryEnd);
}

// Last link: waits for cue bytes 15 to 22 or 26 to 28. If the chants have started, channel 1 is
// left running.
void entryEnd() {
    const u8 b = cueByte();
    if (!((b >= 15 && b <= 22) || (b >= 26 && b <= 28))) return;
    if (crwdChantWork()->started == 0) msndStopChannel(1, 190000 / fps());
    if (gAmb.slotA == entryEnd) gAmb.slotA = nullptr;
}

// The flag word also reads 0 when the entry table is not resident, so a stream is stopped when the
// entrance goes away too.
void entryGuard() {
    if (crwdEntryFlagWord() == 0 && msndChannelBusy(1)) msndStopChannel(1, 10000 / fps());
}

}  // namespace

void crwdCueSetup() {
    if (gAmb.setUp) return;
    std::memset(&gAmb, 0, sizeof gAmb);
    gAmb.setUp = 1;
    // Zero would name callbacks[0], so the cleared struct needs 3 here to mean nothing is due.
    gAmb.pending = 3;
    cndStadiumClass(mstSetup()->stadium);
    // Ambience streams stay off: the stream blocks are not copied and the
    // callbacks not installed.
    gAmb.enabled = 0;
}

// The first call loads 14, the next fourteen count it down, and the sixteenth runs callbacks[0].
// Without that callback it stays at step 2.
void crwdAmbKickoff() {
    switch (gAmb.step) {
    case 0:
        gAmb.timer = 14;
        gAmb.step = 1;
        break;
    case 1:
        if (gAmb.timer) gAmb.timer--;
        if (gAmb.timer == 0) gAmb.step = 2;
        break;
    case 2:
        if (gAmb.callbacks[0]) {
            gAmb.step = 3;
            gAmb.callbacks[0]();
        }
        break;
    default: break;
    }
}
void crwdAmbReset() {
    gAmb.step = 0;
    gAmb.timer = 0;
}
// Does nothing while a countdown runs, so repeated calls cannot postpone it. crwdAmbTick runs the
// callback on its tenth tick.
void crwdAmbArmA() {
    if (gAmb.timer == 0) gAmb.timer = 10, gAmb.pending = 1;
}
void crwdAmbArmB() {
    if (gAmb.timer == 0) gAmb.timer = 10, gAmb.pending = 2;
}
void crwdAmbTick() {
    if (gAmb.pending == 3 || gAmb.timer == 0) return;
    if (--gAmb.timer == 0 && gAmb.pending < 3 && gAmb.callbacks[gAmb.pending]) {
        gAmb.callbacks[gAmb.pending]();
        gAmb.pending = 3;
    }
}
void crwdAmbPlayC() {
    if (gAmb.enabled) msndPlayOn(u32(gAmb.streams[7 + rndInt(3)]), 1, 0, 0);
}
void crwdAmbPlayB() {
    if (gAmb.enabled) msndPlayOn(u32(gAmb.streams[4 + rndInt(3)]), 1, 0, 0);
}
void crwdAmbStop() {
    if (gAmb.enabled) msndStopChannel(1, 100);
}

void crwdAmbienceFrame() {
    if (gAmb.step == 0) {
        if (!gAmb.slotA) gAmb.slotA = entryWait;
        gAmb.slotD = entryGuard;
        gAmb.slotE = gAmb.slotF = nullptr;
        gAmb.step = 1;
        // Clearing setUp lets the next crwdCueSetup wipe the struct and begin the chain afresh.
        gAmb.setUp = 0;
    } else if (gAmb.step == 1) {
        // The list copies the slots before the first call, so a handler installed during this loop
        // runs from the next frame.
        for (Handler h : {gAmb.slotA, gAmb.slotB, gAmb.slotC, gAmb.slotD, gAmb.slotE})
            if (h) h();
    }
}

// Returns 1 while the caller should wait. After a stream is asked for, it allows the channel 179
// calls to become busy and gives up on the 180th. Once the channel has been busy, state 3 skips
// that grace and the hold ends as soon as the channel is quiet.
int crwdEntryHold() {
    if (msndChannelBusy(1)) {
        gEntryState = 3;
        return 1;
    }
    if (gEntryState == 1) {
        gEntryState = 2;
        gEntryCounter = 0;
    }
    if (gEntryState == 2 && ++gEntryCounter < 180) return 1;
    gEntryState = 0;
    return 0;
}

int crwdEntryLoop() {
    if (msndChannelBusy(1)) return 0;
    gAmb.timer = 0;
    SD_call(kLoopCode);
    return 1;
}

// Builds up while one side keeps the ball deep, at or below -2693 by the holder's factor. A change
// of holder within the side adds 1, and 60 calls with the same holder add about 1. Further forward
// it drains, from 32 to 0 in about 240 calls. It returns 0 only when a rise leaves it above 16:
// seventeen passes from zero give 17 and so 0.
int crwdExcitementUpdate() {
    const u8 p = gLastHolder, h = run()->ballHolder;
    // Stored before the early returns, so the next call compares with this one even while
    // excitement is off.
    gLastHolder = h;
    if (crwdFields()->excitementOn != 1) {
        gExcitement = 0.0f;
        return 1;
    }
    if (slotOf(h) != slotOf(p)) {
        gExcitement = 0.0f;
        return 1;
    }
    if (ball()->x * factor(h) > -2693.0f) {
        gExcitement -= 0.13333334f;
        if (gExcitement < 0.0f) gExcitement = 0.0f;
        return 1;
    }
    gExcitement += h == p ? 0.016666668f : 1.0f;
    if (gExcitement > 32.0f) gExcitement = 32.0f;
    return gExcitement <= 16.0f ? 1 : 0;
}

f32 crwdExcitement() { return gExcitement; }
StadiumAmbienceView crwdAmbienceView() { return {gAmb.setUp, gAmb.enabled, gAmb.step, gAmb.timer, gAmb.pending}; }
int crwdEntryState() { return int(gEntryState); }

namespace {
// The entrance's table while it is resident in area 9 (asked without a complaint otherwise).
const OvlArea9CueTable* entryTable() {
    return ovlGetAreaOverlay(kEnoArea) == kEnoOverlay && ovlIsAreaReady(kEnoArea) ? enoCueTable() : nullptr;
}
}  // namespace

u8 crwdEntryCueByte() {
    const OvlArea9CueTable* t = entryTable();
    // The index comes from the overlay's table, so it is checked against the slot count before
    // use.
    return t && t->index < kEnoCueSlots ? t->cues[t->index] : 0;
}
u32 crwdEntryStepWord() {
    const OvlArea9CueTable* t = entryTable();
    return t ? t->step : 0;
}
u32 crwdEntryFlagWord() {
    const OvlArea9CueTable* t = entryTable();
    return t ? t->flag : 0;
}
u8 crwdEntryIndexByte() {
    const OvlArea9CueTable* t = entryTable();
    return t ? t->index : 0;
}
