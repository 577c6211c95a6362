// Set-up overlay select1 (overlay 26, area 3): its side of the attract
// demonstration.
#pragma once

#include "console/types.h"

inline constexpr s32 kS1oOverlay = 26;
inline constexpr s32 kS1oArea = 3;

void s1oAttractBegin();
void s1oAttractLoad();
void s1oAttractLoaded();
void s1oAttractChoose(s32 count);
void s1oAttractLoadMore();
void s1oAttractRelease();
