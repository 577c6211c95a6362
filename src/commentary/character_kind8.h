// Character kind 8 (the boots display): its set-up and material callbacks.
#pragma once

struct CharacterRecord;

void chrKind8PartSetup(CharacterRecord* c, int, int);
void chrKind8MaterialSetup(CharacterRecord* c);
