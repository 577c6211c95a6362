// The mode data's answers about the current competition, stage and event
// that the match sound asks, by the headers that hold them.
#pragma once

#include "competition/career_clubs.h"
#include "competition/career_events.h"
#include "competition/career_record.h"
#include "competition/competition_catalogue.h"
#include "competition/competition_predicates.h"
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
