#include "net/online_dialog.h"

namespace { int gOpen = 0; }
int onlIsErrorDialogOpen() { return gOpen ? 1 : 0; }
void onlSetErrorDialogOpen(int open) { gOpen = open ? 1 : 0; }
