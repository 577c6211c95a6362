// Controller and side select: one user record per pad (side, control level,
// mode, name, squad slot), the side select screen's per-pad pages, and the
// turn of the choice into the match users.
#pragma once

#include "console/types.h"

inline constexpr int kCselUsers = 8;

// Side values: negative left (side 0), positive right (side 1); magnitude 1-2
// a player (2 also the marked match user), 3 the side's pad without a user,
// 4 and 11 a placeholder; 0 the centre, 10 the centre of a pad gone away.
struct CselUser {
    s8 page;        // 0 menu, 1 side, 2 level, 3 flag, 4 mode, 5 load, 6 finished
    s8 side;
    s8 level;       // 0-10
    s8 mode;        // 0 or 2
    char name[46];
    s8 levelFlag;
    s8 slot;        // 0-10; a network match's lock: a squad order byte 0-31, 255 none
};
static_assert(sizeof(CselUser) == 52);

enum CselPage : s8 { CSEL_MENU = 0, CSEL_SIDE = 1, CSEL_LEVEL = 2, CSEL_FLAG = 3, CSEL_MODE = 4, CSEL_LOAD = 5, CSEL_DONE = 6 };

// The per-pad words of the scene toolkit: screen events and decisions.
inline constexpr u32 kCselEvNext = 0x80, kCselEvPrev = 0x40, kCselEvSelDown = 0x20, kCselEvSelUp = 0x10;
inline constexpr u32 kCselDecide = 1, kCselCancel = 2, kCselSpecial = 4, kCselHelp = 8;

struct CselWork {
    u8 step;             // 0-11
    s32 result;
    s32 selected;        // the screen's selection: a pad, or 8 for the finish
    s32 mainPad;
    u32 padMask;         // connected pads read at entry
    s32 state[kCselUsers];    // 0 nothing, 1 present, 6 main; the menu page's item cursor
    u32 event[kCselUsers];
    u32 decision[kCselUsers];
    u8 restore[kCselUsers];
    CselUser saved[kCselUsers];
    CselUser copy[kCselUsers];
    char names[kCselUsers][46];
    s32 helpPad;         // -1 none
    s32 hideOnce;
    u32 dirty;           // 4 marks, 8 records
    s32 leavePhase;
    s32 confirmKind;     // -1 none asked yet
    s32 singleUserFired;
    s32 userWord[8];
};

CselUser* cselUsers();           // the eight records, which live for the whole program
CselUser* cselUser(int n);       // null outside 0..7
CselWork* cselWork();
void cselForget();               // program start and tests: the initial records and work
// Where the connected pads are read (the pad driver's mask; tests set their own).
void cselSetConnectedSource(int (*source)());
u32 cselConnectedMask();

s8 cselPresence(int pad);        // 0 present, -1 absent, 1 preset
void cselSetPresence(int pad, s8 value);
s8 cselSavedSide(int pad);
u8 cselLeader(int side);
u8 cselMatchSide();              // 1 a user on the left, +2 one on the right
u32 cselSideMap();               // 4 bits per user: the absolute side value

// Pad number -> its bit in the connected mask.
u32 cselPadBit(int pad);

void cselInit();
void cselInitFromUsers(int users);
void cselApply(CselUser* records);
void cselStoreUserSettings(CselUser* records);
void cselBuildMatchUsers(CselUser* records);
void cselFillFromSaved(CselUser* records);
// Level, levelFlag, mode and slot from a 24-byte controller record, kept in range.
void cselSettingsFromController(CselUser* user, const u8* record);
void cselFillNames(CselUser* records);
int cselMainPad();
u8 cselSideUser(int side);
void cselSideLeaders();

// Strategy keys: 8 match copies of 36 bytes, 8 saved copies of 54.
inline constexpr int kCselKeyBytes = 36, kCselSavedKeyBytes = 54;
u8* cselStrategyKeyRecord(int n);   // user 0's outside 0..7
void cselCopyStrategyKeys();
u8* cselSavedKeyRecord(int n);      // null outside 0..7
void cselSetUserWord(int n, s32 value);
void cselSavedSettings(u8* out);    // level, levelFlag, mode, slot
void cselRestoreFlagSet(int n, int value);
int cselRestoreFlag(int n);
CselUser* cselSavedUser(int n);
void cselTwoLevelSet(int on);

// The records as the network set-up reads and sets them: the side byte
// (negative left, positive right, 0 none), the locked squad slot (255 outside
// 0-7) and the level (above 10 stored as 10).
s8 cselSide(int record);
void cselSetSide(int record, s8 side);
u8 cselUserSlot(int user);
void cselUserSetSlot(int user, u8 slot);
u8 cselUserLevel(int user);
void cselUserSetLevel(int user, u8 level);
int cselTwoLevel();
void cselTwoRoleSet(int on);
int cselTwoRole();
void cselSetSubModeFlag(int on);
int cselSubModeFlag();

// The pages and their parts.
void cselDefaults();
void cselTrackPad(int pad);
void cselSidePage(int pad);
void cselFixSides(int pad);
void cselMenuPage(int pad);
void cselLevelPage(int pad);
void cselFlagPage(int pad);
int cselCycleMode(int pad);         // 0 nothing, 1 cancelled, 2 decided
int cselMainStep();                 // 0, or the screen's result 1/2; -1 the settings load asked
int cselInputStep();
void cselUserStep(int pad);
// The scroll help of a pad: its team's name and the help pages of the screen,
// in the help rectangle, driven by that pad; 0 when one is open already.
int cselHelpShow(int pad);
// The button guide: decide and back, offline with the details (the scroll help) beside them.
void cselGuideSet();
inline constexpr u32 kCselTitleMsg = 0xC90000;   // the header's title
// The screen: the step the side select runners call; 1 or 2 when it is left.
int cselScreenStep();
int cselScreenLeave();              // 1 once done
void cselScreenBuild();
void cselScreenDraw();
void cselScreenClose();
// Where pad `pad`'s two marks stand: anchors of the side select layout, -1 off.
void cselMarkAnchors(int pad, s32* left, s32* right);
// The single-user check against the copy taken at entry.
int cselSingleUserCheck();
// The anchor mark n (pad n left, pad n - 8 right) was last placed on; -1 off.
s32 cselMarkShownAt(int mark);
struct MnMeter;
MnMeter* cselLevelMeter(int pad);   // the pad's level meter while the screen is built
