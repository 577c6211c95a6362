/*
 * Works on a local copy of one side's squad and writes the result back to the shared side records.
 * A work struct is filled from the team record, the tactics record and the live players; the
 * engine or the replacement pass then reorders its 32 entries, and the order is copied back. Two
 * kinds of index meet throughout: order positions, where 0 to 10 are the starters, and the squad
 * slots stored at them. Set-piece takers and captain are chosen from the stored order, so an order
 * must be written back before the side is refreshed. The rest packs and unpacks formation blocks,
 * passes them to the actors and renumbers position codes by pitch coordinates.
 */
#include "match/squad_management.h"

#include "console/log.h"

#include "football/formations.h"
#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "football/position_ratings.h"
#include "match/injuries.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "match/match_players.h"
#include "match/match_stats.h"
#include "match/match_users.h"
#include "match/squad_engine.h"
#include "runtime/game_work.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Categories in the order they lose their bench wish when there are more kinds than places:
// category 1 goes first, category 13 last.
constexpr u8 kDropOrder[14] = {1, 2, 10, 11, 6, 8, 7, 4, 9, 12, 5, 3, 0, 13};
// Position codes of each line group, listed by rising second coordinate; index 2 is the middle
// code. sqaAssignLineCodes picks codes from a row by how many players share the line.
constexpr u8 kLineGroups[6][5] = {
    {2, 1, 3, 7, 6}, {11, 10, 12, 14, 13}, {18, 17, 19, 21, 20},
    {25, 24, 26, 28, 27}, {32, 31, 33, 35, 34}, {37, 36, 38, 40, 39},
};
// Role values that sqaChooseCentreBackRole may overwrite; without its list flag it looks at the
// first entry alone.
constexpr u8 kFullRoles[8] = {0, 5, 4, 9, 8, 7, 10, 11};

int v7(const AbilitySnapshot* s, int k) { return s ? s->bytes[k] & 0x7f : 0; }

int category(int code) { return pabPositionCategory(code); }

const u8* currentBlock(const SideTacticsRecord* st) { return st->formations[st->curFormation < 3 ? st->curFormation : 0]; }

int fitPercentOf(const MatchPlayer* p) {
    // tiny full values count as fresh; the share is taken in 64 bits and kept to 0-100
    if (p->staminaFull < 100) return 100;
    // The product is widened before the division: 4500 of 6000 gives 75, and the integer division
    // rounds 74.9 down to 74.
    const s64 v = s64(p->stamina) * 100 / p->staminaFull;
    return int(std::clamp<s64>(v, 0, 100));
}

// A lightly injured player competes at a third of his value, so a 75 counts as 25 and loses to a
// healthy 26.
int benchRate(const LineupWork* w, int slot, int value) { return w->lightlyInjured[slot] ? value / 3 : value; }

int lineGroup(int code) {
    switch (pabPositionLabel(code)) {
    case 1: return 0;
    case 6: return 1;
    case 9: return 2;
    case 12: return 3;
    case 15: return 4;
    case 16: return 5;
    default: return -1;
    }
}

// Roles are stored by squad slot, so when one slot takes another's place in the order, every role
// held by the old slot has to follow.
void replaceRoles(SideTeamRecord* t, SideTacticsRecord* st, u8 out, u8 in) {
    for (u8& r : t->roleSlots)
        if (r == out) r = in;
    if (t->extraRoleSlot == out) t->extraRoleSlot = in;
    if (st && st->backLineSlot == out) st->backLineSlot = in;
}

// Returns a squad slot, not an order position. A later starter must score strictly higher, so ties
// go to the earlier position, and a score of -1 never wins; -1 comes back when nobody qualifies.
int chooseRole(const TakerWork* w, int role) {
    int best = -1, at = -1;
    for (int i = 0; i < 11; ++i) {
        const u8 s = w->order[i];
        if (s > 31 || !w->mayTake[s]) continue;
        const int v = sqaTakerScore(w->abilities[s], role, w->codes[i]);
        if (v > best) {
            best = v;
            at = s;
        }
    }
    return at;
}

}  // namespace

// ---- a side's line-up work

void sqaFitBenchWishes(int wishes[14], int places) {
    // Counts the categories still wished for, not the players. With 3 places and wishes of 1, 2,
    // 2, 2 for categories 0, 3, 5 and 12, there are four kinds, so 12 is dropped; the lowering
    // loop below then cuts 3 and 5 to one each, which leaves exactly 3.
    auto kinds = [&] {
        int k = 0;
        for (int c = 0; c < 14; ++c) k += wishes[c] > 0;
        return k;
    };
    for (int d = 0; d < 14 && kinds() > places; ++d) wishes[kDropOrder[d]] = 0;
    auto sum = [&] {
        int t = 0;
        for (int c = 0; c < 14; ++c) t += wishes[c];
        return t;
    };
    // Each round takes at most one wish from a category, which spreads the cuts, and none falls
    // below one here, so a surviving kind keeps a place.
    while (sum() > places) {
        bool lowered = false;
        for (int c = 0; c < 14 && sum() > places; ++c)
            if (wishes[c] >= 2) {
                --wishes[c];
                lowered = true;
            }
        // Once each wish is 0 or 1 nothing can be lowered; without this exit a negative number of
        // places would loop forever.
        if (!lowered) break;
    }
}

// A null order leaves the order already in the work. The ability entries point into the live
// players, so the work sees later changes to them and must not outlive them.
void sqaFillWork(LineupWork* w, int side, const u8* order) {
    const SideTacticsRecord* st = mtdSideTactics(side);
    if (!w || !st) return;
    if (order) std::memcpy(w->order, order, 32);
    for (u32 s = 0; s < 32; ++s) {
        MatchPlayer* p = mchPlayer(u32(side), s);
        w->available[s] = p->inPlay;
        w->lightlyInjured[s] = mchGetInjuryLevel(&p->injury) == 1;
        w->empty[s] = p->isEmpty;
        w->marked[s] = p->restrictedMark;
        w->abilities[s] = &p->abilities;
        w->fitPercent[s] = u8(fitPercentOf(p));
        w->strain[s] = p->staminaFull != 0 ? p->strain : 0;
    }
    std::memcpy(w->codes, st->curCodes, 11);
    std::memcpy(w->coords, st->curCoords, 20);
}

void sqaSetupSideForMatch(int side) {
    SideTeamRecord* t = mtdSideTeam(side);
    if (!t) return;
    LineupWork w{};
    bool human = mchUserBlock()->sideOwner[side] < 8;
    // One match user with a number below 8 on this side is enough to make it human, even if the
    // side's owner entry says otherwise.
    for (int n = 0; n < kMatchUsers; ++n)
        human = human || (mchUser(n)->userNo < 8 && mchUser(n)->side == side);
    w.computerSide = human ? 0 : 1;
    w.squadSize = u8(mrlByte3());
    w.markLimit = u8(mrlByte4());
    w.benchMarkLimit = u8(mrlByte5());
    // 255 matches no squad slot, so nobody is left out by strategy.
    w.excluded = 255;
    w.useFitness = 0;
    sqaFillWork(&w, side, t->order);
    sqaBenchAndReplace(&w);
    std::memcpy(t->order, w.order, 32);
}

namespace {

// The eleven a side fields, by squad slot, as the engine chose them.
void logLineup(int side, const char* how) {
    const SideTeamRecord* t = mtdSideTeam(side);
    if (!t) return;
    char eleven[64];
    int n = 0;
    for (int i = 0; i < 11 && n < int(sizeof eleven) - 4; ++i) n += std::snprintf(eleven + n, sizeof eleven - size_t(n), " %u", t->order[i]);
    logf("lineup: side %d team %u, %s eleven (squad slots):%s", side, u32(mtdSideTeamId(side)), how, eleven);
}

}  // namespace

// Chooses the eleven afresh with every reselect flag set. The order is stored before the refresh,
// because takers and captain are read from the team record.
void sqaAutoLineup(int side) {
    SideTeamRecord* t = mtdSideTeam(side);
    if (!t) return;
    LineupWork w{};
    w.computerSide = u8(mchIsSideComputer(side));
    w.squadSize = u8(mrlByte3());
    w.markLimit = u8(mrlByte4());
    w.benchMarkLimit = u8(mrlByte5());
    w.excluded = 255;
    sqaFillWork(&w, side, t->order);
    u8 reselect[32];
    std::memset(reselect, 1, sizeof reselect);
    sqaChooseLineup(&w, side, reselect, 0, 0);
    std::memcpy(t->order, w.order, 32);
    sqaRefreshSide(side);
    logLineup(side, "engine");
}

// Works in stages that depend on each other: unfit starters are swapped out, the computer's bench
// is filled, unavailable bench players are replaced from outside the squad, and empty slots sink
// to the end. Players only ever change places, so no slot is lost or doubled. An order that
// sqaNormaliseOrder rejects ends the work at once.
void sqaBenchAndReplace(LineupWork* w) {
    if (!w || !sqaNormaliseOrder(w)) return;
    const LineupLevels lv{};
    // n is the first order position outside the match squad; with a size of 18, the bench is
    // positions 11 to 17.
    const int n = w->squadSize < 11 ? 23 : w->squadSize;
    int marked = 0;
    for (int i = 0; i < 11; ++i) marked += w->marked[w->order[i]];
    int wishes[14] = {};
    // replacements
    for (int i = 0; i < 11; ++i) {
        const int code = w->codes[i];
        ++wishes[category(code)];
        const u8 out = w->order[i];
        // A human side loses only unavailable starters; the computer also rests the lightly
        // injured and the excluded slot.
        const bool replace = !w->available[out] ||
                             (w->computerSide == 1 && (w->lightlyInjured[out] || out == w->excluded));
        if (!replace) continue;
        // Starting at 0 means a substitute needs a rating above zero; otherwise the starter keeps
        // his place.
        int best = 0, at = -1;
        for (int j = 11; j < 32; ++j) {
            const u8 s = w->order[j];
            if (!w->available[s]) continue;
            // A marked player from outside the match squad comes in only while there is room under
            // the limit, or in exchange for another marked player, which leaves the count
            // unchanged.
            if (j >= n && w->marked[s] && !(marked < w->markLimit || w->marked[out])) continue;
            const int v = benchRate(w, s, sqaRateForCode(lv, w->abilities[s], code, sqaWorkFitness(w, s)));
            if (v > best) {
                best = v;
                at = j;
            }
        }
        if (at < 0) continue;
        // Must run before the swap, while order[at] is still the incoming player.
        marked += w->marked[w->order[at]] - w->marked[out];
        std::swap(w->order[i], w->order[at]);
    }
    // bench fill: the starters' categories are the wishes
    if (n < 32 && w->computerSide == 1) {
        sqaFitBenchWishes(wishes, n - 11);
        int next = 11, counted = marked;
        for (int c = 0; c < 13; ++c)
            for (int k = 0; k < wishes[c] && next < 32; ++k) {
                // Unlike the replacements above, a rating of 0 is enough here, so a wish is filled
                // whenever an eligible player remains.
                int best = -1, at = -1;
                for (int j = next; j < 32; ++j) {
                    const u8 s = w->order[j];
                    if (w->empty[s]) continue;
                    if (w->marked[s] && counted >= w->benchMarkLimit) continue;
                    int v = benchRate(w, s, sqaRateForCategory(lv, w->abilities[s], c, sqaWorkFitness(w, s)));
                    // The excluded player may still sit on the bench, and is favoured there by
                    // half again if his aptitude for the category is 6 or more: 60 becomes 90.
                    if (s == w->excluded && w->abilities[s] && pabAptitudeLevel(w->abilities[s]->bytes, c) >= 6)
                        v = v * 3 / 2;
                    if (v > best) {
                        best = v;
                        at = j;
                    }
                }
                if (at < 0) break;
                counted += w->marked[w->order[at]];
                std::swap(w->order[next], w->order[at]);
                // Moving next forward protects the chosen player from later swaps, since each
                // search starts there.
                ++next;
            }
    }
    // bench repair
    if (n >= 12) {
        // Runs for human sides too. The replacement is rated for the outgoing player's own
        // category, the high half of his second ability byte, rather than for a formation
        // position.
        int counted = marked;
        for (int b = 11; b < n && b < 32; ++b) {
            const u8 out = w->order[b];
            if (w->available[out]) continue;
            const int cat = w->abilities[out] ? w->abilities[out]->bytes[1] >> 4 : 0;
            int best = 0, at = -1;
            for (int j = n; j < 32; ++j) {
                const u8 s = w->order[j];
                if (!w->available[s]) continue;
                if (w->marked[s] && !(counted < w->benchMarkLimit || w->marked[out])) continue;
                const int v = benchRate(w, s, sqaRateForCategory(lv, w->abilities[s], cat, sqaWorkFitness(w, s)));
                if (v > best) {
                    best = v;
                    at = j;
                }
            }
            if (at < 0) continue;
            counted += w->marked[w->order[at]] - w->marked[out];
            std::swap(w->order[b], w->order[at]);
        }
    }
    // compaction
    for (int i = 0; i <= 30; ++i) {
        if (!w->empty[w->order[i]]) continue;
        for (int j = i + 1; j < 32; ++j)
            if (!w->empty[w->order[j]]) {
                std::swap(w->order[i], w->order[j]);
                break;
            }
    }
    // Only empty slots are left to move now: those numbered below n come ahead of those numbered n
    // or higher.
    for (int i = 0; i <= 30; ++i) {
        if (!w->empty[w->order[i]]) continue;
        for (int j = i + 1; j < 32; ++j)
            if (!w->empty[w->order[j]] || w->order[j] < n) {
                std::swap(w->order[i], w->order[j]);
                break;
            }
    }
    sqaNormaliseOrder(w);
}

// When both sides are the same team, side 1 is given an eleven from side 0's substitutes.
// Positions 0 to 10 and 11 to 21 change places first, so side 0's starters stand on side 1's
// bench.
void sqaMirrorMatchLineup() {
    if (mtdSideTeamId(0) != mtdSideTeamId(1)) return;
    SideTeamRecord* t0 = mtdSideTeam(0);
    SideTeamRecord* t1 = mtdSideTeam(1);
    const SideTacticsRecord* st0 = mtdSideTactics(0);
    LineupWork w{};
    u8 order[32];
    for (int i = 0; i < 11; ++i) {
        order[i] = t0->order[11 + i];
        order[11 + i] = t0->order[i];
    }
    for (int i = 22; i < 32; ++i) order[i] = t0->order[i];
    sqaFillWork(&w, 0, order);
    // Has to follow sqaFillWork, which has just pointed these entries at the current abilities;
    // the choice here is made on the base ones.
    for (u32 s = 0; s < 32; ++s) w.abilities[s] = &mchPlayer(0, s)->baseAbilities;
    std::memcpy(w.codes, st0->curCodes, 11);
    std::memcpy(w.coords, st0->curCoords, 20);
    w.computerSide = 0;
    w.squadSize = 11;
    w.markLimit = w.benchMarkLimit = 255;
    w.excluded = 255;
    u8 reselect[32];
    for (int i = 0; i < 32; ++i) reselect[i] = i >= 11 && i <= 21 ? 0 : 1;
    sqaChooseLineup(&w, 1, reselect, 1, 0);
    std::memcpy(t1->order, w.order, 32);
    // Side 0 keeps its own eleven and takes side 1's starters as its bench. Its order stays free
    // of duplicates only while positions 11 to 21 of side 1's order still hold side 0's starters.
    for (int i = 0; i < 11; ++i) t0->order[11 + i] = t1->order[i];
    for (int i = 22; i < 32; ++i) t0->order[i] = t1->order[i];
    logLineup(1, "mirror");
}

// ---- captain and takers

int sqaCaptainScore(const AbilitySnapshot* s, int position) {
    if (!s) return -10;
    // The five-bit value plus 15 is capped at 30, and a result under 20 turns into a penalty: 3
    // gives 18 and so -10, 10 gives 25, and 31 gives 46 and so 30.
    int t = (s->byteB & 31) + 15;
    if (t > 30) t = 30;
    if (t < 20) t = -10;
    return t + v7(s, 23) + v7(s, 26) + 4 * (s->bytes[33] & 7) + (position == 0 ? 3 : 0) +
           ((s->bytes[30] & 0x20) ? 5 : 0);
}

// The score of -1 means unable to take the role, and chooseRole never picks it. Roles 2 and 3 need
// a position code from 1 to 35. In role 4 the top bit of byte 14, which v7 masks off elsewhere, is
// worth 90 points.
int sqaTakerScore(const AbilitySnapshot* s, int role, int code) {
    if (!s) return -1;
    switch (role) {
    case 0: return v7(s, 17) + v7(s, 14) + v7(s, 19) + v7(s, 20) / 5;
    case 1: return v7(s, 19) + v7(s, 20) + v7(s, 16) / 3;
    case 2:
    case 3: return code >= 1 && code <= 35 ? v7(s, 14) + v7(s, 20) + v7(s, 15) / 5 : -1;
    case 4: return v7(s, 26) + v7(s, 16) + ((s->bytes[14] & 0x80) ? 90 : 0);
    default: return -1;
    }
}

void sqaBuildTakerWork(TakerWork* w, int side) {
    const SideTeamRecord* t = mtdSideTeam(side);
    const SideTacticsRecord* st = mtdSideTactics(side);
    if (!w || !t || !st) return;
    std::memcpy(w->order, t->order, 32);
    for (u32 s = 0; s < 32; ++s) {
        MatchPlayer* p = mchPlayer(u32(side), s);
        w->abilities[s] = &p->abilities;
        // A player waiting for treatment cannot be a taker, yet he can be or remain captain, as
        // the next line shows.
        w->mayTake[s] = p->inPlay && !p->isEmpty && !p->injuryEvent.treatWait;
        w->mayCaptain[s] = p->inPlay || p->injuryEvent.treatWait;
    }
    std::memcpy(w->takers, t->roleSlots, 5);
    std::memcpy(w->codes, st->curCodes, 11);
    w->captain = t->extraRoleSlot;
}

// A taker who is still in the eleven and allowed keeps the role, even if another starter would
// score higher.
void sqaChooseTakers(TakerWork* w) {
    for (int r = 0; r < 5; ++r) {
        bool kept = false;
        for (int i = 0; i < 11 && !kept; ++i) kept = w->order[i] < 32 && w->order[i] == w->takers[r] && w->mayTake[w->order[i]];
        if (kept) continue;
        int s = chooseRole(w, r);
        if (s < 0) {
            // With no allowed candidate the choice is repeated with everyone allowed. The flags
            // are restored afterwards so that the next role is judged by the real ones; slot 0 is
            // the last resort.
            u8 saved[32];
            std::memcpy(saved, w->mayTake, 32);
            std::memset(w->mayTake, 1, 32);
            s = chooseRole(w, r);
            std::memcpy(w->mayTake, saved, 32);
        }
        w->takers[r] = u8(s < 0 ? 0 : s);
    }
}

void sqaStoreTakers(const TakerWork* w, int side) {
    if (SideTeamRecord* t = mtdSideTeam(side)) std::memcpy(t->roleSlots, w->takers, 5);
}

// Leaves a captain who is still in the eleven and eligible, whatever the others score. Side 1 in
// training is not touched.
void sqaChooseCaptain(int side) {
    SideTeamRecord* t = mtdSideTeam(side);
    if (!t || (side == 1 && gwbGameMode() == GAME_MODE_TRAINING)) return;
    TakerWork w{};
    sqaBuildTakerWork(&w, side);
    // order entries past the squad and role slots above 31 name nobody
    for (int i = 0; i < 11; ++i)
        if (w.order[i] < 32 && w.order[i] == w.captain && w.mayCaptain[w.captain]) return;
    int best = -10;
    // Slot 0 becomes captain if no starter scores above -10.
    u8 at = 0;
    for (int i = 0; i < 11; ++i) {
        const u8 s = w.order[i];
        if (s > 31 || !w.mayCaptain[s]) continue;
        const int v = sqaCaptainScore(w.abilities[s], i);
        if (v > best) {
            best = v;
            at = s;
        }
    }
    if (at != t->extraRoleSlot) {
        t->extraRoleSlot = at;
        mchSetFormationChanged(1);
    }
}

// Takers are stored before the captain is chosen, since both steps rebuild their work from the
// team record. Afterwards empty slots among the first n positions are exchanged for filled ones
// further back.
void sqaRefreshSide(int side) {
    SideTeamRecord* t = mtdSideTeam(side);
    if (!t) return;
    TakerWork w{};
    sqaBuildTakerWork(&w, side);
    sqaChooseTakers(&w);
    sqaStoreTakers(&w, side);
    sqaChooseCaptain(side);
    const bool training = gwbGameMode() == GAME_MODE_TRAINING;
    if (training && side == 1) return;
    // Outside training n is the number of filled slots. With 20 of them, an empty slot within the
    // first 20 positions implies a filled one behind it, provided the order lists each slot once.
    u32 n = 0;
    if (training) n = 11;
    else
        for (u32 s = 0; s < 32; ++s) n += !mchPlayer(u32(side), s)->isEmpty;
    auto empty = [side](u8 slot) {
        const MatchPlayer* p = mchPlayer(u32(side), slot);
        return !p || p->isEmpty;
    };
    for (u32 i = 0; i < n; ++i) {
        const u8 out = t->order[i];
        if (!empty(out)) continue;
        for (u32 j = n; j < 32; ++j) {
            const u8 in = t->order[j];
            if (empty(in)) continue;
            std::swap(t->order[i], t->order[j]);
            replaceRoles(t, mtdSideTactics(side), out, in);
            break;
        }
    }
}

// ---- line-up data

void sqaReadFormationSlots(int side, u8* d) {
    const SideTeamRecord* t = mtdSideTeam(side);
    const SideTacticsRecord* st = mtdSideTactics(side);
    if (!d || !t || !st) return;
    std::memcpy(d + kLupOrder, t->order, 32);
    for (u32 s = 0; s < 32; ++s) wrU16(d + kLupPlayerIds + 2 * s, mchPlayer(u32(side), s)->playerId);
    u8* blocks = d + kLupBlocks;
    std::memcpy(blocks, st->formations, 3 * kFormationBlockSize);
    // Block 0 is declared valid first because it serves as the source for the other two: a block
    // not marked valid is overwritten with a copy of it.
    blocks[kFbValid] = 1;
    for (u32 b = 1; b < 3; ++b)
        if (blocks[b * kFormationBlockSize + kFbValid] == 0)
            std::memcpy(blocks + b * kFormationBlockSize, blocks, kFormationBlockSize);
    for (u32 b = 0; b < 3; ++b) {
        u8* fb = blocks + b * kFormationBlockSize;
        fb[kFbByte76] = fb[79] != 0 ? 0 : 2;
    }
    std::memcpy(d + kLupSettings, st->tactics + 12, 4);
    d[kLupTacticA] = u8(frmTacticA(side));
    d[kLupTacticB] = u8(frmTacticB(side));
    d[kLupSwitch1] = u8(frmSwitch1(side));
    d[kLupSwitch2] = u8(frmSwitch2(side));
    u8 back = st->backLineSlot;
    const u8* cur = currentBlock(st) + kFbCodes;
    // The stored back-line position stands only if its code is 1 to 7. Otherwise the first
    // position with such a code is used, and if there is none the stored value is passed on
    // unchanged.
    if (!(back <= 10 && cur[back] >= 1 && cur[back] <= 7)) {
        back = st->backLineSlot;
        for (u8 i = 0; i <= 10; ++i)
            if (cur[i] >= 1 && cur[i] <= 7) {
                back = i;
                break;
            }
    }
    d[kLupBackLine] = back;
    std::memcpy(d + kLupRoleSlots, t->roleSlots, 5);
    d[kLupExtraRole] = t->extraRoleSlot;
    d[kLineupDataSize - 1] = 0;
}

// Mode 0 leaves the order alone, 3 copies it as it is, 2 copies it and refreshes takers and
// captain, and other modes also run the match setup before the refresh. The roles are written
// first because the refresh keeps those that are still valid.
void sqaApplyFormationData(int side, const u8* d, int mode) {
    SideTeamRecord* t = mtdSideTeam(side);
    SideTacticsRecord* st = mtdSideTactics(side);
    if (!d || !t || !st) return;
    std::memcpy(t->roleSlots, d + kLupRoleSlots, 5);
    t->extraRoleSlot = d[kLupExtraRole];
    st->backLineSlot = d[kLupBackLine];
    if (mode != 0) {
        std::memcpy(t->order, d + kLupOrder, 32);
        if (mode != 2 && mode != 3) sqaSetupSideForMatch(side);
        if (mode != 3) sqaRefreshSide(side);
    }
    std::memcpy(st->formations, d + kLupBlocks, 3 * kFormationBlockSize);
    std::memcpy(st->tactics + 12, d + kLupSettings, 4);
    const u8* cur = currentBlock(st);
    // The current codes and coordinates are copies of the selected block, so they have to be
    // renewed whenever the blocks change.
    std::memcpy(st->curCodes, cur + kFbCodes, 11);
    std::memcpy(st->curCoords, cur + kFbCoords, 20);
    frmSetTactics(side, d[kLupTacticA], d[kLupTacticB], d[kLupSwitch1], d[kLupSwitch2]);
}

void sqaApplyFormationToActors(int side) {
    SideTacticsRecord* st = mtdSideTactics(side);
    if (!st) return;
    const u8* fb = currentBlock(st);
    mchSetActorFormationFlags(side, fb + kFbPresent);
    // Actors 1 to 11 belong to one team and 12 to 22 to the other; the team of actor 1 tells which
    // half is this side's.
    const u32 first = mchActor(1)->team == u32(side) ? 1 : 12;
    for (u32 i = 0; i < 11; ++i) {
        MatchActor& a = *mchActor(first + i);
        a.slotValueA = fb[kFbValueA + i];
        a.slotValueB = fb[kFbValueB + i];
        a.formationFlag = fb[kFbPresent + i];
        const u8 m = fb[kFbMarks + i];
        // The block stores an opponent's position from 0, the actor needs an actor number: 3
        // becomes 15 for an actor up to 11 and 4 for one above. 255 means no one to mark and is
        // stored as 0.
        a.markActor = m == 255 ? 0 : u8(m + (a.id > 11 ? 1 : 12));
    }
    for (u32 k = 0; k < 3; ++k) st->tactics[31 + k] = fb[kFbTeamValues + k];
    st->tactics[34] = fb[80] & 15;
}

// Renumbers the codes so that players in one line follow their second coordinate. Position 0 has
// no coordinates and is skipped, hence p - 1 in each lookup; positions outside the six groups keep
// their codes.
void sqaAssignLineCodes(u8 codes[11], const u8 coords[20]) {
    int members[6][10];
    int count[6] = {};
    for (int p = 1; p <= 10; ++p) {
        const int g = lineGroup(codes[p]);
        if (g >= 0) members[g][count[g]++] = p;
    }
    for (int g = 0; g < 6; ++g) {
        const int n = count[g];
        int* m = members[g];
        // The stable sort keeps equal coordinates in position order, so the same formation gives
        // the same codes each time.
        std::stable_sort(m, m + n, [&](int a, int b) { return coords[2 * (a - 1) + 1] < coords[2 * (b - 1) + 1]; });
        const u8* c = kLineGroups[g];
        auto y = [&](int k) { return int(coords[2 * (m[k] - 1) + 1]); };
        u8 out[5] = {};
        switch (n) {
        case 1:
            // Group 0 ignores the coordinates here and in the other cases. In group 1 a lone
            // player gets code 10 at 30, 12 at 50 and 14 at 70.
            out[0] = c[2];
            if (g != 0 && y(0) < 40) out[0] = c[1];
            else if (g != 0 && y(0) > 64) out[0] = c[3];
            break;
        case 2:
            // A pair normally takes the codes on either side of the middle. In group 1,
            // coordinates 45 and 80 shift the first to the middle, giving 12 and 14 instead of 10
            // and 14.
            out[0] = c[1];
            out[1] = c[3];
            if (g != 0 && y(0) >= 41 && y(1) >= 78) out[0] = c[2];
            else if (g != 0 && y(0) <= 37 && y(1) <= 26) out[1] = c[2];
            break;
        case 3:
            // Three players shift as a block when they all lean one way: in group 1, 45, 60 and 80
            // give 12, 14, 13, while 20, 40 and 60 give 11, 10, 12.
            out[0] = c[1], out[1] = c[2], out[2] = c[3];
            if (g != 0 && y(0) >= 41 && y(2) >= 78) out[0] = c[2], out[1] = c[3], out[2] = c[4];
            else if (g != 0 && y(0) <= 26 && y(2) <= 63) out[0] = c[0], out[1] = c[1], out[2] = c[2];
            break;
        case 4:
            // Four players leave out the middle code unless one of the inner two stands near the
            // centre: in group 1, 20, 50, 70 and 90 give 10, 12, 14, 13.
            out[0] = c[0], out[1] = c[1], out[2] = c[3], out[3] = c[4];
            if (g != 0 && y(1) > 40 && y(1) < 66 && y(2) > 66) out[0] = c[1], out[1] = c[2];
            else if (g != 0 && y(1) < 38 && y(2) > 38 && y(2) < 64) out[2] = c[2], out[3] = c[3];
            break;
        case 5: std::memcpy(out, c, 5); break;
        // An empty line has nothing to assign, and one with more than five players keeps its codes
        // because a row has only five.
        default: continue;
        }
        for (int k = 0; k < n && k < 5; ++k) codes[m[k]] = out[k];
    }
}

// The record holds the 20 coordinate bytes first and the 11 codes straight after them.
void sqaAssignLineCodesRecord(u8* record) {
    if (record) sqaAssignLineCodes(record + 20, record);
}

// Gives role 6 to a formation position, which is written to out, and returns 1 only when it did
// so. An existing role 6 with a valid position is left alone if keep is set and chosen again
// otherwise.
int sqaChooseCentreBackRole(const LineupWork* w, u8 roles[4], u8* out, int listFlag, int keep) {
    int chosen = -1;
    for (int k = 0; k < 4; ++k) {
        if (roles[k] != 6) continue;
        if (*out <= 10) {
            if (keep) return 0;
            chosen = k;
        } else {
            // A role 6 whose position is above 10 names nobody, so it is cleared; the zero then
            // makes the entry eligible in the search below.
            roles[k] = 0;
        }
        break;
    }
    if (chosen < 0) {
        // The outer loop runs on after a match, so the listed role that comes last wins: with the
        // flag set and roles 0, 5, 9 and 7, the entry holding 7 is replaced.
        const int n = listFlag ? 8 : 1;
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 4; ++k)
                if (roles[k] == kFullRoles[i]) {
                    chosen = k;
                    break;
                }
        if (chosen < 0) return 0;
    }
    int best = -1, at = -1;
    for (int p = 0; p < 11; ++p) {
        const u8 s = w->order[p];
        if (category(w->codes[p]) != 3 || w->empty[s] || !w->available[s] || !w->abilities[s]) continue;
        u32 wt = 0;
        const int r = pabRating(*w->abilities[s], 15, &wt);
        // The rating must reach 78 percent of its weight, rounded down: 63 of 80 passes, 62 of 80
        // gives 77 and fails. The zero test comes first to protect the division. Those who pass
        // are compared by the plain rating.
        if (wt == 0 || 100 * r / int(wt) < 78) continue;
        if (r > best) {
            best = r;
            at = p;
        }
    }
    if (at < 0) return 0;
    roles[chosen] = 6;
    *out = u8(at);
    return 1;
}

// Mode 0 raises by 50 up to 99, so 30 gives 80 and 70 gives 99. Mode 2 lowers by 50 down to 0, so
// 70 gives 20 and 30 gives 0. Other modes only cap at 99.
int sqaShiftValue(int v, int mode) {
    const int r = mode == 0 ? (v >= 50 ? 99 : v + 50) : mode == 2 ? (v < 50 ? 0 : v - 50) : v;
    return r > 99 ? 99 : r;
}
