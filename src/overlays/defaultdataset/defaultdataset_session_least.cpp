#include "overlays/defaultdataset/defaultdataset_session.h"

// Least form: the boot data set stays in place across a session.
int ddoBuildDefaults(int) { return 1; }
