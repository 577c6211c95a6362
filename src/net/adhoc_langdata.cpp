/*
 * Reloads the default squads, shirt numbers and base players from the language data into the
 * database. The first call names the destinations and starts the load; later calls poll it, with
 * langdataStep in the work record telling the two apart.
 */
#include "net/adhoc_langdata.h"

#include "console/log.h"
#include "football/database.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "net/adhoc_setup.h"

namespace {

constexpr u32 kFile = 0;       // language data file 0: sub-blocks 0-6
constexpr int kTextSlot = 1;   // the set-up's texts, done with here
enum : u32 { kSubBasePlayers = 0, kSubNationalSquads = 1, kSubClubSquads = 2, kSubNationalShirts = 3, kSubClubShirts = 4 };

}  // namespace

// Returns 0 while loading and 1 when finished, also after a failure, which is only logged. Either
// end puts the step back to 0, so another call would start a new load.
int mod_adhoc_langdata_step(ModAdhocWork* w) {
    if (w->langdataStep == 0) {
        dbLangDataSetSlot(dbClubSquads(), kSubClubSquads);
        dbLangDataSetSlot(dbNationalSquads(), kSubNationalSquads);
        dbLangDataSetSlot(dbNationalShirtNumbers(), kSubNationalShirts);
        dbLangDataSetSlot(dbClubShirtNumbers(), kSubClubShirts);
        dbLangDataSetSlot(dbBasePlayers(), kSubBasePlayers);
        // Old failure marks must go first, or the check after the load could report an earlier
        // one.
        dbLangDataClearFailures();
        w->langdataStep = 5;   // the slots set
        if (!dbLangDataLoad(kFile)) {
            // Nothing is pending: the destinations must not wait for a later load.
            for (u32 sub = 0; sub < dbLangFirstSubBlock(kFile + 1); ++sub) dbLangDataSetSlot(nullptr, sub);
            logf("adhoc: the default squads could not be loaded; the database stays as it is");
            w->langdataStep = 0;
            return 1;
        }
        return 0;
    }
    if (!dbLangDataPollAll()) return 0;
    if (dbLangDataFailedFiles() & (1u << kFile))
        logf("adhoc: the default squads did not load whole");
    else
        logf("adhoc: default squads and players reloaded");
    if (msgIsLoaded(langFileId(kTextSlot))) msgUnload(langFileId(kTextSlot));
    w->langdataStep = 0;
    return 1;
}
