// The database the match image slots' tests read: an empty image with the
// class-1 emblem ids of three clubs.
#include "football/database.h"
#include "football/teams.h"
#include "runtime/heap.h"

#include <initializer_list>

void slotsTestInstallTeams() {
    dbResetAll();
    dbInstallDatabaseFile(static_cast<u8*>(memCalloc(1, 1, kDbFileSize)));
    for (TeamId t : {68, 69, 70}) dbSetTeamEmblemIdClub(t, EmblemId(t));
}
