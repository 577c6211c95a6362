// The pause screen's flags, cleared after a demonstration. Least form until
// the pause menu lands.
#pragma once

void pauseFlagsClear();
