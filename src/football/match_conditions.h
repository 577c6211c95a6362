// Match conditions: the weather of a match derived from a small settings record
// by a generator of its own (temperature, humidity, wind, weather, winter),
// the climate and stadium tables, and the match flag.
#pragma once

#include "console/types.h"

inline constexpr u32 kConditionSettingsSize = 7;
inline constexpr u32 kClimateRecords = 20;
inline constexpr u32 kStadiumRecords = 24;

struct ClimateRecord {
    u8 kind;          // climate kind 0-17
    u8 altitude;
    s16 baseTemp;     // degrees x 100
    s16 windKind;     // 0-4
    s16 rainKind;     // 0-3
};
static_assert(sizeof(ClimateRecord) == 8);

struct MatchConditions {
    u8 genState;
    u8 stored[8];     // climate, weather choice, month, hour / 2, seed, calendar flag, blend, spare
    s8 seasonAmp;
    s8 dayAmp;
    s8 humAmp;
    s8 hemisphere;
    u8 pad[3];
    u32 baseHumidity;
    f32 hourF;
    f32 rainChance;
    f32 temperature;
    f32 humidity;
    u8 weather;       // 0 fine, 1 rain, 2 snow
    u8 pad2;
    u16 airFactor;
    u8 windSpeed;
    u8 pad3[3];
    f32 windX;
    f32 windY;
    u8 winter;
    u8 spare;
    u16 condWord;
};

MatchConditions* cndRecordAll();   // the whole record
void cndClampSettings(u8* settings7, u8 calendarFlag);
int cndDerive(int snowBlock);
void cndSetUpForStadium(int weather, int hold, int seed, int blend);
int cndSetUpForMode(int weather, int hold, int seed, int snowBlock);
int cndIsCold();
f32 cndTemperature();
void cndSetTemperature(f32 t);
int cndHumidity();
int cndWeather();
f32 cndWindStrength();
u16 cndWindAngle16();
f32 cndWindAngle();
const f32* cndWindVector();
int cndCompassSector(f32 x, f32 y);
const u8* cndSettingsRecord();
const f32* cndRecord();   // from the temperature on
void cndSetWord(u16 value);
int cndMonthEnabled();

void cndSetMatchFlag(u8 value);
u8 cndGetMatchFlag();
int cndStadiumClimate(int stadium);
int cndStadiumCrowd(int stadium);
void cndSetStadiumTable(const u8* table5x24);
void cndInstallStadiumTable();
void cndSetClimateTable(const ClimateRecord* table, u32 count);
void cndInstallClimateTable();
void cndSelectClimate(u32 index);
const ClimateRecord* cndCurrentClimate();
