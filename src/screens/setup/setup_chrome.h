// The set-up screens' chrome beyond the least forms of setup_services: the
// guide presets, the header style by mode, the cursor stepper, the picture
// tables of the backgrounds and titles, and the mode and stage predicates.
#pragma once

#include "console/types.h"

struct MnBtnGuideEntry;

inline constexpr int kMstGuidePresets = 41;
// The pairs of a preset as it is handed on (flow mode and network session
// applied); the count, -1 for a preset outside 0-40.
int mstGuidePresetPairs(int preset, MnBtnGuideEntry* out);
int mstHeaderStyle();                 // the style mstHeaderSet uses now
int mstCursorStep(u32 bits, int value, int min, int max);
int mstIsBlockBMode();
int mstBackPicId();
int mstTitleTexSlot(int variant);     // -1 outside 0-3
int mstMatchEndFlags(u32* out);       // 1 unless 0x20000 is set
int mstStageKind();
int mstEarlyStage();
