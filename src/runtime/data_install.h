// Data install: the start-up, shutdown and resume hooks.
#pragma once

#include "console/types.h"
void instInit();
void instExit();
void instNoteResume(int value);
int instResumeNote();
void instHook();          // in-match install hook; does nothing
int instVerifyStep();     // the post-match install check; 1 when done
