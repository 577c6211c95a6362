/*
 * Keeps the last resume value noted, 0 until then; the verify step finishes at once.
 */
#include "runtime/data_install.h"

namespace { int gResume = 0; }
void instInit() {}
void instExit() {}
void instNoteResume(int value) { gResume = value; }
int instResumeNote() { return gResume; }

void instHook() {}
int instVerifyStep() { return 1; }
