// Detail levels of the character models: the threshold table and the choice
// of a character's level from its detail measure, applied through its kind's
// level handlers.
#pragma once
#include "console/types.h"

struct CharacterRecord;

inline constexpr u32 kChrDetailLevels = 6;
// The six thresholds (0.056 .. 5.6) in console memory, for chrSetLevelTable.
u32 chrDetailThresholds();
// Chooses and applies the level; 0 when the character is nearer than the
// camera's near limit (not drawn this frame), else 1.
int chrSelectLevel(CharacterRecord* c);
