// Least form until the character model build lands: no skeletons or cache
// buffers yet, no references to drop; the frame task runs the visibility pass.
#include "players/character.h"

#include "players/character_record.h"

void chrBuildSkeletons() {}
void chrAllocCacheBuffers() {}
void chrReleaseCaches(CharacterRecord*, int) {}
void chrMarkDirty(CharacterRecord* c) {
    if (c) c->refresh = 1;
}
void chrFrameTask() { chrUpdateVisibility(); }
