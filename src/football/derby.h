// The derby level of the coming match (0 none, 1 and 2 derbies), as the
// match rules keep it.
#pragma once

int dbDerbyLevel();
