// Least forms of the ending overlay's scene answers: no condition holds.
#include "overlays/ending/ending_lines_least.h"

int ndoLineCondA() { return 0; }
int ndoLineCondB() { return 0; }
int ndoLineCondC() { return 0; }
int ndoLineCondD() { return 0; }
int ndoLineCondE() { return 0; }
int ndoLineCondF() { return 0; }
int ndoLineCondG() { return 0; }
int ndoLineCondH() { return 0; }
int ndoLineValue() { return 0; }
s32 ndoTeamId() { return -1; }
