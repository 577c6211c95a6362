// What the now-loading panels of a match compute before they draw: the hold
// of a panel from its enter value, the cup round's text from the bracket,
// the standings card's clamped numbers and cross-table cells, and the squad
// list's available players.
#pragma once

#include "console/types.h"
#include "screens/misc/loading_panels.h"   // ldpHoldLimit

// The round text's entry (0-7 of the round messages, 8 none) of a knock-out
// round w of n entrants; slotFlag marks the bracket's extra slot.
s32 ldpKnockoutRound(s32 w, s32 n, int slotFlag);

// A card number: the value clamped to [-max, max] ("%d" or "%2d").
void cardNumberText(s32 value, s32 max, bool wide, char* out, u32 size);

// A cross-table cell from the two legs' result texts (null or empty: none),
// cut at a character boundary to fit 16 bytes; an empty cell is " ".
void cardCellText(const char* first, const char* second, bool twoLegs, char out[16]);

// The squad's available players: for squad indices 0..min(n, 23)-1, the
// player slot of the order byte; listed (+212 non-zero) and not empty (+20
// not 1). listed/empty are indexed by player slot (32 entries). Gives the count.
u32 ldpSquadAvailable(const u8* order, u32 n, const u8* listed, const u8* empty, u32 out[23]);

// The loading panels' round and group texts (valid until the next call; " "
// when the match has none).
const char* ldpRoundText();
const char* ldpRoundNumberText();
char* ldpGroupText(char* out, u32 size);
