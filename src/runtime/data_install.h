// Data install: the start-up, shutdown and resume hooks.
#pragma once

#include "console/types.h"
void instInit();
void instExit();
void instNoteResume(int value);
int instResumeNote();
