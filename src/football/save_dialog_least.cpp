#include "football/save_dialog_least.h"

int sctRequestSaveDialog(u32, u8) { return 1; }
int sctStepSaveDialog() { return 1; }
