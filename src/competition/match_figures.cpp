/*
 * Converts the engine's two match summaries into a byte record, with the caller's callbacks and
 * offsets supplying what differs between modes. mfgBuild first matches players to squad positions,
 * since playerEntries files each 20-byte entry by that position, and then writes the score,
 * entries, grid and shares. An awarded result is applied after the score and entries because it
 * overwrites both. Side and player index travel together as one key, side * 32 + index.
 */
#include "competition/match_figures.h"

#include "match/match_players.h"
#include "match/match_stats.h"
#include "overlays/game/game.h"
#include "overlays/game/game_stats.h"
#include "runtime/game_work.h"

#include <cmath>
#include <cstring>

namespace {

constexpr u32 kEntryBytes = 20, kSideEntries = 32, kLineupSlots = 18;

// The engine rates in tenths; the records keep five steps a point.
}  // namespace

u8 mfgRatingByte(u32 side, u32 k) {
    // Halving drops the odd tenth: an engine value of 65 becomes 32. Values from 512 up are held
    // at 255.
    const u32 v = gmoPlayerRating(side, k) / 2;
    return u8(v > 255 ? 255 : v);
}

namespace {

void mapSquad(const MatchFigureSources& src, MatchFigureResult* res) {
    for (u32 s = 0; s < 2; ++s) {
        for (u32 p = 0; p < kSideEntries; ++p) res->squadIds[s][p] = u16(src.squadPlayerId(s, p));
        for (u32 k = 0; k < kSideEntries; ++k) {
            // A player without an id, or whose id is not in the squad list, keeps his own index as
            // position. When an id occurs twice, the lower squad position wins.
            res->squadPos[s][k] = u8(k);
            const MatchPlayer* mp = mchPlayer(s, k);
            const u16 id = mp ? mp->playerId : 0;
            if (id == 0) continue;
            for (u32 p = 0; p < kSideEntries; ++p)
                if (res->squadIds[s][p] == id) {
                    res->squadPos[s][k] = u8(p);
                    break;
                }
        }
    }
}

void sideFigures(u8* out, const MatchSummary* sum) {
    u16 bits = 0;
    for (u32 s = 0; s < 2; ++s) {
        const MatchSummary& m = sum[s];
        wrU16(out + 2 * s, u16(m.goals));
        for (u32 k = 0; k < 4; ++k) out[4 + 4 * s + k] = u8(m.periodGoals[k]);
        out[12 + s] = u8(m.stat2);
        out[14 + s] = m.stat16;
        // Side 0 takes bits 0-6 and side 1 bits 7-13, which leaves the top two bits free for
        // forcedResult.
        bits = u16(bits | (m.stat17 & 0x7f) << (7 * s));
    }
    wrU16(out + 16, bits);
}

void playerEntries(u8* out, const MatchSummary* sum, const MatchFigureSources& src, MatchFigureResult* res) {
    for (u32 s = 0; s < 2; ++s)
        for (u32 k = 0; k < kSideEntries; ++k) {
            const u8 key = u8(s * 32 + k);
            const u32 m = gmoPlayerSlot(s, k);
            u8* e = out + src.playersAt + 640 * s + kEntryBytes * res->squadPos[s][k];
            // Set before the line-up test, so players who took no part read zero minutes.
            e[18] = 0;
            if (m >= kLineupSlots) continue;
            const MatchSummaryPlayer& lp = sum[s].players[m];
            for (u32 l = 0; l < 4; ++l) {
                const u32 t = gmoPeriodStart(l), u = gmoPeriodStart(l + 1);
                e[l] = u8(lp.periodGoals[l]);
                e[4 + l] = u8(mssCountPlayerStat(t, u, key, 1));
                e[8 + l] = u8(mssCountPlayerStat(t, u, key, 2));
                e[12 + l] = u8(mssCountPlayerStat(t, u, key, 18));
            }
            e[16] = lp.stat16;
            e[17] = lp.stat17;
            // The top bit of each minute is masked off: on at 60 and off at 90 gives 30.
            e[18] = u8((mssGetPlayerOffMinute(key) & 0x7f) - (mssGetPlayerOnMinute(key) & 0x7f));
            e[19] = src.rated(s, m) ? mfgRatingByte(s, k) : 0;
            if (src.setRole) src.setRole(s, k, u8(mssPlayerMainLine(key)));
            if (src.own && src.own(s, m, key)) {
                res->ownSide = s32(s);
                res->ownIndex = s32(k);
            }
        }
}

// An awarded result: the loser gets nothing and the other side three goals
// in the first period; nobody's period figures stand.
void forcedResult(u8* out, const MatchFigureSources& src) {
    const GameWorkBlock* g = gwbGet();
    if (g->forcedResult != 1) return;
    // A loser value above 1 leaves the score as it is, though the period figures below are still
    // cleared.
    if (g->forcedLoser <= 1) {
        const u32 winner = 1u - g->forcedLoser;
        wrU16(out + 2 * winner, 3);
        wrU16(out + 2 * g->forcedLoser, 0);
        std::memset(out + 4, 0, 8);
        out[4 + 4 * winner] = 3;
    }
    for (u32 s = 0; s < 2; ++s)
        for (u32 p = 0; p < kSideEntries; ++p) std::memset(out + src.playersAt + 640 * s + kEntryBytes * p, 0, 16);
    // Keeps side 1's six bits in this byte; a forced result of 1 sets 0x40.
    out[17] = u8((out[17] & 0x3f) | (g->forcedResult & 3) << 6);
}

f32 cell(u32 team, u32 index, u32 c, u32 r) {
    StatQueryKey key{};
    mssInitQuery(&key, 4, team, 0, index);
    return mssQueryValue(&key, c, r);
}

f32 gridSum(u32 team, u32 index) {
    f32 sum = 0;
    for (u32 r = 0; r < 6; ++r)
        for (u32 c = 0; c < 8; ++c) sum += cell(team, index, c, r);
    return sum;
}

void gridAndShares(u8* out, const MatchFigureSources& src) {
    f32 v[6][8];
    f32 total = 0;
    for (u32 r = 0; r < 6; ++r)
        for (u32 c = 0; c < 8; ++c) {
            v[r][c] = 0;
            for (u32 f = 0; f < 5; ++f) v[r][c] += cell(src.userSide, f, c, r);
            total += v[r][c];
        }
    // Each cell becomes a whole percentage of the total, fractions dropped; the zero test avoids
    // dividing by nothing.
    for (u32 r = 0; r < 6; ++r)
        for (u32 c = 0; c < 8; ++c) out[src.gridAt + 8 * r + c] = total == 0 ? 0 : u8(v[r][c] / total * 100.0f);
    for (u32 i = 0; i < 6; ++i) {
        const f32 a = gridSum(src.userSide, i), b = gridSum(1 - src.userSide, i);
        u32 share = 0;
        // Sums of 30 and 10 give 75; when neither side has anything the share stays 0.
        if (a + b > 0) share = u32(std::trunc(a / (a + b) * 100.0f));
        out[src.sharesAt + i] = u8(share > 100 ? 100 : share);
    }
}

}  // namespace

bool mfgBuild(u8* out, const MatchFigureSources& src, MatchFigureResult* res) {
    const MatchSummary* sum = gmoMatchResultPtr();
    // Reset before the early exit, so the caller sees no own player even on failure.
    res->ownSide = res->ownIndex = -1;
    if (!sum || !out) return false;
    mapSquad(src, res);
    sideFigures(out, sum);
    playerEntries(out, sum, src, res);
    forcedResult(out, src);
    gridAndShares(out, src);
    return true;
}
