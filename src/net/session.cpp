/*
 * Gives flow modes 16 and 19 empty bodies that return at once.
 */
#include "net/session.h"

void sessFlowMode16() {}
void sessFlowMode19() {}
