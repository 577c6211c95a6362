/*
 * Keeps one record per opponent in the mode block, a copy of the last squads written, player
 * statuses, and two scorer rankings. mdbRecordMeeting works out the opponent and the user's side,
 * and mdbWriteMeeting then reuses that opponent's record or claims a free one. The rankings are
 * lists of indexes into the header's scorer entries. Their order and count must be filled through
 * the mdbRankOrder and mdbSetRankCount calls before a rank is asked for, with equal values next to
 * each other.
 */
#include "competition/league_meetings.h"

#include "competition/competition_catalogue.h"
#include "competition/competition_predicates.h"
#include "competition/mode_blocks.h"
#include "overlays/league_prog/league_prog.h"
#include "runtime/game_work.h"

#include <cstring>

namespace {

constexpr u32 kBytesAt = 2, kIdsAt = 38, kFiguresAt = 112, kFigureBytes = 104, kForcedAt = 3873;
constexpr u32 kSquadMembers = 2 * kLeagueMeetingPlayers;
constexpr u8 kFree = 255, kResetRoundByte = 152;
constexpr u32 kScorerBytes = 8;

u8 gLastBytes[kSquadMembers];
u16 gLastIds[kSquadMembers];
u8 gStatus[2][32];
u16 gRankOrder[2][kScorerRankMax];
u16 gRankCount[2];
u32 gStartRequest;

bool online() { return mdbUnavailable() != 0; }

// Meetings are kept for the leagues only, and not for three of them.
bool recordedCompetition() {
    if (mdbCurrentKind() != 0) return false;
    const u8 c = mdbCurrentCompetition();
    return c != 30 && c != 34 && c != 46;
}

const u8* scorerEntry(u32 index) {
    const u8* h = mdbHeader();
    const u32 at = kModeHeaderOffset + kScorerEntriesAt + kScorerBytes * index;
    // The entry must end before the meeting records begin, so an index too large for the scorer
    // area gives null instead of meeting data.
    return h && at + kScorerBytes <= kLeagueMeetingsOffset ? h + kScorerEntriesAt + kScorerBytes * index : nullptr;
}

// Ranking 0 is the first (value at +6), 1 the second (+4).
u32 rankCount(u32 r) { return gRankCount[r] < kScorerRankMax ? gRankCount[r] : kScorerRankMax; }
u16 valueAt(u32 r, u32 pos) {
    const u8* e = scorerEntry(gRankOrder[r][pos]);
    return e ? rdU16(e + (r == 0 ? 6 : 4)) : 0;
}
// Walks the order, ranks shared by equal values; answers the position of the
// first (team slot, id) match, or, for a rank, its value.
u32 rankOf(u32 r, u32 t, u32 id) {
    if (online() || t == 255 || id == 0 || !mdbHeader()) return 0;
    u32 rank = 0;
    for (u32 i = 0; i < rankCount(r); ++i) {
        // A rank is the position where its value first appears: values 9, 7, 7, 5 rank 1, 2, 2, 4.
        if (i == 0 || valueAt(r, i) != valueAt(r, i - 1)) rank = i + 1;
        const u8* e = scorerEntry(gRankOrder[r][i]);
        if (e && rdU16(e) == id && e[2] == t) return rank;
    }
    return 0;
}
u16 valueOfRank(u32 r, u32 rank) {
    if (online() || !mdbHeader() || rank == 0 || rank >= kScorerRankMax || rank >= gRankCount[r]) return 0;
    u32 at = 0;
    for (u32 i = 0; i < rankCount(r); ++i) {
        if (i == 0 || valueAt(r, i) != valueAt(r, i - 1)) at = i + 1;
        if (at == rank) return valueAt(r, i);
        // Ranks skipped by a tie have no value. With 9, 7, 7, 5, asking for rank 3 passes from 2
        // to 4 and ends in 0.
        if (at > rank) break;
    }
    return 0;
}

}  // namespace

void mdbResetMeetings() {
    u8* h = mdbHeader();
    if (!h) return;
    h[kLeagueMeetingIndexByte] = 0;
    for (u32 n = 0; n < kLeagueMeetings; ++n) {
        u8* m = mdbMeeting(n);
        std::memset(m, 0, kLeagueMeetingBytes);
        // Needed after the clearing, since a zero key byte would read as a record of opponent 0.
        m[0] = kFree;
        m[1] = kResetRoundByte;
    }
}

u8* mdbMeeting(u32 n) { return n < kLeagueMeetings ? mdbAt(kLeagueMeetingsOffset + kLeagueMeetingBytes * n) : nullptr; }

u8 mdbFindMeeting(u32 key) {
    for (u32 n = 0; n < kLeagueMeetings; ++n)
        if (const u8* m = mdbMeeting(n); m && m[0] == key) return u8(n);
    return 255;
}

// An unknown key arrives as 255 and becomes null through mdbMeeting's range check, so the table
// must not grow past 255 records.
u8* mdbMeetingByKey(u32 key) { return mdbMeeting(mdbFindMeeting(key)); }

void mdbRecordMeeting(const u8* src, s32 tag) {
    // A null source is accepted only with tag -2, which records a meeting without squad data.
    if (online() || (!src && tag != -2) || !recordedCompetition()) return;
    const u8* c = mdbCompanion();
    if (!c) return;
    const u32 user = lpoUserTeamSlot();
    // The key is the other team; the side says which of the two companion bytes held the user's.
    // If neither did, nothing is recorded.
    if (user == c[48]) mdbWriteMeeting(src, tag, c[49], 0);
    else if (user == c[49]) mdbWriteMeeting(src, tag, c[48], 1);
}

void mdbWriteMeeting(const u8* src, s32 tag, u32 b, u32 side) {
    const u8* stage = lpoStageRecord(lpoCurrentStage());
    if (online()) return;
    // This copy is refreshed before the remaining checks, so it changes even when no record is
    // written below.
    std::memset(gLastBytes, 255, sizeof gLastBytes);
    if (src) {
        std::memcpy(gLastBytes, src + kBytesAt - 2, kSquadMembers);
        for (u32 i = 0; i < kSquadMembers; ++i) gLastIds[i] = rdU16(src + kIdsAt + 2 * i);
    }
    u8* h = mdbHeader();
    // The limit of 109 also keeps a real key apart from 255, the mark of a free record.
    if (!h || !stage || (!src && tag != -2) || !recordedCompetition() || b > 109) return;
    u8 n = mdbFindMeeting(b);
    // Only an opponent without a record takes a free one. When none is left the meeting is dropped
    // and the older records stay.
    if (n == 255) n = mdbFindMeeting(kFree);
    if (n == 255) return;
    u8* m = mdbMeeting(n);
    h[kLeagueMeetingIndexByte] = n;
    m[0] = u8(b);
    // The low two bits hold the side and the rest the stage byte: stage 5 with side 1 gives 21.
    // Only the stage's low six bits fit.
    m[1] = u8(stage[0] << 2 | (side & 3));
    // The forced result takes the top two bits and the low six are kept: 0x05 with result 2
    // becomes 0x85.
    m[kForcedAt] = u8((m[kForcedAt] & 0x3f) | (gwbGet()->forcedResult & 3) << 6);
    // Without a source, the squad lists and figures already in the record stay as they were.
    if (!src) return;
    std::memcpy(m + kBytesAt, src, kSquadMembers);
    std::memcpy(m + kIdsAt, src + kIdsAt, 2 * kSquadMembers);
    std::memcpy(m + kFiguresAt, src + kFiguresAt, kFigureBytes * kSquadMembers);
}

u8 mdbLastSquadByte(u32 side, u32 j) { return side < 2 && j < 18 ? gLastBytes[18 * side + j] : 255; }
u16 mdbLastSquadId(u32 side, u32 j) { return side < 2 && j < 18 ? gLastIds[18 * side + j] : 0; }

u8 mdbSideByte(u32 side) {
    const u8* h = mdbHeader();
    return h && side < 2 ? h[5455 + side] : 0;
}

u8* mdbSideEventEntry(u32 t, u32 p, u32 cls) {
    u8* h = mdbHeader();
    const u8* c = mdbCompanion();
    if (!h || !c || p >= kSideEventEntries || cls >= 3) return nullptr;
    u32 side;
    if (t == c[48]) side = 0;
    else if (t == c[49]) side = 1;
    else return nullptr;
    u8* entries = h + kSideEventsAt + 352 * side;
    for (u32 i = 0; i < kSideEventEntries; ++i) {
        const u8 b = entries[4 * i];
        const u32 k = b >> 6;
        // The low six bits are matched with p and the top two with the class. Classes 0 and 1 both
        // accept 0 or 1, class 2 only 2: 0x85 matches p 5 in class 2.
        if ((b & 0x3f) == p && (cls == 2 ? k == 2 : k <= 1)) return entries + 4 * i;
    }
    return nullptr;
}

// The caller writes into this array directly and sets the count separately; readers cap that count
// at kScorerRankMax.
u16* mdbRankOrder1() { return online() ? nullptr : gRankOrder[0]; }
u16* mdbRankOrder2() { return online() ? nullptr : gRankOrder[1]; }
void mdbSetRankCount1(u16 n) { gRankCount[0] = n; }
void mdbSetRankCount2(u16 n) { gRankCount[1] = n; }
u32 mdbScorerRank(u32 t, u32 id) { return rankOf(0, t, id); }
u32 mdbScorerRank2(u32 t, u32 id) { return rankOf(1, t, id); }
u16 mdbRankValue(u32 rank) { return valueOfRank(0, rank); }
u16 mdbRankValue2(u32 rank) { return valueOfRank(1, rank); }

// Among the equal values, a player of the two match teams who is not the
// user's settles the answer; another team's player counts only while none is
// taken.
u16 mdbRankedPlayer(u32 a, u32 which) {
    if (which > 1) return 0;
    // The numbering is turned round here: which 1 reads ranking 0, and which 0 reads ranking 1.
    const u32 r = which == 1 ? 0 : 1;
    const u16 v = valueOfRank(r, a);
    const u8* c = mdbCompanion();
    if (v == 0 || !c) return 0;
    const u32 user = lpoUserTeamSlot();
    u16 taken = 0;
    bool settled = false;
    for (u32 i = 0; i < rankCount(r); ++i) {
        const u8* e = scorerEntry(gRankOrder[r][i]);
        if (!e || valueAt(r, i) != v) continue;
        if (e[2] == c[48] || e[2] == c[49]) {
            if (settled) continue;
            taken = rdU16(e);
            // A player of the user's team is held only provisionally, so a later one from either
            // match team replaces him. The first from the opposing team ends the choice.
            settled = e[2] != user;
        } else if (taken == 0) {
            taken = rdU16(e);
        }
    }
    return taken;
}

u8 mdbPlayerStatusOf(u32 side, u32 index) {
    // 4 answers for online play and for a side or index out of range, while the setter ignores
    // such positions.
    if (online() || side > 1 || index >= 32) return 4;
    return gStatus[side][index];
}
void mdbSetPlayerStatus(u32 side, u32 index, u8 role) {
    if (side < 2 && index < 32) gStatus[side][index] = role;
}

// Reading the request doesn't clear it, so it stands until the next set; it starts at 0.
void mdbSetStartRequest(u32 value) { gStartRequest = value; }
u32 mdbStartRequest() { return gStartRequest; }
