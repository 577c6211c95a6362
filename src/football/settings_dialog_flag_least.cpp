// Least form until the save-data screens read it: the flag is kept.
#include "football/settings_dialog_flag.h"

namespace {
int gFlag = 0;
}

void sctSetDialogFlag(int on) { gFlag = on ? 1 : 0; }
int sctGetDialogFlag() { return gFlag; }
