// Settings change tracking and the save-data job.
#pragma once

#include "console/types.h"

int sctSaveCheckStep();   // save-data check at boot; 1 when done
int sctSettingsStep();    // 1 when the settings are ready
int sctNeedsSave();       // 1 when settings changed and an automatic save applies
