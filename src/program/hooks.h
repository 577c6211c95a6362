// The calls lower layers make into higher ones, registered once before
// anything starts.
#pragma once

void prgInstallHooks();
// The match sequences' and the demonstration's part of it.
void prgInstallMatchSequenceHooks();
