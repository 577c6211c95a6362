// The option accessors of the option screens: the user's settings and match
// options, and while free training is on top, the game options, whose live
// setters pass the value on to the running match engine.
#include "screens/setup/training.h"

#include "football/database.h"
#include "football/match_team_data.h"
#include "football/user_data.h"
#include "match/match_host.h"
#include "overlays/game/game_training.h"
#include "runtime/game_work.h"
#include "screens/setup/match_prepare.h"
#include "screens/setup/setup_flow.h"

#include <cstring>
#include <initializer_list>

namespace {

// Bytes used here: 1 ball, 2 the second setting, 3 speed; in the match options below, 1 level, 8
// night, 9 winter.
u8* settings() { return reinterpret_cast<u8*>(dbUserDataSettings()); }
u8* options() { return dbUserDataMatchOptions(); }

// The game option record belongs to free training alone.
u8* gameOptions() { return mstSubModeIs2() ? dbGameOptions() : nullptr; }

// Word n starts at byte 4 * n, so word 11 is bytes 44 to 47. It is copied out because the record
// is a byte array with no promise of s32 alignment.
s32 word(int n) {
    const u8* g = gameOptions();
    if (!g) return 0;
    s32 v;
    std::memcpy(&v, g + 4 * n, 4);
    return v;
}

// Tells whether the value was stored, so the live setters reach the engine only when free training
// is on top.
bool setWord(int n, s32 v) {
    u8* g = gameOptions();
    if (!g) return false;
    std::memcpy(g + 4 * n, &v, 4);
    return true;
}

}  // namespace

int mstOptSpeedGet() { return settings()[3]; }
void mstOptSpeedSet(int v) {
    settings()[3] = u8(v);
    mchSetDoubleStep(u8(v));
}
// Changes the setting alone; mstOptSpeedSet also passes it to the match at once.
void mstOptSpeedStore(int v) { settings()[3] = u8(v); }
int mstOptSetting2Get() { return settings()[2]; }
void mstOptSetting2Set(int v) { settings()[2] = u8(v); }
int mstOptBallGet() { return settings()[1]; }
void mstOptBallSet(int v) { settings()[1] = u8(v); }
int mstOptWeatherGet() { return 0; }
int mstOptWinterGet() { return options()[9]; }
void mstOptWinterSet(int v) { options()[9] = u8(v); }
int mstOptNightGet() { return options()[8]; }
void mstOptNightSet(int v) { options()[8] = u8(v); }
int mstOptLevelGet() { return options()[1]; }
void mstOptLevelSet(int v) {
    options()[1] = u8(v);
    mtdSetOptionLevel(v);
}
void mstOptLevelStore(int v) { options()[1] = u8(v); }

int mstOptStadiumGet() {
    const u8* g = gameOptions();
    return g ? g[21] : 0;
}
void mstOptStadiumSet(int v) {
    if (u8* g = gameOptions()) g[21] = u8(v);
}
s32 mstOptWord11Get() { return word(11); }
void mstOptWord11Set(s32 v) { setWord(11, v); }
s32 mstOptWord0Get() { return word(0); }
s32 mstOptWord1Get() { return word(1); }
s32 mstOptWord2Get() { return word(2); }
void mstOptWord0Store(s32 v) { setWord(0, v); }
void mstOptWord1Store(s32 v) { setWord(1, v); }
void mstOptWord2Store(s32 v) { setWord(2, v); }
void mstOptWord0Set(s32 v) {
    if (setWord(0, v)) gmoOptionWordSet(0, v);
}
void mstOptWord1Set(s32 v) {
    if (setWord(1, v)) gmoOptionWordSet(1, v);
}
void mstOptWord2Set(s32 v) {
    if (setWord(2, v)) gmoOptionWordSet(2, v);
}
s32 mstOptWord4Get() { return word(4); }
void mstOptWord4Set(s32 v) {
    if (setWord(4, v)) gmoOptionWordSet(4, v);
}

int mstOptTimeGet() {
    const u8* g = gameOptions();
    if (!g) return 0;
    // The time takes only 16 bits, at the place where word 3 begins.
    u16 v;
    std::memcpy(&v, g + 12, 2);
    return v;
}

// No time reads as the shortest, ten.
void mstOptTimeSet(int v) {
    u8* g = gameOptions();
    if (!g) return;
    const u16 t = u16(v == 0 ? 10 : v);
    std::memcpy(g + 12, &t, 2);
    gmoOptionWordSet(12, t);
    const GameWorkBlock* w = gwbGet();
    // Multiplying before dividing keeps the fraction: with a table entry of 60, a time of 25 gives
    // 150, where 25 / 10 first would give 120. The clock is left alone while runFlag is 0.
    if (w->run.runFlag) gmoMatchClockSet(s32(t) * LogicFpsTable[w->frameMode == 1 ? 1 : 0] / 10);
}

// Writes the saved options into the match set-up. Stadium 255, night 2, winter 2, weather 3 and
// ball 24 stand for random and raise flags 0, 1, 2, 3 and 7.
void mstApplySubModeOptions() {
    MatchSetup* m = mstSetup();
    mtdSetOptionLevel(mstOptLevelGet());
    m->stadium = u8(mstOptStadiumGet());
    m->night = u8(mstOptNightGet());
    m->winter = u8(mstOptWinterGet());
    m->weather = u8(mstOptWeatherGet());
    m->ball = u8(mstOptBallGet());
    m->userSetting2 = u8(mstOptSetting2Get());
    mchSetDoubleStep(u8(mstOptSpeedGet()));
    // Old flags are cleared first, so a condition random last time and fixed now is not marked
    // again; the roll comes after the flags are in place.
    for (int f : {0, 1, 2, 3, 7}) mstRandomFlagSet(f, 0);
    if (m->stadium == 255) mstRandomFlagSet(0, 1);
    if (m->night == 2) mstRandomFlagSet(1, 1);
    if (m->winter == 2) mstRandomFlagSet(2, 1);
    if (m->weather == 3) mstRandomFlagSet(3, 1);
    if (m->ball == 24) mstRandomFlagSet(7, 1);
    mstRollRandomConditions();
}
