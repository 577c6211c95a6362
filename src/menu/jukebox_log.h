// The jukebox now-playing line: when the menu music moves to a new song, a
// small layout shows its title and second line for a while.
#pragma once

#include "console/types.h"

struct LayoutRes;
struct LayoutInst;
struct LayoutAttach;
struct MnTask;

inline constexpr u32 kMnJukeLayout = 0x10461;
inline constexpr int kMnJukeWaitFrames = 30, kMnJukeShowFrames = 120;
inline constexpr int kMnJukeSongs = 19;

struct MnJukeLogWork {
    u8 mode;      // 1 a song is to be announced
    u8 spare;
    u8 phase;     // 0 waiting, 1 showing
    u8 counter;
    s32 song;     // 0..18 built in; negative a user-music track (index in the low 9 bits)
    LayoutRes* layout;
    LayoutInst* inst;
    LayoutAttach* text[2];
    MnTask* task;
};

void mnJukeLogSetSub();
void mnJukeLogShow(int musicOrTrack);
void mnJukeLogReset(int mode = 0);
void mnJukeLogTerm();
const MnJukeLogWork* mnJukeLogWork();   // null while the part does not run
int mnJukeLogLastSong();                // the last value announced, -1 none
// The user-music line text: longer than 25 bytes keeps 24 (never half a
// character) and "...".
void mnJukeCutText(const char* text, char* out, int outSize);
void mnJukeLogForget();
