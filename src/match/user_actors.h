// The actor each match user controls (kept in the match users block).
#pragma once

#include "match/match_users.h"
