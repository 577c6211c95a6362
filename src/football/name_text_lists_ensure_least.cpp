#include "football/name_text_lists.h"

// The club and player name lists come with the saves; until then there is
// nothing to build.
void ntxEnsureListA() {}
void ntxEnsureListB() {}
