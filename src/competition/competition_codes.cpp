#include "competition/competition_codes.h"

#include "competition/competition_catalogue.h"
#include "competition/mode_blocks.h"

namespace {
// A league's long season lets more cautions gather than a cup's or a group's short run.
constexpr u8 kLeagueCautions = 5, kShortCautions = 3;
constexpr u8 kLeagueKind = 0;
}  // namespace

u8 mdaCompetitionCodeA(int competition) {
    if (!mdaBlock() || competition < 0) return 0;
    // the career's league is its competition 0
    return competition == 0 ? kLeagueCautions : kShortCautions;
}

u8 mdaCompetitionCodeB(int competition) {
    if (!mdbBlock() || competition < 0 || competition >= kCompetitionCount) return 0;
    return mdbCompetitionKind(u32(competition)) == kLeagueKind ? kLeagueCautions : kShortCautions;
}
