// The menu themes' tint of the last 16 palette entries of the menu parts
// texture, from an untinted copy saved beforehand.
#pragma once

#include "console/types.h"

inline constexpr u32 kUiTintTexture = 20047;

void uiSavePalette();
void uiTintPalette(int index);
void uiTintColor(int index, u8* out);  // 4 bytes: red, green, blue, alpha
int uiPaletteSaved();                  // 1 once a reference was saved
