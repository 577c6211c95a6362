// The MP3 player of user music (one player, slot 0) and the power notices it
// reads.
#pragma once

#include "console/types.h"

struct Mp3Player;

// The player's stream buffer: the decoder reads the file through it.
inline constexpr u32 kMp3StreamBuffer = 8192;

Mp3Player* mp3Create(int slot, int channel);
void mp3StartThread(int slot);
void mp3Play(Mp3Player* p, const char* path);
void mp3Stop(Mp3Player* p);
void mp3StopCurrent();
void mp3SetVolume(Mp3Player* p, int level);
void mp3SetPause(Mp3Player* p, int on);
int mp3GetState(Mp3Player* p);  // 0 idle, 1 requested, 3 playing, 5 ended
int mp3IsPlaying();
void mp3Delete(Mp3Player* p);
void mp3EndThread(int slot);
// The volume (0-32768) of a table level 0-127.
u32 mp3VolumeOf(int level);

// A changed music source stops stream players 0 and 1 and clears the
// source table's words; 1 when the source became 0, else 0.
int mp3SelectSource(int source);
int mp3GetSource();
void mp3SetSourceWord(int channel, u32 value);
u32 mp3SourceWord(int channel);
void mp3NotifySuspend();
void mp3NotifyResume();
int mp3PowerNotice();

void mp3SetUserMusicPause(int on);
// One pass of the player thread's loop, for a player stepped by hand (made
// without the kernel running); false once the thread would end.
bool mp3ThreadPass(Mp3Player* p);
// How often the stream buffer was filled for the current track.
u32 mp3StreamFills(const Mp3Player* p);
