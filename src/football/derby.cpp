#include "football/derby.h"

int dbDerbyLevel() { return 0; }
