/*
 * Remembers the latest requested value for reading back, 0 before any request.
 */
#include "overlays/title/title_request.h"

namespace {
int gLast = 0;
}

void ttoRequest(int value) { gLast = value; }
int ttoLastRequest() { return gLast; }
