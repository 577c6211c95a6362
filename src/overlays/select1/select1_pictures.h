// The set-up scene toolkit's pictures: a picture of a language texture slot
// shown on a layer, or handed back; and the help text of a kind. A shown
// picture is made once; the layouts and sprites of the screens that name it
// (the header, the backdrops) draw it.
#pragma once

#include "console/types.h"

void s1oPictureShow(u32 slot, u32 picture, int layer);
// on 0 hands the picture back; 1 asks for it again (shown on layer 0).
void s1oPictureRequest(u32 slot, u32 picture, int on);
int s1oPictureLayer(u32 slot, u32 picture);   // -1 when it is not shown
int s1oPictureCount();
void s1oPicturesReset();
// The help bar's text of a kind: kinds above 2 are message ids.
const char* s1oHelpText(u32 kind);
