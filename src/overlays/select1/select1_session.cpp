/*
 * Shows the party's stage progress as rows of text until CROSS or the time limit passes them. Each
 * call rebuilds the rows from the session record and hands them to the row view, which remakes
 * only rows whose text changed. The open flag and opening time last between calls, so the step has
 * to be called until it returns non-zero.
 */
#include "overlays/select1/select1_session.h"

#include "console/log.h"
#include "net/adhoc_dialog.h"
#include "net/session_bytes.h"
#include "net/session_data.h"
#include "runtime/pad.h"
#include "sound/sound_front.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr u32 kLadderMs = 30000;
// The party between matches draws only the dialogs' layer.
SetupViewRows gRows{{}, {}, 1};
bool gOpen = false;
u32 gOpenedAt = 0;

// A stage's cell: its number, its mark and how often it was cleared; the
// current stage in brackets.
void cell(char* out, size_t size, const u8* d, u32 n, bool current, const char* label) {
    const u8 state = d[kSdStates + n], cleared = d[kSdCleared + n];
    // A clear outranks the state: a cleared stage in state 3 shows '*', not '+'.
    const char mark = cleared ? '*' : state == 3 ? '+' : state ? 'o' : '-';
    const s32 count = sbRdS32(d + kSdCounts + 4 * n);
    char times[8];
    if (count < 0) std::snprintf(times, sizeof times, "  ");
    else std::snprintf(times, sizeof times, "x%d", count > 99 ? 99 : count);
    // With two-character labels each cell is eight wide, so the columns line up: the count is
    // capped at 99 and padded to three, and stage 5 cleared twice as the current one reads "[ 5*x2
    // ]".
    std::snprintf(out, size, "%c%s%c%-3s%c", current ? '[' : ' ', label, mark, times, current ? ']' : ' ');
}

}  // namespace

SetupViewText s1oLadderText() {
    SetupViewText v;
    const u8* d = sessDataPtr();
    // Without a record the text has no rows, and showing it blanks the screen while the step still
    // waits.
    if (!d) return v;
    const bool extra = sbRdS32(d + kSdCourse) != 0;
    const u32 stage = sbRd32(d + kSdStageIndex), match = sbRd32(d + kSdMatchIndex);
    const u8* desc = sessStageDesc(extra ? 1 : 0, stage);
    const u32 matches = desc ? sbRd32(desc + 24) : 0;
    s1oRowAdd(v, "Ladder (CROSS goes on)");
    if (desc) s1oRowAdd(v, "Now: %s stage %u, match %u of %u", extra ? "extra" : "main", stage + 1, match + 1, matches);
    else s1oRowAdd(v, "Now: no stage");
    for (u32 first = 0; first < u32(kSessMainStages); first += 7) {
        char line[kSetupViewChars] = {};
        for (u32 n = first; n < first + 7 && n < u32(kSessMainStages); ++n) {
            char label[8], c[24];
            std::snprintf(label, sizeof label, "%2u", n + 1);
            cell(c, sizeof c, d, n, !extra && n == stage, label);
            std::strncat(line, c, sizeof line - std::strlen(line) - 1);
        }
        s1oRowAdd(v, "%s", line);
    }
    char line[kSetupViewChars] = {};
    for (u32 e = 0; e < u32(kSessExtraStages); ++e) {
        char label[8], c[24];
        std::snprintf(label, sizeof label, "E%u", e + 1);
        // Extra stages follow the main ones in the record's arrays, so with 21 main stages E1 is
        // entry 21.
        cell(c, sizeof c, d, u32(kSessMainStages) + e, extra && e == stage, label);
        std::strncat(line, c, sizeof line - std::strlen(line) - 1);
    }
    s1oRowAdd(v, "%s", line);
    s1oRowAdd(v, "* cleared  + newly open  o open  - locked  xN clears");
    return v;
}

int s1oLadderSetup(const s32*) {
    const u8* d = sessDataPtr();
    if (!gOpen) {
        gOpen = true;
        gOpenedAt = adhocMsTime();
        u32 cleared = 0;
        for (u32 n = 0; d && n < u32(kSessStages); ++n) cleared += d[kSdCleared + n] ? 1 : 0;
        const u8* course = sessCourseState();
        logf("party: ladder shown: stage %u match %u, %u of %d stages cleared", course ? sbRd32(course + 4) : 0,
             course ? sbRd32(course + 8) : 0, cleared, kSessStages);
    }
    s1oRowsShow(gRows, s1oLadderText());
    const bool late = adhocMsTime() - gOpenedAt >= kLadderMs;
    if (!(padGetPressed(0) & PAD_CROSS) && !late) return 0;
    // A CROSS on the frame the time runs out counts as late and makes no sound.
    if (!late) SD_call(kSoundMenuDecide);
    s1oRowsHide(gRows);
    // The next call then opens afresh, with a new start time and log line.
    gOpen = false;
    logf("party: ladder passed");
    return 1;
}
