#pragma once

// Default data for a network session: 0 at the opening, 1 at the close;
// non-zero once the data are in place.
int ddoBuildDefaults(int phase);
