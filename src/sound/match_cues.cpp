/*
 * Dispatches cues through a borrowed table pointer, so the table must stay alive while installed.
 */
#include "sound/match_cues.h"

namespace {
const SndCueTable* gTable = nullptr;
}

void sndSetCueTable(const SndCueTable* table) { gTable = table; }

void sndCallCueHandler(int index) {
    if (!gTable || index < 0 || index >= kSndCueHandlers || !gTable->entry[index]) return;
    gTable->entry[index](index, gTable);
}
