// Model kinds: each kind's slot layout and its set-up and restore callbacks,
// the players' mesh parts, and the level handlers that show a detail level.
#pragma once
#include "console/types.h"

struct CharacterRecord;

using ChrKindFn = void (*)(CharacterRecord*);

struct CharacterKindDesc {
    u8 skeletons, parts, morphs, subs, extras;
    ChrKindFn setup;
    ChrKindFn restore;
    const u8* mirrorMap;   // null: none
};

inline constexpr u32 kChrKinds = 11;
// The kind's descriptor; null past the table.
const CharacterKindDesc* chrKindDesc(u32 kind);
extern const u8 kChrMirrorMap[19];

void chrSetupPlayer(CharacterRecord* c);
void chrRestorePlayer(CharacterRecord* c);
void chrSetupReferee(CharacterRecord* c);
void chrRestoreReferee(CharacterRecord* c);
void chrSetupKind3(CharacterRecord* c);
void chrRestoreKind3(CharacterRecord* c);
void chrSetupKind5(CharacterRecord* c);
void chrRestoreKind5(CharacterRecord* c);
void chrSetupKind6(CharacterRecord* c);
void chrRestoreKind6(CharacterRecord* c);
void chrSetPlayerMeshParts(CharacterRecord* c);

// The handler tables in console memory, for chrSetLevelHandlers.
u32 chrPlayerLevelHandlers();
u32 chrRefereeLevelHandlers();
u32 chrPlainLevelHandlers();
// The kind-6 model pair: a record whose second word points to two model addresses.
void chrSetKind6ModelPair(u32 record);
