#include "football/user_record_session.h"

#include "football/user_record.h"
#include "runtime/sys_utils.h"

// Least form: the user record keeps no game counter or session counter yet.
namespace {
u32 gGames = 0;
s16 gWins = 0;
}  // namespace

u32 urecGameCount() { return gGames; }
u32 urecPlaySeconds() { return rtcGetPlaySeconds(); }
u32 urecCompletion() { return urecCompletionPercent(); }
void urecSetAchieved(u32 n) { urecAward(n); }
s16* urecSessionWinCounter() { return &gWins; }
void urecSetGameCountForTest(u32 games) { gGames = games; }
