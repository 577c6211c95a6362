/*
 * Keeps one record per opponent in block A and a summary of the latest meeting in static arrays.
 * mdaStoreLastMeeting works out the opponent and its side, then mdaStoreMeeting refreshes the
 * summary and, if the event counts, fills the opponent's record. Records are found by the club
 * number in byte 0, where 255 marks a free one; mdaClearMeetingRecords writes that mark, so it has
 * to run before new opponents can be stored.
 */
#include "competition/career_meetings.h"

#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/competition_record.h"
#include "competition/mode_blocks.h"
#include "runtime/game_work.h"

#include <cstring>

namespace {

constexpr u32 kSideBytesAt = 2, kSideValuesAt = 38, kPairsAt = 112, kForcedAt = 3873;
// 2 * 18 * 13 * 8 = 3744 bytes, so the pairs run from 112 up to 3856 and stay clear of the byte at
// 3873.
constexpr u32 kPairBytes = 2 * kMeetingPlayers * 13 * 8;
constexpr u8 kFree = 255;

u8 gSummaryBytes[2][kMeetingPlayers];
u16 gSummaryValues[2][kMeetingPlayers];

bool excludedEvent() {
    const u8 e = mdaCurrentEvent();
    return mdaEventKind(e) != 0 || e == 3 || e == 4 || e == 9 || e == 10 || e == 17;
}

u8 forcedResultFlag() { return gwbGet()->forcedResult; }

}  // namespace

u8* mdaMeetingRecord(u32 n) { return n < kMeetingRecords ? mdaAt(kMeetingRecordsOffset + kMeetingRecordBytes * n) : nullptr; }

u8* mdaMeetingRecordOf(u32 club) {
    for (u32 n = 0; n < kMeetingRecords; ++n)
        if (u8* r = mdaMeetingRecord(n); r && r[0] == club) return r;
    return nullptr;
}

u8 mdaFindMeetingRecord(u32 club) {
    for (u32 n = 0; n < kMeetingRecords; ++n)
        if (const u8* r = mdaMeetingRecord(n); r && r[0] == club) return u8(n);
    return 255;
}

void mdaClearMeetingRecords() {
    u8* h = mdaHeader();
    if (!h) return;
    h[kLastMeetingHeaderByte] = 0;
    for (u32 n = 0; n < kMeetingRecords; ++n) {
        u8* r = mdaMeetingRecord(n);
        std::memset(r, 0, kMeetingRecordBytes);
        // Must follow the memset: a 0 left here would read as a record of club 0 instead of a free
        // one.
        r[0] = kFree;
        r[1] = 152;
    }
}

void mdaStoreMeeting(const u8* src, u32 flag, u32 club, u32 side) {
    for (u32 i = 0; i < 2; ++i)
        for (u32 j = 0; j < kMeetingPlayers; ++j) {
            gSummaryBytes[i][j] = 255;
            // The values start at byte 38 (index 19) and end with the u16 at byte 108. They need
            // only a source, whereas the bytes also need a stage and otherwise stay 255.
            gSummaryValues[i][j] = src ? rdU16(src + 2 * (i * kMeetingPlayers + j + 19)) : 0;
        }
    const StageRecord* stage = mdaBlock() ? compStageRecord(compCurrentStage()) : nullptr;
    // Flag 254 stands for a source, but without one there are no bytes to take.
    (void)flag;
    if (stage && src)
        for (u32 i = 0; i < 2; ++i)
            for (u32 j = 0; j < kMeetingPlayers; ++j) gSummaryBytes[i][j] = src[i * kMeetingPlayers + j];
    // The summary is already replaced at this point, even if no record gets written. The club
    // limit also keeps 255 from matching a free record as if it were an opponent.
    if (!stage || excludedEvent() || club > 178) return;
    u8 n = mdaFindMeetingRecord(club);
    if (n == 255) n = mdaFindMeetingRecord(kFree);
    u8* r = mdaMeetingRecord(n);
    if (!r) return;   // every record holds another opponent
    mdaHeader()[kLastMeetingHeaderByte] = n;
    r[0] = u8(club);
    // Side 1 in round 12 gives 1 | 48 = 49. Six bits are left for the round, so it must stay below
    // 64.
    r[1] = u8((side & 3) | (stage->currentRound << 2));
    r[kForcedAt] = u8((r[kForcedAt] & 0x3f) | (forcedResultFlag() & 3) << 6);
    // Without a source, a known opponent's record keeps the player data of the earlier meeting
    // under its new side and round.
    if (!src) return;
    // These bytes start at 0 in the source but at 2 in the record, behind the club and side bytes.
    // The values and pairs have the same offset in both.
    std::memcpy(r + kSideBytesAt, src, 2 * kMeetingPlayers);
    std::memcpy(r + kSideValuesAt, src + kSideValuesAt, 2 * 2 * kMeetingPlayers);
    std::memcpy(r + kPairsAt, src + kPairsAt, kPairBytes);
}

void mdaStoreLastMeeting(const u8* src, u32 flag) {
    const u8* c = mdaCompanion();
    if (!c || (!src && flag != 254) || excludedEvent()) return;
    const u8 own = mdaMatchSlot1();
    const u8 a = c[kCompanionSide0Slot], b = c[kCompanionSide0Slot + 1];
    // The opponent is whichever companion slot is not match slot 1's club. If neither slot is that
    // club, nothing is stored and the old summary remains.
    if (a == own) mdaStoreMeeting(src, flag, b, 0);
    else if (b == own) mdaStoreMeeting(src, flag, a, 1);
}

u8 mdaLastMeetingByte(u32 side, u32 player) {
    return side < 2 && player < kMeetingPlayers ? gSummaryBytes[side][player] : 255;
}
u16 mdaLastMeetingValue(u32 side, u32 player) {
    return side < 2 && player < kMeetingPlayers ? gSummaryValues[side][player] : 0;
}
