// The network error dialog of the online session flow, as the menus see it.
#pragma once

#include "console/types.h"

int onlIsErrorDialogOpen();           // 1 while the dialog is open
void onlSetErrorDialogOpen(int open); // the session flow opens and closes it
