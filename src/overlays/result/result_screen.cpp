/*
 * Shows the result page of a match: it collects title, score and scorers as strings, turns each
 * into a picture or a text object, and takes the page down after a time, a press or on the host's
 * course. rsoStart is polled until the font is in and the page stands, then rsoStep runs each
 * frame until it returns 1. Flags and the frame count live in the overlay's state, reached through
 * live(), while the lines and drawn objects stay in gPage. A side select can interrupt the page
 * through rsoSideScreenHook and rsoSideScreenReady.
 */
#include "overlays/result/result_screen.h"

#include "console/log.h"
#include "football/name_text_lists.h"
#include "football/teams.h"
#include "gfx3d/fade.h"
#include "gfx2d/font.h"
#include "gfx2d/message_files.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "gfx2d/widget.h"
#include "match/match_players.h"
#include "match/match_stats.h"
#include "net/match_sync.h"
#include "overlays/common/standin.h"
#include "overlays/game/game.h"
#include "runtime/game_work.h"
#include "runtime/pad.h"
#include "screens/misc/pause_menu.h"
#include "screens/misc/result_menu.h"
#include "screens/setup/setup_flow.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kFont = 23;
constexpr u32 kMsgHalfTime = 0xE0040, kMsgFullTime = 0xE0041, kMsgOwnGoal = 0xE0042;
constexpr u32 kMaxLines = 12;

struct RsoState {
    u32 frames;
    u8 started;
    u8 finished;
    u8 shown;
    u8 sideScreen;   // 1 hidden for it, 2 handed back, 0 up
};

// Declared ahead because live() passes the table on, while the table itself stands at the end of
// the code.
const StandInFn* fns();
RsoState* live(const char* entry) { return stiState<RsoState>(kRsoArea, fns(), entry); }

// The page's lines go to the match's text lines, drawn as pictures; a line
// too long for one, or past the eighth, is a text object. Both live with
// the host and go with the heaps of a start-up.
struct Page {
    std::vector<std::string> lines;
    Widget* root[2] = {};
    Widget* texts[kMaxLines] = {};
    SpriteList* pictures = nullptr;
    u32 fromTextLines = 0;
    u32 generation = 0;
};
Page gPage;

void freePage() {
    // When the generation has moved on, the old objects went with their heaps, so the pointers are
    // only forgotten and not freed.
    if (gPage.generation == rqGeneration()) {
        PauseRootFree(gPage.root);
        sprListFree(gPage.pictures);
    }
    gPage.root[0] = gPage.root[1] = nullptr;
    for (Widget*& t : gPage.texts) t = nullptr;
    gPage.pictures = nullptr;
    gPage.fromTextLines = 0;
}

const char* text(u32 msg, const char* fallback) {
    const char* t = msgGetText(msg);
    return t ? t : fallback;
}

void buildLines() {
    gPage.lines.clear();
    const bool final = ResultIsFinal() != 0;
    gPage.lines.push_back(text(final ? kMsgFullTime : kMsgHalfTime, final ? "Full time" : "Half time"));
    const MatchSetup* s = mstSetup();
    u32 goals[2] = {0, 0};
    std::vector<std::string> scorers;
    for (u32 side = 0; side < 2; ++side)
        for (u32 n = 1; n < 32; ++n) {
            GoalInfo g{};
            // Side 255 marks an empty answer: it is set before each query, and if it is still
            // there no goal n exists and the side is done.
            g.side = 255;
            mssGetGoalInfo(&g, side, n);
            if (g.side == 255) break;
            // The goal counts for the side asked about, while the scorer is looked up under the
            // side the goal record names.
            ++goals[side];
            const MatchPlayer* p = g.player < 32 ? mchPlayer(g.side, g.player) : nullptr;
            char line[96];
            std::snprintf(line, sizeof line, "%s %u'%s%s", p ? p->name : "?", u32(g.minute),
                          g.kindCode == 2 ? " " : "", g.kindCode == 2 ? text(kMsgOwnGoal, "(own goal)") : "");
            scorers.push_back(line);
        }
    char score[128];
    std::snprintf(score, sizeof score, "%s %u - %u %s", dbTeamName(s->teamId[0], 0, 0), goals[0], goals[1],
                  dbTeamName(s->teamId[1], 0, 0));
    gPage.lines.push_back(score);
    // Title and score take two of the 12 lines, so at most ten scorers follow; the limit also
    // keeps showPage inside gPage.texts.
    for (const std::string& l : scorers)
        if (gPage.lines.size() < kMaxLines) gPage.lines.push_back(l);
}

f32 lineY(u32 i) { return -60.0f + 24.0f * f32(i) + (i ? 12.0f : 0.0f); }

// The lines that fit go to the text lines, the others stay empty there.
void writeTextLines() {
    char* out = ntxTextLines();
    for (u32 i = 0; i < u32(kNtxTextLines); ++i) {
        char* line = out + i * kNtxTextLineSize;
        std::memset(line, 0, kNtxTextLineSize);
        // The length must be below the slot size so that a zero byte is left at the end;
        // linePicture uses the same test.
        if (i < gPage.lines.size() && gPage.lines[i].size() < u32(kNtxTextLineSize))
            std::memcpy(line, gPage.lines[i].data(), gPage.lines[i].size());
    }
    ntxRebuildTextLines();
}

// A false answer makes showPage fall back to a text object for the line.
bool linePicture(u32 i) {
    if (i >= u32(kNtxTextLines) || gPage.lines[i].size() >= u32(kNtxTextLineSize)) return false;
    f32 uv[4][3], w = 0, h = 0;
    TexHandle* tex = ntxTextLineEntry(int(i), uv, 0, &w, &h);
    if (!tex) return false;
    if (!gPage.pictures && !(gPage.pictures = PauseListNew(SPR_TEXTURED, 1.0f))) return false;
    Sprite* s = sprListAdd(gPage.pictures);
    if (!s) return false;
    static const u8 kWhite[4] = {255, 255, 255, 255};
    const f32 pos[4] = {0, 0, 0, 0}, rect[4] = {-w / 2, lineY(i), w, h};
    sprSetPos(s, pos);
    sprSetRect(s, rect);
    sprSetTexture(s, tex);
    sprSetUvNorm(s, uv);
    sprSetColor(s, kWhite);
    sprSetVisible(s, 1);
    return true;
}

// A line across the screen, its y from the screen's centre.
Widget* textLine(const char* s, f32 y) {
    if (!gPage.root[0] && !PauseRootNew(gPage.root)) return nullptr;
    f32 rect[4];
    pauseLineRect(y, rect);
    return PauseTextNewStr(gPage.root[1], 0.0f, rect, kPauseLayer, s);
}

void showPage() {
    // The old page goes first, while gPage.generation still tells which generation its objects
    // belong to.
    freePage();
    gPage.generation = rqGeneration();
    // The text lines must be written and rebuilt before linePicture asks for their entries.
    writeTextLines();
    for (u32 i = 0; i < gPage.lines.size(); ++i) {
        if (linePicture(i)) ++gPage.fromTextLines;
        else gPage.texts[i] = textLine(gPage.lines[i].c_str(), lineY(i));
    }
}

void showTexts(int on) {
    // Objects of an earlier generation are gone, so there is nothing to switch.
    if (gPage.generation != rqGeneration()) return;
    wgtSetVisible(gPage.root[0], on);
    if (gPage.pictures) sprListSetVisible(gPage.pictures, on);
}

void rsoInit() {}

}  // namespace

int rsoStart() {
    RsoState* st = live("rsoStart");
    if (!st) return 0;
    if (st->started) return 1;
    if (!fontIsLoaded(kFont)) return 0;
    buildLines();
    showPage();
    st->started = 1;
    st->shown = 1;
    st->frames = 0;
    for (const std::string& l : gPage.lines) logf("result: shows \"%s\"", l.c_str());
    logf("result: %u of %u lines drawn from the match's text lines", gPage.fromTextLines, u32(gPage.lines.size()));
    return 1;
}

int rsoStep() {
    RsoState* st = live("rsoStep");
    if (!st || !st->started) return 0;
    // The frame count stands still too, so the hold resumes where it stopped.
    if (st->sideScreen) return 0;   // the page waits while a side select stands in its place
    ++st->frames;
    // A final result covers the picture before the page comes; once that
    // cover is complete, the page brings back the match it stands over.
    if (resultPhase() != 3 && !fadeIsPictureClear() && fadeRequestIdle()) {
        fadeRequest(0, 32);
        logf("result: the page fades in over the match");
    }
    const u8 pad = gwbGet()->run.pausePad;
    // A follower's page goes with the host's course, not its own pad or clock.
    const bool follows = gmoFollowsHost() != 0;
    if (follows && nsyHoldsBreak(ResultIsFinal())) return 0;
    if (follows) logf("result: the page closes on the host's course");
    // CROSS is taken from frame 31 on; without it the page closes at frame 240. A follower gets
    // here only when the host no longer holds the break, and then closes at once.
    if (follows || st->frames >= kRsoHoldFrames || (st->frames > 30 && (padGetPressed(pad & 7) & PAD_CROSS))) {
        freePage();
        // Clearing started lets a later rsoStart build a new page, and makes further steps return
        // 0.
        st->started = 0;
        return 1;
    }
    return 0;
}

void rsoQuit() {
    if (RsoState* st = live("rsoQuit")) {
        freePage();
        st->finished = 1;
    }
}

int rsoIsFinished() {
    RsoState* st = live("rsoIsFinished");
    return st && st->finished ? 1 : 0;
}

void rsoScreenSwitch(int on) {
    if (RsoState* st = live("rsoScreenSwitch")) {
        st->shown = on ? 1 : 0;
        showTexts(st->shown);
    }
}

void rsoSideScreenHook(int when) {
    RsoState* st = live("rsoSideScreenHook");
    if (!st) return;
    if (when == 0) {
        st->sideScreen = 1;
        // The choice kept in shown is left alone, so rsoSideScreenReady can restore it later.
        showTexts(0);
    } else if (st->sideScreen == 1) {
        st->sideScreen = 2;
    }
}

// The page comes back with its lines made again (the screen may have changed
// who plays) once its font is in.
int rsoSideScreenReady() {
    RsoState* st = live("rsoSideScreenReady");
    if (!st) return 1;
    if (st->sideScreen == 1) return 0;
    if (st->sideScreen == 2) {
        if (st->started) {
            // State 2 is kept while the font is missing, so the next call tries again.
            if (!fontIsLoaded(kFont)) return 0;
            buildLines();
            showPage();
            showTexts(st->shown);
        }
        st->sideScreen = 0;
    }
    return 1;
}

void rsoSideShow(int, int) { live("rsoSideShow"); }

const char* rsoLine(u32 i) { return i < gPage.lines.size() ? gPage.lines[i].c_str() : nullptr; }
u32 rsoLineCount() { return u32(gPage.lines.size()); }

namespace {

const StandInFn kRsoFns[] = {STI_FN(rsoInit),        STI_FN(rsoStart),        STI_FN(rsoStep),
                             STI_FN(rsoQuit),        STI_FN(rsoIsFinished),   STI_FN(rsoScreenSwitch),
                             STI_FN(rsoSideShow),    STI_FN(rsoSideScreenHook), STI_FN(rsoSideScreenReady)};
const u8 kRsoInits[] = {0};
const StandInFn* fns() { return kRsoFns; }

}  // namespace

// A const at namespace scope is private to its source file by default; extern makes it visible to
// other code.
extern const StandIn kRsoStandIn{"result", kRsoOverlay, kRsoArea, kRsoFns, std::size(kRsoFns), kRsoInits, 1,
                                 sizeof(RsoState), 0, nullptr};
