// Least form until the save stand-in carries the dialogs out: a request ends at once.
#include "football/save_dialog.h"

namespace {
int gLast = 0;
}

void sctSaveDialogRequest(int kind) { gLast = kind; }
int sctSaveDialogDone() { return 1; }
int sctSaveDialogLastKind() { return gLast; }
