/*
 * Keeps the user profile record with its achievements, play time and save image, and runs the
 * popup that announces achievements. urecAlloc has to run first; until then accessors find no
 * record and answer defaults. urecAward leaves a pending mark in the profile, and repeated
 * urecNoticeStep calls show one window at a time until no mark is left. urecFrame does nothing
 * before urecEnable, and urecForget switches it off again.
 */
#include "football/user_record.h"

#include "competition/career_record.h"
#include "console/log.h"
#include "console/memory.h"
#include "football/play_stats.h"
#include "football/settings_tracking.h"
#include "football/user_data.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "menu/message_window.h"
#include "menu/pad_events.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/platform.h"
#include "sound/sound_front.h"

#include <cstring>

namespace {

UserProfileRecord* gRecord = nullptr;
u8 gBootStamp[8] = {};
u32 gFrameCounter = 0;
u32 gFramesPerSecond = 60;
u32 gEnabled = 0;
s32 (*gMatchStepReader)() = nullptr;

constexpr u32 kNoticeSound = 0x8400780b;
constexpr int kNoticeFont = 38;
constexpr u32 kAchievementBlock = 0x28b;
constexpr u32 kLeagueFormatEntry = 0x57;

// Low 16 bits of each achievement's message id in block 0x28b.
constexpr u8 kAchievementTexts[kAchievements] = {
    2,  3,  4,  5,  7,  8,  9,  10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,  27,  28,  29,  30,  31,
    32, 33, 35, 36, 37, 38, 39, 40, 41, 42, 43, 45, 46, 48, 49, 51, 52, 53, 54, 55, 56, 57,  58,  59,  60,  61,  62,
    63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 84, 85,  86,  87,  87,  87,  87,
    87, 87, 87, 87, 87, 87, 87, 87, 88, 89, 99, 100, 91, 101, 102, 103, 104, 105, 106, 107, 92, 93, 94, 95, 96, 97, 98};
// Entry 87 is one text shared by achievements 77 to 88; both ends are pinned because
// kAchievementLeagues is indexed by n - 77.
static_assert(kAchievementTexts[77] == 87 && kAchievementTexts[88] == 87 && kAchievementTexts[89] == 88);

constexpr u8 kAchievementLeagues[12] = {1, 2, 4, 6, 5, 0, 23, 24, 25, 26, 27, 28};

// Every accessor works on slot 0: a stray slot byte from an imported image is
// put back first.
UserProfileRecord* rec() {
    if (gRecord && gRecord->slot != 0) gRecord->slot = 0;
    return gRecord;
}

// Missing game work reads as mode 0, which noticeModeAllowed accepts.
u8 gameMode() { return gwbGet() ? gwbGet()->gameMode : 0; }

MnMsgWinWork* noticeWindow() { return gRecord ? mem::ptr<MnMsgWinWork>(gRecord->window) : nullptr; }

// Notices therefore appear by achievement number, not in the order of the awards.
s32 lowestPending(const UserProfile& p) {
    for (u32 n = 0; n < kAchievements; ++n)
        if (p.pending[n]) return s32(n);
    return -1;
}

// The button only leaves a request; urecNoticeStep deletes the window later, outside this
// callback.
int onNoticeButton(int, int, int, int) {
    if (gRecord && gRecord->windowOpen) gRecord->closeRequested = 1;
    return 0;
}

// Cuts the text to size - 1 characters: "abcdef" into 5 bytes gives "abcd". Null text gives an
// empty string.
void copyBounded(char* out, u32 size, const char* text) {
    if (!out || !size) return;
    u32 n = 0;
    if (text)
        while (text[n] && n + 1 < size) out[n] = text[n], ++n;
    out[n] = 0;
}

bool noticeModeAllowed(u8 mode) {
    switch (mode) {
    case 0: case 1: case 2: case 4: case 6: case 13: case 14: case 16: case 17: return true;
    default: return false;
    }
}

}  // namespace

// Copies the text through put(), which drops whatever exceeds size - 1 characters. "%%" shrinks to
// "%" and only the first "%s" is filled: "%s: 50%% of %s" with "Cup" gives "Cup: 50% of %s". The
// argument is copied as it is, so a '%' inside it has no effect.
void urecFillText(char* out, u32 size, const char* text, const char* arg) {
    if (!out || !size) return;
    u32 n = 0;
    auto put = [&](char c) {
        if (n + 1 < size) out[n++] = c;
    };
    bool used = false;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && !used) {
            for (const char* q = arg ? arg : ""; *q; ++q) put(*q);
            used = true;
            ++p;
        } else {
            put(*p);
        }
    }
    out[n] = 0;
}

// ---- hooks and lifecycle

void urecInit() {
    urecAlloc();
    urecStampBoot();
}

void urecExit() { urecFree(); }

void urecFrame() {
    if (!gEnabled) return;
    urecMatchWatch();
    urecStatsFrame();
}

void urecEnable() { gEnabled = 1; }
int urecIsEnabled() { return int(gEnabled); }

void urecAlloc() {
    if (gRecord) return;
    // One record for the whole run, in console memory of its own: taking it
    // from heap 1 moves every later block of that heap.
    static UserProfileRecord* const store = mem::staticRecord<UserProfileRecord>();
    UserProfileRecord* r = store;
    if (!r) {
        logf("user record: no room for the record");
        return;
    }
    // After urecForget the same storage comes back with its old contents, so it has to be wiped
    // here.
    std::memset(r, 0, sizeof *r);
    std::strncpy(r->profile.name, "----", sizeof r->profile.name);
    gRecord = r;
}

void urecFree() { urecForget(); }

// The boot stamp and the match step reader survive; the frame hook stays off until urecEnable is
// called again.
void urecForget() {
    gRecord = nullptr;
    gEnabled = 0;
    gFrameCounter = 0;
    gFramesPerSecond = 60;
}

UserProfileRecord* urecRecord() { return rec(); }
UserProfile* urecProfile() { return rec() ? &gRecord->profile : nullptr; }
UrecMatchBlock* urecMatchBlock() { return rec() ? &gRecord->match : nullptr; }

// The name is wiped too, so it becomes empty and not the "----" of a new record.
void urecClearProfile(u32) {
    if (UserProfile* p = urecProfile()) std::memset(p, 0, sizeof *p);
}

void urecResetSlot() {
    if (gRecord) gRecord->slot = 0;
}

// The image needs kUrecImageSize bytes: the slot at 0, the profile from 4. Bytes 1 to 3 are left
// as the caller had them.
void urecExport(u8* image) {
    UserProfileRecord* r = rec();
    if (!image || !r) return;
    pltReadClock(r->profile.exportStamp);
    image[0] = r->slot;
    std::memcpy(image + 4, &r->profile, sizeof r->profile);
    // Byte 72 is 4 + 68, the profile's playCategory, so the image stores category 0 while the live
    // record keeps its own.
    std::memset(image + 72, 0, 4);
}

void urecImport(const u8* image) {
    UserProfileRecord* r = gRecord;
    if (!image || !r) return;
    // The byte is taken over as it stands; the next rec() puts it back to 0.
    r->slot = image[0];
    std::memcpy(&r->profile, image + 4, sizeof r->profile);
    // The name ends inside its field whatever the image held.
    r->profile.name[sizeof r->profile.name - 1] = 0;
}

void urecSetProfileValue(u32, u32 value) {
    if (UserProfile* p = urecProfile()) p->profileValue = value & 0xffff;
}

void urecStampBoot() { pltReadClock(gBootStamp); }
const u8* urecBootStamp() { return gBootStamp; }

// ---- achievements

void urecAward(u32 n) {
    UserProfile* p = urecProfile();
    if (!p || n >= kAchievements) return;
    // In career mode a flag of 0 blocks achievements 0 to 69 and a flag of 1 blocks 96 to 100; the
    // others pass either way.
    if (gameMode() == GAME_MODE_CAREER) {
        const u8 career = mdaCareerPlayerFlag();
        if (n < 70 && career == 0) return;
        if (n >= 96 && n <= 100 && career == 1) return;
    }
    // A repeated award stops here, so it neither raises a second notice nor marks the data dirty.
    if (p->achieved[n]) return;
    // The three marks part ways later: urecClearNew drops newMark, the notice drops pending, and
    // achieved stays.
    p->achieved[n] = p->newMark[n] = p->pending[n] = 1;
    sctSetDirty(8);
}

u8 urecIsAchieved(u32 n) {
    const UserProfile* p = urecProfile();
    return p && n < kAchievements ? p->achieved[n] : 0;
}

u8 urecIsNew(u32 n) {
    const UserProfile* p = urecProfile();
    return p && n < kAchievements ? p->newMark[n] : 0;
}

void urecClearNew(u32 n) {
    if (UserProfile* p = urecProfile(); p && n < kAchievements) p->newMark[n] = 0;
}

u32 urecAchievedCount() {
    const UserProfile* p = urecProfile();
    if (!p) return 0;
    u8 count = 0;
    for (u8 a : p->achieved) count = u8(count + (a ? 1 : 0));
    return count;
}

u32 urecCompletionPercent() {
    // Adding 0.5 rounds to the nearest percent: 107 of 108 gives 99, so 100 needs every
    // achievement.
    const u32 v = u32(0.5f + 100.0f * f32(urecAchievedCount()) / f32(kAchievements));
    return v > 100 ? 100 : v;
}

void urecAchievementText(u32 n, char* buffer, u32 size) {
    if (!buffer || !size) return;
    buffer[0] = 0;
    if (n >= kAchievements) return;
    const u32 entry = kAchievementTexts[n];
    const char* text = msgGetText((kAchievementBlock << 16) | entry);
    // Achievement 79 takes index 2, league 4. The name comes through dbLeagueNameImpl, so an
    // edited league name shows up here too.
    if (entry == kLeagueFormatEntry && n >= 77 && n <= 88)
        urecFillText(buffer, size, text, dbLeagueNameImpl(kAchievementLeagues[n - 77], 1));
    else if (entry == 0x29 || entry == 0x40 || entry == 0x41 || entry == 0x52)
        urecFillText(buffer, size, text, dbLeagueNameImpl(33, 1));
    else
        copyBounded(buffer, size, text);
}

// ---- the notice popup

int urecNoticeStep() {
    UserProfileRecord* r = rec();
    // Runs the popup as a state machine, one step per call; 1 means there is nothing to wait for,
    // 0 means call again.
    if (!r || lowestPending(r->profile) < 0) return 1;
    const s32 heaps[2] = {1, 1};
    switch (r->noticeState) {
    case 0:
        // The mode is tested only before loading starts; a notice already under way continues when
        // the mode changes.
        if (!noticeModeAllowed(gameMode())) return 1;
        r->windowOpen = r->closeRequested = 0;
        msgLoad(langFileId(28), heaps);
        r->noticeState = 1;
        [[fallthrough]];
    case 1:
        // The message file must be in memory before state 100 asks for the achievement's text.
        if (!fileAllDone() || r->windowOpen) return 0;
        r->noticeState = 100;
        return 0;
    case 100: {
        MnMsgWinWork* w = mnMsgWinCreateByZ(kNoticeFont, -65536.0f);
        // With no window the state stays 100, so the next call tries again.
        if (!w) return 0;
        r->window = mem::addrOf(w);
        mnMsgWinSetLayer(w, 3);
        if (r->lowered == 1) {
            const f32 d[2] = {0.0f, 20.0f};
            mnMsgWinMoveBy(w, d);
        }
        // Static because the window data points to this text and the window outlives this call.
        static char text[512];
        const s32 n = lowestPending(r->profile);
        urecAchievementText(u32(n), text, sizeof text);
        MnMsgWinData data{};
        data.lines[0] = {1, text, 0};
        mnMsgWinSetData(w, &data);
        mnMsgWinSetColor(w);
        mnMsgWinOpen(w);
        r->windowOpen = 1;
        r->padSlot = mnPadEvSetDecoded(0, MN_EV_CROSS, 0, onNoticeButton);
        SD_call(kNoticeSound);
        logf("user record: notice of achievement %d", n);
        r->noticeState = 101;
        return 0;
    }
    case 101:
        if (MnMsgWinWork* w = noticeWindow(); w && r->windowOpen) mnMsgWinUpdate(w);
        if (r->closeRequested) r->noticeState = 102;
        return 0;
    case 102: {
        if (r->padSlot > 0) mnPadEvDelete(r->padSlot);
        r->padSlot = 0;
        if (MnMsgWinWork* w = noticeWindow()) mnMsgWinDelete(w);
        r->window = 0;
        // The lowered position holds for one window only and must be requested again for the next.
        r->lowered = r->windowOpen = r->closeRequested = 0;
        const s32 n = lowestPending(r->profile);
        if (n >= 0) r->profile.pending[n] = 0;
        // Further notices reopen at state 100 with the messages still loaded; the file is unloaded
        // only after the last one.
        if (lowestPending(r->profile) >= 0) {
            r->noticeState = 100;
            return 0;
        }
        msgUnload(langFileId(28));
        r->noticeState = 0;
        return 1;
    }
    // Pending marks are kept here, so the notices can start again from state 0.
    case 200:
        msgUnload(langFileId(28));
        r->noticeState = 0;
        return 1;
    default:
        return 0;
    }
}

int urecNoticeRequestClose() {
    UserProfileRecord* r = rec();
    if (!r || !r->windowOpen) return 0;
    r->closeRequested = 1;
    return 1;
}

void urecSetNoticeLowered() {
    if (UserProfileRecord* r = rec()) r->lowered = 1;
}

u32 urecGetNoticeLowered() { return rec() ? gRecord->lowered : 0; }

int urecNoPendingNotice() {
    const UserProfile* p = urecProfile();
    return !p || lowestPending(*p) < 0 ? 1 : 0;
}

// ---- play time and small values

u32 urecGetPlaySeconds() { return urecProfile() ? gRecord->profile.playSeconds : 0; }

// Total 37 of the plain statistics: the session wins towards the award
// (offset 558 of the record); a scratch counter while no record exists.
s16* urecSessionWinCounter() {
    static s16 none = 0;
    // The offset adds up as 4 for the profile, 480 for stats and 37 * 2 for the field: 558.
    return urecProfile() ? &gRecord->profile.stats[0].totals.f[37] : &none;
}

// The cast keeps counts above 32767 positive, up to 65535.
u16 urecGetMatchesPlayed() { return urecProfile() ? u16(gRecord->profile.stats[0].totals.f[0]) : 0; }

void urecClearPlayCategory() { urecSetPlayCategory(0); }

void urecSetPlayCategory(u32 c) {
    if (UserProfile* p = urecProfile()) p->playCategory = c;
}

// Expects one call per frame. Matches and the online mode count 30 frames to the second,
// everything else 60.
void urecCountPlayTime() {
    const s32 mode = flowGetMode(0);
    gFramesPerSecond = mode == FLOW_MATCH || mode == FLOW_ONLINE_A ? 30 : 60;
    UserProfile* p = urecProfile();
    if (!p) return;
    if (++gFrameCounter < gFramesPerSecond) return;
    ++p->playSeconds;
    // Category 11 remains set after editing until another category is chosen.
    if (mode == FLOW_EDIT) p->playCategory = 11;
    // Category 1 counts in element 0; category 0 adds to the total only.
    if (p->playCategory >= 1 && p->playCategory <= 11) ++p->categorySeconds[p->playCategory - 1];
    // Subtracting keeps surplus frames when the rate drops: 45 counted at 60 become 46 on the next
    // call at 30, which counts a second and leaves 16.
    gFrameCounter -= gFramesPerSecond;
}

int urecIsReady() { return 1; }

void urecSetExtValue(u32 v) {
    if (UserProfileRecord* r = rec()) r->extValue = v;
}

u32 urecGetExtValue() { return rec() ? gRecord->extValue : 0; }

void urecSetMatchStepReader(s32 (*reader)()) { gMatchStepReader = reader; }
// -1 stands for no registered reader.
s32 urecMatchStep() { return gMatchStepReader ? gMatchStepReader() : -1; }
