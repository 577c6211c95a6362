// Name text lists: strings rendered once into text pictures, read by list and
// entry. Six presentation lists (digits large and small, captions, eight text
// lines, the stadium name, the info, ball and official names) and four player
// lists (names, shirt numbers, a nationality caption, the two team
// abbreviations), with the build job that loads the font and message table
// they need.
#pragma once

#include "console/types.h"

struct Sprite;
struct SpriteList;

struct TexHandle;
struct TextTexture;

struct NtxList {
    TextTexture** items;   // count pointers, null where a string did not render
    s32 count;
};

inline constexpr int kNtxHudLists = 6, kNtxPlayerLists = 4;
inline constexpr int kNtxTextLines = 8, kNtxTextLineSize = 46;
inline constexpr int kNtxPlayersPerSide = 32;

// The build job's record, owned by its caller.
struct NtxJob {
    u32 state;
    u32 font;
    u32 msgFile;
    u32 word;    // the caller's
    u8 flags;    // bit 0 running, 1 font was loaded, 2 table was loaded, 3 last load failed, 4 build nothing
};
inline constexpr u8 kNtxRunning = 1, kNtxHadFont = 2, kNtxHadTable = 4, kNtxLoadFailed = 8, kNtxNoBuild = 16;

// A list of count strings in one font; null and empty strings render as one
// space. A negative spacing shrinks each string by one pixel of letter spacing
// at a time (never past -11) until it is no wider than widthLimit.
NtxList* ntxListCreate(const char* const* strings, int count, int font, int maxWidth, int maxHeight, int spacing,
                       int widthLimit);
void ntxListFree(NtxList* list);
TextTexture* ntxListItem(const NtxList* list, int n);
int ntxListCount(const NtxList* list);
f32 ntxListWidth(const NtxList* list, int n);
int ntxListEntryWidth(const NtxList* list, int n);
// The entry's picture; uv gets four normalised {u, v, 1} corners, w and h its
// size (16 x 16 and a default picture's corners when missing).
TexHandle* ntxListEntry(const NtxList* list, int n, f32 (*uv)[3], int spare, f32* w, f32* h);

// Presentation lists.
NtxList* ntxHudList(int n);       // n of 6 or more gives list 0
NtxList* ntxListById(int id);     // the same; the menu's name for it
TextTexture* ntxDigitItem(int digit, int which);   // which 0 large, 1 small
TexHandle* ntxTextLineEntry(int n, f32 (*uv)[3], int spare, f32* w, f32* h);
char* ntxTextLines();             // the eight 46-byte lines mode code writes
TextTexture* ntxStadiumNameItem();
TextTexture* ntxInfoTextItem();
TextTexture* ntxBallNameItem();
TextTexture* ntxOfficialNameItem();

// Player lists; side 0-1, slot 0-31.
NtxList* ntxPlayerList(int n);    // null outside 0-3
TextTexture* ntxPlayerNameItem(int side, int slot);
TextTexture* ntxShirtNumberItem(int side, int slot);
TexHandle* ntxPlayerNameEntry(int side, int slot, f32 (*uv)[3], int spare, f32* w, f32* h);
// A hidden sprite of the player's name added to list; null outside 2 x 32 or
// before the names are made.
Sprite* ntxPlayerNameSprite(SpriteList* list, int side, int slot);
TextTexture* ntxTeamAbbrItem(int side);

// Text sources.
const char* ntxStadiumNameText();
const char* ntxOfficialNameText();
const char* ntxMessageText(u32 id);

// Builders: each makes its list only when missing, but the captions.
void ntxDigitsLarge();
void ntxDigitsSmall();
// The loading panels' names for the two digit lists.
inline void ntxEnsureListA() { ntxDigitsLarge(); }
inline void ntxEnsureListB() { ntxDigitsSmall(); }
int ntxBuildPlayerNames();        // 1 when it made the list
int ntxPlayerNamesReady();
void ntxBuildShirtNumbers();
void ntxBuildTeamAbbrs();
void ntxRebuildTextLines();
void ntxBuildMatchTexts();
void ntxBuildAll();
void ntxFreeAll();
void ntxFreePlayerLists();

int ntxBuildStep(NtxJob* job);    // 1 when finished
// The match loading's job: font 23 and the match texts' message file.
void ntxMatchTextsStart();
int ntxMatchTextsStep();   // 1 once built
// The menu's digit job: the two digit lists in the job's font once it is loaded.
int ntxResJobStep(NtxJob* job);

void ntxListsFree();              // every list
void ntxListsForget();            // program start: the lists' memory is gone
