// The programme's squads by team slot, the career league's player values and
// the programme record.
#include "competition/mode_blocks.h"
#include "football/squads.h"
#include "overlays/common/mode_roster.h"
#include "overlays/league_prog/league_prog.h"
#include "overlays/league_prog/league_prog_state.h"

namespace {

// A slot without an assigned team stands for the team of its own number: slot 5 is team 5 until
// lpoSetSlotTeam changes it.
u32 teamOfSlot(const LpoState* s, u32 t) { return s->slotTeam[t] ? s->slotTeam[t] - 1u : t; }

// Searches the small value table by id; which picks value 0, 1 or 2. Id 0 is turned away first
// because it marks free entries and would match one.
u32 valueOf(const char* entry, u32 id, u32 which) {
    const LpoState* s = lpoLive(entry);
    if (!s || id == 0) return 0;
    for (u32 i = 0; i < kLpoValuePlayers; ++i)
        if (s->valueIds[i] == id) return s->values[i][which];
    return 0;
}

}  // namespace

u32 lpoUserTeamSlot() {
    const LpoState* s = lpoLive("lpoUserTeamSlot");
    return s ? s->userSlot : 255;
}

u32 lpoSquadSlotPlayerId(u32 t, u32 pos) {
    const LpoState* s = lpoLive("lpoSquadSlotPlayerId");
    if (!s || t >= kLpoTeamSlots || pos >= kSlots) return 0;
    const u32 team = teamOfSlot(s, t);
    // Clubs of the database keep their own squads.
    if (s->slotTeam[t] && (team < kRosterFirstTeam || team >= kRosterFirstTeam + kRosterTeams))
        return dbSquadPlayerId(TeamId(team), pos, 1);
    // Reached by unassigned slots and by teams in the roster's own range; the mask keeps the id to
    // 16 bits.
    return rosterPlayerId(team, pos) & 0xffff;
}

// Entries exist for the first 24 team slots only, so a valid slot such as 30 still gives null.
const u8* lpoSquadEntry(u32 t, u32 entry) {
    const LpoState* s = lpoLive("lpoSquadEntry");
    return s && t < kLpoEntrySlots && entry < kSlots ? s->squadEntries[t][entry] : nullptr;
}

u32 lpoPlayerValueA(u32 id) { return valueOf("lpoPlayerValueA", id, 0); }
u32 lpoPlayerValueB(u32 id) { return valueOf("lpoPlayerValueB", id, 1); }
u32 lpoPlayerValueC(u32 id) { return valueOf("lpoPlayerValueC", id, 2); }

// The career league answers its own players only.
u32 lpoPlayerQuery(u32 id, u32, u32) {
    return lpoLive("lpoPlayerQuery") && id >= kLpoFirstPlayer && id < kLpoFirstPlayer + kLpoPlayers ? 1 : 0;
}

// The programme keeps its record in block B.
u8* lpoProgramRecord() { return lpoLive("lpoProgramRecord") ? mdbProgRecordA() : nullptr; }

void lpoSetUserTeamSlot(u32 t) {
    // A slot out of range becomes 255, which readers take as no user team.
    if (LpoState* s = lpoLive("lpoSetUserTeamSlot")) s->userSlot = u8(t < kLpoTeamSlots ? t : 255);
}

void lpoSetSlotTeam(u32 t, u32 teamId) {
    LpoState* s = lpoLive("lpoSetSlotTeam");
    // 0xffff is refused because adding one would wrap to 0, the mark of an unassigned slot.
    if (s && t < kLpoTeamSlots && teamId < 0xffff) s->slotTeam[t] = u16(teamId + 1);
}

u8* lpoEditSquadEntry(u32 t, u32 entry) {
    LpoState* s = lpoLive("lpoEditSquadEntry");
    return s && t < kLpoEntrySlots && entry < kSlots ? s->squadEntries[t][entry] : nullptr;
}

void lpoSetPlayerValues(u32 id, u16 a, u16 b, u16 c) {
    LpoState* s = lpoLive("lpoSetPlayerValues");
    if (!s || id == 0) return;
    // Takes the player's own entry or the first free one. Entries fill in order and are not freed
    // here, so a known id is met before a free place and is overwritten rather than doubled. With
    // all eight taken, a new player is dropped silently.
    for (u32 i = 0; i < kLpoValuePlayers; ++i)
        if (s->valueIds[i] == id || s->valueIds[i] == 0) {
            // Ids are kept in 16 bits, so a larger one would not be found again.
            s->valueIds[i] = u16(id);
            s->values[i][0] = a;
            s->values[i][1] = b;
            s->values[i][2] = c;
            return;
        }
}
