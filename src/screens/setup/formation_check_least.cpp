#include "screens/setup/formation_check_least.h"

namespace {
int gHuman = 0;
}

// A human always plays from the side select; no formation screen is pending.
void mstHumanUserSet() { gHuman = 1; }
int mstHumanUserGet() { return gHuman; }
void mstHumanUserClear() { gHuman = 0; }
void mstFormationSnapshot() {}
void mstFormationCheckMark() {}
int mstFormationCheckPending() { return 0; }
int mstFormationScreenStep() { return 1; }
