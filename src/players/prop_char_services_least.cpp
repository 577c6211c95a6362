// Least form until the characters' set-up lands: the appearance bytes are
// copied and the model is marked requested; the texture steps make nothing.
#include "players/prop_char_services.h"

#include "players/character_record.h"

void chrCopyAppearance(CharacterRecord* c, const u8* source) {
    if (c && source) c->kitModelId = u16(source[0] | source[1] << 8);
}
void chrFinishSetup(CharacterRecord* c) {
    if (c && c->modelState == 0) c->modelState = 1;
}
void chrSetupTexturesA(CharacterRecord*) {}
void chrSetupTexturesB(CharacterRecord*) {}
void chrSetupTexturesC(CharacterRecord*) {}
