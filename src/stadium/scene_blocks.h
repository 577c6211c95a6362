// The expanded blocks the stadium scene keeps while it stands, each with the
// bytes it spans so that every reader checks its offsets against them.
// Internal to the stadium folder.
#pragma once

#include "console/types.h"

struct SceneBlock {
    u8* p;
    u32 size;
    explicit operator bool() const { return p != nullptr; }
};

struct SceneBlocks {
    SceneBlock commonTextures, baseTextures, objectModels, effectData, propContainer, variantTextures;
    SceneBlock presetTextures, swapTable, sceneModels, sceneCollision, coldTextures, variantFileTextures;
    SceneBlock propSet;
};

SceneBlocks& stsBlocks();

// Expands member `index` of a scene container of `size` bytes into a new
// block on the scene heap, relocated when asked; an empty block when the
// member is missing, damaged or the heap is full.
SceneBlock stsExpandMember(const u8* file, u32 size, u32 index, bool relocate);
// Expands a whole packed file (the three plain texture files).
SceneBlock stsExpandPacked(const u8* file, u32 size, bool relocate);
void stsFreeBlock(SceneBlock& b);

// Entry `index` of a relocated table block (a count, the table address, then
// addresses): the entry's bytes up to the block end, or an empty block.
SceneBlock stsTableEntry(const SceneBlock& table, u32 index);
u32 stsTableCount(const SceneBlock& table);

// Texture sets that were checked on registration, unregistered by the same rule.
void stsRegisterTextures(const SceneBlock& set);
void stsUnregisterTextures(const SceneBlock& set);
