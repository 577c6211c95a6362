// The database's half of the emblem tests, apart from the cache's header
// whose emblem type clashes with the database's.
#include "football/database.h"
#include "football/teams.h"
#include "runtime/heap.h"

// Every club's record naming its stock emblem, 0..134 in team order.
void emblemTestInstallStockClubs() {
    dbResetAll();
    dbInstallDatabaseFile(static_cast<u8*>(memCalloc(1, 1, kDbFileSize)));
    for (TeamId t = 67; t <= 201; ++t) dbSetTeamEmblemIdClub(t, EmblemId(t - 67));
}
