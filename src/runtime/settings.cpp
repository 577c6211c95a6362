/*
 * Holds the shared settings words and system block, picks the languages at start-up, times frames
 * and produces random numbers. sysInitLanguage wipes the system block, so it must run before
 * anything whose values there should last; the host language and sound hooks have to be set before
 * it to take effect. Frame timing is a pair of calls: a stamp at the start, then sysMeasureFrame,
 * which stores the length in word 4.
 */
#include "runtime/settings.h"

#include "console/display.h"
#include "console/log.h"
#include "console/impose.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/view.h"
#include "runtime/language.h"
#include "runtime/platform.h"

namespace {

// The sound front end takes the language and its volume here.
CfgSoundHooks gSoundHooks{};

SettingsWords gWords;
SystemBlock gBlock;
u8 gLastDialogLanguage = 19;
// A state must never be 0, because xorshift maps 0 to 0 and the stream would stick there.
u32 gRnd[2] = {1, 1};
bool gHostExit = false;
int gHostLanguage = -1;

u32 rndStep(int stream) {
    u32 s = gRnd[stream & 1];
    s ^= s << 17;
    s ^= s >> 15;
    gRnd[stream & 1] = s;
    return s;
}

// s / 2^32 in single precision: the state rounds to 24 bits first.
f32 rndUnit(u32 s) { return f32(s) / 4294967296.0f; }

}  // namespace

SystemBlock& sysBlock() { return gBlock; }
SettingsWords& sysSettings() { return gWords; }

// The host's request is latched beside the flag: start-up clears the system
// block, and a quit asked for before that must not be lost.
void sysRequestExit() {
    __atomic_store_n(&gHostExit, true, __ATOMIC_SEQ_CST);
    __atomic_store_n(&gBlock.exitFlag, u8(1), __ATOMIC_SEQ_CST);
}
bool sysExitRequested() {
    return __atomic_load_n(&gBlock.exitFlag, __ATOMIC_SEQ_CST) != 0 || __atomic_load_n(&gHostExit, __ATOMIC_SEQ_CST);
}

// The index comes from overlays and menus: outside the six words reads 0 and writes nothing.
u32 cfgGet(int index) { return u32(index) < 6 ? gWords.word[index] : 0; }
void cfgSet(int index, u32 value) {
    if (u32(index) < 6) gWords.word[index] = value;
}
u32 cfgGetRateFlag() { return gWords.word[2]; }
void cfgSetRateWords(u32 flag, u32 value) {
    gWords.word[2] = flag;
    gWords.word[3] = value;
}

namespace {

// The game language of a system language; -1 where the program has none.
int ownLanguageOf(int systemLanguage) {
    switch (systemLanguage) {
    case 3: return 4;   // Spanish
    case 5: return 3;   // Italian
    case 7: return 10;  // Portuguese
    default: return -1;
    }
}

}  // namespace

// A system language with its own game language gets it for either list; the others get the list's
// default.
int sysLanguageForSystem(int systemLanguage, int list) {
    const int own = ownLanguageOf(systemLanguage);
    return own >= 0 ? own : rtbLangListDefault(list);
}

void sysSetHostLanguage(int gameLanguage) { gHostLanguage = gameLanguage; }

// Only stores the hooks. They are called from sysInitLanguage, so hooks set later miss that call.
void cfgSetSoundHooks(const CfgSoundHooks& hooks) { gSoundHooks = hooks; }

void sysInitLanguage() {
    gBlock = SystemBlock{};
    gBlock.startupWord = 1;
    cfgSetRateWords(0, 0);
    int sys = pltGetSystemLanguage();
    gWords.word[0] = u32(sysLanguageForSystem(sys, 0));
    gWords.word[1] = u32(sysLanguageForSystem(sys, 1));
    // The host's choice must be in both lists, since it replaces the sound and text language
    // together.
    if (gHostLanguage >= 0 && rtbLangListHas(0, gHostLanguage) && rtbLangListHas(1, gHostLanguage)) {
        gWords.word[0] = gWords.word[1] = u32(gHostLanguage);
        logf("languages: game language %d chosen over system language %d", gHostLanguage, sys);
    } else if (gHostLanguage >= 0) {
        logf("languages: game language %d is not offered: system language %d decides (game language %u)", gHostLanguage,
             sys, gWords.word[1]);
    } else if (ownLanguageOf(sys) < 0) {
        logf("languages: system language %d has no game language of its own: game language %u, the default", sys,
             gWords.word[1]);
    }
    if (gSoundHooks.setLanguage) gSoundHooks.setLanguage(int(gWords.word[0]));
    if (gSoundHooks.setVolumeCat2) gSoundHooks.setVolumeCat2(15);
}

void sysReadSystemParams() {
    gBlock.screenWidth = s16(gfxGetScreenWidth());
    gBlock.screenHeight = s16(gfxGetScreenHeight());
    gBlock.nearClip = vwGetNearClip();
    gBlock.farClip = vwGetFarClip();
    // The counter advances here, so this must be called once per refresh.
    gBlock.frameCounter += 1;
    u32 text = gWords.word[1];
    if (text != gLastDialogLanguage) {
        // The language is remembered only when the call succeeds, so a failure is tried again on
        // the next call.
        if (sceImposeSetLanguageMode(rtbSysLanguage(), 1) == 0) gLastDialogLanguage = u8(text);
    }
}

void sysFrameStampInit() { gWords.word[5] = u32(sceDisplayGetVcount()); }
void sysFrameStampStart() { gWords.word[5] = u32(sceDisplayGetVcount()); }

u32 sysFrameDuration(u32 startVcount, u32 vcount, int scanLine) {
    // Unsigned subtraction stays right when the counter wraps: from 0xffffffff to 1 is 2.
    u32 d = vcount - startVcount;
    f32 t = f32(d) + f32(scanLine) / 286.0f;
    return u32(t);
}

void sysMeasureFrame() {
    gWords.word[4] = sysFrameDuration(gWords.word[5], u32(sceDisplayGetVcount()), sceDisplayGetCurrentHcount());
}

void sysSettingsResetForTest() {
    gWords = SettingsWords{};
    gBlock = SystemBlock{};
    gLastDialogLanguage = 19;
    gHostLanguage = -1;
    gRnd[0] = gRnd[1] = 1;
    __atomic_store_n(&gHostExit, false, __ATOMIC_SEQ_CST);
}

int rndIntOn(int stream, int n) {
    u32 m = u32(n) & 0xFFFF;
    // A range of 0 returns without stepping the stream, so the sequence doesn't move.
    if (m == 0) return 0;
    u32 s = rndStep(stream);
    f32 v = f32(n) * rndUnit(s);
    u32 r = u32(s64(v)) & 0xFFFF;
    // The state can round up to 2^32, making the unit value exactly 1: for n = 10 that gives 10,
    // which is pulled back to 9.
    return r >= m ? int(m - 1) : int(r);
}

int rndInt(int n) { return rndIntOn(0, n); }

// Always draws from stream 0, sharing its sequence with rndInt. The result can equal x when the
// state rounds up, and x = 0 uses no number.
f32 rndFloat(f32 x) {
    if (x == 0.0f) return 0.0f;
    f32 r = x * rndUnit(rndStep(0));
    return r > x ? x : r;
}

u32 rndGetState(int stream) { return gRnd[stream & 1]; }
void rndSetState(int stream, u32 value) { gRnd[stream & 1] = value ? value : 1; }
void rndSeed(u32 value) { gRnd[0] = gRnd[1] = value ? value : 1; }
