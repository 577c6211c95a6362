#include "console/log.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"

namespace {
int gEntryState = 0;   // 0 the entry dialog, 1 the set-up
}

int adhEntry() {
    if (gEntryState == 0) {
        const int r = mod_adhoc_entry_dialog();
        if (r == -2) return 0;
        if (r == -1) return 1;
        am_role = r == 1 ? 1 : 2;
        logf("adhoc: entry as %s", am_role == 1 ? "host" : "client");
        mod_adhoc_set_entry_kind(0);
        mod_adhoc_set_step(MOD_ADHOC_STEP_INIT);
        gEntryState = 1;
        return 0;
    }
    const int r = Mod_AdhocMatching();
    if (r == 0) return 0;
    gEntryState = 0;
    logf("adhoc: set-up ended towards the %s", r == 2 ? "match" : "menu");
    return r;
}
