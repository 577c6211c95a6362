/*
 * Turns a seven-byte settings array into the weather of one match. A set-up function fills the
 * array from the match setup, cndClampSettings() limits it and packs it into the shared record,
 * and cndDerive() computes temperature, humidity, wind, winter and weather there for the getters
 * to read. The random parts come from a one-byte generator started from the stored seed, so the
 * order of the draws is part of the result. A climate table must be installed before deriving,
 * while the stadium lookups fall back to the built-in table.
 */
#include "football/match_conditions.h"

#include "competition/condition_month.h"
#include "console/memory.h"
#include "football/database.h"
#include "football/teams.h"
#include "runtime/game_work.h"
#include "runtime/geometry.h"
#include "runtime/settings.h"
#include "screens/setup/setup_flow.h"

#include <cmath>

namespace {

constexpr f32 kPi = 3.14159265358979f;

// Entries may share a kind and differ in the rest: indexes 3 and 17 are both kind 3, at 16 and 10
// degrees.
constexpr ClimateRecord kClimates[kClimateRecords] = {
    {0, 0, 2500, 2, 0},  {1, 1, 2600, 0, 0},  {2, 0, 1700, 0, 0},  {3, 0, 1600, 2, 0},  {4, 0, 1000, 1, 0},
    {5, 12, 1500, 1, 0}, {6, 2, 2300, 2, 0},  {7, 3, 600, 0, 0},   {8, 1, 1200, 3, 0},  {9, 6, 1770, 2, 0},
    {10, 0, 1800, 2, 0}, {11, 0, 1200, 1, 0}, {12, 4, 1400, 1, 0}, {13, 6, 2300, 0, 0}, {14, 0, 1900, 2, 0},
    {15, 0, 2000, 0, 0}, {7, 4, 950, 4, 0},   {3, 0, 1000, 0, 0},  {9, 0, 2300, 0, 0},  {16, 0, 1200, 0, 0}};

// What cndDerive() reads for a climate kind: a is the season swing and b the day swing in degrees,
// c the humidity swing, h the base humidity, p the rain chance; hemisphere is -1 for south.
struct Kind {
    s8 a, b, c, hemisphere;
    u8 h;
    f32 p;
};
constexpr Kind kKinds[18] = {{2, 6, 3, -1, 70, 0.4f},   {3, 3, 15, -1, 60, 0.1f},  {2, 3, 0, 1, 50, 0.0f},
                             {9, 2, 12, 1, 60, 0.3f},   {10, 5, 10, 1, 60, 0.3f},  {8, 2, 3, 1, 65, 0.2f},
                             {6, 2, 15, 1, 55, 0.3f},   {7, 5, 5, 1, 65, 0.3f},    {8, 5, 18, 1, 65, 0.2f},
                             {8, 8, 13, 1, 35, 0.1f},   {11, 4, 12, -1, 60, 0.3f}, {4, 2, 5, -1, 60, 0.3f},
                             {10, 2, 3, -1, 65, 0.2f},  {6, 2, 15, -1, 60, 0.3f},  {6, 10, 13, -1, 34, 0.1f},
                             {15, 0, 25, 1, 50, 0.3f},  {13, 2, 12, 1, 65, 0.3f},  {9, 2, 12, 1, 55, 0.3f}};

// Stadium records: byte 1 the crowd value, byte 2 the climate index.
constexpr u8 kStadiumClimate[kStadiumRecords] = {3, 3, 5, 3, 4, 4, 3, 14, 13, 5, 5, 5, 0, 5, 15, 10, 6, 6, 6, 5, 4, 3, 3, 3};
constexpr u8 kStadiumCrowd[kStadiumRecords] = {0, 3, 4, 0, 1, 0, 6, 4, 0, 0, 3, 3, 4, 4, 2, 4, 0, 0, 0, 0, 0, 3, 5, 2};
struct StadiumTable {
    u8 bytes[kStadiumRecords][5];
    constexpr StadiumTable() : bytes{} {
        for (u32 i = 0; i < kStadiumRecords; ++i) bytes[i][1] = kStadiumCrowd[i], bytes[i][2] = kStadiumClimate[i];
    }
};
constexpr StadiumTable kStadiums;

MatchConditions* gRec = nullptr;
const ClimateRecord* gClimates = nullptr;
u32 gClimateCount = 0;
const ClimateRecord* gCurrent = nullptr;
// Borrowed, not copied: a table set from outside has to outlive its use. Null selects kStadiums.
const u8* gStadiums = nullptr;

MatchConditions* rec() {
    if (!gRec) gRec = mem::staticRecord<MatchConditions>();
    return gRec;
}

// The conditions' own generator: one byte of state, r from 0 to 1.
f32 draw(u8& x) {
    // An 8-bit xorshift: state 1 goes through 33 and 37 to 133, giving 132/254, about 0.52. State
    // 0 would stay 0 for good, hence the nonzero seeds.
    const u8 x1 = u8(x ^ (x << 5));
    const u8 x2 = u8(x1 ^ (x1 >> 3));
    const u8 x3 = u8(x2 ^ (x2 << 5));
    x = x3;
    return (f32(x3) - 1.0f) / 254.0f;
}

f32 draw() { return draw(rec()->genState); }

bool winterMonth(int m) { return m <= 3 || m >= 11; }

void storeSettings(const u8* in, u8 flag) {
    MatchConditions* c = rec();
    u8 x = u8((u32(in[5]) * 3) % 255);
    // Decides whether the weather choice holds. Seed 10 starts at 30 and steps to 101, so r * 255
    // is about 100.4: a hold of 100 or less turns the weather to 3, which lets cndDerive() choose
    // it.
    const f32 r = draw(x);
    c->genState = x;
    u8 weather = in[1];
    if (r * 255.0f > f32(in[2])) weather = 3;
    c->genState = 0;
    // Halving drops odd hours: 13 is stored as 6 and read back as 12.
    const u8 stored[8] = {in[0], weather, in[3], u8(in[4] / 2), in[5], flag, in[6], 0};
    for (u32 i = 0; i < 8; ++i) c->stored[i] = stored[i];
}

// Only the low byte of a given seed counts; 0 asks for a random one. Seed 256 is cut to 0 here and
// raised to 1 by cndClampSettings().
u8 seedOf(int seed) {
    if (seed != 0) return u8(seed);
    int s = 0;
    while (s == 0) s = rndInt(255);
    return u8(s);
}

}  // namespace

MatchConditions* cndRecordAll() { return rec(); }

// Limits the caller's array in place, then stores it. Hold and blend pass unchanged because their
// whole byte range is used.
void cndClampSettings(u8* in, u8 flag) {
    if (!in) return;
    if (in[1] > 3) in[1] = 3;
    in[3] = u8(in[3] == 0 ? 1 : in[3] > 12 ? 12 : in[3]);
    in[4] = u8(in[4] == 0 ? 1 : in[4] > 24 ? 24 : in[4]);
    if (in[5] == 0) in[5] = 1;
    storeSettings(in, flag);
}

// Returns 0 with the derived fields untouched when no climate can be selected. Adding, dropping or
// moving a draw() changes the later values for the same seed.
int cndDerive(int snowBlock) {
    MatchConditions* c = rec();
    cndSelectClimate(c->stored[0]);
    if (!gCurrent) return 0;
    const ClimateRecord q = *gCurrent;
    c->genState = c->stored[4];
    if (q.kind < 18) {
        const Kind& k = kKinds[q.kind];
        c->seasonAmp = k.a;
        c->dayAmp = k.b;
        c->humAmp = k.c;
        c->hemisphere = k.hemisphere;
        c->baseHumidity = k.h;
        c->rainChance = k.p;
    }
    const int month = c->stored[2];
    const bool calendar = c->stored[5] != 0;
    const bool south = c->hemisphere == -1 && calendar;
    c->hourF = 2.0f * f32(c->stored[3]);
    // Shifts the year so that February becomes 12 and August 6, the two ends of the season curve.
    s8 km = s8(month - 2);
    if (km <= 0) km = s8(km + 12);
    const f32 angle = 2.0f * kPi * f32(km) / 12.0f;
    // -1 in February and 1 in August; the southern curve is the reverse and needs the calendar
    // flag.
    const f32 seasonal = std::sin(south ? angle + kPi / 2.0f : angle - kPi / 2.0f);
    const f32 daily = std::sin(2.0f * kPi * c->hourF / 24.0f - kPi / 2.0f);
    // Climate 3 in August at hour 12, without the calendar: 16 + 9 + 2 = 27 degrees, plus up to 2
    // from the draw.
    c->temperature = f32(q.baseTemp) / 100.0f + f32(c->seasonAmp) * seasonal + f32(c->dayAmp) * daily + 2.0f * draw();
    const u8 w = c->stored[1];
    if (w == 1 || w == 2) {
        c->humidity = 75.0f + 18.0f * draw();
    } else {
        // The season curve with its sign turned, so humidity peaks in the cold months.
        const f32 s2 = std::sin(south ? angle - kPi / 2.0f : angle + kPi / 2.0f);
        const f32 r1 = draw();
        const f32 h = (f32(c->baseHumidity) + f32(c->humAmp) * s2) * (1.0f + 0.1f * r1);
        c->humidity = h + f32(c->dayAmp) * daily + 3.0f * draw();
    }
    // Altitude 12 gives 940, which lifts the strongest wind from 18 to 19 after truncation.
    c->airFactor = u16(1000 - 5 * q.altitude);
    if (q.kind == 2) c->windSpeed = 0;
    else if (q.windKind == 4) c->windSpeed = u8(s32(3.0f + 18.0f * draw() * 1000.0f / f32(c->airFactor)));
    else c->windSpeed = u8(s32(18.0f * draw() * 1000.0f / f32(c->airFactor)));
    // Wind kinds 2 and 3 replace this angle but still use up its draw.
    f32 a = 2.0f * kPi * draw();
    if (q.windKind == 3) a = draw();
    else if (q.windKind == 2) {
        const f32 r2 = draw();
        // Half a turn apart, so this wind reverses between April to September and the other
        // months.
        a = month >= 4 && month <= 9 ? 0.7f * r2 : kPi + 0.7f * r2;
    }
    c->windX = std::sin(a);
    c->windY = std::sin(kPi / 2.0f + a);
    // Without the calendar only the month counts, whatever the hemisphere.
    if (!calendar) c->winter = winterMonth(month) ? 1 : 0;
    else if (month >= 4 && month <= 10) c->winter = c->hemisphere == -1 ? 1 : 0;
    else c->winter = c->hemisphere == 1 ? 1 : 0;
    if (w <= 2) {
        c->weather = w;
    } else {
        // Rain kinds 1 to 3 override the chance of the climate kind.
        f32 p = q.rainKind == 2 ? 0.1f : q.rainKind == 3 ? 0.3f : q.rainKind == 1 ? 0.5f : q.kind == 2 ? 0.0f : c->rainChance;
        c->rainChance = p;
        const bool snow = q.kind >= 2 && snowBlock != 1;
        const f32 r = draw();
        // A draw above the chance means dry weather, with snow only if it is cold and the air is
        // dry. Otherwise it rains or snows: snow below 2 degrees, an even chance of it in winter,
        // and rain wherever snow is ruled out.
        if (p < r) c->weather = c->temperature < 3.0f && c->humidity < 30.0f && snow ? 2 : 0;
        else if (c->temperature < 2.0f) c->weather = snow ? 2 : 1;
        else if (c->winter) c->weather = draw() > 0.5f ? (snow ? 2 : 1) : 1;
        else c->weather = 1;
    }
    const f32 rt = draw();
    const bool summer = month >= 4 && month <= 10;
    const f32 target = summer ? (q.kind == 2 ? 24.0f + 4.0f * rt : 20.0f + 10.0f * rt)
                              : (q.kind == 2 ? 15.0f + 3.0f * rt : 8.0f * rt);
    // Blend 0 keeps the derived temperature and 255 replaces it with the target.
    const f32 g = f32(c->stored[6]) / 255.0f;
    c->temperature = g * target + (1.0f - g) * c->temperature;
    if (c->weather == 0) {
        const f32 r1 = draw(), r2 = draw();
        c->temperature += 5.0f - 3.0f * r1;
        c->humidity -= 5.0f - 2.0f * r2;
    } else if (c->weather == 1) {
        if (c->temperature > 3.0f) c->temperature -= 3.0f * draw();
        c->humidity = 80.0f + 13.0f * draw();
    } else {
        c->temperature = -5.0f + 6.0f * draw();
        if (c->humidity > 70.0f) c->humidity = 60.0f + 10.0f * draw();
    }
    return 1;
}

// Passes calendar flag 0, so month 2 is the cold end and month 8 the warm end for southern
// climates too.
void cndSetUpForStadium(int weather, int hold, int seed, int blend) {
    const MatchSetup* s = mstSetup();
    u8 in[kConditionSettingsSize] = {u8(cndStadiumClimate(s->stadium)), u8(weather), u8(hold), u8(s->winter ? 2 : 8),
                                     u8(s->night ? 21 : 13), seedOf(seed), u8(blend)};
    cndClampSettings(in, 0);
    cndDerive(0);
}

int cndSetUpForMode(int weather, int hold, int seed, int snowBlock) {
    const MatchSetup* s = mstSetup();
    const u8 sd = seedOf(seed);
    u8 in[kConditionSettingsSize] = {0, u8(weather), u8(hold), 8, u8(s->night ? 21 : 13), sd, 0};
    u8 calendar = 1;
    // Modes 0, 7 and 16 take the stadium's climate and a fixed month; the others take the first
    // team's climate zone and the competition's month, with the hemisphere counted.
    switch (gwbGameMode()) {
    case 0:
    case 7:
    case 16:
        in[0] = u8(cndStadiumClimate(s->stadium));
        in[3] = u8(s->winter ? 2 : 8);
        calendar = 0;
        break;
    case GAME_MODE_CAREER:
        in[0] = dbTeamClimateZone(dbBaseTeamId(s->teamId[0]));
        in[3] = mdaConditionMonth();
        break;
    default:
        in[0] = dbTeamClimateZone(s->teamId[0]);
        in[3] = mdbConditionMonth();
        break;
    }
    cndClampSettings(in, calendar);
    return cndDerive(snowBlock);
}

int cndIsCold() { return rec()->temperature <= 15.0f ? 1 : 0; }
f32 cndTemperature() { return rec()->temperature; }
void cndSetTemperature(f32 t) { rec()->temperature = t; }
int cndHumidity() { return int(rec()->humidity); }
int cndWeather() { return rec()->weather; }
f32 cndWindStrength() { return 0.3f * f32(rec()->windSpeed); }
u16 cndWindAngle16() { return vmthAngle(s32(-1000.0f * rec()->windY), s32(1000.0f * rec()->windX)); }
f32 cndWindAngle() { return f32(cndWindAngle16()) / 65536.0f * 2.0f * kPi; }
const f32* cndWindVector() { return &rec()->windX; }

int cndCompassSector(f32 x, f32 y) {
    // About 0.924: a unit vector within 22.5 degrees of an axis gets that axis's sector. A zero
    // vector ends at 8.
    const f32 s = std::sin(3.0f * kPi / 8.0f);
    if (y < -s) return 4;
    if (y > s) return 0;
    if (x > s) return 2;
    if (x < -s) return 6;
    if (y > 0.0f && x > 0.0f) return 3;
    if (y > 0.0f && x < 0.0f) return 5;
    if (y < 0.0f && x > 0.0f) return 1;
    if (y < 0.0f && x < 0.0f) return 7;
    return 8;
}

const u8* cndSettingsRecord() { return rec()->stored; }
const f32* cndRecord() { return &rec()->temperature; }
void cndSetWord(u16 value) { rec()->condWord = value; }
int cndMonthEnabled() { return 1; }

void cndSetMatchFlag(u8 value) { gwbGet()->matchFlag = value; }
u8 cndGetMatchFlag() { return gwbGet()->matchFlag; }

// A stadium byte beyond the table reads stadium 0.
int cndStadiumClimate(int stadium) {
    const u8* t = gStadiums ? gStadiums : &kStadiums.bytes[0][0];
    // Rows are five bytes long: stadium 7 reads byte 37, climate 14.
    return t[5 * (stadium >= 0 && stadium < int(kStadiumRecords) ? stadium : 0) + 2];
}
int cndStadiumCrowd(int stadium) {
    const u8* t = gStadiums ? gStadiums : &kStadiums.bytes[0][0];
    return t[5 * (stadium >= 0 && stadium < int(kStadiumRecords) ? stadium : 0) + 1];
}
void cndSetStadiumTable(const u8* table) { gStadiums = table; }
void cndInstallStadiumTable() { gStadiums = &kStadiums.bytes[0][0]; }

void cndSetClimateTable(const ClimateRecord* table, u32 count) {
    gClimates = table;
    gClimateCount = table ? count : 0;
    // The old selection would point into the previous table.
    gCurrent = nullptr;
}
void cndInstallClimateTable() { cndSetClimateTable(kClimates, kClimateRecords); }

void cndSelectClimate(u32 index) {
    if (!gClimates || gClimateCount == 0) {
        gCurrent = nullptr;
        return;
    }
    gCurrent = &gClimates[index < gClimateCount ? index : 0];
}

const ClimateRecord* cndCurrentClimate() { return gCurrent; }
