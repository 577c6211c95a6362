// The career clubs' squad entries one field at a time, the match-up's
// sub-records and the season and header bytes the mode overlay writes. Every
// accessor answers its absent value (0, 255 or null) while block A is refused.
#pragma once

#include "console/types.h"

u32 mdaSquadCount();                                   // filled entries of match slot 1's club
u8 mdaSquadPositionOf(u32 slot, u32 entry);            // 255 when no order entry names it
void mdaSetSquadPlayer(u32 slot, u32 pos, u16 id);     // the id and the slot it is registered for
u8 mdaSquadShirt(u32 slot, u32 pos);
void mdaSetSquadShirt(u32 slot, u32 pos, u8 v);
u16 mdaSquadEntryId(u32 slot, u32 i);
void mdaSetSquadEntryId(u32 slot, u32 i, u16 id);
void mdaSetSquadEntryShirt(u32 slot, u32 i, u8 v);
u8* mdaSquadEntryAt12(u32 slot, u32 i);
u8 mdaSquadEntryNibble12(u32 slot, u32 i);
u8* mdaSquadEntryByte16(u32 slot, u32 i);
// The status bits of the squad entry holding the player, by statistics kind; 0 when none.
u8 mdaSquadPlayerStat(u32 slot, u16 playerId, u32 kind);

u8* mdaSeasonRecord();
u8 mdaSeasonFlag();
void mdaSetSeasonFlag(u8 v);
u8* mdaSeasonSub();

int mdaHeaderFlag14();      // header byte 14 bit 4
u8 mdaHeaderByte49();
u8 mdaHeaderPairByte(u32 n);   // header bytes 5303 and 5304; 0 past them

u8* mdaMatchUpAt2996();
u8* mdaMatchUpRecord54(u32 n);   // null from 32 on
u8* mdaMatchUpRecord24(u32 n);
u8* mdaRecordAt783760();
u8* mdaRecordAt784020();
