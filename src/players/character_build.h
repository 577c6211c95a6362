// The character model build: an instance laid out by the character's kind,
// its part slots filled from its kit model entry, its skeletons and first
// pose, then the kind's set-up and restore.
#pragma once

struct CharacterRecord;

// 1 when built; 0 while one of the character's cache entries is not ready.
int chrBuildModel(CharacterRecord* c);
void chrBuildModelAll();
void chrRebuildModel(CharacterRecord* c);
void chrRestoreKind(CharacterRecord* c);
