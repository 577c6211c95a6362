// Body shape: a character's widths, head scales and joint scales from its looks.
#pragma once

struct CharacterRecord;

void chrUpdateBodyShape(CharacterRecord* c);
void chrUpdateBodyShapeAll();
