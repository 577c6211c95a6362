// Questions the commentary puts to the match engine overlay, and the
// searches of its presentation history.
#include "commentary/queries.h"

#include "commentary/records.h"
#include "overlays/game/game_entries.h"
#include "overlays/game/game.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_crowd.h"
#include "runtime/game_work.h"

#include <cstring>

namespace {

// Situation flags 15-18 and 20, and the network pause, keep the overlay's
// match conditions from being asked.
bool condHeld() {
    // One flag is enough; the pause is looked at only when none is set.
    for (u32 f : {15u, 16u, 17u, 18u, 20u})
        if (cmtGetSituation(f)) return true;
    return gwbGet()->run.networkPause != 0;
}

// Walks ten 64-byte records (code word at 0, subject byte at 4) for the
// start of the n-th run of subjects.
const u8* findRun(const u8* first, u32 n, bool skip255) {
    // Starting at 0 means that an entry with subject 0 at the front does not begin a run.
    u8 prev = 0;
    u32 count = 0;
    for (u32 i = 0; i < 10; ++i) {
        const u8* e = first + 64 * i;
        const u8 subject = e[4];
        // A run begins where the subject changes. With subjects 5, 5, 7, 5, n = 0 gives the first
        // entry, n = 1 the third and n = 2 the fourth. A skipped 255 leaves prev alone, so 5, 255,
        // 5 is one run.
        if (subject != prev && !(skip255 && subject == 255)) {
            if (count == n) return e;
            prev = subject;
            ++count;
        }
        // The newest entry must begin the first run; if it does not, the search ends with null and
        // does not look at older entries.
        if (count == 0) break;
    }
    return nullptr;
}

}  // namespace

int cmqIsCommentaryKindInSet() {
    const u8 k = gmoCommentaryKind()[1];
    // The accepted kinds are 3 to 9, 12 to 17 and 36, both ends included.
    return (k >= 3 && k <= 9) || (k >= 12 && k <= 17) || k == 36;
}

int cmqMatchCondJ() { return condHeld() ? 0 : gmoMatchCondJ(); }
int cmqMatchCondL() { return condHeld() ? 0 : gmoMatchCondL(); }
int cmqMatchCondP() { return condHeld() ? 0 : gmoMatchCondP(); }

int cmqMatchCondKH() {
    if (condHeld()) return 0;
    // H is asked only when K answers 0, and either answer is reduced to 0 or 1.
    return gmoMatchCondK() != 0 ? 1 : gmoMatchCondH() != 0;
}

int cmqNotMatchCondH() { return gmoMatchCondH() == 0; }
int cmqMatchCondI() { return gmoMatchCondI(); }
int cmqMatchCondA() { return gmoMatchCondA(); }

// The pause is tested first, so the overlay is not asked at all during it.
u8 cmqPlayerFlag(u32 player) { return gwbGet()->run.networkPause ? 0 : u8(gmoSpellFlag(player)); }

int cmqIsSpecialMatch() { return gmoSpecialMatchFlag() == 1; }
int cmqIsPlayStopped() { return gmoPlayStopped(); }
u8 cmqIsReplayActive() { return u8(gmoCrowdReplay()); }
s32 cmqGetGoalFlow() { return gmoCrowdFlow(1); }
s32 cmqGetEventPhase() { return gmoEventPhase(); }
u8 cmqGetCrowdState() { return u8(gmoCrowdState()); }
u16 cmqGetPossessionSide() { return u16(gmoPossessionSide()); }

int cmqGetEventClass(s32* out) {
    // Event kinds 33 to 43 are all covered; the class does not follow their order, so a new kind
    // needs its own case.
    switch (gmoEventKind()) {
    case 33: case 35: case 38: *out = 2; return 1;
    case 36: case 40: *out = 1; return 1;
    case 34: case 37: case 39: case 41: case 42: case 43: *out = 3; return 1;
    default: return 0;
    }
}

// Points into the engine's live state, so what it shows can change when the engine updates its
// history.
const u8* cmqPresentationHistory() { return gmoPresentationState()->history[0]; }

int cmqFindPresentationEntry(const u8** out, u32 n) {
    // Entries start 4 bytes before their code word.
    const u8* first = cmqPresentationHistory() + 4;
    // Subject 255 counts as a run of its own here, unlike in cmqFindSubjectEntry, so the same n
    // can name different entries in the two searches.
    const u8* e = findRun(first, n, false);
    *out = e ? e : first;
    return e != nullptr;
}

int cmqFindSubjectEntry(const u8* entries, const u8** out, u32 n) {
    // The entries must already start at the code word, since nothing is added to the pointer here:
    // pass cmqPresentationHistory() + 4, not the bare history. A null list counts as not found.
    const u8* e = entries ? findRun(entries, n, true) : nullptr;
    *out = e;
    return e != nullptr;
}

u8 cmqGetCameraByteA() { return gmoMatchState()->cameraByte[0]; }
u8 cmqGetCameraByteB() { return gmoMatchState()->cameraByte[1]; }
f32 cmqGetCameraFloat() { return gmoMatchState()->cameraFloat; }
u16 cmqGetCameraWord() { return gmoMatchState()->cameraWord; }
u8 cmqGetOverlayByteA() { return gmoByteA(); }

int cmqGetOverlayByteB(u32* out, s32 a, s32 b) {
    // The overlay call gets the output pointer too, so on a 255 answer the output keeps whatever
    // that call left there; otherwise v replaces it.
    const u8 v = gmoByteB(out, a, b);
    if (v == 255) return 0;
    *out = v;
    return 1;
}

u8 cmqGetOverlayByteC(s32 a, s32 b) { return gmoByteC(a, b); }
s8 cmqGetOverlaySignedByte() { return gmoByteD(); }

int cmqOverlayTestA(u8* out, s32 value) {
    *out = gmoTestA(value);
    // Reads back the byte just stored, so the output must not be null.
    return *out != 0;
}

int cmqOverlayTestB(u8* out, s32 value) {
    *out = gmoTestB(value);
    return *out != 0;
}

f32 cmqGetOverlayValueF() { return f32(gmoMatchValueF()); }
s32 cmqForwardOverlayA(s32 a, s32 b) { return gmoForwardA(a, b); }
s32 cmqForwardOverlayF(s32 a, s32 b) { return gmoForwardF(a, b); }

int cmqGetOverlayEventByteC(u8* out) {
    *out = gmoEventByteC();
    return 1;
}

int cmqGetOverlayEventByteD(u8* out) {
    *out = gmoEventByteD();
    return 1;
}
