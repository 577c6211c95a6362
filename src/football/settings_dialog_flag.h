// The save-data module's dialog flag: a set-up screen raises it before asking
// for its own save dialog.
#pragma once

void sctSetDialogFlag(int on);
int sctGetDialogFlag();
