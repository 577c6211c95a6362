#include "football/database.h"

const void* dbRegionTable() { return nullptr; }
