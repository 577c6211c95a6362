#include "competition/career_squads.h"

#include "competition/career_clubs.h"
#include "football/database.h"

namespace {

u8 slotOfTeam(u32 teamId, u32 slots) {
    for (u32 a = 0; a < slots; ++a)
        if (mdaTeamSlotTeamId(a) == teamId) return u8(a);
    return 255;
}

}  // namespace

u8 mdaSlotOfBaseTeam(u16 teamId) {
    for (u32 a = 0; a < kModeTeamSlots; ++a) {
        const u16 id = mdaTeamSlotTeamId(a);
        if (id != 0xffff && dbBaseTeamId(TeamId(id)) == teamId) return u8(a);
    }
    return 255;
}

u8 mdaSquadOrderIndex(u32 slot, u32 n) {
    const u8* t = mdaTeamSlot(slot);
    return t && n < kSquadSize ? t[kSquadOrderAt + n] : 255;
}

u8* mdaSquadEntry(u32 slot, u32 i) {
    u8* t = mdaTeamSlot(slot);
    return t && i < kSquadSize ? t + kSquadEntriesAt + 24 * i : nullptr;
}

u16 mdaSquadPlayerIdOf(u32 slot, u32 pos) {
    const u8* e = mdaSquadEntry(slot, mdaSquadOrderIndex(slot, pos));
    return e ? rdU16(e) : 0;
}

u16 mdaSquadPlayerId(u32 teamId, u32 pos) { return mdaSquadPlayerIdOf(slotOfTeam(teamId, kModeTeamSlots), pos); }

u8 mdaSquadShirtOfTeam(u32 teamId, u32 pos) {
    const u8 slot = slotOfTeam(teamId, 179);
    const u8* e = mdaSquadEntry(slot, mdaSquadOrderIndex(slot, pos));
    return e ? e[3] : 0;
}

u16 mdaUserTeamPlayerId(u32 teamId, u32 pos, u32 source) {
    if (source != 0 || teamId < 311 || teamId > 316) return 0;
    const u8* e = mdaSquadEntry((teamId + 124) & 0xff, pos);   // 311 and 312 reach slots 179 and 180
    return e ? rdU16(e) : 0;
}
