/*
 * Answers each partner lookup with 65535, so no team counts as paired.
 */
#include "football/partner_team_least.h"

u32 dbPartnerTeam(u32) { return 65535; }
