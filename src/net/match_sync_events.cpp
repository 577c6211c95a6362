// The host's notes behind its events, and a follower's reading of them.
#include "net/match_sync_events.h"

#include "console/log.h"
#include "football/lineups.h"
#include "football/match_team_data.h"
#include "football/position_ratings.h"
#include "match/match_players.h"
#include "net/block_transfer.h"
#include "overlays/game/game.h"
#include "overlays/game/game_blocks.h"
#include "overlays/game/game_changes.h"
#include "overlays/netlib/netlib_match.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// What each event held when it went, so that a later rewrite is seen.
std::vector<std::array<u8, 16>> gSent;
// Counts the host's steps since the last reset; nsyHostEventsStep sends live figures whenever it
// reaches a multiple of kFiguresEvery.
u32 gSteps = 0;
// Holds meaningful figures only while gHaveFinal is set; a reset zeroes it.
NsyFigures gFinal{};
bool gHaveFinal = false;
// Each side's squad note as it last went (its change kind byte aside).
std::array<u8, kNsySquadSize> gSquadSent[2];
// False until placeSquads has stored a first copy of the side's squad; gSquadSent is not to be
// compared before then.
bool gSquadKnown[2] = {};
// The host's shoot-out kicks by number.
constexpr int kKicksKept = 256;
// The squad note's instruction and support bytes, and the largest support byte.
constexpr int kInstructionsAt = 136, kSupportAt = 169;
constexpr u8 kMaxSupport = 2;
// The support block is three formations of 11 slots and ends the note: 136 + 33 = 169 is where it
// starts, and 169 + 33 must be the note's size. Moving either offset without the size stops the
// build here.
static_assert(kSupportAt + 33 == kNsySquadSize);
// Indexed directly by the kick's one-byte number, so 256 slots cover each value it can take and
// readKick needs no range check on it.
std::array<NsyKick, kKicksKept> gKicks{};
std::array<bool, kKicksKept> gHaveKick{};

// Non-final figures go now and then, so that a follower's live figures do
// not wait for the period's end.
constexpr u32 kFiguresEvery = 300;

// Writes the five bytes common to all notes; byte 5 onwards belongs to the kind. Builders that
// zero their buffer must do so before this call, or the header would be wiped.
void header(u8* out, u8 kind) {
    out[0] = kGmoEventBlockKind;
    out[1] = 0;
    out[2] = 0;
    out[3] = kNsyNoteBlock;
    out[4] = kind;
}

// Places a note for every follower that has shown up, as the events go.
int place(const u8* bytes, int size) {
    // Counts the followers that accepted the note, but the result is just 1 or 0: 1 means at least
    // one took it, not that all did.
    int placed = 0;
    for (int k = 1; k <= 4; ++k)
        if (nloPeerPad(k, nullptr, nullptr, nullptr)) placed += nbxPlace(k, bytes, size) >= 0;
    return placed ? 1 : 0;
}

bool hosting() { return nloMatchRole() == 1 && gmoEngineResident(); }

// A logged event that was rewritten after it went. The first two bytes from before the rewrite go
// along with it, because a follower still holds the old record and recognises it by them.
struct Change {
    u16 index;
    u8 was[2];
};

// Splits the changes into notes of at most kNsyFixesMax fixes; one change more than that gives a
// second note with a single fix. The new records are read from the log here, so what goes out is
// the log's present content. Returns how many notes were placed.
int placeFixes(const std::vector<Change>& changed) {
    int notes = 0;
    for (size_t at = 0; at < changed.size(); at += kNsyFixesMax) {
        const int n = int(std::min<size_t>(kNsyFixesMax, changed.size() - at));
        u16 idx[kNsyFixesMax];
        u8 was[kNsyFixesMax][2], recs[kNsyFixesMax][16];
        for (int j = 0; j < n; ++j) {
            const Change& c = changed[at + size_t(j)];
            idx[j] = c.index;
            std::memcpy(was[j], c.was, 2);
            std::memcpy(recs[j], gmoEvData(c.index), 16);
        }
        u8 b[6 + kNsyFixesMax * kNsyFixSize];
        const int size = nsyBuildFixes(b, sizeof b, idx, was, recs, n);
        if (size) notes += place(b, size);
    }
    return notes;
}

// The size must agree exactly with the count in byte 5, so the loop below cannot read past the
// note. nsyReadNote has already made sure that byte 5 exists.
int readFixes(int peer, const u8* p, int size) {
    const int n = p[5];
    if (n < 1 || n > kNsyFixesMax || size != 6 + n * kNsyFixSize) {
        logf("net: event fixes of %d bytes (count %d) from peer %d dropped", size, n, peer);
        return 0;
    }
    const u32 count = gmoEvEnd();
    int taken = 0;
    for (int j = 0; j < n; ++j) {
        const u8* f = p + 6 + j * kNsyFixSize;
        const u16 i = rdU16(f);
        // A bad fix is skipped on its own; the others in the same note are still tried. The result
        // is 1 when at least one was taken.
        if (i >= count) {
            logf("net: fix of event %u beyond the log's %u from peer %d dropped", u32(i), count, peer);
            continue;
        }
        // A log out of step with the host's would take the fix on another event.
        if (const u8* rec = gmoEvData(i); !rec || rec[0] != f[2] || rec[1] != f[3]) {
            logf("net: fix of event %u (kind %u) from peer %d does not match the log's; dropped", u32(i), u32(f[2]), peer);
            continue;
        }
        // Skips the index and the two old bytes, 2 + 2, to reach the 16-byte record that replaces
        // the event.
        taken += gmoEvRewrite(i, f + 4);
    }
    return taken ? 1 : 0;
}

int readAddedTime(int peer, const u8* p, int size) {
    // The size is tested first, so a note too short to hold byte 6 is refused before that byte is
    // read. The log call repeats the guard for the same reason.
    if (size != kNsyAddedTimeSize || p[5] > 3 || p[6] > 9) {
        logf("net: added time of %d bytes (period %u, %u minutes) from peer %d dropped", size, u32(p[5]),
             size > 6 ? u32(p[6]) : 0u, peer);
        return 0;
    }
    gmoFollowAddedTime(p[5], p[6]);
    return 1;
}

// Overwrites the engine's own counts with the host's instead of adding to them, so taking the same
// figures twice does no harm. Both the live and the final figures pass through here.
void takeFigures(GmoEngine* e, const NsyFigures& f) {
    std::memcpy(e->stats.own, f.own, sizeof f.own);
    std::memcpy(e->stats.possession, f.possession, sizeof f.possession);
    e->stats.playedSteps = f.playedSteps;
    std::memcpy(e->stats.touches, f.touches, sizeof f.touches);
    std::memcpy(e->passes, f.passes, sizeof f.passes);
    std::memcpy(e->shots, f.shots, sizeof f.shots);
}

// Live figures go straight into the engine, and just when it follows a host. Final ones are set
// aside in gFinal until nsyApplyHostFinal, since events they count may still be on their way. A
// well-formed note returns 1 even when no engine took it.
int readFigures(int peer, const u8* p, int size) {
    if (size != kNsyFiguresSize || p[5] > 1 || rdU16(p + 6) > kGmoEventCapacity) {
        logf("net: figures of %d bytes from peer %d dropped", size, peer);
        return 0;
    }
    NsyFigures f{};
    f.final = p[5];
    f.events = rdU16(p + 6);
    for (int t = 0; t < 2; ++t) {
        // Six 16-bit counts for each side from byte 8: side 1 starts at 8 + 6 * 2 = 20 and ends at
        // 32, where the possession values begin.
        for (int k = 0; k < 6; ++k) f.own[t][k] = rdU16(p + 8 + (t * 6 + k) * 2);
        f.possession[t] = rdU32(p + 32 + t * 4);
        f.passes[t] = rdU16(p + 44 + t * 2);
        f.shots[t] = rdU16(p + 48 + t * 2);
        // The 64 touch counts fill the note's tail: side 1's last one is at 52 + 63 * 4 = 304,
        // ending at byte 308.
        for (int k = 0; k < 32; ++k) f.touches[t][k] = rdU32(p + 52 + (t * 32 + k) * 4);
    }
    f.playedSteps = rdU32(p + 40);
    if (f.final) {
        gFinal = f;
        gHaveFinal = true;
        logf("net: the host's final figures came (%u events)", u32(f.events));
    } else if (GmoEngine* e = gmoEngine("nsyReadNote"); e && gmoFollowsHost()) {
        takeFigures(e, f);
    }
    return 1;
}

int readSquad(int peer, const u8* p, int size) {
    NsySquad q{};
    if (!nsyParseSquad(p, size, &q)) return 0;
    if (!gmoFollowsHost()) return 0;
    return gmoTakeHostSquad(peer, q);
}

// Each side whose squad is not as it last went; the first step of a match
// only learns them, since both consoles begin with the same squads.
int placeSquads() {
    int notes = 0;
    for (int side = 0; side < 2; ++side) {
        NsySquad q{};
        std::array<u8, kNsySquadSize> b{};
        if (!nsyEngineSquad(side, &q) || !nsyBuildSquad(b.data(), int(b.size()), q)) continue;
        // The change kind is taken out for the comparison, so a new kind with an otherwise equal
        // squad sends nothing. It is put back before the note is placed.
        const u8 kind = b[6];
        b[6] = 0;
        const bool known = gSquadKnown[side];
        if (known && b == gSquadSent[side]) continue;
        gSquadSent[side] = b;
        gSquadKnown[side] = true;
        if (!known) continue;
        b[6] = kind;
        notes += place(b.data(), int(b.size()));
    }
    return notes;
}

// A planned change's bytes as they came; false (logged) when they are bad,
// its players' ids not this console's at those squad bytes included.
bool parseChange(int peer, const u8* p, int size, NsyChange* c) {
    // The remaining checks read bytes up to 13, so the exact size has to be settled first. Minutes
    // run to 120.
    if (size != kNsyChangeSize || p[5] > 1 || p[8] > 120) {
        logf("net: planned change of %d bytes from peer %d dropped", size, peer);
        return false;
    }
    *c = {p[5], p[6], p[7], p[8], rdU16(p + 10), rdU16(p + 12)};
    // Both squad bytes are looked up here and their player ids compared, because a squad byte
    // alone would name a different player if the two consoles' squads differed. The lookup is made
    // for bytes below 32.
    for (const auto& [slot, id] : {std::pair{c->in, c->inId}, std::pair{c->out, c->outId}}) {
        const MatchPlayer* m = slot < 32 ? mchPlayer(c->side, slot) : nullptr;
        if (slot > 31 || !m || m->playerId != id) {
            logf("net: planned change for side %u from peer %d dropped: player id %u is not squad byte %u's here",
                 u32(c->side), peer, u32(id), u32(slot));
            return false;
        }
    }
    return true;
}

// True when either player is already in a waiting plan, even with a different partner. The waiting
// plans start at n[1] and number n[0]: with n[1] = 2 and n[0] = 3, entries 2, 3 and 4 are
// compared. The table ends at 7 entries.
bool planned(int side, const NsyChange& c) {
    const SideTeamRecord* t = mtdSideTeam(side);
    const u8* n = mtdSubCounters(side);
    if (!t || !n) return false;
    for (u32 i = n[1]; i < u32(n[1] + n[0]) && i < 7; ++i)
        if (t->subPlans[i][0] == c.in || t->subPlans[i][1] == c.out) return true;
    return false;
}

// Does not test for a missing player, so it may be used just on squad bytes that parseChange has
// accepted.
const char* changeName(int side, u8 slot) { return mchPlayer(u32(side), slot)->name; }

// Why the host does not plan a follower's change, or null when it may.
const char* changeRefused(int peer, const NsyChange& c) {
    // Not a pure test: a null result means the change has been added to the plans as well, so this
    // must be called once for each ask.
    const GmoEngine* e = gmoEngine("nsyReadNote");
    const u8* n = mtdSubCounters(c.side);
    const u8 plan[4] = {c.in, c.out, c.minute, MTD_PLAN_ANY};
    if (nloPeerSide(peer) != c.side) return "the peer does not play that side";
    if (!e || !n) return "no match";
    if (const char* broken = gmoChangePlanBroken(c.side, plan)) return broken;
    if (planned(c.side, c)) return "one of the two is in a planned change already";
    // Changes made and those still planned both count against the side's substitutions.
    if (e->changes[c.side] + n[0] >= kGmoSubstitutions) return "no substitutions left";
    // Last on purpose, since this call makes the plan; each refusal above it leaves the plans
    // untouched.
    if (!mtdSubPlanAdd(c.side, c.in, c.out, c.minute, MTD_PLAN_ANY)) return "no room for another plan";
    return nullptr;
}

// The host: a follower's ask for its own side's change.
int hostTakeChange(int peer, const u8* p, int size) {
    NsyChange c{};
    if (!parseChange(peer, p, size, &c)) return 0;
    if (const char* why = changeRefused(peer, c)) {
        logf("net: planned change for side %u from peer %d refused: %s", u32(c.side), peer, why);
        return 0;
    }
    logf("net: change for side %u from peer %d planned: %s on for %s at %u'", u32(c.side), peer,
         changeName(c.side, c.in), changeName(c.side, c.out), u32(c.minute));
    // The note is built afresh from the accepted change and goes to the asking follower too.
    // Asking plans nothing on that console, so this is how it learns that its change was accepted.
    u8 b[kNsyChangeSize];
    place(b, nsyBuildChange(b, sizeof b, c));   // every follower plans it too
    return 1;
}

// A follower: the host's planned change, its own console's ask or another's.
int followChange(int peer, const u8* p, int size) {
    NsyChange c{};
    // A change with a player already planned is passed over quietly, so the same note coming twice
    // does not plan it twice.
    if (!parseChange(peer, p, size, &c) || planned(c.side, c)) return 0;
    if (!mtdSubPlanAdd(c.side, c.in, c.out, c.minute, MTD_PLAN_ANY)) {
        logf("net: the host's planned change for side %u not kept: no room", u32(c.side));
        return 0;
    }
    logf("net: the host planned a change for side %u: %s on for %s at %u'", u32(c.side), changeName(c.side, c.in),
         changeName(c.side, c.out), u32(c.minute));
    return 1;
}

// The host: a follower's ask for its own side's squad. A different eleven
// would be a substitution, which comes as a planned change.
int hostTakeSquad(int peer, const u8* p, int size) {
    NsySquad q{};
    if (!nsyParseSquad(p, size, &q)) return 0;
    const SideTeamRecord* t = mtdSideTeam(q.side);
    // The eleven are compared as a set: nsyParseSquad has ruled out repeated squad bytes, so
    // finding all 11 asked players among the match's first 11 means the same men, in whatever
    // order. Swapping two places passes; bringing in a substitute does not.
    const char* why = nullptr;
    if (nloPeerSide(peer) != q.side) why = "the peer does not play that side";
    else if (!t) why = "no match";
    else
        for (int k = 0; k < 11 && !why; ++k)
            if (std::find(t->order, t->order + 11, q.order[k]) == t->order + 11) why = "its eleven are not the match's";
    if (why) {
        logf("net: squad of side %u from peer %d refused: %s", u32(q.side), peer, why);
        return 0;
    }
    // The follower's change kind is discarded; an ask is never taken as a substitution.
    q.changeKind = 0;
    return gmoTakeHostSquad(peer, q);
}

// A follower's ask goes to the host alone.
int ask(const u8* bytes, int size) { return size && nloMatchRole() == 2 && nbxPlace(1, bytes, size) >= 0 ? 1 : 0; }

int readKick(int peer, const u8* p, int size) {
    // The key's upper three bits must equal the lowest bit of the kick's number, which also keeps
    // the key below 64. Kick 3 needs a key from 32 to 63, kick 4 one from 0 to 31.
    if (size != kNsyKickSize || p[7] > 5 || p[8] > 5 || p[9] > 2 || (p[6] >> 5) != (p[5] & 1)) {
        logf("net: shoot-out kick of %d bytes from peer %d dropped", size, peer);
        return 0;
    }
    // A kick with a number seen before replaces the earlier one.
    gKicks[p[5]] = {p[5], p[6], p[7], p[8], p[9], s16(rdU16(p + 10))};
    gHaveKick[p[5]] = true;
    return 1;
}

}  // namespace

// Each fix is the event's index, its two old leading bytes and the new 16-byte record, in that
// order, as readFixes takes them apart. Returns the note's size, or 0 with nothing written when an
// argument is missing, the count is out of range or the buffer is too small.
int nsyBuildFixes(u8* out, int cap, const u16* index, const u8 (*was)[2], const u8 (*records)[16], int n) {
    const int size = 6 + n * kNsyFixSize;
    if (!out || !index || !was || !records || n < 1 || n > kNsyFixesMax || cap < size) return 0;
    header(out, kNsyNoteFixes);
    out[5] = u8(n);
    for (int j = 0; j < n; ++j) {
        u8* f = out + 6 + j * kNsyFixSize;
        wrU16(f, index[j]);
        f[2] = was[j][0];
        f[3] = was[j][1];
        std::memcpy(f + 4, records[j], 16);
    }
    return size;
}

int nsyBuildAddedTime(u8* out, int cap, int period, int minutes) {
    if (!out || cap < kNsyAddedTimeSize || period < 0 || period > 3 || minutes < 0 || minutes > 9) return 0;
    header(out, kNsyNoteAddedTime);
    out[5] = u8(period);
    out[6] = u8(minutes);
    // Fills the spare last byte so that no stale stack content is sent.
    out[7] = 0;
    return kNsyAddedTimeSize;
}

int nsyBuildFigures(u8* out, int cap, const NsyFigures& f) {
    if (!out || cap < kNsyFiguresSize) return 0;
    // Clears the whole note before the header goes in; in the other order the block and note kinds
    // would be lost.
    std::memset(out, 0, kNsyFiguresSize);
    header(out, kNsyNoteFigures);
    out[5] = f.final ? 1 : 0;
    wrU16(out + 6, f.events);
    for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < 6; ++k) wrU16(out + 8 + (t * 6 + k) * 2, f.own[t][k]);
        wrU32(out + 32 + t * 4, f.possession[t]);
        wrU16(out + 44 + t * 2, f.passes[t]);
        wrU16(out + 48 + t * 2, f.shots[t]);
        for (int k = 0; k < 32; ++k) wrU32(out + 52 + (t * 32 + k) * 4, f.touches[t][k]);
    }
    // The played steps sit between the possession values, which end at byte 40, and the passes,
    // which begin at 44.
    wrU32(out + 40, f.playedSteps);
    return kNsyFiguresSize;
}

int nsyBuildSquad(u8* out, int cap, const NsySquad& q) {
    // Just the side, change kind and formation are checked here. The order, place codes and
    // support bytes are checked by nsyParseSquad on the receiving console, which drops the note if
    // they are bad.
    if (!out || cap < kNsySquadSize || q.side > 1 || q.changeKind > 3 || q.formation > 2) return 0;
    std::memset(out, 0, kNsySquadSize);
    header(out, kNsyNoteSquad);
    out[5] = q.side;
    out[6] = q.changeKind;
    out[7] = q.formation;
    std::memcpy(out + 8, q.order, 32);
    std::memcpy(out + 40, q.codes, 11);
    std::memcpy(out + 51, q.coords, 20);
    // The coordinates end at byte 71, which stays zero, so the ids start on an even offset. 32 of
    // them take 64 bytes and end at 136, where the instructions begin.
    for (int i = 0; i < 32; ++i) wrU16(out + 72 + 2 * i, q.ids[i]);
    std::memcpy(out + kInstructionsAt, q.instructions, sizeof q.instructions);
    std::memcpy(out + kSupportAt, q.support, sizeof q.support);
    return kNsySquadSize;
}

// Refuses the same values as readKick, so a kick that a follower would drop is not sent.
int nsyBuildKick(u8* out, int cap, const NsyKick& k) {
    if (!out || cap < kNsyKickSize || k.aimClass > 5 || k.keeperZone > 5 || k.result > 2 || (k.key >> 5) != (k.number & 1))
        return 0;
    std::memset(out, 0, kNsyKickSize);
    header(out, kNsyNoteKick);
    out[5] = k.number;
    out[6] = k.key;
    out[7] = k.aimClass;
    out[8] = k.keeperZone;
    out[9] = k.result;
    // The signed target travels as its 16 bits and is turned back into a signed value by readKick,
    // so negative targets survive.
    wrU16(out + 10, u16(k.targetZ));
    return kNsyKickSize;
}

int nsyParseSquad(const u8* p, int size, NsySquad* out) {
    if (!p || !out || size != kNsySquadSize || p[5] > 1 || p[6] > 3 || p[7] > 2) {
        logf("net: squad note of %d bytes dropped", size);
        return 0;
    }
    // One bit for each squad byte already met. 32 bytes, all below 32 and none repeated, must be a
    // full permutation, so no player is lost or doubled when the order is taken over.
    u32 seen = 0;
    for (int i = 0; i < 32; ++i) {
        const u8 b = p[8 + i];
        if (b > 31 || (seen >> b & 1)) {
            logf("net: squad note for side %u dropped: squad byte %u at place %d", u32(p[5]), u32(b), i);
            return 0;
        }
        seen |= 1u << b;
    }
    for (int k = 0; k < 11; ++k)
        if (p[40 + k] > kMaxPositionCode) {
            logf("net: squad note for side %u dropped: place code %u at place %d", u32(p[5]), u32(p[40 + k]), k);
            return 0;
        }
    for (int k = 0; k < 33; ++k)
        if (p[kSupportAt + k] > kMaxSupport) {
            logf("net: squad note for side %u dropped: support byte %u in block %d slot %d", u32(p[5]),
                 u32(p[kSupportAt + k]), k / 11, k % 11);
            return 0;
        }
    // Nothing is written to the caller's record until each check has passed, so a refused note
    // leaves it as it was.
    out->side = p[5];
    out->changeKind = p[6];
    out->formation = p[7];
    std::memcpy(out->order, p + 8, 32);
    std::memcpy(out->codes, p + 40, 11);
    std::memcpy(out->coords, p + 51, 20);
    for (int i = 0; i < 32; ++i) out->ids[i] = rdU16(p + 72 + 2 * i);
    std::memcpy(out->instructions, p + kInstructionsAt, sizeof out->instructions);
    std::memcpy(out->support, p + kSupportAt, sizeof out->support);
    return 1;
}

int nsyEngineSquad(int side, NsySquad* out) {
    const GmoEngine* e = gmoEngine("nsyEngineSquad");
    const SideTeamRecord* t = mtdSideTeam(side);
    const SideTacticsRecord* st = mtdSideTactics(side);
    if (!e || !t || !st || !out) return 0;
    *out = NsySquad{};
    out->side = u8(side);
    // A kind counts just while the side has changes pending. One above 3 becomes 0, because
    // nsyBuildSquad would otherwise refuse the whole squad.
    out->changeKind = e->change.count[side] && e->change.kind[side] <= 3 ? e->change.kind[side] : 0;
    out->formation = st->curFormation <= 2 ? st->curFormation : 0;
    std::memcpy(out->order, t->order, 32);
    std::memcpy(out->codes, st->curCodes, 11);
    std::memcpy(out->coords, st->curCoords, 20);
    // The ids follow the order, not the squad bytes: ids[i] belongs to the player at order[i], and
    // is 0 when there is none.
    for (int i = 0; i < 32; ++i) {
        const MatchPlayer* m = t->order[i] < 32 ? mchPlayer(u32(side), t->order[i]) : nullptr;
        out->ids[i] = m ? u16(m->playerId) : 0;
    }
    // The instructions and support of all three formations go, not just the current one's, 11
    // slots each.
    for (int f = 0; f < 3; ++f) {
        std::memcpy(out->instructions[f], st->formations[f] + kFbValueA, 11);
        std::memcpy(out->support[f], st->formations[f] + kFbValueB, 11);
    }
    return 1;
}

NsyFigures nsyEngineFigures() {
    NsyFigures f{};
    const GmoEngine* e = gmoEngine("nsyEngineFigures");
    if (!e) return f;
    // Capped at the log's capacity, since readFigures refuses a greater count.
    f.events = u16(std::min<u32>(e->eventCount, kGmoEventCapacity));
    std::memcpy(f.own, e->stats.own, sizeof f.own);
    std::memcpy(f.possession, e->stats.possession, sizeof f.possession);
    f.playedSteps = e->stats.playedSteps;
    std::memcpy(f.touches, e->stats.touches, sizeof f.touches);
    std::memcpy(f.passes, e->passes, sizeof f.passes);
    std::memcpy(f.shots, e->shots, sizeof f.shots);
    return f;
}

// Sends new events, then compares the log with the copies in gSent to find events rewritten since
// they went, and sends those as fixes, along with any changed squads. Returns the number of notes
// placed, 0 when not hosting.
int nsyHostEventsStep() {
    if (!hosting()) return 0;
    // The events first: a note never reaches a follower before its event.
    nloHostSendEvents();
    const u32 end = gmoEvEnd();
    // A log shorter than the copies cannot be the same one. Without this, the new match's events
    // would be compared with the old one's and sent as fixes.
    if (end < gSent.size()) gSent.clear();   // a new match's log
    std::vector<Change> changed;
    for (u32 i = 0; i < gSent.size(); ++i) {
        const u8* rec = gmoEvData(i);
        if (rec && std::memcmp(rec, gSent[i].data(), 16) != 0) {
            // The old leading bytes are saved before the copy is brought up to date on the next
            // line; the other way round, the follower would be given the new bytes to match
            // against its old record.
            changed.push_back({u16(i), {gSent[i][0], gSent[i][1]}});
            std::memcpy(gSent[i].data(), rec, 16);
        }
    }
    // Events new in this step are just remembered, as they were sent whole above. One without a
    // record is stored as zeros, which keeps each copy at its event's index.
    for (u32 i = u32(gSent.size()); i < end; ++i) {
        std::array<u8, 16> r{};
        if (const u8* rec = gmoEvData(i)) std::memcpy(r.data(), rec, 16);
        gSent.push_back(r);
    }
    int notes = placeFixes(changed) + placeSquads();
    // The first live figures go at step 300, the next at 600.
    if (++gSteps % kFiguresEvery == 0) notes += nsyHostFigures(0);
    return notes;
}

int nsyHostAddedTime(int period, int minutes) {
    if (!hosting()) return 0;
    nloHostSendEvents();
    u8 b[kNsyAddedTimeSize];
    // More than 9 minutes are sent as 9, the most the note allows; a negative number builds
    // nothing and 0 is returned.
    const int size = nsyBuildAddedTime(b, sizeof b, period, std::min(minutes, 9));
    return size ? place(b, size) : 0;
}

int nsyHostFigures(int final) {
    if (!hosting()) return 0;
    // The step may itself come round to sending live figures and call back here, but with 0, so it
    // goes no deeper. Those then go before the final ones.
    if (final) nsyHostEventsStep();   // every rewrite before the last figures
    else nloHostSendEvents();
    NsyFigures f = nsyEngineFigures();
    f.final = final ? 1 : 0;
    u8 b[kNsyFiguresSize];
    return place(b, nsyBuildFigures(b, sizeof b, f));
}

int nsyHostKick(const NsyKick& k) {
    if (!hosting()) return 0;
    nloHostSendEvents();
    u8 b[kNsyKickSize];
    const int size = nsyBuildKick(b, sizeof b, k);
    return size ? place(b, size) : 0;
}

int nsyBuildChange(u8* out, int cap, const NsyChange& c) {
    // Limits the squad bytes to 0-31 and the minute to 120, as parseChange does; byte 9 stays
    // zero.
    if (!out || cap < kNsyChangeSize || c.side > 1 || c.in > 31 || c.out > 31 || c.minute > 120) return 0;
    std::memset(out, 0, kNsyChangeSize);
    header(out, kNsyNoteChange);
    out[5] = c.side;
    out[6] = c.in;
    out[7] = c.out;
    out[8] = c.minute;
    wrU16(out + 10, c.inId);
    wrU16(out + 12, c.outId);
    return kNsyChangeSize;
}

int nsyAskSquad(const NsySquad& q) {
    u8 b[kNsySquadSize];
    const int size = nsyBuildSquad(b, sizeof b, q);
    // An ask has the layout of the host's squad note and differs in its kind byte, so one parser
    // serves both directions.
    if (size) b[4] = kNsyNoteAskSquad;
    return ask(b, size);
}

// Adds the two player ids to the squad bytes so that the host can check that it means the same
// men. Nothing is planned here; the change takes hold when the host's note comes back. Returns 1
// when the ask was placed, 0 for an unknown player or when this console is not a follower.
int nsyAskChange(int side, u8 in, u8 out, u8 minute) {
    const MatchPlayer* on = side >= 0 && side <= 1 && in < 32 ? mchPlayer(u32(side), in) : nullptr;
    const MatchPlayer* off = side >= 0 && side <= 1 && out < 32 ? mchPlayer(u32(side), out) : nullptr;
    if (!on || !off) return 0;
    u8 b[kNsyChangeSize];
    return ask(b, nsyBuildChange(b, sizeof b, {u8(side), in, out, minute, u16(on->playerId), u16(off->playerId)}));
}

// The pointer leads into the kept table, so a later kick of the same number changes what it shows.
// Null until that kick has come.
const NsyKick* nsyHostKickOf(u32 number) { return number < kKicksKept && gHaveKick[number] ? &gKicks[number] : nullptr; }

int nsyReadNote(int peer, const u8* p, int size) {
    if (!p || size < 6 || p[3] != kNsyNoteBlock) {
        logf("net: note of %d bytes from peer %d dropped", size, peer);
        return 0;
    }
    // The host reads a follower's asks alone; a follower, the host's notes.
    if (nloMatchRole() == 1) {
        // Change notes use one kind in both directions, and the role decides their meaning: an ask
        // here, the host's decision on a follower.
        if (p[4] == kNsyNoteAskSquad) return hostTakeSquad(peer, p, size);
        if (p[4] == kNsyNoteChange) return hostTakeChange(peer, p, size);
        logf("net: note of kind %u from peer %d dropped", u32(p[4]), peer);
        return 0;
    }
    switch (p[4]) {
    case kNsyNoteChange: return followChange(peer, p, size);
    case kNsyNoteFixes: return readFixes(peer, p, size);
    case kNsyNoteAddedTime: return readAddedTime(peer, p, size);
    case kNsyNoteFigures: return readFigures(peer, p, size);
    case kNsyNoteSquad: return readSquad(peer, p, size);
    case kNsyNoteKick: return readKick(peer, p, size);
    default: logf("net: note of kind %u from peer %d dropped", u32(p[4]), peer); return 0;
    }
}

const NsyFigures* nsyHostFinal() { return gHaveFinal ? &gFinal : nullptr; }

// Does not check that the log has caught up; nsyHostFinalReady tells that.
int nsyApplyHostFinal() {
    GmoEngine* e = gmoEngine("nsyApplyHostFinal");
    if (!e || !gHaveFinal) return 0;
    takeFigures(e, gFinal);
    return 1;
}

// The final figures can arrive ahead of the events they count. With 57 events in the figures and
// 56 in the log this stays 0, and it turns 1 with the 57th.
int nsyHostFinalReady() { return gHaveFinal && gmoEvEnd() >= gFinal.events ? 1 : 0; }

// Puts the module back to its state before a match. The squad copies and kicks themselves are left
// in place, as their cleared flags keep them from being used.
void nsyEventsReset() {
    gSent.clear();
    gSteps = 0;
    gFinal = NsyFigures{};
    gHaveFinal = false;
    gSquadKnown[0] = gSquadKnown[1] = false;
    gHaveKick.fill(false);
}
