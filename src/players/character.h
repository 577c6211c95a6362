// Character model build and per-frame update: the caches a character holds,
// the cache buffers and the character frame task.
#pragma once
#include "console/types.h"

struct CharacterRecord;

void chrFrameTask();   // task, priority 9
// The instance placed as the frame task places it, from the position block and the facing.
void chrPlaceInstance(CharacterRecord* c);
void chrAllocCacheBuffers();   // players/character_pools.cpp
void chrAcquireCaches(CharacterRecord* c);
// Drops the character's cache references; freeing 1 also frees entries nobody uses.
void chrReleaseCaches(CharacterRecord* c, int freeing);
// The characters' steps of the match load (the scene's light set).
void chrMatchLoadPlayers();
// The players' models linked to their kits and looks, their body shapes, then
// the caches of every requested character acquired.
void chrMatchAcquireAll();
// Once the loads are done: every model built, then the kinds' bindings.
void chrMatchBuildAll();
// The match unloads: the kits, scene objects and sheets still to come in play are given up.
void chrMatchWorkEnd();
// The camera factor of the shadows: 1 for a camera low or pitched down, less above.
f32 chrCameraShadowFactor();
