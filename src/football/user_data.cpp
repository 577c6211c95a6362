#include "football/user_data.h"

#include "console/memory.h"

namespace {
DbUserData* gData = nullptr;
DbUserSettings* gSettings = nullptr;
}  // namespace
DbUserData* dbUserData() {
    if (!gData) gData = mem::staticRecord<DbUserData>();
    return gData;
}
DbUserSettings* dbUserDataSettings() {
    if (!gSettings) gSettings = mem::staticRecord<DbUserSettings>();
    return gSettings;
}
