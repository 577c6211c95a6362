#include "sound/menu_stream_flag.h"

// No menu music stream is played yet, so none is ever active.
int sdirFlagSet() { return 0; }
