#include "net/session_records.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/io.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/utility_savedata.h"
#include "console/rtc.h"
#include "console/wlan.h"
#include "football/user_record.h"
#include "football/database.h"
#include "football/save_files.h"
#include "match/match_stats.h"
#include "net/adhoc_setup.h"
#include "net/online.h"
#include "net/session_bytes.h"
#include "net/session_data.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_stats.h"
#include "overlays/netlib/netlib.h"
#include "overlays/netlib/netlib_session.h"
#include "runtime/game_work.h"
#include "screens/setup/net_shared.h"
#include "screens/setup/setup_flow.h"

namespace {

// State of one exchange, zeroed by sessBeginVersus. received[n] turns 1 once participant n's
// record has been counted, built stops the own record from being collected twice, and recv is
// filled only on the console whose member id is 1.
struct Exchange {
    u32 received[kSessParticipantsMax];
    u32 built;
    u32 receivedAny;
    u32 pointsReceived;
    u8 playKind, ownSide, ownMemberId, sameSide;
    u8 recv[kSessParticipantsMax][kSessExchangeSize];
    u8 index;
};

u8 gProfile[kSessProfileSize];
u8 gVersus[kSessVersusSize];
// Byte 2 is the entry count and entries start at byte 4, each a 6-byte MAC with its points at
// offset 8. Resets begin at byte 2 so that the two mark letters survive.
u8 gMemberPoints[kSessMemberPointsSize] = {'P', 'M', 0, 0};
// Layout: packed date at 0, goals per side at 4 and 5, extra goals at 6 and 7, a packed word at 8,
// then three pairs of 16-bit figures at 12, 16 and 20. The first kSessHeadSize bytes are the head
// that histories, streaks and best lists copy.
u8 gResult[kSessResultSize];
u8 gOwn[kSessExchangeSize];
// Ids, MACs, side bytes and the count of up to seven other consoles.
u8 gParticipants[kSessParticipantsMax * 11 + 1];
char gPartNames[kSessParticipantsMax][32];
// Room for 21 rows in parallel arrays: ids at 0, a second word each at 84, slot numbers at 168 and
// marks at 189. The own rating sits at 210 and the row count at 252.
u8 gKnown[kSessKnownIdsSize];
Exchange gX{};

// With seven places the ids start at 0, the MACs at 28 and the side bytes at 70, and the count is
// byte 77.
constexpr u32 kPartIds = 0, kPartMacs = 4 * kSessParticipantsMax, kPartSides = 10 * kSessParticipantsMax,
              kPartCount = 11 * kSessParticipantsMax;

// Clamped on reading, so loops over the participants stay inside the arrays whatever the count
// byte holds.
u32 partCount() { return std::min<u32>(gParticipants[kPartCount], kSessParticipantsMax); }
const u8* partMac(u32 n) { return gParticipants + kPartMacs + 6 * n; }
u32 partId(u32 n) { return sbRd32(gParticipants + kPartIds + 4 * n); }

// The sum is made in 64 bits so it cannot wrap before the cap applies: 9990 + 20 with a cap of
// 9999 gives 9999.
u32 capAdd(u32 a, u32 b, u32 cap) { return std::min<u64>(u64(a) + b, cap); }
void bump(u8* p) {
    const u32 v = sbRd32(p);
    if (v < kSessCountCap) sbWr32(p, v + 1);
}

// Bits 0-9 and 10-19 hold the two team ids, 20-22 the outcome on goals alone, 23-24 the own side
// code and 25-26 the outcome with extra goals. Outcomes are 0 for a win, 1 for a draw and 2 for a
// loss, seen from the own side.
u32 resultWord() { return sbRd32(gResult + 8); }
u32 onGoals() { return resultWord() >> 20 & 7; }
u32 ownCode() { return resultWord() >> 23 & 3; }
u32 withExtra() { return resultWord() >> 25 & 3; }
u32 ownGoals() { return ownCode() ? gResult[5] : gResult[4]; }
u32 oppGoals() { return ownCode() ? gResult[4] : gResult[5]; }

void stampProfile() { sbWr32(gProfile + kSpDate, sessPackedDate()); }
// Bit 5 marks records that differ from the saved file; sessRecordsSave clears it after a
// successful write.
void setChanged() { gProfile[kSpFlags] |= 0x20; }

// Appends a head to a 10-entry history whose count lives in `countByte`'s bits.
void historyAppend(u8* history, u32& count, const u8* head) {
    // Entries run from oldest to newest. At ten the oldest is dropped, the other nine move down
    // and the new head takes the last place, so the count stays at 10.
    if (count >= 10) {
        std::memmove(history, history + kSessHeadSize, 9 * kSessHeadSize);
        count = 9;
    }
    std::memcpy(history + kSessHeadSize * count, head, kSessHeadSize);
    ++count;
}

// Entries follow a 4-byte header whose first byte holds the count in its low five bits. The index
// is not checked here, so callers must keep it below kSessVersusMax.
u8* versusEntry(u32 n) { return gVersus + 4 + kSessVersusEntrySize * n; }
void setVersusCount(u32 n) { gVersus[0] = u8((gVersus[0] & 0xe0) | (n & 0x1f)); }

// The opponent's grade bits of an exchange record, into a versus entry.
void copyGrade(u8* e, const u8* record) {
    // The grade moves from record bits 2-3 to entry bits 4-5, and the sub-grade from record bits
    // 4-5 to the low bits of the second flag byte, whose upper five bits are the history count and
    // must be kept. Record flags of 0x1c give grade 3 and sub-grade 1.
    e[kSvFlags] = u8((e[kSvFlags] & 0x0f) | ((record[kSxFlags] >> 2 & 3) << 4));
    e[kSvFlags2] = u8((e[kSvFlags2] & 0xf8) | (record[kSxFlags] >> 4 & 3));
}

// What a stored result head may hold: goals up to 99, results 0-2, side 0-1.
bool headSound(const u8* h) {
    const u32 w = sbRd32(h + 8);
    return h[4] <= 99 && h[5] <= 99 && (w >> 20 & 7) <= 2 && (w >> 23 & 3) <= 1 && (w >> 25 & 3) <= 2;
}

bool countersSound(const u8* p, std::initializer_list<u32> at) {
    for (u32 o : at)
        if (sbRd32(p + o) > kSessGoalCap) return false;
    return true;
}

// Why a versus entry from a file cannot be kept, or null.
const char* versusEntryFault(const u8* e, u32 ownId) {
    const u32 key = sbRd32(e + kSvKey);
    // Ids made here have bit 0 set, so zero can stand for no id.
    if (key == 0) return "no key";
    if (key == ownId) return "the own profile's key";
    if ((e[kSvFlags] >> 2 & 3) > 1) return "a block state past 1";
    const u32 history = e[kSvFlags2] >> 3;
    // The field could hold up to 31, and the loop below reads that many heads, so the limit of 10
    // must be tested first.
    if (history > 10) return "a history of more than 10";
    if (!countersSound(e, {kSvWins, kSvLosses, kSvDraws, kSvGoalsFor, kSvGoalsAgainst, kSvPoints})) return "a count past 9999";
    for (u32 i = 0; i < history; ++i)
        if (!headSound(e + kSvHistory + kSessHeadSize * i)) return "a meeting out of range";
    return nullptr;
}

// The records' name (or its kept older copy) taken by something that is not
// a plain file: a folder or a device is never read nor replaced.
const char* recordsNotAFile() {
    // Static, because the pointer returned below must outlive the call.
    static const std::string names[2] = {kSessRecordsFile, std::string(kSessRecordsFile) + ".OLD"};
    for (const std::string& name : names) {
        SceIoStat st{};
        const std::string path = std::string(kSaveFolder) + "/" + name;
        // A stat that fails counts as no obstacle, so a first save can create the file.
        if (sceIoGetstat(path.c_str(), &st) >= 0 && (st.st_mode & FIO_S_IFMT) != FIO_S_IFREG) return name.c_str();
    }
    return nullptr;
}

// Bit 0 of a record's flags is the sender's side.
bool fromOtherSide(const u8* record) { return (record[kSxFlags] & 1) != gX.ownSide; }

void fillEntry(u8* e, const u8* record) {
    sbWr32(e + kSvDate, sessPackedDate());
    std::memcpy(e + kSvBlock52, record + kSxBlock52, 52);
    // The result is credited only when there is a single participant and it played on the other
    // side. The index is recovered from the pointer by taking off the 4-byte header and dividing
    // by the entry size.
    if (fromOtherSide(record) && partCount() == 1) sessCountResult(u32((e - gVersus - 4) / kSessVersusEntrySize), gResult);
    // Bit 1 says that the sender has a 124-byte block. Without it, the block kept from an earlier
    // meeting stays.
    if (record[kSxFlags] & 2) {
        const u32 word = sbRd32(record + kSxWord) ? sbRd32(record + kSxWord) : 1;
        // Must compare before the lines below overwrite the block state and word. Meeting the same
        // opponent again with an unchanged word does not mark the records as changed.
        if ((e[kSvFlags] >> 2 & 3) == 0 || sbRd32(e + kSvWord) != word) setChanged();
        std::memcpy(e + kSvBlock, record + kSxBlock, 124);
        // Sets the block state in bits 2-3 to 1 and leaves the other flag bits alone.
        e[kSvFlags] = u8((e[kSvFlags] & ~0x0c) | 1 << 2);
        sbWr32(e + kSvWord, word);
    }
    copyGrade(e, record);
}

// The result's six statistics a record carries, in the record's order.
constexpr u32 kStatsOrder[6] = {12, 14, 20, 22, 16, 18};
// The record holds the pairs from offsets 12, 20 and 16 of gResult in that order, so both ends
// must go through kStatsOrder.
void putStats(u8* record) {
    for (int i = 0; i < 6; ++i) std::memcpy(record + kSxStats + 2 * i, gResult + kStatsOrder[i], 2);
}

}  // namespace

// Returns 0 when the clock cannot be read. The year sits on top, so a later time packs to a larger
// number.
u32 sessPackedDate() {
    ScePspDateTime t{};
    if (sceRtcGetCurrentClockLocalTime(&t) < 0) return 0;
    // Hour and minute fill the low 11 bits: 18:30 gives 18 * 64 + 30 = 1182.
    return u32(t.year) << 20 | u32(t.month & 15) << 16 | u32(t.day & 31) << 11 | u32(t.hour & 31) << 6 | (t.minute & 63);
}

// Undoes sessPackedDate; out must have room for five values: year, month, day, hour, minute.
void sessUnpackDate(u32 date, u16* out) {
    out[0] = u16(date >> 20);
    out[1] = u16(date >> 16 & 15);
    out[2] = u16(date >> 11 & 31);
    out[3] = u16(date >> 6 & 31);
    out[4] = u16(date & 63);
}

// Writes four bytes: goals for sides 0 and 1, then extra goals for sides 0 and 1. They stay zero
// when there is no match result.
void sessResultGoals(u8* out) {
    std::memset(out, 0, 4);
    const u8* r = reinterpret_cast<const u8*>(gmoMatchResultPtr());
    if (!r) return;
    for (int side = 0; side < 2; ++side) {
        // The source is a signed 16-bit value, so negatives become 0 and anything above 255 is
        // held there to fit the byte.
        out[side] = u8(std::clamp<s32>(s16(sbRd16(r + 756 * side + 8)), 0, 255));
        out[2 + side] = u8(std::clamp<s32>(s16(sbRd16(r + 756 * side + 12)), 0, 255));
    }
}

// ownSideCode says from which side the outcomes are judged. gX.ownSide is read separately from the
// network layer and is what received records are compared with.
void sessBuildResult(u32 ownSideCode) {
    std::memset(gResult, 0, sizeof gResult);
    const u8* r = reinterpret_cast<const u8*>(gmoMatchResultPtr());
    u32 goals[2] = {}, extra[2] = {}, value[2] = {};
    if (r)
        for (int side = 0; side < 2; ++side) {
            goals[side] = u32(std::max<s32>(0, s16(sbRd16(r + 756 * side + 8))));
            extra[side] = u32(std::max<s32>(0, s16(sbRd16(r + 756 * side + 12))));
            value[side] = u32(std::max<s32>(0, s16(sbRd16(r + 756 * side + 18))));
        }
    // Runs after the goals are read because it replaces them: forcedLoser 1 turns whatever was
    // scored into 3-0 for side 0, with no extra goals.
    if (gmoStoppageIs(43)) {
        const u32 loser = gwbGet()->forcedLoser & 1;
        goals[loser] = 0;
        goals[1 - loser] = 3;
        extra[0] = extra[1] = 0;
    }
    for (int side = 0; side < 2; ++side) {
        // 99 is also the most headSound accepts, so a head stored from here passes the check when
        // the file is loaded.
        gResult[4 + side] = u8(std::min<u32>(goals[side], 99));
        gResult[6 + side] = u8(std::min<u32>(extra[side], 255));
        // 16-bit fields: the event total is kept below the field's range.
        sbWr16(gResult + 12 + 2 * side, std::min<u32>(std::min<u32>(u32(std::max(0, gmoSideEventTotal(side))), 99999), 0xffff));
        sbWr16(gResult + 16 + 2 * side, std::min<u32>(mssCountTeamStat(0, 248, side, 24), 999));
        sbWr16(gResult + 20 + 2 * side, std::min<u32>(value[side], 99));
    }
    sbWr32(gResult, sessPackedDate());
    const MatchSetup* ms = mstSetup();
    u32 w = (ownSideCode & 3) << 23;
    if (ms) w |= (u32(dbBaseTeamId(ms->teamId[0])) & 0x3ff) | (u32(dbBaseTeamId(ms->teamId[1])) & 0x3ff) << 10;
    gX.ownSide = nloOwnSide() & 1;
    // Without a member record the member id set earlier stays in force.
    if (const u16* m = static_cast<const u16*>(nloMemberRecord())) gX.ownMemberId = u8(m[0]);
    // Needs the participants' sides to be in place already; sessSetPlayKind later uses this to
    // tell shared-side play from opposed play.
    gX.sameSide = 0;
    for (u32 n = 0; n < partCount(); ++n)
        if (gParticipants[kPartSides + n] == gX.ownSide) gX.sameSide = 1;
    const u32 own = ownSideCode ? 1 : 0;
    // Equal totals are a draw. Otherwise the winning side is compared with the own one: at 2-1 the
    // winner is side 0, so an own side of 1 gets 2, a loss.
    auto outcome = [&](u32 a0, u32 a1) -> u32 {
        if (a0 == a1) return 1;
        return ((a0 > a1 ? 0u : 1u) == own) ? 0 : 2;
    };
    // Both outcomes are kept because they can differ. At 1-1 with extra goals of 1-0, side 0 has a
    // win here and a draw in the field written next.
    w |= outcome(goals[0] + extra[0], goals[1] + extra[1]) << 25;
    w |= outcome(goals[0], goals[1]) << 20;
    sbWr32(gResult + 8, w);
}

// Brings the figures back into range after sessReceiveExchange has raised them from a received
// record. The pair at offset 12 may use its full 16 bits.
void sessClampResult() {
    gResult[4] = std::min<u8>(gResult[4], 99);
    gResult[5] = std::min<u8>(gResult[5], 99);
    for (u32 o : {16u, 18u}) sbWr16(gResult + o, std::min<u32>(sbRd16(gResult + o), 999));
    for (u32 o : {20u, 22u}) sbWr16(gResult + o, std::min<u32>(sbRd16(gResult + o), 99));
}

u8* sessGetResult() { return gResult; }

void sessBeginVersus() {
    // The participants are kept, since they live outside the exchange state.
    gX = Exchange{};
    std::memset(gResult, 0, sizeof gResult);
    std::memset(gOwn, 0, sizeof gOwn);
}

void sessSetOwnSide(u8 side, u8 memberId) {
    gX.ownSide = side & 1;
    gX.ownMemberId = memberId;
}

// Returns the record to send this time, and is meant to be called again and again. Member 1 takes
// turns between its own record and those it has received, so it passes them on to the others; the
// rest send their own.
u8* sessBuildExchange() {
    const u32 count = partCount();
    // Steps through count + 1 turns, the last being the own record. With two participants the
    // index runs 1, 2, 0, 1 and so on, and 2 is the own turn.
    gX.index = u8((gX.index + 1) % (count + 1));
    // A slot with no id has not been received yet, so that turn falls through to the own record.
    if (gX.ownMemberId == 1 && gX.index != count && sbRd32(gX.recv[gX.index] + kSxId) != 0) return gX.recv[gX.index];
    // The first build takes the pending points out of the versus entries. Building again would
    // find them at zero and lose them from the record.
    if (gX.built == 1) return gOwn;
    std::memset(gOwn, 0, sizeof gOwn);
    sceWlanGetEtherAddr(gOwn + kSxMac);
    std::memcpy(gOwn + kSxId, gProfile + kSpId, 4);
    std::memcpy(gOwn + kSxBlock52, gProfile + kSpBlock52, 52);
    gOwn[kSxFlags] = gX.ownSide & 1;
    // Must come before the flag lines below, which read the grade bits it writes into the profile.
    sessComputeGrade(urecCompletionPercent());
    gOwn[kSxFlags] |= u8((gProfile[kSpFlags] & 1) << 1);
    // The profile stores the grade doubled from bit 1, which puts the plain 0-3 value in bits 2-3,
    // the same place as in the record.
    gOwn[kSxFlags] |= u8(((gProfile[kSpFlags] >> 2) & 3) << 2);
    gOwn[kSxFlags] |= u8((gProfile[kSpPacked] & 3) << 4);
    std::memcpy(gOwn + kSxBlock, gProfile + kSpBlock, 124);
    std::memcpy(gOwn + kSxWord, gProfile + kSpBlockWord, 4);
    putStats(gOwn);
    sessSetPlayKind();
    if (gX.playKind >= 3 && gX.playKind <= 6) {
        u32 pairs = 0;
        // Up to three pairs of points and addressee id travel in a record. Participants without a
        // versus entry are passed over and use up no pair.
        for (u32 n = 0; n < count && pairs < 3; ++n) {
            const s32 e = sessFindVersus(partId(n));
            if (e < 0) continue;
            sbWr32(gOwn + kSxPairs + 8 * pairs, sbRd32(versusEntry(u32(e)) + kSvPoints));
            sbWr32(gOwn + kSxPairs + 8 * pairs + 4, partId(n));
            // The points now live only in the record. If it does not arrive, sessKeepUnsentPoints
            // puts them back.
            sbWr32(versusEntry(u32(e)) + kSvPoints, 0);
            ++pairs;
        }
        gOwn[kSxPairCount] = u8(pairs);
    }
    gX.built = 1;
    return gOwn;
}

// Returns 1 without doing anything for a null record, an unknown MAC or a sender already counted;
// otherwise returns what sessUpdateVersus answers. The sender is found by MAC, so a record passed
// on by member 1 still counts for its owner.
int sessReceiveExchange(const u8* record) {
    if (!record) return 1;
    const u32 count = partCount();
    u32 n = 0;
    while (n < count && std::memcmp(partMac(n), record + kSxMac, 6) != 0) ++n;
    // Records are sent repeatedly, so this test is what keeps a match from being counted more than
    // once.
    if (n == count || gX.received[n] == 1) return 1;
    // Kept so that sessBuildExchange can pass it on.
    if (gX.ownMemberId == 1) std::memcpy(gX.recv[n], record, kSessExchangeSize);
    for (int i = 0; i < 6; ++i) {
        const u32 theirs = sbRd16(record + kSxStats + 2 * i);
        // The larger figure wins: 12 here and 14 in the record leaves 14. Goals are not taken from
        // the record.
        if (theirs > sbRd16(gResult + kStatsOrder[i])) sbWr16(gResult + kStatsOrder[i], theirs);
    }
    // Clamps gResult before anything is stored, and tests receivedAny, so that flag must not be
    // set until further down.
    sessRecordMatch(record);
    const int answer = sessUpdateVersus(record);
    // playKind must be known by now, from sessBuildExchange or sessSetPlayKind; sessBeginVersus
    // leaves it at 0, which skips the points.
    if (gX.playKind >= 3 && gX.playKind <= 6) {
        // The pair count travels on the wire: never more than the record holds.
        const u32 pairs = std::min<u32>(record[kSxPairCount], 3);
        // Just the pairs addressed to this console's id are added, and the running total is
        // capped.
        for (u32 p = 0; p < pairs; ++p)
            if (sbRd32(record + kSxPairs + 8 * p + 4) == sbRd32(gProfile + kSpId))
                gX.pointsReceived = capAdd(gX.pointsReceived, sbRd32(record + kSxPairs + 8 * p), kSessGoalCap);
    }
    gX.receivedAny = 1;
    gX.received[n] = 1;
    if (sessAllReceived()) sessSetPlayKind();
    return answer;
}

// A participant whose record never came (a lost link, the exchange's limit)
// stands in with what this console knows of it: its id, MAC and side, and
// the blocks and grade its versus entry already holds, so that the result
// counts here as it would with the record.
int sessCountUnreceived() {
    int counted = 0;
    for (u32 n = 0; n < partCount(); ++n) {
        // A participant without an id cannot be tied to a versus entry, so it is passed over.
        if (gX.received[n] == 1 || partId(n) == 0) continue;
        // The zero fill matters: the block flag stays clear, so fillEntry leaves the stored
        // 124-byte block alone, and a pair count of 0 brings no points.
        u8 r[kSessExchangeSize] = {};
        std::memcpy(r + kSxMac, partMac(n), 6);
        sbWr32(r + kSxId, partId(n));
        r[kSxFlags] = gParticipants[kPartSides + n] & 1;
        // These are the own figures, so taking the larger of each changes nothing.
        putStats(r);
        if (const s32 e = sessFindVersus(partId(n)); e >= 0) {
            const u8* v = versusEntry(u32(e));
            std::memcpy(r + kSxBlock52, v + kSvBlock52, 52);
            // The reverse of copyGrade, so the entry gets back the grade it already had.
            r[kSxFlags] |= u8((v[kSvFlags] >> 4 & 3) << 2 | (v[kSvFlags2] & 3) << 4);
        }
        sessReceiveExchange(r);
        ++counted;
    }
    return counted;
}

// Bit n stands for participant n: records in from 0 and 2 give 5.
u32 sessReceivedMask() {
    u32 mask = 0;
    for (u32 n = 0; n < partCount(); ++n) mask |= u32(gX.received[n] == 1) << n;
    return mask;
}

// held has a bit set for each participant that got our record. The points sent to the others go
// back to their versus entries, and the sum is returned.
u32 sessKeepUnsentPoints(u32 held) {
    u32 kept = 0;
    const u32 pairs = std::min<u32>(gOwn[kSxPairCount], 3);
    for (u32 n = 0; n < partCount(); ++n) {
        if (held >> n & 1) continue;
        // Looked up afresh by id, because entries may have moved since the record was built.
        const s32 e = sessFindVersus(partId(n));
        for (u32 p = 0; p < pairs && e >= 0; ++p) {
            u8* pair = gOwn + kSxPairs + 8 * p;
            if (sbRd32(pair + 4) != partId(n) || !sbRd32(pair)) continue;
            sessVersusAddPoints(u32(e), sbRd32(pair));
            kept += sbRd32(pair);
            sbWr32(pair, 0);   // given back once
        }
    }
    return kept;
}

// Profile counters, best lists and streaks change only in a match against a single opponent on the
// other side. The profile's date is renewed in any case.
void sessRecordMatch(const u8* record) {
    sessClampResult();
    if (fromOtherSide(record) && partCount() == 1) {
        // Must be decided before receivedAny is set, so the profile counts the match once.
        if (gX.receivedAny == 0) sessCountProfile();
        sessUpdateBest(record);
        sessUpdateStreaks(record);
    }
    stampProfile();
}

// Counts by goals without the extra ones, so a 1-1 match settled by extra goals is a draw here.
void sessCountProfile() {
    switch (onGoals()) {
    case 0: bump(gProfile + kSpWins); break;
    case 1: bump(gProfile + kSpDraws); break;
    default: bump(gProfile + kSpLosses); break;
    }
    sbWr32(gProfile + kSpGoalsFor, capAdd(sbRd32(gProfile + kSpGoalsFor), ownGoals(), kSessGoalCap));
    sbWr32(gProfile + kSpGoalsAgainst, capAdd(sbRd32(gProfile + kSpGoalsAgainst), oppGoals(), kSessGoalCap));
    u32 packed = sbRd32(gProfile + kSpPacked);
    // The history count shares its word with the grade, games and minutes. It is the top five
    // bits, and the mask below keeps the other 27.
    u32 count = std::min<u32>(packed >> 27, 10);
    historyAppend(gProfile + kSpHistory, count, gResult);
    sbWr32(gProfile + kSpPacked, (packed & 0x07ffffff) | count << 27);
}

namespace {
// A streak holds its current length at 0, the longest at 4 and the entry counts at 8: bits 0-4 for
// the current run, 5-9 for the longest. Five entries of the current run start at 12, followed by
// five saved from the longest.
u8* streak(int k) { return gProfile + kSpStreaks + kSpStreakSize * u32(k); }

// Clears the current length and its entry count; the longest run and its entries remain.
void streakReset(u8* s) {
    sbWr32(s, 0);
    sbWr16(s + 8, sbRd16(s + 8) & ~0x1fu);
}

void streakExtend(u8* s, const u8* record) {
    // The length goes on growing past five, while the entries keep just the five latest matches.
    sbWr32(s, sbRd32(s) + 1);
    u32 counts = sbRd16(s + 8);
    u32 cur = std::min<u32>(counts & 31, 5);
    u8* entries = s + 12;
    if (cur >= 5) {
        // Full: the oldest entry is dropped and the new one takes the last place.
        std::memmove(entries, entries + kSpStreakEntry, 4 * kSpStreakEntry);
        cur = 4;
    }
    u8* e = entries + kSpStreakEntry * cur;
    std::memset(e, 0, kSpStreakEntry);
    std::memcpy(e, gResult, kSessHeadSize);
    // The opponent's name: the start of its 52-byte block, cut to whole
    // characters within 12 bytes, so a cut never splits one.
    adhocCopyName(reinterpret_cast<char*>(e + 15), 13, record + kSxBlock52);
    ++cur;
    counts = (counts & ~0x1fu) | cur;
    // Only a strictly longer run replaces the longest. At length 7 against 6, the longest becomes
    // 7 and its entries are the last five matches of the run.
    if (sbRd32(s) > sbRd32(s + 4)) {
        sbWr32(s + 4, sbRd32(s));
        counts = (counts & ~0x3e0u) | cur << 5;
        std::memcpy(s + 12 + 5 * kSpStreakEntry, entries, 5 * kSpStreakEntry);
    }
    sbWr16(s + 8, counts);
}
}  // namespace

void sessUpdateStreaks(const u8* record) {
    // Streak 0 runs over wins, 1 over matches with an own goal and 2 over matches with none
    // conceded. All three ignore extra goals, so a draw on goals ends the first.
    if (onGoals() == 0) streakExtend(streak(0), record);
    else streakReset(streak(0));
    if (ownGoals() > 0) streakExtend(streak(1), record);
    else streakReset(streak(1));
    if (oppGoals() > 0) streakReset(streak(2));
    else streakExtend(streak(2), record);
}

// Four lists of up to three records, highest first: goals, then the figures at offsets 12, 16 and
// 20. Both sides are entered in turn, so one match can fill two places in a list.
void sessUpdateBest(const u8* record) {
    for (u32 list = 0; list < 4; ++list) {
        u8* b = gProfile + kSpBest + kSpBestSize * list;
        for (u32 side = 0; side < 2; ++side) {
            u32 key = 0;
            switch (list) {
            case 0: key = gResult[4 + side]; break;
            case 1: key = sbRd16(gResult + 12 + 2 * side); break;
            case 2: key = sbRd16(gResult + 16 + 2 * side); break;
            default: key = sbRd16(gResult + 20 + 2 * side); break;
            }
            u8 rec[kSpBestRecord] = {};
            std::memcpy(rec, gResult, kSessHeadSize);
            // The figure takes the low 30 bits and the side that reached it the top two.
            sbWr32(rec + 12, (key & 0x3fffffff) | side << 30);
            const bool ownIsSide = side == ownCode();
            const char* own = sessGetName();
            const u8* theirs = record + kSxBlock52;
            // Each side has a 13-byte name slot, at 16 for side 0 and 29 for side 1. Twelve bytes
            // are copied, and the zeros at 28 and 41 end them.
            std::memcpy(rec + 16 + 13 * side, ownIsSide ? reinterpret_cast<const u8*>(own) : theirs, 12);
            std::memcpy(rec + 16 + 13 * (1 - side), ownIsSide ? theirs : reinterpret_cast<const u8*>(own), 12);
            rec[28] = rec[41] = 0;
            u32 word = sbRd32(b + 4);
            // The top three bits hold how many records the list has, the low 29 the best figure.
            u32 count = std::min<u32>(word >> 29, 3);
            const u32 best = word & 0x1fffffff;
            // The list's date changes only with a new best; equalling it leaves the date alone.
            if (count == 0 || best < key) {
                word = (word & 0xe0000000) | (key & 0x1fffffff);
                sbWr32(b, sessPackedDate());
            }
            u8* recs = b + 8;
            auto keyOf = [&](u32 i) { return sbRd32(recs + kSpBestRecord * i + 12) & 0x3fffffff; };
            // A full list gives up its third record, and only to a strictly higher figure.
            if (count < 3) std::memcpy(recs + kSpBestRecord * count++, rec, kSpBestRecord);
            else if (keyOf(2) < key) std::memcpy(recs + kSpBestRecord * 2, rec, kSpBestRecord);
            // Sorts downwards after each insertion. With 5, 3, 2 and a new 4, the 2 is replaced
            // and the 4 moves up, giving 5, 4, 3. Equal figures do not swap, so the earlier record
            // stays ahead.
            for (u32 i = 1; i < count; ++i)
                for (u32 j = i; j > 0 && keyOf(j - 1) < keyOf(j); --j) {
                    u8 t[kSpBestRecord];
                    std::memcpy(t, recs + kSpBestRecord * j, kSpBestRecord);
                    std::memcpy(recs + kSpBestRecord * j, recs + kSpBestRecord * (j - 1), kSpBestRecord);
                    std::memcpy(recs + kSpBestRecord * (j - 1), t, kSpBestRecord);
                }
            sbWr32(b + 4, (word & 0x1fffffff) | count << 29);
        }
    }
}

u32 sessMatchPoints() {
    static const u32 kBase[4] = {10, 10, 15, 20};
    const u32 n = partCount();
    // The base is 10 for one participant, 15 for two and 20 for three, and falls back to 10 beyond
    // that.
    const u32 base = n <= 3 ? kBase[n] : 10;
    const u32 w = withExtra();
    // A win pays six times the base, a draw three times and a loss once, and a win adds 10 for
    // each own goal up to ten. Winning 2-0 against one participant gives 60 + 20 = 80.
    u32 points = base * (w == 0 ? 6 : w == 1 ? 3 : 1);
    if (w == 0) points += 10 * std::min<u32>(ownGoals(), 10);
    if (w == 0 && gwbGameMode() == 16 && sessBonusFlag()) points += 40 * sessBonusCount();
    return points;
}

// Profile.
void sessInitProfile(const u8* block52) {
    // Starts everything over: the versus entries and party members' points go along with the
    // profile.
    std::memset(gProfile, 0, sizeof gProfile);
    std::memset(gVersus, 0, sizeof gVersus);
    std::memset(gMemberPoints + 2, 0, kSessMemberPointsSize - 2);
    stampProfile();
    // The set low bit keeps the id from being zero, which sessPrepareProfile takes as missing.
    sbWr32(gProfile + kSpId, sceKernelGetSystemTimeLow() | 1);
    if (block52) std::memcpy(gProfile + kSpBlock52, block52, 52);
    setChanged();
}
// Gives the 124-byte block inside the profile; sessProfilePtr gives the whole profile.
u8* sessGetProfile() { return gProfile + kSpBlock; }
// A zero word is stored as 1. A null block keeps the present bytes but still marks the block as
// set.
void sessSetProfileBlock(u32 word, const u8* block) {
    sbWr32(gProfile + kSpBlockWord, word ? word : 1);
    if (block) std::memcpy(gProfile + kSpBlock, block, 124);
    gProfile[kSpFlags] |= 1;
}
int sessProfileFlag() { return gProfile[kSpFlags] & 1; }
int sessGetDirty() { return gProfile[kSpFlags] >> 5 & 1; }
void sessSetDirty(int v) { gProfile[kSpFlags] = u8(v ? gProfile[kSpFlags] | 0x20 : gProfile[kSpFlags] & ~0x20); }
// Returns the stored code, which is twice the grade: 0, 2, 4 or 6.
int sessGetGrade() { return gProfile[kSpFlags] >> 1 & 15; }
int sessGetSubGrade() { return gProfile[kSpPacked] & 7; }
const char* sessGetName() {
    // Ends the name at 12 bytes on each read, so callers get a terminated string whatever the
    // buffer held.
    gProfile[kSpName + 12] = 0;
    return reinterpret_cast<const char*>(gProfile + kSpName);
}
void sessProfileBlock52Set(const u8* block) {
    if (block) std::memcpy(gProfile + kSpBlock52, block, 52);
}
int sessProfileFlagTest(u32 n) { return n < 32 ? int(sbRd32(gProfile + kSpFlagBits) >> n & 1) : 0; }
void sessProfileFlagSet(u32 n, int on) {
    // Flags past 31 are ignored here and read as 0, which also keeps the shift within the word.
    if (n >= 32) return;
    const u32 w = sbRd32(gProfile + kSpFlagBits);
    sbWr32(gProfile + kSpFlagBits, on ? w | 1u << n : w & ~(1u << n));
}
void sessTotalASet(u32 v) { sbWr32(gProfile + kSpTotalA, std::min<u32>(v, kSessGoalCap)); }
void sessTotalAAdd(u32 v) { sbWr32(gProfile + kSpTotalA, capAdd(sbRd32(gProfile + kSpTotalA), v, kSessGoalCap)); }
u32 sessTotalAGet() { return sbRd32(gProfile + kSpTotalA); }
void sessTotalBSet(u32 v) { sbWr32(gProfile + kSpTotalB, std::min<u32>(v, kSessGoalCap)); }
void sessTotalBAdd(u32 v) { sbWr32(gProfile + kSpTotalB, capAdd(sbRd32(gProfile + kSpTotalB), v, kSessGoalCap)); }
u32 sessTotalBGet() { return sbRd32(gProfile + kSpTotalB); }
u8* sessProfilePtr() { return gProfile; }
u8* sessProfileBytes() { return gProfile; }

// Returns the reason a profile cannot be used, or null if it can. p must point to a whole profile.
// Counts are checked before the loops that depend on them.
const char* sessProfileFault(const u8* p) {
    if (!p) return "none";
    if (!countersSound(p, {kSpWins, kSpLosses, kSpDraws, kSpGoalsFor, kSpGoalsAgainst, kSpTotalA, kSpTotalB}))
        return "a count past 9999";
    const u32 packed = sbRd32(p + kSpPacked);
    // The limits are the ones sessComputeGrade writes: sub-grade up to 3, games up to 200 and
    // minutes up to 12000, plus at most 10 history entries.
    if ((packed & 7) > 3 || (packed >> 3 & 0x1ff) > 200 || (packed >> 12 & 0x7fff) > 12000 || (packed >> 27) > 10)
        return "grade, games, minutes or history count out of range";
    const u32 grade = p[kSpFlags] >> 1 & 15;
    // The code is the grade doubled, so it must be even and no more than 6; the two top flag bits
    // must be clear.
    if ((grade & 1) || grade > 6 || (p[kSpFlags] & 0xc0)) return "a grade code out of range";
    if (!std::memchr(p + kSpName, 0, 16)) return "a name without its end";
    for (u32 i = 0; i < (packed >> 27); ++i)
        if (!headSound(p + kSpHistory + kSessHeadSize * i)) return "a history entry out of range";
    for (u32 list = 0; list < 4; ++list) {
        const u8* b = p + kSpBest + kSpBestSize * list;
        const u32 n = sbRd32(b + 4) >> 29;
        // Three bits can say up to 7, but a list has room for 3.
        if (n > 3) return "a best list of more than 3";
        for (u32 i = 0; i < n; ++i) {
            const u8* r = b + 8 + kSpBestRecord * i;
            if (!headSound(r) || (sbRd32(r + 12) >> 30) > 1) return "a best record out of range";
        }
    }
    for (u32 k = 0; k < 3; ++k) {
        const u32 c = sbRd16(p + kSpStreaks + kSpStreakSize * k + 8);
        if ((c & 31) > 5 || (c >> 5 & 31) > 5 || (c >> 10)) return "a streak of more than 5 entries";
    }
    return nullptr;
}

// On refusal the profile in memory stays as it was and the answer is 0.
int sessProfileLoad(const u8* source) {
    if (!source) return 0;
    if (const char* why = sessProfileFault(source)) {
        logf("records: a profile refused: %s", why);
        return 0;
    }
    std::memcpy(gProfile, source, sizeof gProfile);
    return 1;
}

// b is the completion percentage. A tier needs its games or its minutes, and in addition its
// lowest percentage.
void sessComputeGrade(u32 b) {
    const u32 g = std::min<u32>(urecGetMatchesPlayed(), 200);
    const u32 h = std::min<u32>(urecGetPlaySeconds() / 60, 12000);
    u32 packed = sbRd32(gProfile + kSpPacked);
    // Clears bits 3 to 26, games and minutes, and leaves the history count above them in place.
    packed = (packed & ~0x07fffff8u) | g << 3 | h << 12;
    struct Tier {
        u32 games, minutes, t[3];
    };
    // Highest tier first, as the loop stops at the first match. With 120 games, few minutes and 22
    // percent the second tier fits: grade 2, and sub-grade 2 because 20 is passed but not 25.
    static const Tier kTiers[3] = {{200, 12000, {30, 40, 50}}, {100, 6000, {15, 20, 25}}, {50, 3000, {0, 5, 10}}};
    u32 grade = 0, sub = 0;
    for (int i = 0; i < 3; ++i) {
        const Tier& t = kTiers[i];
        if ((g >= t.games || h >= t.minutes) && b >= t.t[0]) {
            grade = u32(3 - i);
            sub = 1 + (b >= t.t[1]) + (b >= t.t[2]);
            break;
        }
    }
    sbWr32(gProfile + kSpPacked, (packed & ~7u) | sub);
    gProfile[kSpFlags] = u8((gProfile[kSpFlags] & ~0x1e) | (grade * 2) << 1);
}

// Fills in only what is missing, so it can be called repeatedly without replacing an id, a name
// block or a profile block already there.
void sessPrepareProfile() {
    if (sbRd32(gProfile + kSpId) == 0) {
        u8 mac[6] = {};
        sceWlanGetEtherAddr(mac);
        u32 id = sceKernelGetSystemTimeLow();
        for (int i = 0; i < 6; ++i) id = (id ^ mac[i]) * 16777619u;   // consoles started together still differ
        sbWr32(gProfile + kSpId, id | 1);
        stampProfile();
        setChanged();
    }
    const char* name = sessGetName();
    // sessGetName cuts the name at 12 bytes, so both copies below fit inside the 52-byte block.
    const size_t len = std::strlen(name);
    if (len == 0) return;   // the blocks wait for the name
    u8* b52 = gProfile + kSpBlock52;
    if (std::all_of(b52, b52 + 52, [](u8 c) { return c == 0; })) {
        std::memcpy(b52, name, len);        // the name others' records show
        std::memcpy(b52 + 36, name, len);   // the short label of the points rows
        setChanged();
    }
    if (!(gProfile[kSpFlags] & 1)) {
        u8 block[124] = {};
        // The block starts with the name as 16-bit units. Each byte outside ASCII becomes its own
        // question mark, so a two-byte character gives two.
        for (size_t i = 0; i < len && i < 16; ++i) sbWr16(block + 2 * i, u8(name[i]) < 0x80 ? u8(name[i]) : '?');
        sessSetProfileBlock(1, block);
        setChanged();
    }
}

int sessRecordsSave() {
    if (const char* odd = recordsNotAFile()) {
        logf("records: not saved: %s/%s is not a file and cannot be replaced", kSaveFolder, odd);
        return 0;
    }
    u8 image[kSessRecordsFileSize];
    std::memcpy(image, gProfile, kSessProfileSize);
    std::memcpy(image + kSessProfileSize, gVersus, kSessVersusSize);
    // The older file size is also the offset of the members' points, which were added behind the
    // profile and versus tables.
    std::memcpy(image + kSessRecordsOldSize, gMemberPoints, kSessMemberPointsSize);
    const SaveDlgFile file{kSessRecordsFile, image, sizeof image};
    const s32 r = saveDlgWrite(kSaveFolder, &file, 1);
    if (r != SAVEDLG_OK) {
        logf("records: not saved: %s", saveDlgErrorText(r));
        return 0;
    }
    // Cleared only here, after the write has succeeded, so a failed save leaves the records marked
    // as changed.
    sessSetDirty(0);
    const u32 count = sessVersusCount();
    logf("records: saved: profile %u-%u-%u, first total %u; %u versus entr%s", sbRd32(gProfile + kSpWins),
         sbRd32(gProfile + kSpDraws), sbRd32(gProfile + kSpLosses), sbRd32(gProfile + kSpTotalA), count,
         count == 1 ? "y" : "ies");
    for (u32 n = 0; n < count; ++n) {
        const u8* e = versusEntry(n);
        logf("records: versus %u key 0x%08x points %u, %u-%u-%u, %u meetings", n, sbRd32(e + kSvKey), sbRd32(e + kSvPoints),
             sbRd32(e + kSvWins), sbRd32(e + kSvDraws), sbRd32(e + kSvLosses), e[kSvFlags2] >> 3);
    }
    for (u32 n = 0; n < gMemberPoints[2]; ++n) {
        const u8* e = gMemberPoints + 4 + kSessMemberPointsEntry * n;
        logf("records: party member %02x:%02x:%02x:%02x:%02x:%02x points %u", e[0], e[1], e[2], e[3], e[4], e[5], sbRd32(e + 8));
    }
    return 1;
}

int sessRecordsLoad() {
    static u8 image[kSessRecordsFileSize];
    if (const char* odd = recordsNotAFile()) {
        logf("records: %s/%s is not a file (a folder or a device): not read", kSaveFolder, odd);
        return 0;
    }
    // A file without a trailer is taken only at the older size (files laid out by hand).
    const s32 n = saveDlgRead(kSaveFolder, kSessRecordsFile, image, sizeof image, kSessRecordsOldSize);
    // No file yet is an ordinary state and is not logged.
    if (n == SAVEDLG_ERR_NOT_FOUND) return 0;
    if (n != s32(kSessRecordsOldSize) && n != s32(kSessRecordsFileSize)) {
        logf("records: %s refused (%d)", kSessRecordsFile, n);
        return 0;
    }
    // The content is checked in either layout (a trailer only says the bytes
    // are whole); a file whose profile or versus count fails is refused whole
    // and the records start afresh, to be saved anew.
    const char* why = sessProfileFault(image);
    const u8 countByte = image[kSessProfileSize];
    // Checked before either table is replaced, so a refused file leaves both in memory untouched.
    if (!why && ((countByte & 0x1f) > kSessVersusMax || (countByte & 0xe0))) why = "a versus count out of range";
    if (why) {
        logf("records: %s refused: %s; the records start afresh", kSessRecordsFile, why);
        return 0;
    }
    // The profile goes first, because sessVersusLoad drops entries whose key is the own id and
    // reads that id from the loaded profile.
    sessProfileLoad(image);
    sessVersusLoad(image + kSessProfileSize);
    if (n == s32(kSessRecordsFileSize)) {
        sessMemberPointsLoad(image + kSessRecordsOldSize);
    } else {
        // The older layout carries no members' points, so those in memory are cleared rather than
        // mixed with the loaded records.
        std::memset(gMemberPoints + 2, 0, kSessMemberPointsSize - 2);
    }
    logf("records: loaded: id 0x%08x, %u versus entr%s, %u party member%s' points", sbRd32(gProfile + kSpId), sessVersusCount(),
         sessVersusCount() == 1 ? "y" : "ies", gMemberPoints[2], gMemberPoints[2] == 1 ? "" : "s");
    return 1;
}

// A null or unknown MAC gives 0, the same as a member with no points.
s32 sessMemberPoints(const u8* mac) {
    for (u32 n = 0; mac && n < gMemberPoints[2]; ++n) {
        const u8* e = gMemberPoints + 4 + kSessMemberPointsEntry * n;
        if (std::memcmp(e, mac, 6) == 0) return s32(sbRd32(e + 8));
    }
    return 0;
}

// Keeps the table ordered by latest change, so a full table gives up the member set longest ago.
void sessMemberPointsSet(const u8* mac, s32 points) {
    if (!mac) return;
    u8* table = gMemberPoints + 4;
    u32 count = gMemberPoints[2], at = 0;
    while (at < count && std::memcmp(table + kSessMemberPointsEntry * at, mac, 6) != 0) ++at;
    // A new member takes one more place, or in a full table the last one, whose holder is then
    // overwritten by the move below.
    if (at == count) count = std::min(count + 1, kSessMemberPointsMax), at = count - 1;
    // The member moves to the front; those before it move down one place.
    std::memmove(table + kSessMemberPointsEntry, table, kSessMemberPointsEntry * at);
    std::memset(table, 0, kSessMemberPointsEntry);
    std::memcpy(table, mac, 6);
    sbWr32(table + 8, u32(std::max<s32>(points, 0)));
    gMemberPoints[2] = u8(count);
}

u8* sessMemberPointsTable() { return gMemberPoints; }

int sessMemberPointsLoad(const u8* src) {
    // Emptied before the checks, so refused data leaves an empty table instead of the earlier one.
    std::memset(gMemberPoints + 2, 0, kSessMemberPointsSize - 2);
    if (!src) return 0;
    if (src[0] != 'P' || src[1] != 'M' || src[2] > kSessMemberPointsMax || src[3] != 0) {
        logf("records: the party members' points refused: header %02x %02x %02x %02x", src[0], src[1], src[2], src[3]);
        return 0;
    }
    // Copies the count byte, the zero byte and as many entries as the count says; the check above
    // keeps that within the table.
    std::memcpy(gMemberPoints + 2, src + 2, 2 + kSessMemberPointsEntry * src[2]);
    return 1;
}

// Versus records.
u32 sessVersusCount() { return std::min<u32>(gVersus[0] & 0x1f, kSessVersusMax); }
// Gives the entry's index, or -1. An index holds only until the next sessVersusRemove, which moves
// later entries up.
s32 sessFindVersus(u32 key) {
    for (u32 n = 0; n < sessVersusCount(); ++n)
        if (sbRd32(versusEntry(n) + kSvKey) == key) return s32(n);
    return -1;
}
int sessVersusCountWithBlock() {
    int c = 0;
    for (u32 n = 0; n < sessVersusCount(); ++n) c += (versusEntry(n)[kSvFlags] >> 2 & 3) ? 1 : 0;
    return c;
}
int sessVersusBlockState(u32 n) { return n < kSessVersusMax ? versusEntry(n)[kSvFlags] >> 2 & 3 : 0; }
void sessVersusAddPoints(u32 n, u32 value) {
    if (n < kSessVersusMax) sbWr32(versusEntry(n) + kSvPoints, capAdd(sbRd32(versusEntry(n) + kSvPoints), value, kSessGoalCap));
}
// Closes the gap and clears the freed last slot, so the entries stay contiguous.
void sessVersusRemove(u32 n) {
    const u32 count = sessVersusCount();
    if (n >= count) return;
    // Only losing an entry that holds a block marks the records as changed.
    if ((versusEntry(n)[kSvFlags] >> 2 & 3) == 1) setChanged();
    std::memmove(versusEntry(n), versusEntry(n + 1), kSessVersusEntrySize * (count - n - 1));
    std::memset(versusEntry(count - 1), 0, kSessVersusEntrySize);
    setVersusCount(count - 1);
}
u8* sessVersusEntry(u32 n) { return n < kSessVersusMax ? versusEntry(n) : nullptr; }
u8* sessVersusPtr() { return gVersus; }
int sessVersusLoad(const u8* source) {
    if (!source) return 0;
    if (const u32 count = source[0] & 0x1f; count > kSessVersusMax || (source[0] & 0xe0)) {
        logf("records: versus records refused: a count byte of 0x%02x", source[0]);
        return 0;
    }
    // Entries that fail their checks are dropped; those after them move up.
    const u32 count = source[0] & 0x1f, ownId = sbRd32(gProfile + kSpId);
    // The good entries are gathered here first and replace the table in one step at the end.
    u8 kept[kSessVersusSize] = {};
    u32 n = 0;
    for (u32 k = 0; k < count; ++k) {
        const u8* e = source + 4 + kSessVersusEntrySize * k;
        const char* why = versusEntryFault(e, ownId);
        // Of two entries with the same key the first stays, as a search by key would stop there
        // anyway.
        for (u32 j = 0; !why && j < n; ++j)
            if (sbRd32(kept + 4 + kSessVersusEntrySize * j + kSvKey) == sbRd32(e + kSvKey)) why = "a key met twice";
        if (why) {
            logf("records: versus entry %u dropped: %s", k, why);
            continue;
        }
        std::memcpy(kept + 4 + kSessVersusEntrySize * n++, e, kSessVersusEntrySize);
    }
    std::memcpy(gVersus, kept, sizeof gVersus);
    setVersusCount(n);
    return 1;
}
u8* sessVersusBlock(u32 n) { return n < kSessVersusMax ? versusEntry(n) + kSvBlock : nullptr; }

// The result is read from this console's side: its side code picks which goals count as scored and
// which as conceded.
int sessCountResult(u32 n, const u8* result) {
    if (n >= kSessVersusMax || !result) return 0;
    u8* e = versusEntry(n);
    const u32 w = sbRd32(result + 8), g = w >> 20 & 7, side = w >> 23 & 3;
    bump(e + (g == 0 ? kSvWins : g == 2 ? kSvLosses : kSvDraws));
    const u32 own = side ? result[5] : result[4], opp = side ? result[4] : result[5];
    sbWr32(e + kSvGoalsFor, capAdd(sbRd32(e + kSvGoalsFor), own, kSessGoalCap));
    sbWr32(e + kSvGoalsAgainst, capAdd(sbRd32(e + kSvGoalsAgainst), opp, kSessGoalCap));
    u32 count = std::min<u32>(e[kSvFlags2] >> 3, 10);
    historyAppend(e + kSvHistory, count, result);
    // The history count goes back into the upper five bits, next to the sub-grade bits.
    e[kSvFlags2] = u8((e[kSvFlags2] & 7) | count << 3);
    return 1;
}

// Returns 1 when the opponent's entry was updated or added, and 0 for the own id or when no place
// could be made.
int sessUpdateVersus(const u8* record) {
    const u32 key = sbRd32(record + kSxId);
    if (key == sbRd32(gProfile + kSpId)) return 0;
    if (const s32 n = sessFindVersus(key); n >= 0) {
        fillEntry(versusEntry(u32(n)), record);
        return 1;
    }
    u32 count = sessVersusCount();
    if (count >= kSessVersusMax) {
        // In a full table the first entry with both low flag bits clear gives way. If there is
        // none, the new opponent is not stored.
        u32 n = 0;
        while (n < count && (versusEntry(n)[kSvFlags] & 3) != 0) ++n;
        if (n == count) return 0;
        sessVersusRemove(n);
        // The removal moved later entries up, so the free place is now at the end of the shortened
        // list.
        count = sessVersusCount();
    }
    u8* e = versusEntry(count);
    std::memset(e, 0, kSessVersusEntrySize);
    sbWr32(e + kSvKey, key);
    setVersusCount(count + 1);
    fillEntry(e, record);
    return 1;
}

// Participants.
void sessClearParticipants() {
    std::memset(gParticipants, 0, sizeof gParticipants);
    std::memset(gPartNames, 0, sizeof gPartNames);
}
void sessSetParticipantCount(u32 n) { gParticipants[kPartCount] = u8(std::min<u32>(n, kSessParticipantsMax)); }
// A null MAC leaves the bytes already there. The count is not changed here and has to be set
// separately.
void sessSetParticipant(u32 n, const u8* mac, u32 id, u8 side) {
    if (n >= kSessParticipantsMax) return;
    sbWr32(gParticipants + kPartIds + 4 * n, id);
    if (mac) std::memcpy(gParticipants + kPartMacs + 6 * n, mac, 6);
    gParticipants[kPartSides + n] = side;
}
void sessParticipantsBegin() { sessClearParticipants(); }
// Appends a participant and raises the count. The id is the first four bytes of the member block.
void sessSetParticipant(const u8* memberBlock, u8 side) {
    const u32 n = partCount();
    if (n >= kSessParticipantsMax || !memberBlock) return;
    sessSetParticipant(n, nullptr, sbRd32(memberBlock), side);
    sessSetParticipantCount(n + 1);
}
int sessParticipantCount() { return int(partCount()); }
void sessSetParticipantName(u32 n, const char* name) {
    if (n >= kSessParticipantsMax) return;
    // Clearing first and copying at most 31 bytes keeps the name terminated.
    std::memset(gPartNames[n], 0, sizeof gPartNames[n]);
    if (name) std::strncpy(gPartNames[n], name, sizeof gPartNames[n] - 1);
}
// An id of 0 or one not listed gives an empty string, not null.
const char* sessParticipantName(u32 id) {
    for (u32 n = 0; id && n < partCount(); ++n)
        if (partId(n) == id) return gPartNames[n];
    return "";
}

// Exchange state.
int sessAllReceived() {
    for (u32 n = 0; n < partCount(); ++n)
        if (gX.received[n] != 1) return 0;
    return 1;
}
// Lets the same participants be counted again; receivedAny keeps its value.
void sessClearReceived() { std::memset(gX.received, 0, sizeof gX.received); }
void sessClearBuilt() { gX.built = 0; }
u32 sessGetReceived() { return gX.receivedAny; }
void sessSetReceived(u32 v) { gX.receivedAny = v; }
u32 sessPointsReceived() { return gX.pointsReceived; }
u8 sessGetPlayKind() { return gX.playKind; }

// Kinds 3 to 6 are those in which points travel with the records. Where sameSide chooses, the
// higher number means that a participant shares the own side.
void sessSetPlayKind() {
    if (gwbGameMode() == 17) gX.playKind = 7;
    else if (onlGetMatchOption1()) gX.playKind = onlGetMatchOption2() == 1 ? 6 : 3;
    else if (onlGetMatchOption2() == 1) gX.playKind = gX.sameSide ? 5 : 4;
    else gX.playKind = gX.sameSide ? 2 : 1;
}

// Known ids.
u8* sessKnownIds() { return gKnown; }
u32 sessKnownIdCount() { return std::min<u32>(gKnown[252], 21); }

// Outside kinds 4 to 6 the earlier list is left as it is.
void sessBuildKnownIds() {
    if (gX.playKind < 4 || gX.playKind > 6) return;
    std::memset(gKnown, 0, sizeof gKnown);
    const u8* shared = mstNetShared();
    u32 count = 0;
    // The shared area has 32 slots, ids first and a second word for each from byte 128. Empty
    // slots are skipped, and the original slot number is kept beside the id.
    for (u32 slot = 0; slot < 32 && count < 21; ++slot) {
        const u32 id = sbRd32(shared + 4 * slot);
        if (!id) continue;
        sbWr32(gKnown + 4 * count, id);
        sbWr32(gKnown + 84 + 4 * count, sbRd32(shared + 128 + 4 * slot));
        gKnown[168 + count] = u8(slot);
        ++count;
    }
    // The first row stays whatever it is; later ones stay only with a versus entry. Rows close up
    // in place: of A, B and C with just C known, A and C remain and the count is 2.
    u32 kept = count ? 1 : 0;
    for (u32 i = 1; i < count; ++i) {
        if (sessFindVersus(sbRd32(gKnown + 4 * i)) < 0) continue;
        sbWr32(gKnown + 4 * kept, sbRd32(gKnown + 4 * i));
        sbWr32(gKnown + 84 + 4 * kept, sbRd32(gKnown + 84 + 4 * i));
        gKnown[168 + kept] = gKnown[168 + i];
        ++kept;
    }
    // Clears the rows left behind by the closing up, so no stale ids follow the counted ones.
    for (u32 i = kept; i < 21; ++i) {
        sbWr32(gKnown + 4 * i, 0);
        sbWr32(gKnown + 84 + 4 * i, 0);
        gKnown[168 + i] = 0;
    }
    gKnown[252] = u8(kept);
}

void sessStoreOwnRating() {
    // The rating is stored only after a win, extra goals included.
    if (withExtra() != 0) return;
    sbWr16(gKnown + 210, gmoPlayerRating(ownCode(), 11) & 0xff);
}

// Row 0 is left out, so a list of fewer than two rows has nothing to mark. After a win just the
// rows of this match's participants are marked; after a draw or a loss, all from row 1 on.
void sessMarkKnownIds() {
    const u32 count = sessKnownIdCount();
    if (count < 2) return;
    const bool won = withExtra() == 0;
    for (u32 i = 1; i < count; ++i) {
        const u32 id = sbRd32(gKnown + 4 * i);
        bool participant = false;
        for (u32 n = 0; n < partCount(); ++n) participant |= partId(n) == id;
        if (!won || participant) gKnown[189 + i] = 1;
    }
}
