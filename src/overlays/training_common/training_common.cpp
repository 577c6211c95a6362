#include "overlays/training_common/training_common.h"

#include "commentary/engine.h"
#include "commentary/lifecycle.h"
#include "commentary/match_info.h"
#include "commentary/phrase_data.h"
#include "console/log.h"
#include "gfx2d/font.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/text_object.h"
#include "match/match_actors.h"
#include "overlays/common/standin.h"
#include "players/match_rate.h"
#include "runtime/file_loader.h"
#include "runtime/overlay.h"
#include "runtime/pad.h"
#include "screens/setup/training.h"
#include "sound/sound_front.h"

#include <cstdio>
#include <initializer_list>
#include <cstring>

namespace {

constexpr s32 kScreenOverlay = 33, kScreenArea = 9;
constexpr int kFont = 38;
// The coach's word comes as the session opens and then every 20 seconds.
constexpr u32 kRemarkEvery = 1200;
constexpr u8 kEleven = 11;

enum : u8 { kCmtOff, kCmtImageAsked, kCmtOn };

struct TcoState {
    u32 calls;
    u8 cmt;
    u8 holderLine;   // 1 from a remark until the holder's line is said
    u8 nextSlot;     // squad slot of side 0 that gets the ball next
    u8 pad;
    u32 nextRemark;   // the block's frame count of the next remark
};

const StandInFn* fns();
TcoState* live(const char* entry) { return stiState<TcoState>(kTcoArea, fns(), entry); }

// The screen's texts live on the host side, made again in a new render generation.
struct Screen {
    TextObj* title = nullptr;
    TextObj* line = nullptr;
    u32 generation = 0;
};
Screen gScreen;

void freeScreen() {
    if (gScreen.generation == rqGeneration()) {
        txtFree(gScreen.title);
        txtFree(gScreen.line);
    }
    gScreen = {};
}

void drawScreen(u32 frames) {
    if (gScreen.generation != rqGeneration() || !gScreen.title) {
        gScreen = {};
        gScreen.generation = rqGeneration();
        if (!fontIsLoaded(kFont)) return;
        const f32 titlePos[3] = {-240.0f, -40.0f, 1.0f}, linePos[3] = {-240.0f, 10.0f, 1.0f};
        gScreen.title = txtNewAuto(kFont, titlePos, "Free training");
        gScreen.line = txtNewAuto(kFont, linePos, "");
        for (TextObj* t : {gScreen.title, gScreen.line}) {
            txtSetBox(t, 480.0f, 0.0f);
            txtSetHAlign(t, 1);
        }
        logf("training: the free-training screen is up");
    }
    char text[48];
    std::snprintf(text, sizeof text, "%u", unsigned(frames / 60));
    txtSetString(gScreen.line, text);
}

void tcoInit() {}

// The ball goes round the side's first eleven, one player a remark. Outside
// a match the actor records carry no line-up, so the receiver is bound to
// his squad slot for the commentary's name of the holder.
void passBall(TcoState* st) {
    const u8 slot = st->nextSlot < kEleven ? st->nextSlot : 0;
    st->nextSlot = u8((slot + 1) % kEleven);
    MatchActor* a = mchActor(slot + 1u);
    a->team = 0;
    a->slot = slot;
    mchPushHolder(u8(slot + 1));
}

void commentaryHook(const CommentaryMatchInfo* info) {
    if (info) logf("training: commentary on team %d", int(cmiTeamId(info, 0)));
}

// The session's commentary: the phrase image of the sound language in its own
// area, the training start once it is in, then one pass a frame.
void commentaryStep(TcoState* st, u32 frames) {
    switch (st->cmt) {
    case kCmtOff:
        if (cmtLoadPhraseData()) st->cmt = kCmtImageAsked;
        return;
    case kCmtImageAsked:
        if (!fileAllDone() || !ovlIsAreaReady(kPhraseArea)) return;
        cmtTrainingHookSet(commentaryHook);
        if (!cmtTrainingStart()) return;   // a match commentary still holds the scheduler
        st->cmt = kCmtOn;
        st->nextRemark = frames;
        st->nextSlot = 0;
        [[fallthrough]];
    case kCmtOn:
        if (frames >= st->nextRemark) {
            // The training event only cuts what is still queued; the holder's
            // line that follows is what the session hears.
            cmtTrainingEvent();
            passBall(st);
            st->holderLine = 1;
            st->nextRemark = frames + kRemarkEvery;
        } else if (st->holderLine && fileAllDone() && cmtSayEvent1(1) == 1) {
            // it waits for the name file and for the voice to be free
            st->holderLine = 0;
        }
        cmtFrame();
        return;
    }
}

void commentaryEnd(TcoState* st) {
    if (st->cmt == kCmtOn) cmtTrainingEnd();
    cmtTrainingHookSet(nullptr);
    mchClearTouchHistory();   // no training holder is left for a match
    st->cmt = kCmtOff;
    st->holderLine = 0;
}

}  // namespace

int tcoFreeTrainingEnded(u8* block) {
    TcoState* st = live("tcoFreeTrainingEnded");
    if (!st || !block) return 0;
    ++st->calls;
    if (block[4]) return 1;
    u32 frames;
    std::memcpy(&frames, block, 4);
    ++frames;
    std::memcpy(block, &frames, 4);
    if (ovlGetAreaOverlay(kScreenArea) != kScreenOverlay) return 0;
    drawScreen(frames);
    commentaryStep(st, frames);
    if (padGetPressed(0) & PAD_SELECT) {
        // The side select in the middle of training: the hub runs its runner
        // and comes back here; the screen's texts go under its cover.
        freeScreen();
        mstHubRequestStep(mstSubModeStack(), kMstHubSideSelect);
        logf("training: side select asked");
        return 0;
    }
    if (padGetPressed(0) & PAD_TRIANGLE) {
        SD_call(kSoundMenuCancel);
        commentaryEnd(st);
        block[4] = 1;
        freeScreen();
        logf("training: free training ended after %u frames", unsigned(frames));
        return 1;
    }
    return 0;
}

namespace {

const StandInFn kTcoFns[] = {STI_FN(tcoInit), STI_FN(tcoFreeTrainingEnded)};
const u8 kTcoInits[] = {0};
const StandInFn* fns() { return kTcoFns; }

}  // namespace

extern const StandIn kTcoStandIn{"training_common", kTcoOverlay, kTcoArea, kTcoFns, std::size(kTcoFns), kTcoInits, 1,
                                 sizeof(TcoState), 0, nullptr};
