#include "football/user_record.h"

void urecInit() {}
void urecExit() {}
void urecFrame() {}
