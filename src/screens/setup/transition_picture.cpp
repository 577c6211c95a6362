#include "screens/setup/transition_picture.h"

// The picture the set-up screens cover the screen with between them.
s32 mstTransPicId() { return 20594; }
