/*
 * Works out what the screens show for the career: month, team colours, and the league, name and
 * picture of an event or transition. An event first looks up its league in a table, where the
 * value 37 sends it on to a row chosen by event and a column chosen by the player's league. The
 * season state byte can override that choice. Calls into the career overlay come after a check
 * that it is loaded and ready, and that order has to stay.
 */
#include "competition/career_presentation.h"

#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/career_events.h"
#include "competition/career_record.h"
#include "competition/mode_blocks.h"
#include "football/database.h"
#include "football/kits.h"
#include "football/unlock_fields.h"
#include "football/user_data.h"
#include "gfx2d/message_files.h"
#include "overlays/career/career.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"

#include <initializer_list>

namespace {

constexpr u8 kPlayersLeague = 37;   // the event is played in the player's league

// The league of each event: the player's own for most, a fixed one for the
// international events.
constexpr u8 kEventLeague[kCareerEvents] = {37, 37, 37, 37, 37, 37, 37, 34, 34, 37, 37, 37, 34,
                                            34, 34, 34, 33, 37, 37, 37, 37, 37, 37, 37, 37, 34};
constexpr u8 kLeagueRows[3][5] = {{11, 12, 13, 2, 5}, {20, 17, 22, 18, 21}, {24, 25, 29, 30, 27}};

bool in(u32 e, std::initializer_list<u32> set) {
    for (u32 v : set)
        if (v == e) return true;
    return false;
}

// The row of the league table an event of the player's league reads, -1 none.
int rowOf(u32 e) {
    if (in(e, {0, 3, 4, 5, 6, 9, 10, 11})) return 0;
    if (in(e, {1, 2})) return 1;
    if (e >= 17 && e <= 24) return 2;
    return -1;
}

// An area can be assigned the overlay before it is ready, so both tests are needed before calling
// into it.
bool resident(s32 area, s32 overlay) { return ovlGetAreaOverlay(area) == overlay && ovlIsAreaReady(area); }

}  // namespace

u8 mdaCurrentMonth() {
    if (mdaUnavailable()) return 0;
    if (mdaCurrentEvent() >= kCareerEvents) return 1;
    if (!resident(kFaoArea, kFaoOverlay)) return 0;
    // The overlay may count months past the end of the year, so 14 becomes 2.
    const u32 m = faoWeekToMonth(mdaSeasonByte4());
    return u8(m >= 13 ? m - 12 : m);
}

// The table keeps one 5-5-5 entry per team, the first colour of its home kit.
u16 mdaTeamColour555(u32 teamId) {
    u8 rgba[4] = {};
    tkitColourToRgba(TeamId(dbBaseTeamId(TeamId(teamId))), 0, 0, rgba);
    // Red sits in the low five bits and the top bit is set on each entry: 255, 128, 0 packs to
    // 0x821f.
    return u16(rgba[0] >> 3 | (rgba[1] >> 3) << 5 | (rgba[2] >> 3) << 10 | 0x8000);
}

void mdaTeamColour(u32 teamId, u8 out[4]) {
    if (teamId == 0xffff) {
        out[0] = out[1] = out[2] = out[3] = 255;
        return;
    }
    const u16 v = mdaTeamColour555(teamId);
    // Shifting back does not restore the lost low bits, so a full channel comes out as 248, not
    // 255.
    out[0] = u8((v & 31) << 3);
    out[1] = u8((v >> 5 & 31) << 3);
    out[2] = u8((v >> 10 & 31) << 3);
    out[3] = v & 0x8000 ? 255 : 0;
}

// Fixed leagues are answered before the season state is looked at, so state 1 changes only events
// that follow the player's league. Event 4 in league 2 reads row 0 and gives 13. A league of 5 or
// more falls back to the first column in rows 0 and 1, but gives 0 in row 2.
u8 mdaEventLeagueId(u32 e, u32 league) {
    if (e >= kCareerEvents) return 0;
    const u8 id = kEventLeague[e];
    if (id < kPlayersLeague) return id;
    if (mdaSeasonStateByte() == 1) return 7;
    const int row = rowOf(e);
    if (row < 0) return 0;
    if (league < 5) return kLeagueRows[row][league];
    return row < 2 ? kLeagueRows[row][0] : 0;
}

// An event out of range is named as event 0, whereas mdaEventLeagueId answers 0 for it.
const char* mdaEventName(u32 e) {
    const u32 id = mdaEventLeagueId(e < kCareerEvents ? e : 0, mdaSeasonByte9());
    if (id == 0) return nullptr;
    return id > 36 ? msgGetText(MsgId(id)) : dbLeagueName(id);
}

// Close to mdaEventLeagueId but not interchangeable: events 21 to 24 share picture 23 whatever the
// league, events such as 3 and 6 give 128, and a league of 5 or more gives 0 with no fallback
// column.
u8 mdaEventPicture(u32 e, u32 league) {
    if (e >= kCareerEvents) e = 0;
    if (e == 14 || e == 15) return 34;
    if (e == 16) return 33;
    const u8 state = mdaSeasonStateByte();
    if (state == 1) return 7;
    if (state != 0) return 128;
    int row = -1;
    if (in(e, {0, 4, 5})) row = 0;
    else if (in(e, {1, 2})) row = 1;
    else if (e >= 17 && e <= 20) row = 2;
    else if (e >= 21 && e <= 24) return 23;
    else return 128;
    return league < 5 ? kLeagueRows[row][league] : 0;
}

u8 mdaEventLeagueEdited(u32 e, u32 league) {
    if (e >= kCareerEvents) return 0;
    const u8 id = mdaEventLeagueId(e, league);
    return id ? dbLeagueNameEdited(id, 1) : 0;
}

u32 mdaTransitionPicture() {
    const u8* c = mdaCompanion();
    if (c && (rdU32(c + 36) & 4)) return 20594;
    const u8 e = mdaCurrentEvent();
    if ((e == 14 || e == 15) && resident(kFaoArea, kFaoOverlay) && in(faoSceneQuery(), {23, 72, 0, 128})) return 20000;
    return gwbGameMode() == GAME_MODE_CAREER && mdaCareerPlayerFlag() == 0 ? 20281 : 20239;
}

// Makes the same tests in the same order as mdaTransitionPicture, so a changed condition belongs
// in both. With the companion bit set, field 85 picks the number: 2 gives 5, and anything outside
// 0 to 3 gives -1.
s32 mdaTransitionPictureB() {
    const u8* c = mdaCompanion();
    if (c && (rdU32(c + 36) & 4)) {
        static constexpr s32 kIds[4] = {3, 4, 5, 6};
        const s32 f = s32(unlGetField85());
        return f < 0 || f > 3 ? -1 : kIds[f];
    }
    const u8 e = mdaCurrentEvent();
    if ((e == 14 || e == 15) && resident(kFaoArea, kFaoOverlay) && in(faoSceneQuery(), {23, 72, 0, 128})) return 2;
    return gwbGameMode() == GAME_MODE_CAREER && mdaCareerPlayerFlag() == 0 ? 121 : 88;
}


void mdaSetOverlayByte72(u8 v) {
    if (mdaUnavailable() || !resident(kFaoArea, kFaoOverlay)) return;
    if (u8* r = faoSettingsRecordPtr()) r[72] = v;
}
