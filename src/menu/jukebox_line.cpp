/*
 * Announces a song by showing two lines of text in a layout for a limited time. mnJukeLogShow only
 * puts a request into the shared work behind gWork; the task's jukeMain then waits, calls build to
 * make the instance, counts the display time and hides it, and a later step frees it.
 * mnJukeLogSetSub has to run first: without the work, a show merely updates gLast.
 */
#include "menu/jukebox_log.h"

#include "commentary/jukebox_song.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_object.h"
#include "menu/menu_task.h"
#include "menu/sprite_tools.h"
#include "sound/mp3_player.h"
#include "sound/user_music.h"

#include <cstdio>
#include <cstring>

namespace {

// The two lines of each jukebox song, by jukebox number.
constexpr u32 kLines[kMnJukeSongs][2] = {
    {0x3c00112, 0x3c0011e}, {0x3c0010c, 0x3c00118}, {0x3c00114, 0x3c00120}, {0x3c0010e, 0x3c0011a},
    {0x3c0010f, 0x3c0011b}, {0x3c00110, 0x3c0011c}, {0x3c00111, 0x3c0011d}, {0x3c0010b, 0x3c00117},
    {0x3c00113, 0x3c0011f}, {0x3c0010d, 0x3c00119}, {0x3c00115, 0x3c000b0}, {0x3c00116, 0x3c000b0},
    {0x3c000ec, 0x3c0010a}, {0x3c000ed, 0x3c0010a}, {0x3c000ef, 0x3c0010a}, {0x3c000f0, 0x3c0010a},
    {0x3c000ee, 0x3c0010a}, {0x3c0008f, 0x3c000b0}, {0x3c00090, 0x3c000b0}};

MnJukeLogWork* gWork = nullptr;
int gLast = -1;

void dropLine(MnJukeLogWork* w) {
    if (w->inst) lytFreeInst(w->inst);   // frees its text attachments too
    w->inst = nullptr;
    w->text[0] = w->text[1] = nullptr;
}

void reset(MnJukeLogWork* w) {
    w->phase = w->counter = w->mode = 0;
    dropLine(w);
}

// Hides the line at once but leaves the instance allocated: with mode back at 0, the next jukeMain
// step frees it through dropLine.
void idle(MnJukeLogWork* w) {
    if (w->inst) lytSetVisible(w->inst, 0);
    w->mode = w->phase = w->counter = 0;
}

bool userMusicOn() { return mp3IsPlaying() != 0; }

TextObj* textOf(LayoutAttach* a) { return a ? static_cast<TextObj*>(a->object) : nullptr; }

void build(MnJukeLogWork* w) {
    w->inst = lytNewInst(w->layout);
    if (!w->inst) return;
    lytSetAnim(w->inst, 0);
    lytSetDepth(w->inst, -65535.0f);
    lytSetLayer(w->inst, 1);
    const f32 pos[4] = {0, 0, w->inst->pos[2], w->inst->pos[3]};
    lytSetPos(w->inst, pos);
    for (u32 box = 0; box < 2; ++box) {
        const s32 id = lytGetTextMsgId(w->inst, box);
        w->text[box] = id ? lytAttachMsgText(w->inst, msgFindTableOf(MsgId(id)), box) : nullptr;
        if (TextObj* t = textOf(w->text[box])) txtSetLayer(t, 1);
    }
    if (w->song < 0) {
        // User music may have stopped during the wait. The request is then dropped, and clearing
        // mode lets the next step free the instance.
        if (!userMusicOn()) {
            lytSetVisible(w->inst, 0);
            w->mode = w->phase = w->counter = 0;
            return;
        }
        lytSetVisible(w->inst, 1);
        // The low 9 bits of the negative value are the track, so -509 & 0x1ff gives 3.
        const int track = w->song & 0x1ff;
        char line[64];
        for (int box = 0; box < 2; ++box) {
            const char* s = box == 0 ? mp3GetTrackTitle(track) : mp3GetTrackArtist(track);
            mnJukeCutText(s ? s : "", line, sizeof line);
            if (TextObj* t = textOf(w->text[box])) txtSetString(t, line);
        }
        return;
    }
    lytSetVisible(w->inst, 1);
    // Negative songs have returned above, so only the upper bound is checked; 19 or more falls
    // back to the lines of song 0.
    const u32* lines = kLines[w->song < kMnJukeSongs ? w->song : 0];
    for (int box = 0; box < 2; ++box)
        if (TextObj* t = textOf(w->text[box])) mnTextSetMsgFit(t, lines[box]);
}

int jukeMain(void* work) {
    auto* w = static_cast<MnJukeLogWork*>(work);
    if (w->mode != 1) {
        dropLine(w);
        return 0;
    }
    if (w->phase == 0) {
        // With 30 wait frames, 29 calls return here and the 30th builds the line; the 120th call
        // after that hides it.
        if (++w->counter < kMnJukeWaitFrames) return 0;
        w->phase = 1;
        w->counter = 0;
        build(w);
        return 0;
    }
    ++w->counter;
    if (w->counter >= kMnJukeShowFrames || (w->song < 0 && !userMusicOn())) idle(w);
    return 0;
}

int jukeInit(void* work, u32, MnTask*) {
    jukeMain(work);
    return 1;
}
int jukeEnd(void*) { return 1; }

}  // namespace

void mnJukeCutText(const char* text, char* out, int outSize) {
    if (outSize <= 0) return;
    const int len = int(std::strlen(text));
    if (len <= 25) {
        std::snprintf(out, size_t(outSize), "%s", text);
        return;
    }
    // A longer text whose bytes 23 and 24 form one character is cut at 23: byte 24 is a
    // continuation byte, so cut steps back once.
    int cut = 24;
    while (cut > 0 && (u8(text[cut]) & 0xc0) == 0x80) --cut;   // not inside a character
    std::snprintf(out, size_t(outSize), "%.*s...", cut, text);
}

void mnJukeLogSetSub() {
    if (gWork) return;
    MnTask* t = mnTaskCreate(jukeInit, jukeMain, jukeEnd, sizeof(MnJukeLogWork), 0, "mnJukeLogSetSub");
    if (!t) return;
    gWork = static_cast<MnJukeLogWork*>(mnTaskGetWork(t));
    gWork->mode = 0;
    gWork->task = t;
    gWork->layout = lytFind(kMnJukeLayout);
    mnTaskListAdd(mnTaskHookList(), t);
}

void mnJukeLogShow(int value) {
    gLast = value;
    if (!gWork) return;
    // A request during a showing frees the old instance and starts again from the waiting phase.
    reset(gWork);
    gWork->mode = 1;
    mnJukeLogSetSong(gWork, value);
}

void mnJukeLogReset(int mode) {
    gLast = -1;
    if (!gWork) return;
    reset(gWork);
    gWork->mode = u8(mode);
}

void mnJukeLogTerm() {
    if (!gWork) return;
    // This frees the instance too, so inst is cleared to keep dropLine from freeing it again. The
    // task pointer is copied out before gWork is dropped.
    if (gWork->layout) lytFreeAllInst(gWork->layout);
    gWork->inst = nullptr;
    MnTask* t = gWork->task;
    gWork = nullptr;
    mnTaskKill(t);
}

const MnJukeLogWork* mnJukeLogWork() { return gWork; }
int mnJukeLogLastSong() { return gLast; }
void mnJukeLogForget() {
    gWork = nullptr;
    gLast = -1;
}
