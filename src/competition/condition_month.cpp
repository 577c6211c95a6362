/*
 * Passes on a block's month when it lies between 1 and 12; anything else, such as 0, becomes 8.
 */
#include "competition/condition_month.h"

#include "competition/career_presentation.h"
#include "competition/competition_catalogue.h"

namespace {
constexpr u8 kSummer = 8;
u8 orSummer(u8 m) { return m >= 1 && m <= 12 ? m : kSummer; }
}  // namespace

u8 mdaConditionMonth() { return orSummer(mdaCurrentMonth()); }
u8 mdbConditionMonth() { return orSummer(mdbCompetitionMonth()); }
