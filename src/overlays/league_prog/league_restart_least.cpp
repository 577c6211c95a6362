// Least form until the league programme's restart lands: the word is kept.
#include "overlays/league_prog/league_restart.h"

namespace {
u32 gRestart = 0;
}

void lpoSetRestartWord(u32 value) { gRestart = value; }
u32 lpoRestartWord() { return gRestart; }
