// The menu's player models: set up for a menu visit, released when it ends.
#pragma once

void mmsResetAll();
void mmsReleaseAll();
