// The ad hoc set-up's database reload before the Vuroduz stages: the default
// squads, shirt numbers and base players of the first language data file, so
// that every console plays the stages with the same data.
#pragma once

struct ModAdhocWork;

// One pass: the first starts the load, the later ones poll it. 1 when done.
int mod_adhoc_langdata_step(ModAdhocWork* w);
