// Character model build and per-frame update: shared skeletons, the cache
// buffers, the references a character holds and the character frame task.
#pragma once
#include "console/types.h"

struct CharacterRecord;

void chrBuildSkeletons();
void chrFrameTask();   // task, priority 9
void chrAllocCacheBuffers();   // players/character_pools.cpp
// Drops the character's cache references; freeing 1 also frees entries nobody uses.
void chrReleaseCaches(CharacterRecord* c, int freeing);
void chrMarkDirty(CharacterRecord* c);   // drawn on the next frame without the view test
// The characters' steps of the match load (the scene's light set).
void chrMatchLoadPlayers();
// The players' models linked to their kits and looks, then the kit model, body
// and player model of every requested character acquired.
void chrMatchAcquireAll();
void chrMatchBuildAll();
