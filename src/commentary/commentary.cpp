#include "commentary/commentary.h"

int cmtReleasePhraseData() { return 1; }
void cmtMatchStartStep() {}
