// The menu model display's character kinds 4, 9 and 10: set-up and restore.
#pragma once

struct CharacterRecord;

void mmsSetupKind4(CharacterRecord* c);
void mmsRestoreKind4(CharacterRecord* c);
void mmsSetupKind9(CharacterRecord* c);
void mmsRestoreKind9(CharacterRecord* c);
