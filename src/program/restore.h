// The characters' and the stadium's resources rebuilt after the volatile
// memory comes back.
#pragma once

void sysRestoreCharResources();
