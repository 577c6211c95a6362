/*
 * Renders the match's short texts into textures ahead of time and hands them out by list and
 * entry. ntxListCreate turns an array of strings into a list, the build functions gather the
 * strings from match, team and message data, and the getters look the results up in two shared
 * arrays of lists. A job drives the match build in steps: it loads the font and message file,
 * waits for them, builds the lists and then unloads what it has not marked as already present.
 * Fonts and messages must be loaded before a build, but the finished lists do not need the strings
 * again.
 */
#include "football/name_text_lists.h"

#include "menu/sprite_tools.h"

#include "football/ball_list.h"
#include "football/database.h"
#include "football/match_ball_setup.h"
#include "football/match_image_slots.h"
#include "football/teams.h"
#include "football/user_data.h"
#include "console/log.h"
#include "gfx2d/font.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_texture.h"
#include "match/match_host.h"
#include "match/match_players.h"
#include "players/officials.h"
#include "players/special_match.h"
#include "runtime/file_loader.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/settings.h"
#include "screens/setup/match_officials.h"
#include "screens/setup/setup_flow.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kItemHeap = 20;
constexpr int kFontLarge = 38, kFontSmall = 24, kFontText = 23;
constexpr int kNameWidth = 128;
constexpr int kTightest = -10;   // the shrink stops once spacing has gone below this
constexpr u32 kNoOfficialName = 0x3a0000;
constexpr u32 kInfoText = 0xa0009;
constexpr u32 kCaptionLanguage = 5;

// By index: 0 and 1 are the two digit sets, 2 the captions, 3 the text lines, 4 the stadium name,
// 5 the info texts. A null slot means not built, which is what the build functions test.
NtxList* gHud[kNtxHudLists] = {};
// By index: 0 holds player names, 1 shirt numbers, 2 the fixed NAT texts, 3 team abbreviations.
// The first three have one entry per player, side 0 first; the last has one per side.
NtxList* gPlayers[kNtxPlayerLists] = {};
char gTextLines[kNtxTextLines][kNtxTextLineSize] = {};

// The picture a missing entry stands for: 16 x 16, the whole unit square.
constexpr f32 kDefaultUv[4][3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};

// Entry n is the digit n, so ntxDigitItem can use a digit directly as its list index.
const char* const kDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// Laid-out width of s at letter spacing px.
int laidOutWidth(int font, int maxW, int maxH, const char* s, int px) {
    // The spacing is a global text setting, so it is put back to 0 after the trial layout. A
    // failed layout measures 0, which counts as fitting and ends the caller's shrink.
    ttxSetLetterSpacing(s8(px));
    TextTexture* t = ttxCreate(font, maxW, maxH, s);
    const int w = t ? t->texelWidth : 0;
    ttxFree(t);
    ttxSetLetterSpacing(0);
    return w;
}

void replace(NtxList*& slot, NtxList* list) {
    ntxListFree(slot);
    slot = list;
}

void freeAll(NtxList** lists, int n) {
    // Each slot is left null, so a later build sees it as missing and a second free does nothing.
    for (int i = 0; i < n; ++i) replace(lists[i], nullptr);
}

NtxList* digits(int font) { return ntxListCreate(kDigits, 10, font, 0, 0, 0, 0); }

void buildCaptions() {
    // This language takes its own messages for the first two captions; the third is the same for
    // all languages.
    const bool five = sysSettings().word[1] == kCaptionLanguage;
    const u32 ids[3] = {five ? 0xb0021u : 0xb002cu, five ? 0xb0020u : 0xb002du, 0xb0022u};
    const char* s[3];
    for (int i = 0; i < 3; ++i) s[i] = ntxMessageText(ids[i]);
    // the old list goes before the new one takes its place
    replace(gHud[2], ntxListCreate(s, 3, kFontText, 0, 0, 0, 0));
}

void buildTextLines() {
    const char* s[kNtxTextLines];
    for (int i = 0; i < kNtxTextLines; ++i) {
        gTextLines[i][kNtxTextLineSize - 1] = 0;   // mode code's lines are kept terminated
        s[i] = gTextLines[i];
    }
    gHud[3] = ntxListCreate(s, kNtxTextLines, kFontText, 0, 0, 0, 0);
}

// List 5: {function, argument}; the ball's name takes the match ball byte.
const char* infoText(u32 id) { return ntxMessageText(id); }
const char* ballName(u32 ball) { return rtbBallName(int(ball)); }
const char* officialName(u32) { return ntxOfficialNameText(); }

void buildInfoTexts() {
    struct Source {
        const char* (*fn)(u32);
        u32 arg;
    };
    const Source src[3] = {{infoText, kInfoText}, {ballName, 0}, {officialName, 0}};
    const char* s[3];
    // The ball's argument is read at build time, so the 0 in its table row is not used.
    for (int i = 0; i < 3; ++i) s[i] = src[i].fn(src[i].fn == ballName ? u32(dbMatchBall()) : src[i].arg);
    gHud[5] = ntxListCreate(s, 3, kFontText, 0, 0, 0, 0);
}

void buildStadiumName() {
    const char* s[1] = {ntxStadiumNameText()};
    gHud[4] = ntxListCreate(s, 1, kFontText, 0, 0, 0, 0);
}

int playerEntry(int side, int slot) {
    // A slot past the side's last would read the next side's player.
    if (side < 0 || side > 1 || slot < 0 || slot >= kNtxPlayersPerSide) return -1;
    // Side 1 follows side 0 in one flat list: side 1, slot 3 is entry kNtxPlayersPerSide + 3. The
    // -1 for a bad pair becomes a null item in ntxListItem.
    return side * kNtxPlayersPerSide + slot;
}

// The three (list, entry) pairs of the info getters.
constexpr int kInfoPairs[3][2] = {{5, 0}, {5, 1}, {5, 2}};
TextTexture* infoItem(int k) { return ntxListItem(gHud[kInfoPairs[k][0]], kInfoPairs[k][1]); }

// A network match leaves the current heap without room for the messages'
// read and expansion, and the loader would wait on it for good: they go on
// the items' heap then (the job unloads them once the items are made).
void loadMessages(u32 id) {
    const u32 bytes = fileGetSize(id);
    // Only a test for room: twice the file size is asked for and given back at once, before the
    // real load allocates. A file of size 0 skips the test and takes the normal route.
    void* probe = bytes ? memAllocAligned(memGetCurrentHeap(), 64, 2 * bytes) : nullptr;
    if (probe || !bytes) {
        memFree(probe);
        msgLoadCur(id);
        return;
    }
    const FileLoadOptions o{0, 0, 0, kItemHeap, kItemHeap};
    const s32 keep = kItemHeap;
    fileLoadEx(id, msgOnLoaded, &keep, 4, &o);
}

void finish(NtxJob* job, u32 state) {
    job->flags &= u8(~kNtxRunning);
    // Both arguments matter to the pollers: the running flag ends the job, while the state still
    // shows where it stopped.
    job->state = state;
}

}  // namespace

// Returns null for a negative count or when memory runs out, with nothing left allocated in the
// latter case. A count of 0 gives a valid empty list. The strings are rendered before the return,
// so callers may pass buffers from their own stack.
NtxList* ntxListCreate(const char* const* strings, int count, int font, int maxWidth, int maxHeight, int spacing,
                       int widthLimit) {
    if (count < 0) return nullptr;
    auto* list = static_cast<NtxList*>(memCallocAny(1, sizeof(NtxList)));
    if (!list) return nullptr;
    auto* items = count ? static_cast<TextTexture**>(memCallocAny(u32(count), sizeof(TextTexture*))) : nullptr;
    if (count && !items) {
        memFree(list);
        return nullptr;
    }
    list->items = items;
    list->count = count;
    for (int i = 0; i < count; ++i) {
        // Null and empty strings become a single blank, so entries keep their index and the
        // renderer gets some text.
        const char* s = strings && strings[i] && strings[i][0] ? strings[i] : " ";
        int px = 0;
        if (spacing < 0) {
            // A negative spacing is the starting value, tightened one pixel at a time until the
            // text fits. With start -1 and limit 128, a name 131 wide at -1 and 127 wide at -2 is
            // rendered at -2. One still too wide at -10 is rendered at -11.
            px = spacing;
            while (px >= kTightest && laidOutWidth(font, maxWidth, maxHeight, s, px) > widthLimit) --px;
            // Measuring has reset the spacing to 0, so the chosen value must be set again for the
            // real render.
            ttxSetLetterSpacing(s8(px));
        }
        items[i] = ttxRender(font, maxWidth, maxHeight, s, kItemHeap);
        if (spacing < 0) ttxSetLetterSpacing(0);
    }
    return list;
}

void ntxListFree(NtxList* list) {
    if (!list) return;
    // The textures go first, because the array that holds their pointers is freed next.
    for (int i = 0; i < list->count; ++i) ttxFree(list->items[i]);
    if (list->items) memFree(list->items);
    memFree(list);
}

// The item getters rely on this check: a null list or an index outside 0 to count - 1 gives null,
// so they can be called before a build.
TextTexture* ntxListItem(const NtxList* list, int n) {
    return list && n >= 0 && n < list->count ? list->items[n] : nullptr;
}
int ntxListCount(const NtxList* list) { return list ? list->count : 0; }
f32 ntxListWidth(const NtxList* list, int n) {
    const TextTexture* t = ntxListItem(list, n);
    return t ? f32(t->texelWidth) : 0.0f;
}
int ntxListEntryWidth(const NtxList* list, int n) { return int(ntxListWidth(list, n)); }

// The output pointers are optional, but a given uv must have room for four corners of three
// floats. A missing entry still fills them, with size 16 x 16 and the full square, and returns a
// null texture.
TexHandle* ntxListEntry(const NtxList* list, int n, f32 (*uv)[3], int, f32* w, f32* h) {
    const TextTexture* t = ntxListItem(list, n);
    if (w) *w = t ? f32(t->texelWidth) : 16.0f;
    if (h) *h = t ? f32(t->texelHeight) : 16.0f;
    if (uv) std::memcpy(uv, t ? t->uv : kDefaultUv, sizeof kDefaultUv);
    return t ? ttxGetTexture(t) : nullptr;
}

// A bad index falls back to list 0 here, whereas ntxPlayerList answers null.
NtxList* ntxHudList(int n) { return gHud[n >= 0 && n < kNtxHudLists ? n : 0]; }
NtxList* ntxListById(int id) { return ntxHudList(id); }
TextTexture* ntxDigitItem(int digit, int which) {
    return which == 0 || which == 1 ? ntxListItem(gHud[which], digit) : nullptr;
}
TexHandle* ntxTextLineEntry(int n, f32 (*uv)[3], int spare, f32* w, f32* h) {
    return ntxListEntry(gHud[3], n, uv, spare, w, h);
}
char* ntxTextLines() { return &gTextLines[0][0]; }
TextTexture* ntxStadiumNameItem() { return ntxListItem(gHud[4], 0); }
TextTexture* ntxInfoTextItem() { return infoItem(0); }
TextTexture* ntxBallNameItem() { return infoItem(1); }
TextTexture* ntxOfficialNameItem() { return infoItem(2); }

NtxList* ntxPlayerList(int n) { return n >= 0 && n < kNtxPlayerLists ? gPlayers[n] : nullptr; }
TextTexture* ntxPlayerNameItem(int side, int slot) { return ntxListItem(gPlayers[0], playerEntry(side, slot)); }
TextTexture* ntxShirtNumberItem(int side, int slot) { return ntxListItem(gPlayers[1], playerEntry(side, slot)); }
TexHandle* ntxPlayerNameEntry(int side, int slot, f32 (*uv)[3], int spare, f32* w, f32* h) {
    return ntxListEntry(gPlayers[0], playerEntry(side, slot), uv, spare, w, h);
}
Sprite* ntxPlayerNameSprite(SpriteList* list, int side, int slot) {
    const int e = playerEntry(side, slot);
    return list && e >= 0 ? ntxAddDigitSprite(list, gPlayers[0], e) : nullptr;
}
TextTexture* ntxTeamAbbrItem(int side) { return side == 0 || side == 1 ? ntxListItem(gPlayers[3], side) : nullptr; }

const char* ntxStadiumNameText() {
    const u32 stadium = mstSetup()->stadium;
    return mmsGetSpecialFlagA() ? dbNameSlotTextOrDefault(stadium) : dbNameSlotText(stadium);
}

const char* ntxOfficialNameText() {
    // The match's first official is the one named; without a record a fixed message takes the
    // name's place.
    const OfficialRecord* r = aprGetOfficialRecord(mstOfficials()[0]);
    return ntxMessageText(r ? r->nameText : kNoOfficialName);
}

const char* ntxMessageText(u32 id) { return msgGetText(id); }

void ntxDigitsLarge() {
    if (!gHud[0]) gHud[0] = digits(kFontLarge);
}
void ntxDigitsSmall() {
    if (!gHud[1]) gHud[1] = digits(kFontSmall);
}

// Returns 1 only when this call made the list; an existing list gives 0, so ntxPlayerNamesReady is
// the test for whether names are there.
int ntxBuildPlayerNames() {
    if (gPlayers[0]) return 0;
    const char* s[2 * kNtxPlayersPerSide];
    char names[2 * kNtxPlayersPerSide][sizeof MatchPlayer::name];
    for (int e = 0; e < 2 * kNtxPlayersPerSide; ++e) {
        const MatchPlayer* p = mchPlayer(u32(e / kNtxPlayersPerSide), u32(e % kNtxPlayersPerSide));
        names[e][0] = 0;
        if (p) {
            std::memcpy(names[e], p->name, sizeof names[e]);
            // The copy is cut at its last byte, so a name that fills the whole field is still
            // terminated.
            names[e][sizeof names[e] - 1] = 0;
        }
        s[e] = names[e];
    }
    // Names start one pixel tight and shrink further until they fit the 128-pixel width.
    gPlayers[0] = ntxListCreate(s, 2 * kNtxPlayersPerSide, kFontText, 0, 0, -1, kNameWidth);
    return gPlayers[0] ? 1 : 0;
}

int ntxPlayerNamesReady() { return gPlayers[0] ? 1 : 0; }

void ntxBuildShirtNumbers() {
    constexpr int n = 2 * kNtxPlayersPerSide;
    if (!gPlayers[1]) {
        char numbers[n][4];
        const char* s[n];
        for (int e = 0; e < n; ++e) {
            const MatchPlayer* p = mchPlayer(u32(e / kNtxPlayersPerSide), u32(e % kNtxPlayersPerSide));
            // Shirt numbers are stored from zero: a stored 9 is shown as 10. A missing player
            // passes null below and gets a blank.
            std::snprintf(numbers[e], sizeof numbers[e], "%d", p ? int(p->shirtNo) + 1 : 0);
            s[e] = p ? numbers[e] : nullptr;
        }
        gPlayers[1] = ntxListCreate(s, n, kFontLarge, 0, 0, 0, 0);
    }
    if (!gPlayers[2]) {
        const char* s[n];
        for (const char*& t : s) t = "NAT";
        gPlayers[2] = ntxListCreate(s, n, kFontLarge, 0, 0, 0, 0);
    }
}

void ntxBuildTeamAbbrs() {
    if (gPlayers[3]) return;
    char abbr[2][4];
    const char* s[2];
    for (u32 side = 0; side < 2; ++side) {
        u32 team = timgMatchSlotValue(side);
        // Outside the career league the slot's team is mapped to its base team before the name
        // lookup.
        if (gwbGet()->gameMode != GAME_MODE_CAREER_LEAGUE) team = dbBaseTeamId(TeamId(team));
        const char* name = dbTeamName(TeamId(team), 1, 0);
        // The four-byte buffer cuts the name to three characters and a terminator.
        std::snprintf(abbr[side], sizeof abbr[side], "%s", name ? name : "");
        s[side] = abbr[side];
    }
    gPlayers[3] = ntxListCreate(s, 2, kFontText, 0, 0, 0, 0);
}

void ntxRebuildTextLines() {
    // The old list is freed before the new one is made, so the two never need memory at the same
    // time.
    replace(gHud[3], nullptr);
    const bool paused = mchGetPauseState() != 0;
    // While the game is paused, the rebuild runs between closing and reopening heap 11; the pause
    // state is read once so that the two calls stay paired.
    if (paused) marCloseHeap11();
    buildTextLines();
    if (paused) marOpenHeap11();
}

void ntxBuildMatchTexts() {
    marResetHeap(kItemHeap);
    ntxBuildPlayerNames();
    if (!gHud[3]) buildTextLines();
    if (!gHud[5]) buildInfoTexts();
    ntxBuildShirtNumbers();
    if (!gHud[4]) buildStadiumName();
}

void ntxBuildAll() {
    ntxBuildMatchTexts();
    ntxDigitsLarge();
    ntxDigitsSmall();
    // The digit sets are kept if they exist, but the captions are made anew on every call.
    buildCaptions();
}

void ntxFreeAll() {
    freeAll(gHud, kNtxHudLists);
    freeAll(gPlayers, kNtxPlayerLists);
}
void ntxFreePlayerLists() { freeAll(gPlayers, kNtxPlayerLists); }
void ntxListsFree() { ntxFreeAll(); }

// Drops the pointers without freeing, unlike ntxFreeAll, so the lists' memory has to be reclaimed
// by other means.
void ntxListsForget() {
    for (NtxList*& l : gHud) l = nullptr;
    for (NtxList*& l : gPlayers) l = nullptr;
}

// Returns 1 when the job is over and 0 when it must be called again. The normal path is 0, 1, 0x10
// (ask for files), 0x11 (wait and build), 0x30 (unload). A null job counts as finished.
int ntxBuildStep(NtxJob* job) {
    if (!job) return 1;
    for (;;) switch (job->state) {
        case 0:
            // With the names already built, the job ends before it loads or unloads anything.
            if (ntxPlayerNamesReady()) {
                finish(job, job->state);
                return 1;
            }
            [[fallthrough]];
        case 1:
            job->flags &= u8(~(kNtxHadFont | kNtxHadTable));
            job->state = 0x10;
            [[fallthrough]];
        case 0x10:
            if (job->flags & kNtxNoBuild) {
                job->state = 0x30;
                return 0;
            }
            if (fontIsLoaded(int(job->font))) {
                // Marks a font that was loaded before the job asked for it; state 0x30 leaves a
                // marked font in place. The message table is handled the same way.
                if (!(job->flags & kNtxLoadFailed)) job->flags |= kNtxHadFont;
            } else {
                fontLoadCur(int(job->font));
            }
            if (msgFindTable(job->msgFile)) {
                if (!(job->flags & kNtxLoadFailed)) job->flags |= kNtxHadTable;
            } else {
                loadMessages(job->msgFile);
            }
            job->state = 0x11;
            return 0;
        case 0x11:
            // Waiting for the loader comes before the check below, because a file still on its way
            // would look like a failed one.
            if (!fileAllDone()) return 0;
            if (!fontIsLoaded(int(job->font)) || !msgFindTable(job->msgFile)) {
                // Going back to state 0 makes the next step start over, while the flag tells the
                // driver that one load has failed.
                job->flags |= kNtxLoadFailed;
                job->state = 0;
                return 0;
            }
            // The build must come before state 0x30, which may unload the font and messages it
            // reads.
            ntxBuildMatchTexts();
            job->state = 0x30;
            continue;
        case 0x30:
            if (!(job->flags & kNtxHadFont)) {
                fontUnload(int(job->font));
                job->font = 0;
            }
            if (!(job->flags & kNtxHadTable)) {
                msgUnload(job->msgFile);
                job->msgFile = 0;
            }
            finish(job, job->state);
            return 1;
        default:
            finish(job, job->state);
            return 1;
        }
}

// The digit font is one of the resident menu fonts: the job waits for it.
int ntxResJobStep(NtxJob* job) {
    if (!job) return 1;
    if (!fontIsLoaded(int(job->font))) return 0;
    // Both digit sets take the job's single font here, and a set that already exists keeps its
    // own.
    if (!gHud[0]) gHud[0] = digits(int(job->font));
    if (!gHud[1]) gHud[1] = digits(int(job->font));
    job->flags &= u8(~kNtxRunning);
    return 1;
}

namespace {
constexpr u32 kMatchTextFont = kFontText;
constexpr u32 kMatchTextFile = 0x3DA00;   // the match's captions, info and official names
NtxJob gMatchJob{};
}  // namespace

// Starting the job asks for its files at once, so they load over the frame
// the loading gives the start.
void ntxMatchTextsStart() {
    gMatchJob = NtxJob{0, kMatchTextFont, kMatchTextFile, 0, kNtxRunning};
    ntxMatchTextsStep();
}

// The job's steps run on while nothing is loading, so resident files cost the
// loading no frame.
// A font or message file missing from the disc would hold the loading for
// good: after one failed load the match goes on without its texts.
int ntxMatchTextsStep() {
    // A job that has ended, or was never started, reports done, so polling may go on after the
    // end.
    if (!(gMatchJob.flags & kNtxRunning)) return 1;
    // Bounds the work in one call. Resident files need two steps, one to ask and one to build; a
    // failed load takes four: ask, fail, skip to state 0x30, finish.
    for (int guard = 0; guard < 8; ++guard) {
        if (ntxBuildStep(&gMatchJob)) {
            // the job has unloaded its messages again: the log names no text
            if (ntxPlayerNamesReady())
                logf("ntx: the match's name texts are made, the official's name %s",
                     ntxOfficialNameItem() ? "among them" : "missing");
            else if (!(gMatchJob.flags & kNtxNoBuild))
                logf("ntx: no room for the match's name texts");
            return 1;
        }
        if ((gMatchJob.flags & kNtxLoadFailed) && !(gMatchJob.flags & kNtxNoBuild)) {
            logf("ntx: font %u or messages %05x did not load; the match has no name texts", unsigned(gMatchJob.font),
                 unsigned(gMatchJob.msgFile));
            // Set before the next step, so that the restarted job goes from 0x10 straight to the
            // unloading instead of asking for the files again.
            gMatchJob.flags |= kNtxNoBuild;
        }
        // With a load pending, further steps could do nothing, so the rest is left to a later
        // call.
        if (!fileAllDone()) return 0;
    }
    return 0;
}
