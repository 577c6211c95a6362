// The game work block's start values that reach into the match, camera,
// stadium and network subsystems: the reset's second half and the match start.
#pragma once

// Registers the reset's subsystem half with the game work block (start-up).
void gwbInstallHooks();
int gwbStartValues();      // match start values; 1
