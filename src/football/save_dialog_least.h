// Least form of the save-data job's request and step: a request is taken
// and reported done at once. The save-data job replaces it.
#pragma once

#include "console/types.h"

int sctRequestSaveDialog(u32 kind, u8 value);   // 1 when taken
int sctStepSaveDialog();                        // 1 once no request is pending
