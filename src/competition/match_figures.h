// The figures of a finished match that the league modes' match summary and
// the career's match snapshot share: the score, per-period goals and side
// bytes, 20-byte player entries by squad position, the statistics grid and
// the six team shares, from the engine's two match summaries.
#pragma once

#include "console/types.h"

struct MatchFigureSources {
    u32 (*squadPlayerId)(u32 side, u32 pos);   // 16-bit id, 0 none
    int (*rated)(u32 side, u32 lineupSlot);
    int (*own)(u32 side, u32 lineupSlot, u32 key);
    void (*setRole)(u32 side, u32 index, u8 role);
    u32 playersAt, gridAt, sharesAt;           // offsets in the output record
    u32 userSide;                              // the side whose grid and shares are kept
};

struct MatchFigureResult {
    u8 squadPos[2][32];   // the squad position of each match player
    u16 squadIds[2][32];
    s32 ownSide, ownIndex;   // -1 when no own player
};

// The rating byte of a match player (five steps a point).
u8 mfgRatingByte(u32 side, u32 index);

// Writes offsets 0-17, the player entries, the grid and the shares. Answers
// false, writing nothing, without the engine's summaries.
bool mfgBuild(u8* out, const MatchFigureSources& src, MatchFigureResult* res);
