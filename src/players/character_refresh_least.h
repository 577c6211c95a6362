// Character calls of the attract demonstration. Least forms until the
// character builds come: nothing is shared or refreshed yet.
#pragma once

void chrReleaseShared();
void chrRefreshAll();
