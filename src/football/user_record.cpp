#include "football/user_record.h"

void urecInit() {}
void urecExit() {}
void urecFrame() {}

namespace { int gEnabled = 0; }
void urecEnable() { gEnabled = 1; }
int urecIsEnabled() { return gEnabled; }
