// Flow mode 8: the career runner. It loads the career overlays, hands every
// frame to the career overlay and, once the career asks to leave, unloads
// them and passes on to the flow mode the exit byte chooses.
#pragma once

#include "console/types.h"

void mdaRunner();
u8 mdaRunnerState();
u8 mdaRunnerExitChoice();
void mdaSetRunnerByteA(u8 v);
void mdaSetRunnerByteB(u8 v);
u8 mdaRunnerByteA();
u8 mdaRunnerByteB();
void mdaSetRunnerWord(u32 v);
u32 mdaRunnerWord();
// Images of overlays 39 and 49 parked by an earlier flow mode; the runner
// restores them once instead of loading.
void mdaKeepCareerImages(const void* common, const void* career);
void mdaRunnerReset();
