// Sound output and the two music stream players: channel 0 (speech) and
// channel 1 (music, chants, ceremonies; user music through the MP3 player).
#pragma once

#include "console/types.h"

inline constexpr int kStrmChannels = 2;
inline constexpr u32 kSdTagTextBytes = 128;  // a user track's title and artist field

// The constant settings record handed to the kit at start-up.
struct SoutSettings {
    u32 word0, word1;  // 4 and 2; the second goes on to the kit's output setting
    u32 root[3][2];    // {number, path address} of the kit's file-system roots
};
static_assert(sizeof(SoutSettings) == 32);

void soutInit();
void soutStart(const SoutSettings* settings);
void soutFrame();
void soutTerm();
void soutLock();
void soutUnlock();

void strmInit();
void strmRelease();
void strmReleaseAll();  // also stops the current MP3 track and ends its thread
void strmRecreate();
int strmIsReady();

// 1 while the player is busy (the start is retried next frame), else 0.
int strmPlay(int channel, u32 id, int option);
int strmStop(int channel);
void strmSetPause(int channel, int on);
void strmSetVolume(int channel, int volume);  // 0-127
int strmGetState(int channel);                // 0 idle, 3 playing, 5 ended, other: starting
int strmIsPlaying(int channel);
int strmIsIdle(int channel);
int strmHasEnded(int channel);
int strmGetMode(int channel);                 // 2: through the MP3 player
// Attenuation in tenths of a decibel for a volume 0-127.
int strmAttenuation(int volume);

// Converts one tag text (at most 128 bytes) to UTF-8 into out, which holds
// kSdTagTextBytes; a character that does not fit whole is dropped.
void SD_convertTagText(const char* text, char* out);
void SD_convertMusicTags();
void sdLogUserSongs();   // a "music: user song" line for each listed track
void SD_convertMusicTagsIfPresent();

// Tests: a player whose state is scripted (-1 ends it); play sets it to 3 and
// stop to 0. The last volume and file given to a player.
void strmSetFake(int channel, int state);
void strmSetFakeState(int channel, int state);
int strmFakeVolume(int channel);
u32 strmFakeFile(int channel);
