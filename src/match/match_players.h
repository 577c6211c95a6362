// The 2 x 32 match players, built from the squads before kick-off.
#pragma once

#include "console/types.h"

#include <cstddef>

inline constexpr int kSquadSlots = 32;

struct AbilitySnapshot {
    u8 bytes[36];     // ability bytes 0-35 as stored
    u32 packed;       // bits 2-8 ability byte 36, bits 9-17 the 9-bit value of the word at byte 60
    u8 shirtNo;
    u8 byteA;         // ability byte 37; bit 7 when the 9-bit value is below 31
    u8 byteB;         // bits 1-5 of ability byte 61; bit 5 when the 9-bit value is 30
    u8 spare;
};
static_assert(sizeof(AbilitySnapshot) == 44);

struct InjuryRecord {
    u8 kind;       // 0-13 drawn; the factor table takes 0-30
    u8 row;        // severity row 0-5
    u8 length;     // length column 0-5
    u8 healing;    // how much of the length treatment took back
    u8 kept[4];
};
static_assert(sizeof(InjuryRecord) == 8);

struct InjuryEvent {
    u8 treatWait;      // a player of the side awaits treatment
    u8 treatWait2;
    u8 keepOn;         // the seven-player floor keeps him on
    u8 allowedLevel;   // his level before the latest injury
    u8 eventPrev;
    u8 eventNow;
    u8 eventZone;      // 0-2
    u8 eventDone;
};
static_assert(sizeof(InjuryEvent) == 8);

struct InjuryDetail {
    u8 firstByte;      // the engine's byte at the first injury
    u8 latestByte;     // and at the latest
    u8 commentaryByte;
    u8 pad;
    u32 firstTime;     // match times
    u32 latestTime;
    u32 downTime;
    u32 extraTimes[2];
    u8 rest[12];
};
static_assert(sizeof(InjuryDetail) == 36);

struct MatchPlayer {
    s32 nameCallSlots[4];
    u8 shirtNo;
    u8 isEmpty;
    u16 abilityWord30;
    u8 condition;
    u8 carriedCounts[3];
    s32 staminaFull;
    u8 abilityTail[36];
    s16 engineValue;
    u16 playerId;
    u8 pairValues[kSquadSlots];
    AbilitySnapshot abilities;
    AbilitySnapshot baseAbilities;
    s32 staminaHold;
    u8 restrictedMark;
    u8 strain;
    u8 engineCount1, engineCount2;
    u8 engineState;             // the player's status byte (bit value 2 read by the commentary's memory)
    u8 engineState2;            // at match end: his first status byte (non-zero: hurt at full time)
    s16 modeValueA;
    s16 modeValueB;
    u8 modeValueC;
    u8 modeFlags;
    u8 inPlay;
    u8 matchCounts[2];
    u8 spare;
    u8 pad[2];
    s32 stamina;
    s32 reserveLevel;
    u16 word1;                  // at match end: his participation word (non-zero: he played)
    u16 word2;                  // at match end: his second status word (the cards he was shown)
    u16 contactLoad;
    u8 contactBytes[6];
    InjuryRecord injury;
    InjuryEvent injuryEvent;
    InjuryDetail injuryDetail;
    s32 eventTimes[3];
    char name[46];
    char shirtName[16];
};

struct MatchSquadIds {
    u16 ids[2][kSquadSlots];
};

MatchPlayer* mchPlayer(u32 side, u32 slot);   // null outside 2 x 32
// What the match leaves in a player's record for the commentary's memory.
inline u8 mchStatusByte(const MatchPlayer& p) { return p.engineState; }
inline u16 mchParticipation(const MatchPlayer& p) { return p.word1; }
inline u8 mchFirstStatus(const MatchPlayer& p) { return p.engineState2; }
inline u16 mchSecondStatus(const MatchPlayer& p) { return p.word2; }
MatchSquadIds* mchSquadIds();
void mchSetupMatchSquads();
void mchBuildMatchPlayers();
void mchBuildMatchPlayer(u32 side, u32 slot, u32 id);
void mchFillAbilitySnapshot(AbilitySnapshot* s, const u8* abilities72);
void mchSetSquadId(u32 side, u32 slot, u32 id);
void mchRestoreStamina();
// (value - floor) x 100 / (100 - floor) when value > floor, else 0.
u32 mchPercentAbove(u32 value, u32 floor);
// The 7-bit value of ability byte k (0-37) of a snapshot.
u32 mchAbility(const AbilitySnapshot& s, u32 k);
