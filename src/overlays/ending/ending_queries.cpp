/*
 * Answers the voice and crowd queries with 0: nothing is asked.
 */
#include "overlays/ending/ending_queries.h"

int ndoQueryVoice() { return 0; }
int ndoQueryCrowdA() { return 0; }
int ndoQueryCrowdB() { return 0; }
int ndoQueryCrowdC() { return 0; }
