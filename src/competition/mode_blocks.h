// The two mode data blocks that the competitive modes keep inside overlay
// work areas: block A for the single-player career, block B for the league,
// cup and career league modes. Every accessor asks the guard, then the
// pointer word, and gives its neutral value when either says the block is
// absent.
#pragma once

#include "console/types.h"

inline constexpr u32 kModeBlockASize = 973280;        // up to the end of its meeting records
inline constexpr u32 kModeBlockBSize = 900568;
inline constexpr u32 kModeHeaderOffset = 12;
inline constexpr u32 kModeBlockAPointersOffset = 0x5240;   // from the base of area 5, 8 bytes apart
inline constexpr u32 kModeBlockBPointersOffset = 0x80;     // from the base of area 6, 8 bytes apart
inline constexpr u32 kModeBlockBOffset = 256;              // block B's fixed place past the base of area 6
inline constexpr u32 kModeProgRecordAOffset = 352288;
inline constexpr u32 kModeProgRecordBOffset = 352320;

// The companion record of block B (pointer word 1): the bytes and flags this
// subsystem reads.
inline constexpr u32 kModeBCompanionFlagsOffset = 32;      // word
inline constexpr u32 kModeBCompanionLeagueContext = 0x20000;
inline constexpr u32 kModeBCompanionSpecialMatch = 0x4;

// Guards: 1 while an online session is active.
int mdaUnavailable();
int mdaUnavailable2();   // the second entry point of the same guard
int mdbUnavailable();

u8* mdaBlock();      // null while unavailable or absent
u8* mdaHeader();     // block A + 12
u8* mdbBlock();
u8* mdbHeader();     // block B + 12
// Block A's pointer words 1-3 and block B's words 1 and 2 (null while absent).
u8* mdaPointerWord(int word, u32 size = 4);   // null unless size bytes lie in console memory
u8* mdbCompanion();
u8* mdbStageRefs();

void mdbReset();

int mdaIsActive();
void mdaSetActiveWord(u32 value);   // the runner's own
u8 mdaExitByte();
void mdaSetExitByte(u8 value);      // the runner clears it at the start of the mode
void mdaExitRequest1();
void mdaExitRequest2();
void mdaExitRequest3();
void mdaExitRequest4();

int mdaHeaderFlag1420();
void mdaSetHeaderByte6(u8 value);
u8 mdaPresentationClass();
int mdbHeaderFlag12();
int mdbHeaderFlag1416();
u8 mdbHeaderByte6();
void mdbSetHeaderByte6(u8 value);
u8 mdbPresentationClass();
u8 mdbSecondCompetition();
void mdbSetSecondCompetition(u8 value);

u8* mdbProgRecordA();
u8* mdbProgRecordB();
u8 mdbProgRecordBFlag();   // 255 while unavailable
void mdbJumpToLobbyStub();

// Little-endian reads and writes inside a block, for the accessor families.
u8* mdaAt(u32 offset);     // null while absent
u8* mdbAt(u32 offset);
