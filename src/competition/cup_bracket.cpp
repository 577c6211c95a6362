/*
 * Lays out knockout cups as trees of tie slots and steps through them in a stored play order.
 * cupCreate builds the slots first, then the play order from them, then sets the header to the
 * first entry; cupAdvance moves it on by one. All cups share the same slot, order and team arrays,
 * each starting where the one before ends, so they have to be built in order. A tie names its
 * sides by places in the team table, and the table holds the team slots, so the queries translate
 * a side before comparing clubs.
 */
#include "competition/cup_bracket.h"

#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/mode_blocks.h"
#include "football/database.h"

#include <cstring>

namespace {

// Header fields as used here: 0 place in the play order, 2 current slot, 4 and 6 first slot and
// slot count, 8 and 10 the same for the play order, 12 and 14 for the team table, 17 the current
// slot's position in its round, 18 the count of user teams.
constexpr u32 kHeaderBytes = 22;
// Slot bytes as used here: 0 round, 1 position in the round, 2 parent, 3 and 4 children, 5 and 6
// sides, 22 flags.
constexpr u32 kSlotBytes = 24;
constexpr u32 kUserTeamAliasField = 368;

u16 h16(const u8* h, u32 off) { return rdU16(h + off); }
void setH16(u8* h, u32 off, u32 v) { wrU16(h + off, u16(v)); }

u8* slotAbs(u32 n) {
    u8* r = cupRecord();
    return r && n < kCupSlots ? r + kCupSlotsOffset + kSlotBytes * n : nullptr;
}

// club is a team slot, while s[5] and s[6] are places in the team table, so they cannot be
// compared directly.
bool sideIs(const u8* s, u32 club) { return cupTeamSlotOf(s[5]) == club || cupTeamSlotOf(s[6]) == club; }

u8* currentCupHeader() {
    const u8* r = cupRecord();
    return r ? cupHeader(r[1]) : nullptr;
}

u8* currentSlotOf(u32 cup) {
    const u8* h = cupHeader(cup);
    return h ? cupSlot(cup, h[2]) : nullptr;
}

// Slot 0 is the root of the tree, so the cup is at its final when that is the current slot.
bool atFinalHeader(const u8* h) { return h && h16(h, 2) == 0; }

}  // namespace

u8* cupRecord() { return mdaAt(kCupBracketOffset); }

u8* cupHeader(u32 cup) {
    u8* r = cupRecord();
    return r && cup < kCupMax ? r + kCupHeadersOffset + kHeaderBytes * cup : nullptr;
}

u8* cupSlot(u32 cup, u32 n) {
    const u8* h = cupHeader(cup);
    return h ? slotAbs(h16(h, 4) + n) : nullptr;
}

void cupClearRecord() {
    if (u8* p = mdaPointerWord(3, kCupBracketSize)) std::memset(p, 0, kCupBracketSize);
}

// The smallest number of rounds, at least 1, whose bracket holds n teams: 16 give 4, 17 give 5.
u32 cupRoundsFor(u32 n) {
    u32 r = 1;
    while ((1u << r) < n && r < 31) ++r;
    return r;
}

void cupBuildBracket(u32 n, u32 extraFinal, u32 thirdPlace, u32 twoLegs, u32 twoLegFinal, u32 flag10, u32 cup,
                     u32 value2) {
    u8* h = cupHeader(cup);
    if (!h) return;
    h[16] = 1;
    if (cup == 0) {
        setH16(h, 4, 0);
        setH16(h, 8, 0);
        setH16(h, 12, 0);
    } else {
        // Start plus count of the previous cup gives this one's start in each array. After a first
        // cup of 15 slots, the second begins at slot 15.
        const u8* p = cupHeader(cup - 1);
        setH16(h, 4, h16(p, 4) + h16(p, 6));
        setH16(h, 8, h16(p, 8) + h16(p, 10));
        setH16(h, 12, h16(p, 12) + h16(p, 14));
    }
    h[19] = extraFinal == 1 ? 1 : 0;
    if (n < 6) h[19] = 0;
    else if (thirdPlace == 1) h[20] = 1;

    const u32 rounds = cupRoundsFor(n);
    const u32 firstTeam = h16(h, 12);
    u32 g = 0, c = 1, t = 0;
    // Each slot's share of teams, by relative slot number (at most 2^rounds - 1 slots).
    u32 share[kCupSlots] = {};
    share[0] = n;
    // With twoLegs at 1 each tie has two legs, the final only if twoLegFinal is set too. Otherwise
    // the final alone can have two.
    auto legFlag = [&](u8* s, bool final) {
        bool two;
        if (twoLegs == 1) two = !final || twoLegFinal != 0;
        else two = final && twoLegFinal == 1;
        s[22] = u8(two ? s[22] | CUP_TWO_LEGS : s[22] & ~CUP_TWO_LEGS);
    };
    auto stamp = [&](u8* s) {
        s[23] = u8((s[23] & ~0x60) | ((value2 & 3) << 5));
        if (flag10 == 1) s[22] |= CUP_BUILT;
    };
    // Numbers the tree from the final down: slot 0 is the final, 1 and 2 its feeders, 3 to 6
    // theirs. Rounds count the other way, with 1 for the bottom level, which is played first.
    for (u32 j = 0; j < rounds; ++j) {
        for (u32 k = 0; k < (1u << j); ++k, ++g) {
            u8* s = cupSlot(cup, g);
            if (!s) continue;
            stamp(s);
            s[0] = u8(rounds - j);
            s[1] = u8(k);
            if (g == 0) s[2] = 255;
            legFlag(s, g == 0);
            const u32 sh = g < kCupSlots ? share[g] : 0;
            // The bottom level has no children and takes its teams from the table in order, two
            // for a tie.
            if (j == rounds - 1) {
                s[3] = s[4] = 255;
                s[22] |= CUP_FIRST_ROUND;
                if (sh >= 2) {
                    s[5] = u8(firstTeam + t);
                    s[6] = u8(firstTeam + t + 1);
                    t += 2;
                } else if (sh == 1) {
                    // A lone team stands on both sides and is marked as a bye.
                    s[5] = s[6] = u8(firstTeam + t);
                    s[22] |= CUP_BYE;
                    t += 1;
                } else {
                    s[5] = s[6] = 255;
                }
                continue;
            }
            s[5] = s[6] = 255;
            s[3] = u8(c);
            s[4] = u8(c + 1);
            for (u32 child = c; child <= c + 1; ++child)
                if (u8* ch = cupSlot(cup, child)) {
                    ch[2] = u8(g);
                    ch[23] = u8((ch[23] & ~0x60) | ((value2 & 3) << 5));
                }
            // Splits the slot's teams between its children. The two parts must add up to sh, so
            // that every team gets a place at the bottom. Which child takes the larger part
            // depends on n and g. With 6 teams slot 0 gives 3 and 3, slot 1 gives 1 and 2, slot 2
            // gives 2 and 1, so the first round is a bye, two ties and a bye.
            const u32 lo = sh / 2, hi = sh - sh / 2;
            u32 first, second;
            if (n < 21 || n > 32) {
                if (n < 9 || g > 2) {
                    first = (g % 2 == 0) ? hi : lo;
                    second = (g % 2 == 0) ? lo : hi;
                } else {
                    first = lo;
                    second = hi;
                }
            } else if (g == 0) {
                first = n / 2;
                second = n - n / 2;
            } else if (g <= 2) {
                first = hi;
                second = lo;
            } else {
                first = lo;
                second = hi;
            }
            if (c + 1 < kCupSlots) {
                share[c] = first;
                share[c + 1] = second;
            }
            // Children are handed out in pairs: slot 1 gets 3 and 4, slot 2 gets 5 and 6.
            c += 2;
        }
    }
    auto extraSlot = [&](u8 round, u8 child0, u8 child1, u8 flag) {
        u8* s = cupSlot(cup, g);
        if (s) {
            s[0] = round;
            s[1] = 0;
            s[2] = 255;
            s[3] = child0;
            s[4] = child1;
            s[5] = s[6] = 255;
            s[22] |= flag;
            if (twoLegs == 1) legFlag(s, true);
            stamp(s);
        }
        g += 1;
    };
    // The extra ties follow the tree, so its numbering stays intact. The extra final has the same
    // children, 1 and 2, as the final itself.
    if (thirdPlace == 1) extraSlot(u8(rounds - 1), 4, 5, CUP_THIRD_PLACE);
    if (extraFinal == 1) extraSlot(u8(rounds), 1, 2, CUP_EXTRA_FINAL);
    // The next cup's starts are computed from these counts.
    setH16(h, 6, g);
    setH16(h, 14, t);
}

// Needs the slot and team counts cupBuildBracket stores. Each round lists its slots once, then
// those with two legs again for the second leg. Four teams with two-legged semi-finals and a
// single final give 1, 2, 1, 2, 0.
void cupBuildPlayOrder(u32 cup) {
    u8* h = cupHeader(cup);
    u8* r = cupRecord();
    if (!h || !r) return;
    const u32 rounds = cupRoundsFor(h16(h, 14));
    const u32 first = h16(h, 8);
    u32 count = 0;
    auto put = [&](u32 n) {
        if (first + count < kCupPlayOrder) r[kCupPlayOrderOffset + first + count] = u8(n);
        count++;
    };
    for (u32 round = 1; round <= rounds; ++round) {
        for (u32 n = 0; n < h16(h, 6); ++n)
            if (const u8* s = cupSlot(cup, n); s && s[0] == round) put(n);
        for (u32 n = 0; n < h16(h, 6); ++n)
            if (const u8* s = cupSlot(cup, n); s && s[0] == round && (s[22] & CUP_TWO_LEGS)) put(n);
    }
    setH16(h, 10, count);
}

namespace {
void stepTo(u32 cup) {
    u8* h = cupHeader(cup);
    if (!h) return;
    // 255 means the place lies outside the order table; the current slot then stays as it is.
    const u8 e = cupPlayOrderEntry(cup, h16(h, 0));
    if (e != 255) {
        h[2] = e;
        if (const u8* s = cupSlot(cup, e)) h[17] = s[1];
    }
}
}  // namespace

void cupAdvance(u32 cup) {
    u8* h = cupHeader(cup);
    if (!h) return;
    setH16(h, 0, h16(h, 0) + 1);
    stepTo(cup);
}

void cupCreate(u32 n, u32 extraFinal, u32 thirdPlace, u32 twoLegs, u32 twoLegFinal) {
    u8* r = cupRecord();
    if (!r || r[0] >= kCupMax) return;
    const u32 cup = r[0];
    cupBuildBracket(n, extraFinal, thirdPlace, twoLegs, twoLegFinal, 1, cup, 0);
    r[0] = u8(cup + 1);
    cupBuildPlayOrder(cup);
    // stepTo reads this place, so it must be 0 before the call to start at the first entry.
    setH16(cupHeader(cup), 0, 0);
    stepTo(cup);
    // Counts the team table as it stands now. Teams entered afterwards are missing from the
    // header's count until cupCountUserTeams runs again.
    cupCountUserTeams(cup);
}

u8 cupCurrentSlotIndex(u32 cup) {
    const u8* h = cupHeader(cup);
    return h ? h[2] : 255;
}

u8 cupPlayOrderEntry(u32 cup, u32 n) {
    const u8* h = cupHeader(cup);
    const u8* r = cupRecord();
    if (!h || !r) return 255;
    const u32 at = h16(h, 8) + n;
    return at < kCupPlayOrder ? r[kCupPlayOrderOffset + at] : 255;
}

u8 cupTeamTableEntry(u32 cup, u32 n) {
    const u8* h = cupHeader(cup);
    const u8* r = cupRecord();
    if (!h || !r) return 255;
    const u32 at = h16(h, 12) + n;
    return at < kCupTeamTable ? r[kCupTeamTableOffset + at] : 255;
}

void cupSetTeamTableEntry(u32 cup, u32 n, u8 slot) {
    const u8* h = cupHeader(cup);
    u8* r = cupRecord();
    if (!h || !r) return;
    const u32 at = h16(h, 12) + n;
    if (at < kCupTeamTable) r[kCupTeamTableOffset + at] = slot;
}

// t is a place in the whole table, as the slots store it; cupTeamTableEntry takes a place relative
// to its cup.
u8 cupTeamSlotOf(u32 t) {
    const u8* r = cupRecord();
    return r && t < kCupTeamTable ? r[kCupTeamTableOffset + t] : 255;
}

u16 cupTeamIdOf(u32 t) {
    const u8 slot = cupTeamSlotOf(t);
    return slot < kModeTeamSlots ? mdaTeamSlotTeamId(slot) : 0xffff;
}

u8 cupUserMarkOf(u32 t) {
    const u8 slot = cupTeamSlotOf(t);
    return slot < kModeTeamSlots ? mdaTeamSlotUserMark(slot) : 0;
}

// The first match wins. The extra final shares round and position with the final, so this returns
// the final, which has the lower number.
u8* cupFindSlotByPosition(u32 cup, u32 round, u32 position) {
    const u8* h = cupHeader(cup);
    if (!h) return nullptr;
    for (u32 n = 0; n < h16(h, 6); ++n)
        if (u8* s = cupSlot(cup, n); s && s[0] == round && s[1] == position) return s;
    return nullptr;
}

u8* cupFindTieOfSlot(u32 cup, u32 club, u32 round) {
    const u8* h = cupHeader(cup);
    if (!h) return nullptr;
    for (u32 n = 0; n < h16(h, 6); ++n)
        if (u8* s = cupSlot(cup, n); s && s[0] == round && sideIs(s, club)) return s;
    return nullptr;
}

u8* cupFindTieOfTeamId(u32 cup, u32 teamId, u32 round) {
    if (!cupHeader(cup)) return nullptr;
    auto matches = [teamId](u32 t) {
        const u16 id = cupTeamIdOf(t);
        if (id == teamId) return true;
        // These two ids stand for user teams, whose record also names another team id; a search
        // for that id has to find them too.
        if (id == 371 || id == 372) {
            const u8* u = reinterpret_cast<const u8*>(dbUserTeamRecordAlias(TeamId(id)));
            return u && rdU16(u + kUserTeamAliasField) == teamId;
        }
        return false;
    };
    for (u32 n = 0; n < kCupSlots; ++n) {
        u8* s = cupSlot(cup, n);
        if (!s) break;
        if (s[0] == round && (matches(s[5]) || matches(s[6]))) return s;
    }
    return nullptr;
}

int cupTeamStillIn(u32 cup, u32 club) {
    const u8* h = cupHeader(cup);
    if (!h) return 0;
    // Looks only from the current place in the play order onwards, so a tie already passed does
    // not count, even if undecided.
    for (u32 p = h16(h, 0); p < h16(h, 10); ++p) {
        const u8* s = cupSlot(cup, cupPlayOrderEntry(cup, p));
        if (s && !(s[22] & CUP_DECIDED) && s[0] >= h[16] && sideIs(s, club)) return 1;
    }
    return 0;
}

u16 cupOpponentScoreTotal(u32 cup, u32 club) {
    const u8* h = cupHeader(cup);
    if (!h) return 0;
    u32 total = 0;
    const u32 rounds = cupRoundsFor(h16(h, 14));
    for (u32 round = 0; round <= rounds; ++round) {
        const u8* s = cupFindTieOfSlot(cup, club, round);
        if (!s) continue;
        // Each side has its own score bytes: with the club on side s[5], those of side s[6] are
        // added, and the reverse.
        if (cupTeamSlotOf(s[5]) == club) total += s[9] + s[10] + s[16] + s[17] + s[18] + s[19];
        else total += s[7] + s[8] + s[11] + s[12] + s[13] + s[14];
    }
    return u16(total);
}

int cupRoundDecided(u32 cup, u32 round) {
    const u8* h = cupHeader(cup);
    if (!h) return 0;
    // A single undecided tie answers 0. A round without any slots answers 1.
    for (u32 n = 0; n < h16(h, 6); ++n)
        if (const u8* s = cupSlot(cup, n); s && s[0] == round && !(s[22] & CUP_DECIDED)) return 0;
    return 1;
}

int cupAllDecided(u32 cup) {
    const u8* h = cupHeader(cup);
    if (!h) return 0;
    for (u32 n = 0; n < h16(h, 6); ++n)
        if (const u8* s = cupSlot(cup, n); s && !(s[22] & CUP_DECIDED)) return 0;
    return 1;
}

u8 compBracketByte16() {
    const u8* h = currentCupHeader();
    return h ? h[16] : 0;
}

u16 compBracketByte14() {
    const u8* h = currentCupHeader();
    return h ? h16(h, 14) : 0;
}

int compBracketSlotFlag() {
    const u8* r = cupRecord();
    const u8* s = r ? currentSlotOf(r[1]) : nullptr;
    return s && (s[22] & CUP_EXTRA_FINAL) ? 1 : 0;
}

int cupAtFinal() { return atFinalHeader(currentCupHeader()) ? 1 : 0; }
int compStageCheck() { return cupAtFinal(); }

// 1 when the current tie has two legs and the first is played, so the second comes next. It looks
// at the record's current cup, while cupSecondLegNext takes the cup from the event.
int compRoundFlag() {
    const u8* r = cupRecord();
    const u8* s = r ? currentSlotOf(r[1]) : nullptr;
    return s && (s[22] & CUP_TWO_LEGS) && (s[22] & CUP_FIRST_LEG) ? 1 : 0;
}

int cupPlayerInFinal() {
    const u8* r = cupRecord();
    if (!r || !cupAtFinal()) return 0;
    const u8* s = cupSlot(r[1], 0);
    return s && sideIs(s, mdaMatchSlot2()) ? 1 : 0;
}

int cupPlayerInExtraFinal() {
    const u8* r = cupRecord();
    // Answers only while slot 0 is the current tie, not once the play order has reached the extra
    // final itself.
    if (!r || !cupAtFinal()) return 0;
    const u8* h = cupHeader(r[1]);
    for (u32 n = 0; n < h16(h, 6); ++n) {
        const u8* s = cupSlot(r[1], n);
        if (s && (s[22] & CUP_EXTRA_FINAL)) return sideIs(s, mdaMatchSlot2()) ? 1 : 0;
    }
    return 0;
}

int cupAtMarkedRound() {
    const u8* r = cupRecord();
    if (!r || mdaSeasonStateByte() != 0) return 0;
    const u8 cup = r[1];
    const u8 round = compBracketByte16();
    if (cup <= 5) return round == 4 ? 1 : 0;
    if (cup == 6) return round == 3 ? 1 : 0;
    return 0;
}

// Unlisted events also give 0, which is a valid cup number, so the answer does not show whether
// the event has a cup.
u8 cupOfEvent() {
    if (mdaSeasonStateByte() != 0) return 0;
    switch (mdaCurrentEvent()) {
    case 2: return mdaSeasonByte1();
    case 15: return 6;
    case 16: return 5;
    case 20: return 8;
    case 22: return 7;
    case 24: return 8;
    case 25: return 9;
    default: return 0;
    }
}

int cupSecondLegNext() {
    const u8* s = currentSlotOf(cupOfEvent());
    return s && (s[22] & CUP_TWO_LEGS) && (s[22] & CUP_FIRST_LEG) ? 1 : 0;
}

int cupPlayerAtFinalOfEvent() {
    const u32 cup = cupOfEvent();
    const u8* h = cupHeader(cup);
    const u8* s = currentSlotOf(cup);
    if (!h || !s) return 0;
    const bool two = s[22] & CUP_TWO_LEGS;
    const bool firstPlayed = s[22] & CUP_FIRST_LEG;
    // A two-legged final counts only from its second leg on, and side s[6] is then the one
    // checked; a single final checks s[5].
    if (two && !firstPlayed) return 0;
    if (!atFinalHeader(h)) return 0;
    const u8 team = two ? s[6] : s[5];
    return cupUserMarkOf(team) ? 1 : 0;
}

void cupCountUserTeams(u32 cup) {
    u8* h = cupHeader(cup);
    if (!h) return;
    u32 count = 0;
    for (u32 n = 0; n < h16(h, 14); ++n) {
        const u8 slot = cupTeamTableEntry(cup, n);
        if (slot < kModeTeamSlots && mdaTeamSlotUserMark(slot)) count++;
    }
    h[18] = u8(count);
}

// Searches the cup's whole play order, so a bye is still found after its round has passed.
int cupClubHasBye(u32 club) {
    const u8* r = cupRecord();
    if (!r || mdaEventKindClass(mdaCurrentEvent()) != 1) return 0;
    const u32 cup = r[1];
    const u8* h = cupHeader(cup);
    if (!h) return 0;
    for (u32 p = 0; p < h16(h, 10); ++p) {
        const u8* s = cupSlot(cup, cupPlayOrderEntry(cup, p));
        if (s && (s[22] & CUP_BYE) && sideIs(s, club)) return 1;
    }
    return 0;
}
