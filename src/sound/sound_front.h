// The sound front end: every sound, music and control request by SoundId.
#pragma once

#include "console/types.h"

// The menu cues.
inline constexpr u32 kSoundMenuCursor = 0x8c008002;
inline constexpr u32 kSoundMenuDecide = 0x8c028000;
inline constexpr u32 kSoundMenuCancel = 0x8c008001;
inline constexpr u32 kSoundMenuChange = 0x8c008003;   // a value changed
inline constexpr u32 kSoundMenuRefused = 0x8c008005;

void SD_init();
// SD_init on the host without threads (the driver ticked by hand, no vblank
// tick) over a caller's work area of at least 971,776 bytes.
void SD_initHost(void* workArea);
void SD_main();
void SD_call(u32 id);
void SD_stop(u32 id);
void SD_callEx(u32 id, int volume, int pan, int transpose, int spare);
int SD_command(u32 code, int p1, int p2, int p3);
int SD_isEnabled();
int SD_setEnabled(int on);
int SD_voiceCmd(int track, int command, int value, int lead, int volume, int gap, int spare);
void SD_dispatchSpecial(int id);
int SD_specialStep();

int SD_playStream(u32 file, int channel, int type, int fadeMs);
int SD_playStreamResume(u32 file, int channel, int type, int fadeMs);
int SD_playStreamEx(u32 file, int channel, int type, int fadeMs, void* buffer);
void SD_playStreamLoop(u32 file);
int SD_stopStream(int channel, int fadeMs);
void SD_fadeOutBgm();
void SD_stopBgmById(u32 id);
int SD_isBgmBusy(int channel);
int SD_isBgmPlaying();
int SD_isBgmActive();

void SD_sfxPickMode2();
void SD_sfxAllowVoices(int flag);
void SD_sfxResetPick();
void SD_setVolumeCat0(int level);
void SD_setVolumeCat1(int level);
void SD_setVolumeCat2(int level);
void SD_setSpeechMaster(int soundLanguage);
u32 SD_bgmIdForScene(int scene);
u32 SD_streamFileId(int index);
u32 SD_streamFileIdOf(u32 id);
void SD_defaultFilter(u32 code, int p1, int p2, int p3, int* drop);

// Front-end state for the tests.
u32 SD_frameCounter();
void SD_setFrameCounter(u32 n);
void SD_lastStartParams(u32* p1, u32* p2);
// The front end before SD_init: disabled, no special request.
void SD_resetState();

void sndSetLanguage(int language);
int sndGetLanguage();

// The driver's boot settings: bank-set map, voice count, groups and their
// volumes, the fixed rate and the reserved slots.
void SD_driverSetup();
void sdrvMapAndGroups();  // the first part: map, voice count, groups, volumes
