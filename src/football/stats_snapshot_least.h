// The play statistics' snapshot of the running match, refreshed after a
// situation rebuild. Least form until the play statistics land.
#pragma once

void urecGatherSnapshot();
