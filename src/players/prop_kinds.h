// The player models' prop kinds: the figures of kinds 8 and 9 (the group in
// front of the camera, people turned to the actors) and the small pennants
// of kind 10.
#pragma once

#include "console/types.h"

struct PropRecord;

// The object table entry of slot 0 that shows the figures.
inline constexpr u8 kPropFigureEntry = 1;

void kitPropInit8(PropRecord* p, u32 param);
void kitPropInit9(PropRecord* p, u32 param);
void kitPropInit10(PropRecord* p, u32 param);
void kitPropStep9(PropRecord* p);
void kitPropStep10(PropRecord* p);
