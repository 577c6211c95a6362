/*
 * Holds one shared word that its setter stores as given.
 */
#include "sound/misc/adhoc_envset_flag.h"

namespace { s32 gUpdated = 0; }

int adhoc_envset_is_updated() { return gUpdated; }
void adhoc_envset_set_updated(int value) { gUpdated = value; }
void adhoc_envset_idle() {}
