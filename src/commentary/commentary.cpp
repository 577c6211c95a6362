#include "commentary/commentary.h"

int cmtReleasePhraseData() { return 1; }
void cmtMatchStartStep() {}

u16 cmtDefaultNameCall(u32, u32) { return 0xffff; }
