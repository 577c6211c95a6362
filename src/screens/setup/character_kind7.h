// Character kind 7 of the set-up screens: its set-up and restore callbacks.
#pragma once

struct CharacterRecord;

void chrKind7Setup(CharacterRecord* c);
void chrKind7Restore(CharacterRecord* c);
