// The derby level of the coming match (0 none, 1 and 2 derbies). Least form
// until the match conditions keep it: every match is level 0.
#pragma once

int dbDerbyLevel();
