// Least form of the kick triggers' lost-pass wait until they are built; the
// built one replaces it.
#include "commentary/scheduler.h"

__attribute__((weak)) int cmtPassLostWait(CommentaryTask*) { return 0; }
