/*
 * Runs eight stream channels as small state machines, stepped by sndStreamUpdate. A request fills
 * a channel's parameters and sets its state; an update then advances the states, moves the
 * master-volume ramps, and last sends volumes and waiting starts to the players. The refresh
 * parameter links these passes: a nonzero value asks the last one to recompute the volume, so a
 * change made early in an update reaches the player in that same update. Requests do not start a
 * player themselves but leave the start in the pending parameter for the next update.
 */
#include "sound/sound_stream.h"

#include "sound/sound_output.h"
#include "sound/sound_router.h"

#include <algorithm>

namespace {

constexpr int kChannels = 8;

// These numbers are used from outside through sndStreamGetParam, as the voice queue does with 15,
// so they must keep their values.
enum Param {
    P_TIME = 0, P_CATEGORY = 1, P_PAUSABLE = 2, P_BASE = 3, P_MASTER = 4, P_COMMAND = 5, P_STOP_ENDED = 6,
    // P_STATE holds 0 free, 1 waiting for the player to start, 2 fading in, 3 playing, 4 fading
    // out, 6 waiting for the player to finish, 7 and 8 cooling down.
    P_CAT_ON = 7, P_IN_COUNT = 8, P_OUT_COUNT = 9, P_IN_LEN = 10, P_OUT_LEN = 11, P_STATE = 12, P_VOLUME = 13,
    P_REFRESH = 14, P_PENDING = 15, P_COOL = 16, P_RAMP_TARGET = 17, P_RAMP_ON = 18, P_RAMP_VALUE = 19,
    P_RAMP_LEFT = 20, P_RAMP_STEP = 21, P_RAMP_DELTA = 22, P_RAMP_ACC = 23, P_RAMP_START = 24, P_COUNT = 25
};

struct Channel {
    s32 streamId = 0, option = 0, channel = 0;
    s32 p[P_COUNT] = {};
};

Channel gCh[kChannels];

bool validChannel(int ch) { return ch >= 0 && ch < kChannels; }
s32& at(int ch, int param) { return gCh[ch].p[param]; }

// Players exist for channels 0 and 1 only; the others are never playing, ended or idle.
int playerState(int ch) { return ch < 2 ? strmGetState(ch) : -1; }
bool playing(int ch) { return playerState(ch) == 3; }
bool ended(int ch) { return playerState(ch) == 5; }
bool idle(int ch) { return playerState(ch) == 0; }
void stopPlayer(int ch) {
    if (ch < 2) strmStop(ch);
}

// A value already set is kept: 2 means silence in effectiveVolume, and turning it into 1 would let
// a start with a fade sound at its full level first.
void refreshIfClear(s32* p) {
    if (p[P_REFRESH] == 0) p[P_REFRESH] = 1;
}

// The factors are applied in turn, with whole-number division: base 100 at category volume 12
// gives 100 * 12 / 15 = 80, and a master of 50 makes that 40.
int effectiveVolume(const s32* p) {
    s64 v = p[P_REFRESH] == 2 ? 0 : p[P_BASE];
    if (p[P_CAT_ON]) v = v * sndCategoryVolume(p[P_CATEGORY]) / 15;
    // A zero length means no fade: the ratio stays whole.
    const auto ratio = [&](s64 num, s32 len) { return len > 0 ? v * num / len : v; };
    if (p[P_STATE] == 2) v = ratio(p[P_IN_COUNT], p[P_IN_LEN]);
    if (p[P_STATE] == 4) {
        // A fade-out that interrupts a fade-in goes on from the level reached: base 100 at 3 of 10
        // frames in gives 30, and 2 of 6 frames out then gives 30 * 4 / 6 = 20.
        if (p[P_IN_COUNT] != p[P_IN_LEN]) v = ratio(p[P_IN_COUNT], p[P_IN_LEN]);
        v = ratio(s64(p[P_OUT_LEN]) - p[P_OUT_COUNT], p[P_OUT_LEN]);
    }
    v = v * p[P_MASTER] / 100;
    v = v * sndGlobalMaster() / 100;
    return int(std::clamp<s64>(v, 0, 127));
}

void statePass(int ch) {
    s32* p = gCh[ch].p;
    switch (p[P_STATE]) {
    case 1:
        // An ended player counts as started, so a sound too short to be seen playing still moves
        // on.
        if (playing(ch) || ended(ch)) p[P_STATE] = p[P_IN_LEN] != 0 ? 2 : 3;
        break;
    case 2:
        if (++p[P_IN_COUNT] < p[P_IN_LEN]) {
            p[P_REFRESH] = 1;
        } else {
            p[P_IN_COUNT] = p[P_IN_LEN];
            p[P_REFRESH] = 3;
            p[P_STATE] = 3;
        }
        break;
    case 3:
        if (idle(ch) || ended(ch)) {
            if (ended(ch) && p[P_STOP_ENDED]) stopPlayer(ch);
            p[P_STATE] = 6;
            p[P_PENDING] = 0;
        }
        break;
    case 4:
        // The fade also ends early when the last computed volume is 0, since the rest of it would
        // be silent.
        if (++p[P_OUT_COUNT] < p[P_OUT_LEN] && p[P_VOLUME] != 0 && !idle(ch)) {
            p[P_REFRESH] = 1;
        } else {
            stopPlayer(ch);
            p[P_OUT_COUNT] = p[P_OUT_LEN];
            p[P_REFRESH] = 2;
            p[P_STATE] = 6;
            p[P_PENDING] = 0;
        }
        break;
    case 6:
        if (idle(ch) || ended(ch)) {
            p[P_IN_COUNT] = p[P_OUT_COUNT] = 0;
            p[P_MASTER] = 100;
            p[P_STATE] = 7;
        }
        break;
    case 7:
        p[P_COOL] = 10;
        p[P_STATE] = 8;
        break;
    case 8:
        // The count of 10 set in state 7 reaches 0 on the tenth pass here, so the channel is free
        // again 11 passes after it entered state 7.
        if (--p[P_COOL] < 1) p[P_STATE] = 0;
        break;
    default: break;
    }
}

// false when the pass ends for this frame.
bool rampPass(int ch) {
    s32* p = gCh[ch].p;
    // Reached when the step is too small to move: a change of 1 over 2000 frames gives 1024 / 2000
    // = 0, so the target is set here once the frames have run out.
    if (p[P_RAMP_LEFT] < 0) {
        p[P_RAMP_LEFT] = 0;
        if (p[P_STATE] != 4) {
            p[P_MASTER] = p[P_RAMP_TARGET];
            refreshIfClear(p);
        }
        p[P_RAMP_ON] = 0;
        return false;
    }
    // The sum is kept in 1/1024 units so that fractions add up. From 100 to 0 in 30 frames the
    // step is -102400 / 30 = -3413, and the first pass gives 100 - 3 = 97.
    p[P_RAMP_ACC] += p[P_RAMP_STEP];
    p[P_RAMP_VALUE] = p[P_RAMP_START] + p[P_RAMP_ACC] / 1024;
    if (p[P_RAMP_DELTA] == 0) {
        p[P_RAMP_ON] = 0;
        return false;
    }
    if ((p[P_RAMP_DELTA] > 0 && p[P_RAMP_VALUE] >= p[P_RAMP_TARGET]) ||
        (p[P_RAMP_DELTA] < 0 && p[P_RAMP_VALUE] <= p[P_RAMP_TARGET])) {
        p[P_RAMP_VALUE] = p[P_RAMP_TARGET];
        p[P_RAMP_ON] = 0;
    }
    // During a fade-out the master volume stays put, so a ramp cannot disturb the fade.
    if (p[P_STATE] != 4) {
        p[P_MASTER] = p[P_RAMP_VALUE];
        refreshIfClear(p);
    }
    p[P_RAMP_LEFT] -= 1;
    return true;
}

bool frozen(int ch) { return sndPaused() && at(ch, P_PAUSABLE); }

}  // namespace

int sndStreamGetParam(int channel, int param) {
    if (!validChannel(channel) || param < 0 || param >= P_COUNT) return -1;
    return at(channel, param);
}

void sndStreamSetParam(int channel, int param, int value) {
    // The pausable flag can be read but not set by number; it changes with a start request.
    if (!validChannel(channel) || param < 0 || param >= P_COUNT || param == P_PAUSABLE) return;
    at(channel, param) = value;
}

int sndStreamRequestPlay(u32 id, int channel, int kind, int baseVolume, int fadeFrames, int option, int, int pausable,
                         int stopWhenEnded, int categoryVolumeOn, int) {
    StreamRequest r{};
    r.streamId = s32(id);
    r.option = option;
    r.channel = channel;
    r.category = kind == 10 || kind == 11 ? 0 : kind == 12 || kind == 13 ? 1 : kind == 14 || kind == 15 ? 2 : 0;
    r.time = fadeFrames;
    r.command = fadeFrames > 0 ? 1 : 0;
    r.pausable = pausable;
    r.baseVolume = baseVolume;
    r.catVolumeOn = categoryVolumeOn;
    r.stopWhenEnded = stopWhenEnded;
    return sndStreamRequest(r);
}

int sndStreamRequestStop(int channel, int frames) {
    StreamRequest r{};
    r.channel = channel;
    r.time = frames;
    r.command = frames > 0 ? 5 : 4;
    return sndStreamRequest(r);
}

int sndStreamRequest(const StreamRequest& r) {
    const int ch = r.channel;
    // Refused starts give -1 and refused stops -3, for a bad channel as well.
    if (!validChannel(ch)) return r.command <= 1 ? -1 : -3;
    Channel& c = gCh[ch];
    s32* p = c.p;
    switch (r.command) {
    case 0:
    case 1:
        if (p[P_STATE] != 0) return -1;
        // With a fade the player opens silent, and state 2 raises the volume from there.
        p[P_REFRESH] = r.command == 0 ? 1 : 2;
        p[P_IN_COUNT] = 0;
        p[P_IN_LEN] = r.time;
        p[P_STATE] = 1;
        c.streamId = r.streamId;
        c.option = r.option;
        c.channel = ch;
        p[P_CATEGORY] = r.category;
        p[P_TIME] = r.time;
        p[P_COMMAND] = r.command;
        p[P_PAUSABLE] = r.pausable;
        p[P_BASE] = r.baseVolume;
        p[P_CAT_ON] = r.catVolumeOn;
        p[P_STOP_ENDED] = r.stopWhenEnded;
        p[P_PENDING] = 1;
        return 1;
    case 4:
        if (p[P_STATE] == 0) return -3;
        [[fallthrough]];
    // Unlike command 4, this acts on a free channel too and sends it through the cooldown.
    // Clearing pending keeps a start that was not yet issued from going out.
    case 6:
        stopPlayer(ch);
        p[P_IN_COUNT] = p[P_OUT_COUNT] = 0;
        p[P_MASTER] = 100;
        p[P_STATE] = 7;
        p[P_PENDING] = 0;
        return 1;
    case 5:
        // A fade-out already running is left alone, not restarted with a new length.
        if (p[P_STATE] == 0 || p[P_STATE] > 3) return -3;
        p[P_OUT_COUNT] = 0;
        p[P_OUT_LEN] = r.time;
        p[P_STATE] = 4;
        return 1;
    default: return 1;
    }
}

// The cooldown counts as busy, so a finished sound holds its channel a little longer.
int sndStreamBusy(int channel) { return validChannel(channel) && at(channel, P_STATE) != 0; }

void sndStreamRefresh(int channel) {
    if (validChannel(channel) && playing(channel)) at(channel, P_REFRESH) = 1;
}

void sndStreamSetPause(int channel, int on) {
    if (validChannel(channel) && channel < 2 && at(channel, P_PAUSABLE)) strmSetPause(channel, on);
}

int sndStreamRamp(int channel, int target, int frames) {
    if (!validChannel(channel)) return -1;
    s32* p = gCh[channel].p;
    p[P_RAMP_LEFT] = frames;
    p[P_RAMP_TARGET] = target;
    p[P_RAMP_START] = p[P_MASTER];
    p[P_RAMP_ACC] = 0;
    p[P_RAMP_DELTA] = target - p[P_RAMP_START];
    if (frames > 0) {
        p[P_RAMP_STEP] = p[P_RAMP_DELTA] * 1024 / frames;
        p[P_RAMP_ON] = 1;
        return 1;
    }
    if (p[P_STATE] == 4) {
        p[P_RAMP_ON] = 0;
        return -1;
    }
    p[P_MASTER] = target;
    refreshIfClear(p);
    p[P_RAMP_ON] = 0;
    return 1;
}

// Resets the bookkeeping alone; the players are not told to stop here.
void sndStreamReset() {
    for (Channel& c : gCh) {
        c.p[P_STATE] = 0;
        c.p[P_REFRESH] = 0;
        c.p[P_MASTER] = 100;
        c.p[P_PENDING] = 0;
        c.p[P_COOL] = 0;
    }
    for (Channel& c : gCh) c.p[P_RAMP_ON] = 0;
}

void sndStreamUpdate() {
    for (int ch = 0; ch < kChannels; ++ch)
        if (!frozen(ch)) statePass(ch);
    for (int ch = 0; ch < kChannels; ++ch)
        if (!frozen(ch) && at(ch, P_RAMP_ON)) rampPass(ch);
    // Frozen channels are not skipped in this pass, so volumes and starts still go out during a
    // pause.
    for (int ch = 0; ch < kChannels; ++ch) {
        s32* p = gCh[ch].p;
        if (p[P_REFRESH] == 0) continue;
        p[P_VOLUME] = effectiveVolume(p);
        if (ch >= 2) {
            // No player: the start stays pending.
            continue;
        }
        strmSetVolume(ch, p[P_VOLUME]);
        // A result of 1 leaves both pending and refresh set, so the start is tried again in the
        // next update.
        if (p[P_PENDING] && strmPlay(ch, u32(gCh[ch].streamId), gCh[ch].option) == 1) continue;
        p[P_PENDING] = 0;
        p[P_REFRESH] = 0;
    }
}
