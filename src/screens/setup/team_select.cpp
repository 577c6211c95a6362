// The team select's state and input: categories, the two panes, marks and
// the accessors the set-up overlays and the network exchange use.
#include "screens/setup/team_select.h"

#include "competition/career_record.h"
#include "football/teams.h"
#include "football/unlock_fields.h"
#include "football/user_data.h"
#include "gfx2d/message_files.h"
#include "overlays/select1/select1_scene.h"
#include "players/special_match.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/sys_utils.h"
#include "screens/setup/menu_state.h"
#include "sound/sound_front.h"

#include <cstdio>
#include <cstring>

namespace {

// The id that marks an empty slot, 65535 or 144. Slots are filled with the value current at that
// time and slotEmpty compares with the present one, so Mn_Ts_SetEmptyKind has to come before the
// categories are filled.
u32 gEmptyTeam = 65535;
// One row per pad, one byte per event. Mn_Ts_PadStep does not clear them after use, so a press
// stays until Mn_Ts_ClearPad and would count again in the next step.
u8 gPadFlags[8][8];
s32 gNetWords[16];

bool specialKind125() {
    const u8 a = mmsGetSpecialFlagA();
    return a == 1 || a == 2 || a == 5;
}
bool careerFlag() { return mdaCareerPlayerFlag() != 0; }
bool mode13Plain() { return gwbGameMode() == GAME_MODE_CAREER && !careerFlag(); }

bool emptyId(u32 t) { return t == gEmptyTeam || t == 65535 || t == 144; }
// A slot out of range counts as empty, which keeps the index from reaching team.
bool slotEmpty(const MnTsCategory& c, int s) { return s < 0 || s >= kTsSlots || c.team[s] == gEmptyTeam; }
bool catUsed(const MnTsWork* w, int c) { return c >= 0 && c < kTsCategories && w->cat[c].word != -1; }
// One team alone: decided from the category pane.
bool singleTeam(const MnTsWork* w, int c) {
    // With slot 1 empty the category counts as one team; forced sends it to the team pane all the
    // same, except when slot 0 holds the placeholder team.
    return (slotEmpty(w->cat[c], 1) && !w->forced) || w->cat[c].team[0] == kTsPlaceholderTeam;
}
bool anyMarked(const MnTsWork* w) {
    for (const MnTsCategory& c : w->cat)
        for (u32 m : c.mark)
            if (m) return true;
    return false;
}
// Skipped on the team pane's category steps.
bool teamPaneSkips(const MnTsWork* w, int c) {
    const MnTsCategory& k = w->cat[c];
    if (k.word == -1 || slotEmpty(k, 1)) return true;
    return w->forced && slotEmpty(k, 0) && k.team[0] != kTsPlaceholderTeam;
}

// Writes up to 1024 bytes with the closing zero, so out must be that large; null text gives an
// empty string.
void copyName(char* out, const char* text) {
    std::snprintf(out, 1024, "%s", text ? text : "");
}

// Keeps slot, column and row together: with five columns slot 7 is column 2 of row 1. On the
// category pane column and row describe the category instead, so callers there set them again
// afterwards.
void setCursorSlot(MnTsCursor& c, int slot) {
    c.slot = slot;
    c.column = slot % kTsColumns;
    c.row = slot / kTsColumns;
}

// Replaces category n with the ids first to last, both included, and clears its marks. 20 to 31
// takes slots 0 to 11; slots beyond stay empty and ids that do not fit in kTsSlots are dropped.
void fillRange(MnTsWork* w, int n, u32 first, u32 last, const char* name, s32 word) {
    MnTsCategory& c = w->cat[n];
    for (u32& t : c.team) t = gEmptyTeam;
    for (u32& m : c.mark) m = 0;
    int s = 0;
    for (u32 t = first; t <= last && s < kTsSlots; ++t) c.team[s++] = t;
    copyName(c.name, name);
    c.word = word;
}

void addTeam(MnTsWork* w, int n, u32 team) {
    MnTsCategory& c = w->cat[n];
    for (u32& t : c.team)
        if (t == gEmptyTeam) {
            t = team;
            return;
        }
}

// Counts the groups, categories 0 to 4, 5 to 14 and 15 to 19, that have a used category; the break
// keeps a group from counting twice. League mode and the special kinds force 1, which closes the
// category pane in Mn_Ts_SetSideSel.
void countGroups(MnTsWork* w) {
    int n = 0;
    const int bounds[4] = {0, 5, 15, 20};
    for (int g = 0; g < 3; ++g)
        for (int c = bounds[g]; c < bounds[g + 1]; ++c)
            if (catUsed(w, c)) {
                n++;
                break;
            }
    if (gwbGameMode() == GAME_MODE_LEAGUE || specialKind125()) n = 1;
    w->groupsInUse = n;
}

MnTsCursor& cur(MnTsWork* w) { return w->cursor[w->player & 1]; }
const MnTsCursor& cur(const MnTsWork* w) { return w->cursor[w->player & 1]; }

// Keeps a pair marked and unmarked together, for special flag A at 2 only.
void markPartner(MnTsWork* w, u32 team, u32 mark) {
    if (mmsGetSpecialFlagA() != 2) return;
    int c, s;
    if (Mn_Ts_FindPartner(w, team, &c, &s)) w->cat[c].mark[s] = mark;
}

const char* msgOr(u32 id, const char* fallback) {
    const char* t = msgGetText(id);
    return t ? t : fallback;
}

}  // namespace

void Mn_Ts_SetEmptyKind(int kind) { gEmptyTeam = kind == 1 ? 144 : 65535; }
u32 Mn_Ts_EmptyTeam() { return gEmptyTeam; }

int Mn_Ts_GroupOf(int c) { return c < 0 ? 255 : c < 5 ? 0 : c < 15 ? 1 : c < 20 ? 2 : 255; }

// Sets how far the team pane's category steps go before they wrap: 8 for the special kinds, 5 for
// the plain career unless flag B is 1, and 20 otherwise.
int Mn_Ts_CategoryCount() {
    if (specialKind125()) return 8;
    if (mmsGetSpecialFlagB() == 1 || gwbGameMode() != GAME_MODE_CAREER || careerFlag()) return 20;
    return 5;
}

int Mn_Ts_SetCategory(MnTsWork* w, int n, const MnTsCategoryRecord* r) {
    if (!w || !r || n < 0 || n >= kTsCategories) return 0;
    MnTsCategory& c = w->cat[n];
    std::memcpy(c.team, r->team, sizeof c.team);
    for (u32& m : c.mark) m = 0;
    std::memcpy(c.name, r->name, sizeof c.name);
    // The copied record's name may fill the array without a zero, so the last byte is forced.
    c.name[1023] = 0;
    c.word = r->word;
    countGroups(w);
    w->redraw = 1;
    return 1;
}

// Fills the categories for the kinds asked for and leaves the rest untouched. Special kinds, flag
// B at 1 and the plain career write clubs from category 0 on, over nationals from the same call;
// elsewhere clubs take 5 to 12.
void Mn_Ts_FillCategories(MnTsWork* w, int nationals, int unlockables, int clubs) {
    if (!w) return;
    if (flowGetMode(0) == 17) unlockables = clubs = 0;
    if (nationals) {
        static constexpr u32 kFirst[5] = {0, 20, 32, 40, 52}, kLast[5] = {19, 31, 39, 51, 59};
        static constexpr u32 kName[5] = {0x66007D, 0x66007E, 0x66007F, 0x660080, 0x660081};
        static constexpr s32 kIcon[5] = {0x4EDE, 0x4EDD, 0x4EDA, 0x4EDB, 0x4EDC};
        for (int c = 0; c < 5; ++c) fillRange(w, c, kFirst[c], kLast[c], msgOr(kName[c], "NATIONALS"), kIcon[c]);
        if (unlockables) {
            // Unlocked teams go behind the fixed ids: categories 1 and 3 each start with 12 teams,
            // so the first one added lands in slot 12.
            for (u16 t = 60; t <= 64; ++t)
                if (unlNationalTeamUnlocked(t)) addTeam(w, 1, t);
            for (u16 t = 65; t <= 66; ++t)
                if (unlNationalTeamUnlocked(t)) addTeam(w, 3, t);
        }
        copyName(w->line[0], msgOr(0x6C006E, ""));
        copyName(w->lineBackup[0], w->line[0]);
    }
    // The first club id of the set chosen below, where the cursor starts when only clubs are
    // filled.
    u32 clubTeam = 67;
    if (clubs) {
        auto league = [](u32 id) {
            const char* n = dbLeagueNameImpl(id, 1);
            return n ? n : "";
        };
        static constexpr u32 kClubFirst[5] = {67, 87, 107, 127, 145}, kClubLast[5] = {86, 106, 126, 144, 164};
        static constexpr u32 kLeague[5] = {1, 2, 4, 5, 6};
        if (specialKind125()) {
            fillRange(w, 0, 331, 349, msgOr(0x6600D4, ""), 0);
            for (int c = 0; c < 5; ++c) fillRange(w, c + 1, kClubFirst[c], kClubLast[c], league(kLeague[c]), 0);
            fillRange(w, 6, 165, 184, msgOr(0x660095, ""), 0);
            fillRange(w, 7, 185, 201, msgOr(0x660096, ""), 0);
            clubTeam = 331;
        } else if (mmsGetSpecialFlagB() == 1) {
            fillRange(w, 0, 242, 261, msgOr(0x6600F2, ""), 0);
            fillRange(w, 1, 262, 279, msgOr(0x6600F2, ""), 0);
            clubTeam = 242;
        } else if (mode13Plain()) {
            static constexpr s32 kIcon[5] = {0x4EDF, 0x4EE0, 0x4EE2, 0x4EE3, 0x4EE4};
            for (int c = 0; c < 5; ++c) fillRange(w, c, kClubFirst[c], kClubLast[c], league(kLeague[c]), kIcon[c]);
        } else {
            static constexpr s32 kIcon[8] = {0x4EDF, 0x4EE0, 0x4EE2, 0x4EE3, 0x4EE4, 0x4EE5, 0x4EE6, 0x4EE7};
            for (int c = 0; c < 5; ++c) fillRange(w, c + 5, kClubFirst[c], kClubLast[c], league(kLeague[c]), kIcon[c]);
            fillRange(w, 10, 165, 184, msgOr(0x660095, ""), kIcon[5]);
            fillRange(w, 11, 185, 197, msgOr(0x660096, ""), kIcon[6]);
            fillRange(w, 12, 198, 201, msgOr(0x6600AC, ""), kIcon[7]);
        }
        copyName(w->line[1], msgOr(0x6C006F, ""));
        copyName(w->lineBackup[1], w->line[1]);
    }
    countGroups(w);
    // With just one kind filled the screen opens on its first team. Mn_Ts_FindTeam may switch pane
    // to 0 for a category with a single team, so pane is set again after it.
    if ((nationals != 0) != (clubs != 0) && flowGetMode(0) != 17) {
        w->pane = 1;
        Mn_Ts_FindTeam(w, 0, nationals ? 0 : clubTeam);
        w->pane = 1;
    }
    w->redraw = 1;
}

int Mn_Ts_HasTeam(const MnTsWork* w, u32 team) {
    if (!w) return 0;
    for (const MnTsCategory& c : w->cat)
        for (u32 t : c.team)
            if (t == team && !emptyId(team)) return 1;
    return 0;
}

// Puts a player's cursor on the first match, by category and then slot. An empty id or no match
// gives 0 and changes nothing. group and pane are shared, so they move for both players.
int Mn_Ts_FindTeam(MnTsWork* w, int player, u32 team) {
    if (!w || player < 0 || player > 1 || emptyId(team)) return 0;
    for (int c = 0; c < kTsCategories; ++c)
        for (int s = 0; s < kTsSlots; ++s) {
            if (w->cat[c].team[s] != team) continue;
            MnTsCursor& k = w->cursor[player];
            k.category = c;
            setCursorSlot(k, s);
            w->group = Mn_Ts_GroupOf(c);
            w->pane = (slotEmpty(w->cat[c], 1) && !w->forced) || team == kTsPlaceholderTeam ? 0 : 1;
            // On the category pane column and row must name the category: 7 gives column 2, row 1.
            if (w->pane == 0) {
                k.column = c % kTsColumns;
                k.row = c / kTsColumns;
            }
            w->redraw = 1;
            return 1;
        }
    return 0;
}

// Looks for the paired club and returns 1 with its category and slot, either of which may be
// passed as null. A team with no pair, or that is its own, gives 0; that includes ids above
// 0xffff, which are not looked up.
int Mn_Ts_FindPartner(const MnTsWork* w, u32 team, int* category, int* slot) {
    if (!w) return 0;
    const u32 partner = team > 0xffff ? team : dbClubPairId(TeamId(team), 0);
    if (partner == 65535 || partner == team) return 0;
    for (int c = 0; c < 8; ++c)
        for (int s = 0; s < kTsSlots; ++s)
            if (w->cat[c].team[s] == partner) {
                if (category) *category = c;
                if (slot) *slot = s;
                return 1;
            }
    return 0;
}

// Marks the team in each place it appears, unlike markPartner, which stops at the first match.
void Mn_Ts_MarkTeam(MnTsWork* w, u32 team, u32 mark) {
    if (!w) return;
    for (MnTsCategory& c : w->cat)
        for (int s = 0; s < kTsSlots; ++s)
            if (c.team[s] == team) c.mark[s] = mark;
    w->redraw = 1;
}

void Mn_Ts_MarkAll(MnTsWork* w, u32 mark) {
    if (!w) return;
    for (MnTsCategory& c : w->cat)
        for (int s = 0; s < kTsSlots; ++s)
            if (!slotEmpty(c, s)) c.mark[s] = mark;
    w->redraw = 1;
}

// --- accessors ---------------------------------------------------------------

int Mn_Ts_GetSideSel(const MnTsWork* w) { return w ? w->pane : 0; }
// A lone group has no category pane, so pane 0 is refused with 0. Setting the pane it already has
// returns 1 without a redraw.
int Mn_Ts_SetSideSel(MnTsWork* w, int pane) {
    if (!w) return 0;
    if (w->groupsInUse == 1 && pane == 0) return 0;
    if (w->pane != (pane ? 1 : 0)) w->redraw = 1;
    w->pane = pane ? 1 : 0;
    return 1;
}
int Mn_Ts_GetEdge(const MnTsWork* w) { return w ? w->edge : 0; }
int Mn_Ts_GetGroup(const MnTsWork* w) { return w ? w->group : 255; }
int Mn_Ts_GetCursorValue(const MnTsWork* w) { return !w ? 0 : w->pane ? cur(w).slot : cur(w).category; }
int Mn_Ts_GetCursorWord(const MnTsWork* w) { return w ? cur(w).category : 0; }
u32 Mn_Ts_GetSlotTeam(const MnTsWork* w) {
    if (!w) return gEmptyTeam;
    const MnTsCursor& k = cur(w);
    if (k.category < 0 || k.category >= kTsCategories || k.slot < 0 || k.slot >= kTsSlots) return gEmptyTeam;
    return w->cat[k.category].team[k.slot];
}
int Mn_Ts_IsShown(const MnTsWork* w) { return w ? w->shown : 0; }
void Mn_Ts_SetShown(MnTsWork* w, int on) {
    if (w && w->shown != (on ? 1 : 0)) {
        w->shown = on ? 1 : 0;
        w->redraw = 1;
    }
}
// Switching off puts the three lines back from their backups, which Mn_Ts_SetLine writes along
// with the line itself.
void Mn_Ts_SetFlagA(MnTsWork* w, int on) {
    if (!w) return;
    w->flagA = on ? 1 : 0;
    if (!w->flagA)
        for (int i = 0; i < 3; ++i) std::memcpy(w->line[i], w->lineBackup[i], sizeof w->line[i]);
    w->redraw = 1;
}
void Mn_Ts_SetFlagB(MnTsWork* w, int on) {
    if (w) w->flagB = on ? 1 : 0, w->redraw = 1;
}
void Mn_Ts_SetFlagC(MnTsWork* w, int on) {
    if (w) w->flagC = on ? 1 : 0;
}
void Mn_Ts_Redraw(MnTsWork* w) {
    if (w) w->redraw = 1;
}
void Mn_Ts_SetCursorWord(MnTsWork* w, int lock) {
    if (w) cur(w).lock = lock;
}
void Mn_Ts_SetPlayerWord(MnTsWork* w, int player, int value) {
    if (!w || player < 0 || player > 1) return;
    w->cursor[player].decided = value;
    w->redraw = 1;
}
void Mn_Ts_SetPlayer(MnTsWork* w, int player) {
    if (!w || player < 0 || player > 1) return;
    w->player = player;
    w->redraw = 1;
}
void Mn_Ts_SetLine(MnTsWork* w, int n, const char* text) {
    if (!w || n < 0 || n > 2) return;
    copyName(w->line[n], text);
    copyName(w->lineBackup[n], text);
    w->redraw = 1;
}
int Mn_Ts_SetCursor(MnTsWork* w, int category, int slot) {
    if (!w || category < 0 || category >= kTsCategories || slot < 0 || slot >= kTsSlots) return 0;
    MnTsCursor& k = cur(w);
    k.category = category;
    setCursorSlot(k, slot);
    w->group = Mn_Ts_GroupOf(category);
    w->redraw = 1;
    return 1;
}
void Mn_Ts_SetColors(MnTsWork* w, const u8* colours) {
    if (!w || !colours) return;
    std::memcpy(w->colour, colours, 8);
    w->coloursSet = 1;
    w->redraw = 1;
}

void Mn_Ts_ClearPad(int pad) {
    if (pad >= 0 && pad < 8) std::memset(gPadFlags[pad], 0, sizeof gPadFlags[pad]);
}
void Mn_Ts_SetPadFlag(int pad, int flag) {
    if (pad >= 0 && pad < 8 && flag >= 0 && flag < 8) gPadFlags[pad][flag] = 1;
}
namespace {
// The event goes to the pad named in the work, not to the handler's own first argument.
int setFlag(void* work, int flag) {
    const MnTsWork* w = static_cast<const MnTsWork*>(work);
    if (w) Mn_Ts_SetPadFlag(w->pad, flag);
    return 0;
}
}  // namespace
int Mn_Ts_PadUp(int, void* w, int) { return setFlag(w, TS_EV_UP); }
int Mn_Ts_PadDown(int, void* w, int) { return setFlag(w, TS_EV_DOWN); }
int Mn_Ts_PadRight(int, void* w, int) { return setFlag(w, TS_EV_RIGHT); }
int Mn_Ts_PadLeft(int, void* w, int) { return setFlag(w, TS_EV_LEFT); }
int Mn_Ts_PadDecide(int, void* w, int) { return setFlag(w, TS_EV_DECIDE); }
int Mn_Ts_PadCancel(int, void* w, int) { return setFlag(w, TS_EV_CANCEL); }
int Mn_Ts_PadPrevCategory(int, void* w, int) { return setFlag(w, TS_EV_PREV_CAT); }
int Mn_Ts_PadNextCategory(int, void* w, int) { return setFlag(w, TS_EV_NEXT_CAT); }
s32 Mn_Ts_NetWord(int n) { return n >= 0 && n < 16 ? gNetWords[n] : 0; }
int Mn_Ts_NetCount() { return 16; }

// --- moves ---------------------------------------------------------------

int Mn_Ts_SkipEmpty(MnTsWork* w, int direction) {
    if (!w) return 0;
    MnTsCursor& k = cur(w);
    if (k.category < 0 || k.category >= kTsCategories) return 0;
    const MnTsCategory& c = w->cat[k.category];
    if (!slotEmpty(c, k.slot)) return 0;
    const int step = direction < 0 ? -1 : 1;
    for (int n = 1; n < kTsSlots; ++n) {
        // Adding kTsSlots keeps the remainder from going negative: from slot 0 one step back is
        // the last slot.
        const int s = (k.slot + step * n + kTsSlots) % kTsSlots;
        if (!slotEmpty(c, s)) {
            setCursorSlot(k, s);
            return 1;
        }
    }
    return 0;
}

namespace {

int teamPaneStep(MnTsWork* w, const u8* f) {
    // Handles one event a call, in the order category step, move, decide, cancel. Returns 0 for
    // nothing to report, 1 for a mark taken back, 2 for a team decided and 3 for leaving.
    MnTsCursor& k = cur(w);
    const int count = Mn_Ts_CategoryCount();
    if (f[TS_EV_PREV_CAT] || f[TS_EV_NEXT_CAT]) {
        const int step = f[TS_EV_NEXT_CAT] ? 1 : -1;
        int c = k.category;
        for (int n = 0; n < count; ++n) {
            c = (c + step + count) % count;
            if (!teamPaneSkips(w, c)) break;
        }
        if (c != k.category && !teamPaneSkips(w, c)) {
            k.category = c;
            w->group = Mn_Ts_GroupOf(c);
            // Back to the last team of the row when the slot is empty there.
            const MnTsCategory& cat = w->cat[c];
            if (slotEmpty(cat, k.slot)) {
                // On row 1 this tries slot 9 down to 5, then slot 0 for a row with no team;
                // Mn_Ts_SkipEmpty covers an empty slot 0.
                int s = k.row * kTsColumns + kTsColumns - 1;
                while (s > k.row * kTsColumns && slotEmpty(cat, s)) --s;
                if (slotEmpty(cat, s)) s = 0;
                setCursorSlot(k, s);
                Mn_Ts_SkipEmpty(w, -1);
            }
            SD_call(kSoundMenuChange);
            w->redraw = 1;
        }
        return 0;
    }
    const MnTsCategory& cat = w->cat[k.category];
    int to = -1, edge = 0;
    if (f[TS_EV_UP] || f[TS_EV_DOWN]) {
        const int step = f[TS_EV_DOWN] ? kTsColumns : -kTsColumns;
        int s = k.slot;
        // Three tries reach the other rows of the column. Going up from slot 2 gives -3, which
        // wraps to 17 with edge 1; passing the bottom sets edge 2.
        for (int n = 0; n < kTsRows - 1; ++n) {
            const int raw = s + step;
            if (raw < 0) edge = 1;
            if (raw >= kTsSlots) edge = 2;
            s = (raw + kTsSlots) % kTsSlots;
            if (!slotEmpty(cat, s)) {
                to = s;
                break;
            }
        }
    } else if (f[TS_EV_RIGHT] || f[TS_EV_LEFT]) {
        // Sideways moves wrap within the row and leave edge at 0: right from column 4 is column 0.
        const int step = f[TS_EV_RIGHT] ? 1 : -1, rowStart = k.row * kTsColumns;
        for (int n = 1; n < kTsColumns; ++n) {
            const int s = rowStart + (k.column + step * n + kTsColumns) % kTsColumns;
            if (!slotEmpty(cat, s)) {
                to = s;
                break;
            }
        }
    }
    // edge is stored only with a real move. With no other team to go to, a decide or cancel in the
    // same call still gets its turn.
    if (to >= 0 && to != k.slot) {
        setCursorSlot(k, to);
        w->edge = edge;
        SD_call(kSoundMenuCursor);
        w->redraw = 1;
        return 0;
    }
    const u32 team = cat.team[k.slot];
    u32& mark = w->cat[k.category].mark[k.slot];
    if (f[TS_EV_DECIDE]) {
        if (mark == 0 && !slotEmpty(cat, k.slot)) {
            mark = 1;
            markPartner(w, team, 1);
            SD_call(kSoundMenuDecide);
            w->redraw = 1;
            return 2;
        }
        SD_call(kSoundMenuRefused);
        return 0;
    }
    if (!f[TS_EV_CANCEL]) return 0;
    auto backToCategories = [&]() {
        // setCursorSlot writes column and row from the slot, so the category's values have to
        // follow it.
        setCursorSlot(k, 0);
        k.column = k.category % kTsColumns;
        k.row = k.category / kTsColumns;
        w->pane = 0;
        w->redraw = 1;
    };
    // Mark 2 is not taken off by cancel; the user can only go back to the categories, and is
    // refused when a lone group leaves none to go back to.
    if (mark == 2) {
        if (w->groupsInUse > 1 || gEmptyTeam == 144) {
            backToCategories();
            SD_call(kSoundMenuCancel);
        } else {
            SD_call(kSoundMenuRefused);
        }
        return 0;
    }
    if (mark == 1) {
        mark = 0;
        markPartner(w, team, 0);
        SD_call(kSoundMenuCancel);
        w->redraw = 1;
        return 1;
    }
    if (gwbGameMode() == 16) {
        SD_call(kSoundMenuCancel);
        return 0;
    }
    if ((mstMenuScreen() == 3 || mmsGetSpecialFlagB() == 3) && sysIsNetSession()) return 0;
    // With no category pane to return to, or in the plain career, cancel leaves the screen, but
    // only when no team is marked.
    if ((w->groupsInUse == 1 && gEmptyTeam == 65535) || mode13Plain()) {
        if (anyMarked(w)) {
            SD_call(kSoundMenuRefused);
            return 0;
        }
        if (flowGetMode(0) == 3 && s1oTeamSelectLeaveCheck()) {
            SD_call(kSoundMenuRefused);
            return 3;
        }
        if (flowGetMode(0) == 17) {
            backToCategories();
            return 0;
        }
        SD_call(kSoundMenuCancel);
        return 3;
    }
    backToCategories();
    SD_call(kSoundMenuCancel);
    return 0;
}

// The first used category of row (v / 5) in the current column's search order.
int searchRow(const MnTsWork* w, int v, int column) {
    // One row of the table for each cursor column, nearest neighbours first: column 2 tries 2, 3,
    // 1, 4, 0. A result of -1 means the row has no used category, and column has to be 0 to 4.
    static constexpr int kOrder[5][5] = {{0, 1, 2, 3, 4}, {1, 2, 0, 3, 4}, {2, 3, 1, 4, 0}, {3, 4, 2, 1, 0}, {4, 3, 2, 1, 0}};
    const int row = v / kTsColumns;
    for (int i = 0; i < kTsColumns; ++i) {
        const int c = row * kTsColumns + kOrder[column][i];
        if (catUsed(w, c)) return c;
    }
    return -1;
}

bool groupUsed(const MnTsWork* w, int g) {
    for (int c = 0; c < kTsCategories; ++c)
        if (Mn_Ts_GroupOf(c) == g && catUsed(w, c)) return true;
    return false;
}

// Returns the same codes as teamPaneStep. Moves go over categories in use, and a category with one
// team is decided here without opening the team pane.
int categoryPaneStep(MnTsWork* w, const u8* f) {
    MnTsCursor& k = cur(w);
    const int from = k.category;
    int to = -1, edge = 0;
    if (f[TS_EV_RIGHT] || f[TS_EV_LEFT]) {
        const int step = f[TS_EV_RIGHT] ? 1 : -1;
        int col = k.column;
        for (int n = 0; n < kTsColumns - 1; ++n) {
            const int raw = col + step;
            if (raw > 4) edge = 4;
            if (raw < 0) edge = 3;
            col = (raw + kTsColumns) % kTsColumns;
            if (catUsed(w, col + kTsColumns * k.row)) {
                to = col + kTsColumns * k.row;
                break;
            }
        }
        if (to >= 0) k.column = to % kTsColumns;
    } else if (f[TS_EV_UP] || f[TS_EV_DOWN]) {
        const bool down = f[TS_EV_DOWN] != 0;
        const int g0 = Mn_Ts_GroupOf(from);
        // counter takes the rows passed over that belong to another group in use. At two the
        // straight search in this column ends and searchRow looks at the other columns.
        int row = k.row, counter = 0;
        for (int n = 0; n < kTsRows - 1; ++n) {
            const int raw = row + (down ? 1 : -1);
            if (raw < 0) edge = 1;
            if (raw > 3) edge = 2;
            row = (raw + kTsRows) % kTsRows;
            const int c = k.column + kTsColumns * row;
            if (catUsed(w, c)) {
                to = c;
                break;
            }
            const int g = Mn_Ts_GroupOf(c);
            if (g != g0 && groupUsed(w, g) && ++counter >= 2) break;
        }
        if (to < 0 && counter >= 2) {
            // Only the row of v matters to searchRow. Starting at 2, down goes 12, 17, 0, 10 and
            // up goes 17, 12, 7, 2.
            int v = from;
            for (int n = 0; n < kTsRows && to < 0; ++n) {
                if (down) {
                    v = v < 15 ? v + 10 : 0;
                    if (v >= 20) v -= 5;
                } else {
                    v -= 5;
                    if (v < 0) v += 20;
                }
                const int c = searchRow(w, v, k.column);
                if (c >= 0 && c != from) to = c;
            }
            if (to >= 0) k.row = to / kTsColumns;   // the column word stays as it was
        } else if (to >= 0) {
            k.row = to / kTsColumns;
        }
    }
    if (to >= 0 && to != from) {
        k.category = to;
        w->group = Mn_Ts_GroupOf(to);
        w->edge = edge;
        SD_call(kSoundMenuCursor);
        w->redraw = 1;
        return 0;
    }
    const int c = k.category;
    if (c < 0 || c >= kTsCategories || !catUsed(w, c)) return 0;
    MnTsCategory& cat = w->cat[c];
    if (f[TS_EV_DECIDE]) {
        if (singleTeam(w, c)) {
            if (cat.mark[0] == 0) {
                cat.mark[0] = 1;
                setCursorSlot(k, 0);
                k.column = c % kTsColumns;
                k.row = c / kTsColumns;
                SD_call(kSoundMenuDecide);
                w->redraw = 1;
                return 2;
            }
            SD_call(kSoundMenuRefused);
            return 0;
        }
        w->pane = 1;
        setCursorSlot(k, 0);
        // Slot 0 may be empty, so the cursor goes on to the first team after it.
        Mn_Ts_SkipEmpty(w, 1);
        SD_call(kSoundMenuDecide);
        w->redraw = 1;
        return 0;
    }
    if (f[TS_EV_CANCEL]) {
        if (singleTeam(w, c) && cat.mark[0] == 1) {
            cat.mark[0] = 0;
            SD_call(kSoundMenuCancel);
            w->redraw = 1;
            return 1;
        }
        // A mark left anywhere blocks the leave without a sound.
        if (anyMarked(w)) return 0;
        if (w->flagC == 1) SD_call(kSoundMenuCancel);
        return 3;
    }
    return 0;
}

}  // namespace

// Takes one step for the work's current player from the flags its pad has collected, and passes on
// the pane's 0 to 3. The handlers must have run first. edge is cleared so it speaks for this step
// alone.
int Mn_Ts_PadStep(MnTsWork* w) {
    if (!w || w->pad < 0 || w->pad > 7) return 0;
    w->edge = 0;
    u8* f = gPadFlags[w->pad];
    MnTsCursor& k = cur(w);
    // A locked cursor can still decide and cancel; the move flags are wiped in the pad's own row.
    if (k.lock == 1) f[TS_EV_UP] = f[TS_EV_DOWN] = f[TS_EV_RIGHT] = f[TS_EV_LEFT] = f[TS_EV_PREV_CAT] = f[TS_EV_NEXT_CAT] = 0;
    // The pane steps index the categories and slots directly, so a cursor out of range is put back
    // to 0 first.
    if (k.category < 0 || k.category >= kTsCategories) k.category = 0;
    if (k.slot < 0 || k.slot >= kTsSlots) setCursorSlot(k, 0);
    return w->pane ? teamPaneStep(w, f) : categoryPaneStep(w, f);
}
