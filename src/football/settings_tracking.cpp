#include "football/settings_tracking.h"

int sctSaveCheckStep() { return 1; }
int sctSettingsStep() { return 1; }
int sctNeedsSave() { return 0; }
