// What the stadium's presentation characters ask of the characters: the
// appearance copy, the three cache steps that bring their models and pictures
// (the kit model; the body and its skin; the player model and its face) and
// the model build once those have arrived.
#pragma once

#include "console/types.h"

struct CharacterRecord;

// The source's two bytes are the kit model id.
void chrCopyAppearance(CharacterRecord* c, const u8* source);
void chrSetupTexturesA(CharacterRecord* c);   // the kit model entry
void chrSetupTexturesB(CharacterRecord* c);   // the body entry
void chrSetupTexturesC(CharacterRecord* c);   // the player model entry
// 1 when the model is built (the kind's set-up has run); 0 while an entry is not ready.
int chrFinishSetup(CharacterRecord* c);
