#include "football/database.h"

#include "console/memory.h"
#include "overlays/database/database_lang.h"

// The language database overlay fills the table at its fixed place once it is
// loaded; start-up hands over the address before that.
const void* dbRegionTable() { return mem::ptr<const void>(kDboRegionTableAddr); }
