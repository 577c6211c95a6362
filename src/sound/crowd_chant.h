// The chant sequencer's work and its chant sources.
#pragma once

#include "console/types.h"

struct DirectorNode;
struct ChantWork;
using ChantCond = int (*)(ChantWork*);

struct ChantWork {
    u32 condCount;
    u32 spare;
    ChantCond cond[8];
    u32 frames;
    u32 chantBase[2];
    const u32* chantRecord[2];
    u8 chantIndex[2];
    u8 chantCount[2];
    u32 played[2];
    u32 fps;
    u32 longWait;
    u32 kickoffFrames;
    u32 spare2[2];
    u8 armed;
    u8 spareByte;
    u8 singingSide;
    u8 longSilence;
    u32 started;
};

ChantWork* crwdChantWork();
void chantSource(u32 team, u32* base, const u32** record);
const u32* chantRecordOf(u32 team);   // our table; teams outside it sing the default set
// The sample clubs with chants of their own, and their first streams.
inline constexpr u32 kChantDefault = 161, kChantShared = 284, kChantOwnFirst = 289;
