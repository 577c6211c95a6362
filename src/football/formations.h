// Formations: bodies built from the formation presets, line re-layout, default
// places with their corrections, formation names, and each side's tactical
// record and AI row.
#pragma once

#include "console/types.h"

inline constexpr u32 kFormationBodySize = 53;   // bytes 1-53 of a formation block
inline constexpr u32 kBodyCoords = 0, kBodyCodes = 20, kBodyValueA = 31, kBodyValueB = 42;
inline constexpr u8 kNoLineCode = 41;

struct FormationShape {
    u8 kept[6];       // kept single codes of categories 3, 6, 8, 11, 10, 12
    s8 count[13];     // players of categories 0-12 (a preset can leave a count below 0)
    u8 zero;
};
static_assert(sizeof(FormationShape) == 20);

struct TacticalRecord {
    u8 side;
    u8 flags;          // bit 0 no human controls the side; bits 1, 2 tactical switches 1, 2
    u8 settingB;
    u8 settingA;       // bits 0-1
    u32 engineByte;
    s32 halfFrames;
    s32 counter;
    u32 five;
    u8 work[4];
    u8 spare24[2];
    u8 marks[14];
    u8 curOrder[32];
    u8 curBody[kFormationBodySize];
    u8 levels[15];
    u8 startOrder[32];
    u8 startBody[kFormationBodySize];
    u8 spare225[15];
    u8 onPitchCount;
    u8 spare241[3];
};
static_assert(sizeof(TacticalRecord) == 244);
static_assert(offsetof(TacticalRecord, curOrder) == 40);
static_assert(offsetof(TacticalRecord, onPitchCount) == 240);

TacticalRecord* frmRecord(int side);      // null for a bad side
TacticalRecord* frmRecordPtr(int side);
void frmInitAll();
void frmReset(TacticalRecord* r, int side);
void frmInit(TacticalRecord* r, int side);
void frmLoadOrderAndBody(TacticalRecord* r, const u8* order32, const u8* body53);
void frmRefresh(TacticalRecord* r);
void frmSetTactics(int side, int a, int b, int switch1, int switch2);
void frmSetComControlledBit(int side);
void frmSetByte3Low(int side, int value);
int frmTacticA(int side);
void frmSetTacticB(int side, int value);
int frmTacticB(int side);
void frmClearFlags(int side, int mask);
void frmSetFlags(int side, int mask);
int frmSwitch1(int side);
int frmSwitch2(int side);
int frmComControlled(int side);
void frmSetFormationByte(int side, u8 value);   // the side's on-pitch count

// The team AI table: row of a base team id 0-210, the default row for any other.
const u8* frmTeamAiRow(int baseTeam);
void frmSetAiRow(int side, const u8* row16);
const u8* frmAiRow(int side);
void frmFill15(u8* bytes15);

void frmShapeInit(FormationShape* s);
void frmShapeAddCode(FormationShape* s, u8 code);
void frmShapeFromBody(FormationShape* s, const u8* body);
void frmPlaceSlot(u8* body, int slot, const FormationShape* s);
void frmRebuildCoords(u8* dst, const u8* src);
void frmApplyPreset(u8* dst, const u8* src, const u8* options4);
void frmBuildFromPreset(u8* body, const u8* preset5, const u8* options4);
void frmBuildFromShape(u8* body, const FormationShape* s);
void frmLineCodes(int category, int count, u8* out5);
int frmRelayout(const u8* order11, const s32* present32, u8* body);
int frmFormationName(char* text, u32 size, const u8* codes11);
void frmPresetName(char* text, u32 size, int preset, int variant, int sideType);
const u8* frmPreset(int preset);   // the preset's five bytes, null above 21
