#include "net/session_points.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/log.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/online.h"
#include "net/online_dialog.h"
#include "net/online_steps.h"
#include "net/session_bytes.h"
#include "net/session_data.h"
#include "net/session_exchange.h"
#include "net/session_points_view.h"
#include "net/session_records.h"
#include "net/party_result.h"
#include "runtime/game_work.h"
#include "runtime/file_loader.h"
#include "runtime/pad.h"
#include "sound/sound_front.h"

namespace {

PointsDisplay gP{};
constexpr s32 kMemberRows = 8, kMemberRecords = 4;
s32 gMemberGains[kLpdRows] = {};
int gMemberGainCount = 0;
bool gHeaderLoadedHere = false, gTextsLoadedHere = false;
constexpr int kTextSlot = 11;   // the language texts with the line under the rows   // 0: every member gains the own side's points
constexpr u32 kPadUp = 0x0010, kPadDown = 0x0040, kPadConfirm = 0x4000;
constexpr u32 kSoundConfirm = 0x8C028000, kSoundScroll = 0x8C008002;
constexpr u32 kLayoutList = 0x102C0, kLayoutHeader = 0x10043;
const u8 kIconCells[16] = {0, 3, 2, 3, 4, 8, 9, 12, 13, 16, 18, 21, 22, 0, 0, 0};

// A UCS-2 name of up to 16 characters into UTF-8.
void ucs2ToUtf8(const u8* in, u32 units, char* out, u32 size) {
    u32 o = 0;
    for (u32 i = 0; i < units; ++i) {
        const u32 c = sbRd16(in + 2 * i);
        if (!c) break;
        char b[3];
        u32 n;
        if (c < 0x80) { b[0] = char(c); n = 1; }
        else if (c < 0x800) { b[0] = char(0xc0 | c >> 6); b[1] = char(0x80 | (c & 63)); n = 2; }
        else { b[0] = char(0xe0 | c >> 12); b[1] = char(0x80 | (c >> 6 & 63)); b[2] = char(0x80 | (c & 63)); n = 3; }
        if (o + n >= size) break;
        std::memcpy(out + o, b, n);
        o += n;
    }
    out[o] = 0;
}

void fromBlock(PointsRow& r, const u8* block) {
    r.icon = block[53] >> 4 & 15;
    ucs2ToUtf8(block, 16, r.name, sizeof r.name);
}

void countOne(PointsRow& r, int& left) {
    if (r.gain > 0) {
        r.gain--;
        r.points++;
    }
    if (r.gain > 0) left = 1;
}

}  // namespace

PointsDisplay* lpdState() { return &gP; }

void lpdIconCell(s32 icon, s32* u, s32* v) {
    const u32 k = kIconCells[u32(icon) & 15];
    *u = s32(29 * (k / 8));
    *v = s32(16 * (k % 8));
}

namespace {
bool gRowsDue = false;   // the rows wait for the records' exchange

bool gPartyRows = false;   // the rows are the party's members
u32 gLoadFrames = 0;       // frames spent loading the display's files

// A party's result is in its profile already and its rows are the members'.
void countUnreceived(const char* why) {
    if (gPartyRows) return;
    if (const int n = sessCountUnreceived()) logf("records: %s: the result counted against %d member%s without a record", why, n, n == 1 ? "" : "s");
}

void rowsAfterMatch() {
    if (gPartyRows) return partyPointsRows();
    int kind = 0;
    switch (sessGetPlayKind()) {
    case 3: sessStoreOwnRating(); kind = 2; break;
    case 4:
    case 5:
    case 6:
        if (!am_is_side_leader()) {
            kind = 4;
        } else {
            sessBuildKnownIds();
            sessMarkKnownIds();
            kind = 1;
        }
        break;
    case 7: kind = 3; break;
    default: kind = 0; break;
    }
    lpdSetRows(kind);
}
}  // namespace

// The rows come from the records the others sent: with an exchange running
// they are drawn once it is over.
void lobbyAfterMatch() {
    // A party's consoles exchange their records and their pairs' results.
    gPartyRows = gwbGameMode() == GAME_MODE_PARTY;
    gRowsDue = (gPartyRows || (onlGetMatchOption1() == 0 && onlGetMatchOption2() == 1)) && sexBegin() == 1;
    if (!gRowsDue) return rowsAfterMatch();
    gP = PointsDisplay{};
    gP.contentReady = 1;
}

void lpdSetMemberGains(const s32* gains, int count) {
    gMemberGainCount = gains ? std::clamp(count, 0, kLpdRows) : 0;
    for (int i = 0; i < gMemberGainCount; ++i) gMemberGains[i] = std::max<s32>(gains[i], 0);
}

void lpdSetRows(int kind) {
    gP = PointsDisplay{};
    gP.rowCount = 1;
    PointsRow& own = gP.rows[0];
    fromBlock(own, sessGetProfile());
    adhocCopyName(own.label, sizeof own.label, sessGetName());
    own.points = s32(sessTotalAGet());
    gP.pointsRecord = sessPointsReceived() != 0;
    sessTotalAAdd(sessPointsReceived());
    const s32 m = s32(sessMatchPoints());
    switch (kind) {
    case 2:
        own.gain = m;
        sessTotalAAdd(u32(m));
        break;
    case 1: {
        own.gain = m;
        sessTotalAAdd(u32(m));
        const u8* ids = sessKnownIds();
        gP.rowCount = std::clamp<s32>(s32(sessKnownIdCount()), 1, kLpdRows);
        for (s32 i = 1; i < gP.rowCount; ++i) {
            const u32 id = sbRd32(ids + 4 * i);
            const s32 e = sessFindVersus(id);
            PointsRow& r = gP.rows[i];
            // An id without a versus entry reads empty: no other opponent's
            // row, and its gain goes nowhere.
            if (e >= 0) {
                fromBlock(r, sessVersusBlock(u32(e)));
                adhocCopyName(r.label, sizeof r.label, sessVersusEntry(u32(e)) + kSvBlock52 + 36);
                r.points = s32(sbRd32(sessVersusEntry(u32(e)) + kSvPoints));
                r.gain = m;
                sessVersusAddPoints(u32(e), u32(m));
            }
            // An opponent met without its record goes by the name the
            // session knows it by.
            const char* known = sessParticipantName(id);
            if (!r.name[0]) adhocCopyName(r.name, sizeof r.name, known);
            if (!r.label[0]) adhocCopyName(r.label, sizeof r.label, known);
        }
        break;
    }
    case 3: {
        const u8* d = sessDataPtr();
        gP.rowCount = std::min<s32>((d[kSdMembers] & 15) + 1, kMemberRows);
        const bool noGain = (sessGetResult()[11] >> 1) != 0;
        for (s32 i = 0; i < gP.rowCount; ++i) {
            PointsRow& r = gP.rows[i];
            // The member's string names it and its nickname labels it; a
            // member without a string goes by its nickname. Both fields are
            // read as written: 31 bytes and a zero.
            const u8* nick = d + kSdMembers + 1 + 32 * u32(i);
            const u8* string = d + kSdMembers + 322 + 48 * u32(i);
            adhocCopyName(r.label, sizeof r.label, nick);
            adhocCopyName(r.name, 33, string[0] ? string : nick);
            r.gain = i < gMemberGainCount ? gMemberGains[i] : noGain ? 0 : m;
            if (i < kMemberRecords) {
                u8* rec = sessDataPtr() + kSdMemberRecords + kSdMemberRecordSize * u32(i);
                r.icon = rec[0] & 15;
                r.points = s32(sbRd32(rec + 4));
                sbWr32(rec + 4, u32(r.points + r.gain));
                continue;
            }
            // The session data holds four member records (the course state
            // follows them): the points of the members past the fourth go
            // with the saved records, under the member's MAC.
            const u8* mac = d + kSdMembers + 257 + 6 * u32(i);
            r.points = sessMemberPoints(mac);
            sessMemberPointsSet(mac, r.points + r.gain);
        }
        const s32 ownIndex = sessOwnMemberIndex();
        if (ownIndex > 0 && ownIndex < gP.rowCount) std::swap(gP.rows[0], gP.rows[ownIndex]);
        sessTotalAAdd(u32(gP.rows[0].gain));
        gMemberGainCount = 0;
        break;
    }
    default: break;
    }
    if (gP.rowCount < 9) {
        gP.visible = gP.rowCount;
    } else {
        gP.visible = kLpdVisible;
        gP.scrollBar = 1;
    }
    for (s32 i = 0; i < gP.rowCount; ++i) gP.gainShown[i] = 1;
    gP.stepsPerCall = 1;
    gP.contentReady = 1;
}

void lpdLoadStep() {
    switch (gP.loadStep) {
    case 0:
        lytLoadCur(kLayoutList);
        gP.loadStep = 1;
        break;
    case 1:
    case 3: if (fileAllDone()) gP.loadStep++; break;
    case 2:
        // The menu's own header layout stays the menu's: only one loaded
        // here is unloaded again.
        gHeaderLoadedHere = !lytFind(kLayoutHeader);
        lytLoadCur(kLayoutHeader);
        gTextsLoadedHere = !msgIsLoaded(langFileId(kTextSlot));
        if (gTextsLoadedHere) msgLoadCur(langFileId(kTextSlot));
        gP.loadStep = 3;
        break;
    default: gP.loadStep = 0; gP.buildStep++; break;
    }
}

// The rows are drawn from the list's layout.
void lpdBuild() {
    lpdViewOpen();
    gP.buildStep++;
}

void lpdScrollStep() {
    const s32 r = gP.scrollRequest;
    const bool ok = (r == -1 && gP.scroll - 1 >= 0) || (r == 1 && gP.scroll + 1 + kLpdVisible <= gP.rowCount);
    if (ok) {
        SD_call(kSoundScroll);
        gP.scroll += r;
    }
    gP.scrollRequest = 0;
}

int lpdCountUpOwn() {
    for (s32 n = 0; n < std::max(gP.stepsPerCall, 1); ++n) {
        PointsRow& r = gP.rows[0];
        if (r.gain <= 0) break;
        r.gain--;
        r.points++;
    }
    if (gP.rows[0].gain > 0) return 0;
    gP.gainShown[0] = 0;
    return 1;
}

int lpdCountUpAll() {
    // Rows outside the window take their whole gain at once.
    for (s32 i = 1; i < gP.rowCount; ++i) {
        const bool shown = i >= 1 + gP.scroll && i < gP.scroll + gP.visible;
        if (!shown && gP.rows[i].gain > 0) {
            gP.rows[i].points += gP.rows[i].gain;
            gP.rows[i].gain = 0;
        }
    }
    int left = 0;
    countOne(gP.rows[0], left);
    for (s32 i = 1; i < gP.rowCount; ++i)
        if (i >= 1 + gP.scroll && i < gP.scroll + gP.visible) countOne(gP.rows[i], left);
    for (s32 i = 0; i < gP.rowCount; ++i)
        if (gP.rows[i].gain == 0) gP.gainShown[i] = 0;
    return left ? 0 : 1;
}

void lpdClose() {
    sexComingEnd();
    lpdViewClose();
    gP.buildStep = 0;
    gP.contentReady = 0;
    lytUnload(kLayoutList);
    if (gHeaderLoadedHere) lytUnload(kLayoutHeader);
    if (gTextsLoadedHere) msgUnload(langFileId(kTextSlot));
    gHeaderLoadedHere = gTextsLoadedHere = false;
}

namespace {
int leaveStep();

// The screen transition in (0) or out (1); done at once without the program's.
bool transitionDone(int direction) {
    const auto fn = onlProgramHooks().transition;
    return !fn || fn(direction, 8);
}
}  // namespace

int lobbyLeaveStep() {
    const int r = leaveStep();
    if (!r) lpdViewRefresh();
    // The others' question waits for this console while it is on its way.
    if (!r && gPartyRows && !gRowsDue) sexComingStep();
    return r;
}

namespace {
int leaveStep() {
    if (!gP.contentReady) return 1;
    const u32 pressed = padGetPressed(0);
    switch (gP.buildStep) {
    case 0:
        if (gRowsDue) {
            if (!sexStep()) return 0;
            gRowsDue = false;
            if (!sessAllReceived()) countUnreceived(sexLastCode() == kSexTimeoutCode ? "records missing" : "the link is lost");
            rowsAfterMatch();
        }
        gP.buildStep = 1;
        return 0;
    case 1:
        if (gP.loadStep == 0) gLoadFrames = 0;
        lpdLoadStep();
        // A loader that never finishes ends the display with nothing shown,
        // as a wait on the network would; the user's own time is not limited.
        if (gP.buildStep == 1 && ++gLoadFrames >= kOnlWaitLimitFrames) {
            logf("points: the display's files did not load in %u frames; code %u", kOnlWaitLimitFrames, kOnlWaitTimeoutCode);
            onlSetErrorCode(kOnlWaitTimeoutCode);
            lpdClose();
            return 1;
        }
        return 0;
    case 2: lpdBuild(); return 0;
    case 3:
        if (!transitionDone(0)) return 0;
        gP.frame += 2;
        lpdViewSetPanelFrame(gP.frame);
        if (gP.frame >= 60) {
            gP.frame = 0;
            gP.buildStep = 4;
        }
        return 0;
    case 4:
        lpdViewShow();
        gP.buildStep = 5;
        return 0;
    case 5:
    case 7:
        if (gP.scrollBar) {
            const u32 rep = padGetRepeat(0);
            gP.scrollRequest = rep & kPadUp ? -1 : rep & kPadDown ? 1 : 0;
            if (gP.scrollRequest) lpdScrollStep();
        }
        if (pressed & kPadConfirm) {
            SD_call(kSoundConfirm);
            gP.buildStep++;
        }
        return 0;
    case 6: if (lpdCountUpAll()) gP.buildStep = 7; return 0;
    case 8:
        if (!gP.pointsRecord) {
            gP.buildStep = 12;
            return 0;
        }
        lpdViewOpenRecord();
        lpdViewSetCursorState(2);
        logf("points: the points window: %u points received", sessPointsReceived());
        gP.rows[0].gain = s32(sessPointsReceived());
        gP.stepsPerCall = gP.rows[0].gain / 150 + 1;
        gP.gainShown[0] = 1;
        gP.buildStep = 9;
        return 0;
    case 9:
        if (pressed & kPadConfirm) {
            SD_call(kSoundConfirm);
            lpdViewSetCursorState(0);
            gP.buildStep = 10;
        }
        return 0;
    case 10:
        lpdViewCloseRecord();
        if (lpdCountUpOwn()) gP.buildStep = 11;
        return 0;
    case 11:
        if (pressed & kPadConfirm) {
            SD_call(kSoundConfirm);
            gP.buildStep = 12;
        }
        return 0;
    case 12:
        lpdViewHideCursor();
        if (transitionDone(1)) gP.buildStep = 13;
        return 0;
    default: lpdClose(); return 1;
    }
}
}  // namespace
