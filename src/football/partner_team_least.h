// Least form of the database's partner team (the team paired with a team in
// the paired matches); 65535 none. The database's own table replaces it.
#pragma once

#include "console/types.h"

u32 dbPartnerTeam(u32 team);
