// The commentary engine: condition sets, the phrase walk, the speech ring
// drained into voice track 0, speech-state predicates and the commentary's
// own MT19937 generator.
#pragma once

#include "console/types.h"

inline constexpr s32 kBitAlways = 8191;    // always true, never set
inline constexpr s32 kBitNeverSet = 7918;
inline constexpr u32 kEventNone = 190;
inline constexpr u32 kRingSize = 32;
inline constexpr u32 kSpeakingTask = 67;

struct ConditionBitset {
    s32 wordCount;
    s32 size;
    u32* words;
    u8 side;
    u8 otherSide;
    u8 subject;
    u8 team;
    u8 noWait;
    u32 value;
};

int cmtBitsetInit(ConditionBitset* set, s32 size, u32* storage);
int cmtBitsetTest(const ConditionBitset* set, s32 bit);
int cmtBitsetSet(ConditionBitset* set, s32 bit, int on);

int cmtSay(u32 event, ConditionBitset* set, int mode);
int cmtSayEvent0(int on);
int cmtSayEvent1(int on);
int cmtWalkPhraseNode(u32 node, ConditionBitset* set);
int cmtTestPhraseNode(u32 node, const ConditionBitset* set);
int cmtPlayPhraseItem(u32 node, u32 item, ConditionBitset* set);

struct SpeechRequest {
    s32 type;
    s32 sample;
    s32 gap;
    s32 lead;
};
int cmtQueueSpeech(s32 type, s32 sample, s32 gap, s32 lead);
int cmtDrainSpeech();
int cmtResetSpeech();
int cmtResetSayState();
struct CommentaryTask;
int cmtSpeakingDone(CommentaryTask* task);
int cmtQueuedCount();
// The ring entry at index i (0..31) as stored; for tests and tools.
SpeechRequest cmtRingEntry(u32 i);

int cmtIsSpeaking();
int cmtIsBusy();
int cmtEndsWithin(s32 t);
int cmtBusyFor(s32 t);
u8 cmtLastTone();
u32 cmtLastNodeHasBit(s32 bit);
int cmtSpeakingFlag();

void cmtRandSeed(u32 seed);
int cmtRandRefill();
u32 cmtRandBelow(u32 n);
int cmtRandPercent(u32 p);
u32 cmtRandCursor();   // index of the next word; tests watch it

// Each drained request, as it is handed to SD_voiceCmd (null: none).
using CmtVoiceTrace = void (*)(int command, int sample, int lead, int volume, int gap);
void cmtSetVoiceTrace(CmtVoiceTrace fn);
// Each walked line: its event, the condition set it was given and whether it was said.
using CmtSayTrace = void (*)(u32 event, const ConditionBitset* set, int said);
void cmtSetSayTrace(CmtSayTrace fn);
