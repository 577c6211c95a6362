// Settings words, the system block, the shared random streams and frame timing.
#pragma once

#include "console/types.h"

// Six words every subsystem reads without locking.
struct SettingsWords {
    u32 word[6];   // 0 sound language, 1 text language, 2 rate flag, 3 rate value,
                   // 4 last frame in vblanks, 5 vblank count at frame start
};

struct SystemBlock {
    u32 frameCounter;    // +1 per refresh
    s16 screenWidth;
    s16 screenHeight;
    f32 nearClip;
    f32 farClip;
    u32 startupWord;     // 1 once start-up has run
    u8 noFrame;          // skips the game-flow step
    u8 exitFlag;         // ends the main loop
    u8 pad[2];
};
static_assert(sizeof(SystemBlock) == 24);
static_assert(offsetof(SystemBlock, noFrame) == 20);

SystemBlock& sysBlock();
SettingsWords& sysSettings();

// The front end's quit: sets the exit flag. Safe from kernel::post work and from
// other host threads (a single byte store).
void sysRequestExit();
bool sysExitRequested();

u32 cfgGet(int index);
void cfgSet(int index, u32 value);
u32 cfgGetRateFlag();
void cfgSetRateWords(u32 flag, u32 value);

// The sound front end's language and category-2 volume, set by the language
// start-up; the sound registers them at start-up.
struct CfgSoundHooks {
    void (*setLanguage)(int language);
    void (*setVolumeCat2)(int level);
};
void cfgSetSoundHooks(const CfgSoundHooks& hooks);
void sysInitLanguage();
// A game language the host chooses over the system language's (-1 none):
// start-up takes it when both language lists offer it, and logs the choice.
void sysSetHostLanguage(int gameLanguage);
// The game language chosen for a system language code: list 0 sound, 1 text.
int sysLanguageForSystem(int systemLanguage, int list);
void sysReadSystemParams();
void sysFrameStampInit();
void sysFrameStampStart();
void sysMeasureFrame();
// Whole vblank periods from the start stamp to (vcount, scan line 0..285).
u32 sysFrameDuration(u32 startVcount, u32 vcount, int scanLine);

// Resets the module to its load state (tests).
void sysSettingsResetForTest();

// Random numbers: two xorshift streams, single-precision scaling.
int rndInt(int n);
int rndIntOn(int stream, int n);
f32 rndFloat(f32 x);
u32 rndGetState(int stream);
void rndSetState(int stream, u32 value);
void rndSeed(u32 value);
