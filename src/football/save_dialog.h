// The save dialogs the set-up road asks for (44: the settings after a match
// was left, 50: the network code's save request).
#pragma once

void sctSaveDialogRequest(int kind);
int sctSaveDialogDone();   // 1 once the requested dialog has ended
int sctSaveDialogLastKind();
