#include "football/match_team_data.h"

namespace { int gOptionLevel = 0; }
void mtdSetOptionLevel(int level) { gOptionLevel = level; }
int mtdGetOptionLevel() { return gOptionLevel; }
void lupRebuildForTeam(int, u32) {}
void frmResetSide(int) {}
void frmClearTacticsBytes(int) {}
void frmSetFormationByte(int, u8) {}
void frmSetComControlledBit(int) {}
