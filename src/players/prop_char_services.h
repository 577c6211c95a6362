// What the stadium's presentation characters ask of the characters: the
// appearance copy, the set-up's end and the texture steps.
#pragma once

#include "console/types.h"

struct CharacterRecord;

void chrCopyAppearance(CharacterRecord* c, const u8* source);
void chrFinishSetup(CharacterRecord* c);
void chrSetupTexturesA(CharacterRecord* c);
void chrSetupTexturesB(CharacterRecord* c);
void chrSetupTexturesC(CharacterRecord* c);
