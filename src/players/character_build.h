// The character model build: an instance laid out by the character's kind,
// its part slots filled from its kit model entry, its skeletons and first
// pose, then the kind's set-up and restore.
#pragma once

struct CharacterRecord;
struct Vec4;

// 1 when built; 0 while one of the character's cache entries is not ready.
int chrBuildModel(CharacterRecord* c);
void chrBuildModelAll();
void chrRebuildModel(CharacterRecord* c);
void chrRestoreKind(CharacterRecord* c);
void chrRestoreKindData();
// Hidden 0, refresh 1: drawn on the next frame without the view test.
void chrMarkDirty(CharacterRecord* c);
void chrMarkAllDirty();
// The joint scale table the body shape writes (19 rows of four).
const Vec4* chrJointScales(CharacterRecord* c);
