// User records: the profile kept from one run to the next (name, play time,
// achievements with their notices, teams beaten, play statistics), its save
// image, and the start-up, frame and shutdown hooks.
#pragma once

#include "console/types.h"

#include <cstddef>

inline constexpr u32 kAchievements = 108;
inline constexpr u32 kUrecFields = 40;
inline constexpr u32 kUrecHistory = 10;
inline constexpr u32 kUrecSideValues = 25;

struct UrecMatchEntry {
    s16 f[kUrecFields];
};
static_assert(sizeof(UrecMatchEntry) == 80);

struct UrecStats {
    UrecMatchEntry totals;                 // running totals, indexed like the entry fields
    UrecMatchEntry history[kUrecHistory];  // newest first
};
static_assert(sizeof(UrecStats) == 880);

struct UrecAverages {
    f32 a[19];
};
struct UrecRatings {
    f32 r[5];
    u32 zero;
};

struct UserProfile {             // the body of the save image, little-endian
    char name[64];
    u32 profileValue;
    u32 playCategory;            // 0 none, 1..11 (11 edit)
    u32 playSeconds;
    u32 categorySeconds[11];
    u8 exportStamp[8];
    u8 achieved[kAchievements];
    u8 newMark[kAchievements];
    u8 pending[kAchievements];   // notice not yet shown
    u8 beaten[27];               // team t: bit 7 - t % 8 of byte t / 8
    u8 beatenCount;
    UrecStats stats[2];          // 0 every match, 1 online matches
    UrecAverages averages[2];
    UrecRatings ratings[2];
};
static_assert(sizeof(UserProfile) == 2440);
static_assert(offsetof(UserProfile, playSeconds) == 72);
static_assert(offsetof(UserProfile, exportStamp) == 120);
static_assert(offsetof(UserProfile, achieved) == 128);
static_assert(offsetof(UserProfile, beaten) == 452);
static_assert(offsetof(UserProfile, stats) == 480);
static_assert(offsetof(UserProfile, averages) == 2240);
static_assert(offsetof(UserProfile, ratings) == 2392);

struct UrecSideBlock {
    s16 v[kUrecSideValues];
};

struct UrecMatchBlock {
    u32 resultReady;
    u32 gathered;
    u32 counting;
    UrecSideBlock sides[2];
    UrecSideBlock snapshot[2];
    u8 spare[8];
};
static_assert(sizeof(UrecMatchBlock) == 220);

struct UserProfileRecord {
    u8 slot;
    u8 pad1[3];
    UserProfile profile;
    UrecMatchBlock match;
    u8 noticeState;       // 0 idle, 1 loading, 100 open next, 101 shown, 102 close, 200 abort
    u8 pad2[3];
    u32 window;           // console address of the notice window
    u32 windowOpen;
    u32 closeRequested;
    s32 padSlot;
    u32 extValue;
    u32 lowered;
};
static_assert(sizeof(UserProfileRecord) == 2692);
static_assert(offsetof(UserProfileRecord, profile) == 4);
static_assert(offsetof(UserProfileRecord, match) == 2444);

inline constexpr u32 kUrecImageSize = 2444;   // slot byte, 3 spare bytes, the profile

void urecInit();
void urecExit();
void urecFrame();
void urecEnable();   // switches the user-record frame hook on
int urecIsEnabled();

void urecAlloc();
void urecFree();
void urecForget();   // a fresh start after the heaps were reset: the record is dropped, not freed
UserProfileRecord* urecRecord();   // null before urecInit and when the allocation failed
UserProfile* urecProfile();
UrecMatchBlock* urecMatchBlock();
void urecClearProfile(u32 slot);
void urecResetSlot();
void urecExport(u8* image);
void urecImport(const u8* image);
void urecSetProfileValue(u32 slot, u32 value);
void urecStampBoot();
const u8* urecBootStamp();

void urecAward(u32 n);
u8 urecIsAchieved(u32 n);
u8 urecIsNew(u32 n);
void urecClearNew(u32 n);
u32 urecAchievedCount();
u32 urecCompletionPercent();
void urecAchievementText(u32 n, char* buffer, u32 size);

int urecNoticeStep();   // 1 idle, 0 busy
int urecNoticeRequestClose();
void urecSetNoticeLowered();
u32 urecGetNoticeLowered();
int urecNoPendingNotice();   // 0 while a notice waits

u32 urecGetPlaySeconds();
u16 urecGetMatchesPlayed();
s16* urecSessionWinCounter();   // never null
void urecClearPlayCategory();
void urecSetPlayCategory(u32 c);
void urecCountPlayTime();
int urecIsReady();
void urecSetExtValue(u32 v);
u32 urecGetExtValue();

// The game flow's match step, as the match watch reads it; the program
// registers its reader at start-up.
void urecSetMatchStepReader(s32 (*reader)());
s32 urecMatchStep();

// Fills the one string conversion ("%s") of a text from data; any other '%'
// stays as it is. Message texts are never handed to printf as a format.
void urecFillText(char* out, u32 size, const char* text, const char* arg);
