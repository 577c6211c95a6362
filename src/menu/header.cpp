#include "menu/header.h"

// The header's layouts come with the layouts; until then there is none.
void mnHeaderDelete() {}
