/*
 * Queues speech phrases for two tracks and plays them through stream channel 0. vcqCommand
 * collects phrases into entries; vcqUpdate moves whole entries into a track's ring, arms the
 * track's two players from it in turn, and times the gap before a phrase begins. Starts and stops
 * are first noted in the player and sent to the stream channel by the last pass of the update.
 * Gaps and play times are counted in samples at 24000 per second, derived from a clock that ticks
 * once per frame. vcqInit has to run first, since it gives the tracks separate players.
 */
#include "sound/voice_queue.h"

#include "console/audio.h"
#include "console/log.h"
#include "sound/sound_output.h"
#include "sound/sound_router.h"
#include "sound/sound_stream.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

constexpr int kEntries = 8, kPhrases = 32, kRing = 48, kPlayers = 4;

// Commands give lead and gap in milliseconds; here they are samples. first is 1 for the opening
// phrase of an entry.
struct VoicePhrase {
    s32 kind, fileId, lead, volume, gap, first, spare;
};

// State 0 is sent as soon as speech is idle. States 1 to 3 are for a synchronised start: wait for
// idle, send under hold, then wait until both tracks are ready.
struct VoiceEntry {
    int count = 0, state = 0;
    VoicePhrase phrase[kPhrases];
};

// The entry at write is still being filled. commit says it has phrases, and the next dispatch
// turns it into a queued entry.
struct VoiceChannel {
    int read = 0, write = 0, queued = 0, commit = 0;
    VoiceEntry entry[kEntries];
};

struct VoiceRequest {
    s32 player, hold, track, fileId, lead, gap, volume, first, option;
};

// toggle is the player to be armed or let go next. A phase is 0 for free, 1 for armed but held
// back, 2 for let go.
struct VoiceTrack {
    int toggle = 0;
    int player[2] = {0, 1};
    int phase[2] = {0, 0};
    VoiceRequest ring[kRing];
    int read = 0, write = 0, capacity = kRing, count = 0;
    int hold = 0, stopping = 0;
};

// mode is -1 for idle, 1 for in use, 2 for stopping. action is a start (1) or a stop (2) not yet
// sent; release is 1 while the stream channel is awaited and 2 when it can be given up.
struct VoicePlayer {
    int state = 0;
    s32 fileId = 0, volume = 0, option = 0, lead = 0, gap = 0;
    int hold = 0, mode = -1, action = 0, release = 0, channel = -1;
    u32 start = 0, gapCounter = 0, playStart = 0, elapsed = 0, length = 0;
};

VoiceChannel gCh[2];
VoiceTrack gTr[2];
VoicePlayer gPl[kPlayers];
volatile u32 gClock = 0;
volatile bool gVblDriven = false;
s32 gVoiceFile[8] = {};
int gIgnoreBusy = 0, gStopFade = 6;
u32 gPauseStamp = 0;

bool validTrack(int t) { return t == 0 || t == 1; }
bool validPlayer(int p) { return p >= 0 && p < kPlayers; }
// At 60 frames per second one tick is 24000 / 60 = 400 samples.
u32 samplesPerTick() { return u32(24000 / sndFrameRate()); }
bool paused() { return sndPaused() != 0; }

void clearCounters(VoicePlayer& p) { p.start = p.gapCounter = p.playStart = p.elapsed = 0; }

// Channels 0 and 2 are checked for either track, so speech playing for one track makes both busy.
int busy(int t) {
    const VoiceTrack& tr = gTr[t];
    if (tr.count > 0 || tr.phase[0] != 0 || tr.phase[1] != 0) return 1;
    return sndStreamBusy(0) || sndStreamBusy(2);
}

int waiting(int t) {
    const VoiceTrack& tr = gTr[t];
    return tr.count + (tr.phase[0] != 0) + (tr.phase[1] != 0);
}

void toRing(int t, const VoicePhrase& ph) {
    VoiceTrack& tr = gTr[t];
    // One slot stays unused, so the 48 slots hold at most 47 phrases.
    if (tr.count + 1 >= tr.capacity) return;  // full: dropped
    tr.ring[tr.write] = {0, 0, t, ph.fileId, ph.lead, ph.gap, ph.volume, ph.first, ph.spare};
    tr.write = (tr.write + 1) % kRing;
    ++tr.count;
}

void sendEntry(int t, VoiceEntry& e) {
    for (int i = 0; i < e.count; ++i) toRing(t, e.phrase[i]);
}

void retire(VoiceChannel& c) {
    c.read = (c.read + 1) % kEntries;
    --c.queued;
}

// Only marks the player. streamActions sends the stop and releasePass frees the player, so it
// stays in use until a later update. Setting action to 2 also replaces a start that was not yet
// sent.
void stopPlayer(VoicePlayer& p) {
    if (p.state != 0 || p.release != 0) {
        p.state = 0;
        p.action = 2;
        p.release = 1;
        p.mode = 2;
    }
}

void stopTrack(int t, bool keepPlaying) {
    VoiceTrack& tr = gTr[t];
    for (int i = 0; i < 2; ++i)
        if (!(keepPlaying && tr.phase[i] == 2)) stopPlayer(gPl[tr.player[i]]);
    tr.read = tr.write = tr.count = 0;
    tr.hold = 0;
    // Keeps schedule from arming anything on this track until both players are idle.
    tr.stopping = 1;
    VoiceChannel& c = gCh[t];
    // The phrases of such an entry were in the ring just emptied, so it would otherwise wait for a
    // start that cannot come.
    if (c.entry[c.read].state == 3) {
        c.entry[c.read].state = 0;
        c.entry[c.read].count = 0;
        retire(c);
    }
}

void clearChannel(int t) { gCh[t] = VoiceChannel{}; }

// The log names what a stop takes away: the phrase it cuts while it plays and
// those it drops before they began, in the order they would have played.
struct IdList {
    // An id takes at most 12 characters, a space and -2147483648, so 24 of them need 288. The 8
    // bytes more hold the dots and the final zero.
    static constexpr int kShown = 24;
    char text[kShown * 12 + 8] = "";
    int count = 0, len = 0;
    void add(s32 id) {
        if (count++ < kShown) len += std::snprintf(text + len, sizeof text - size_t(len), " %d", id);
        else if (count == kShown + 1) len += std::snprintf(text + len, sizeof text - size_t(len), " ...");
    }
};

// What command `command` (12 to 14) on track t takes away, looked at before it acts.
void reportStop(int t, int command) {
    const VoiceTrack& tr = gTr[t];
    // Command 12 leaves the queued entries alone, 13 drops them too, and 14 drops them but lets
    // the phrase already let go play on.
    const bool keepPlaying = command == 14, clears = command != 12;
    IdList cut, dropped;
    // the players in the order they play: the one on the toggle is armed next
    const int order[2] = {tr.toggle ^ 1, tr.toggle};
    for (int i : order) {
        const VoicePlayer& p = gPl[tr.player[i]];
        if (p.mode == -1 || p.state == 0 || (keepPlaying && tr.phase[i] == 2)) continue;
        // From state 20 on the start has been asked for, so the phrase counts as cut.
        if (p.state >= 20) cut.add(p.fileId);
        else dropped.add(p.fileId);
    }
    for (int i = 0; i < tr.count; ++i) dropped.add(tr.ring[(tr.read + i) % kRing].fileId);
    const VoiceChannel& c = gCh[t];
    // Adding commit takes in the entry still being filled.
    for (int i = 0; clears && i < c.queued + c.commit && i < kEntries; ++i) {
        const VoiceEntry& e = c.entry[(c.read + i) % kEntries];
        if (e.state == 3) continue;   // already handed to the ring
        for (int k = 0; k < e.count && k < kPhrases; ++k) dropped.add(e.phrase[k].fileId);
    }
    if (!cut.count && !dropped.count) return;
    logf("sound: speech stopped (command %d)%s%s%s%s (sound frame %llu)", command, cut.count ? ", cut" : "", cut.text,
         dropped.count ? ", dropped" : "", dropped.text, static_cast<unsigned long long>(audio::runFrames()));
}

void dispatch() {
    for (int t = 0; t < 2; ++t) {
        VoiceChannel& c = gCh[t];
        if (c.commit) {
            ++c.queued;
            c.write = (c.write + 1) % kEntries;
            c.commit = 0;
        }
        VoiceEntry& e = c.entry[c.read];
        if (c.queued == 0 && e.state == 0) continue;
        switch (e.state) {
        case 0:
            // Waits for both tracks to fall idle unless command 15 has switched that off. The
            // return ends the pass for both tracks.
            if (!gIgnoreBusy && (busy(0) || busy(1))) return;
            sendEntry(t, e);
            e.count = 0;
            retire(c);
            break;
        case 1:
            if (!busy(0) && !busy(1)) e.state = 2;
            break;
        case 2:
            // The hold has to be set before the phrases go over, or schedule would let the first
            // one go in this same update.
            gTr[t].hold = 1;
            sendEntry(t, e);
            e.state = 3;
            break;
        case 3:
            // Both tracks must have a phrase armed. schedule has not run in between, so the second
            // track sees the same answer and both holds drop in one update, which starts the
            // tracks together.
            if (vcqCommand(0, 10, 0, 0, 0, 0, 0) == 1 && vcqCommand(1, 10, 0, 0, 0, 0, 0) == 1) {
                gTr[t].hold = 0;
                e.state = 0;
                e.count = 0;
                retire(c);
            }
            break;
        default: break;
        }
    }
}

void arm(VoicePlayer& p, const VoiceRequest& r) {
    p.fileId = r.fileId;
    p.volume = r.volume;
    p.gap = r.gap;
    p.lead = r.lead;
    p.option = r.option;
    p.hold = r.hold;
    p.channel = -1;
    clearCounters(p);
    // Tested before mode is overwritten: an idle player goes straight to state 3, while one in use
    // first passes through a stop in states 1 and 2.
    p.state = p.mode == -1 ? 3 : 1;
    p.mode = 1;
}

void schedule() {
    for (int t = 0; t < 2; ++t) {
        VoiceTrack& tr = gTr[t];
        if (tr.stopping) {
            // An idle player still in phase 2 has finished its phrase, and the loop below frees it
            // once the stop is over.
            if (gPl[tr.player[0]].mode != -1 || gPl[tr.player[1]].mode != -1) continue;
            tr.stopping = 0;
        }
        for (int i = 0; i < 2; ++i)
            if (gPl[tr.player[i]].mode == -1 && tr.phase[i] == 2) tr.phase[i] = 0;
        const int cur = tr.toggle;
        // The next phrase is armed while the current one still plays, so it is ready when its turn
        // comes.
        if (tr.phase[cur] == 0 && tr.count > 0) {
            VoiceRequest r = tr.ring[tr.read];
            tr.read = (tr.read + 1) % kRing;
            --tr.count;
            r.player = tr.player[cur];
            r.hold = 1;
            arm(gPl[tr.player[cur]], r);
            tr.phase[cur] = 1;
        }
        // Waiting for the other player keeps the phrases of a track from overlapping. With A on
        // player 0 and B armed on player 1, the end of A lets B go and turns the toggle back to 0,
        // where C is armed in the next update.
        if (tr.phase[cur] == 1 && !tr.hold && tr.phase[cur ^ 1] == 0) {
            gPl[tr.player[cur]].hold = 0;
            tr.phase[cur] = 2;
            tr.toggle = cur ^ 1;
        }
    }
}

void releasePass() {
    for (VoicePlayer& p : gPl) {
        if (p.mode == -1) continue;
        if (p.release == 1) {
            // The stop may be a fade, so the player waits until the channel is free again.
            if (p.channel >= 0 && sndStreamBusy(p.channel)) continue;
            p.release = 2;
        }
        if (p.release == 2) {
            p.release = 0;
            // A player that arm is reusing has mode 1 and stays in use, moving on to state 3.
            if (p.mode == 2) p.mode = -1;
            clearCounters(p);
            p.channel = -1;
        }
    }
}

void statePass() {
    const u32 spt = samplesPerTick();
    for (VoicePlayer& p : gPl) {
        if (p.mode == -1) continue;
        switch (p.state) {
        case 1:
            p.action = 2;
            p.release = 1;
            p.state = 2;
            break;
        case 2:
            if (p.release == 0) p.state = 3;
            break;
        case 3: p.state = 17; break;
        case 17:
            // A held phrase rests here, and this is the state that command 10 reports as ready.
            if (p.hold == 0 && !paused()) {
                p.start = gClock;
                p.state = 18;
            }
            break;
        case 18:
            if (!paused()) {
                // Counted from the clock, not added up per call, so an update that comes late
                // loses no time. A gap of 500 ms is 12000 samples, or 30 ticks at 400 each.
                p.gapCounter = (gClock - p.start) * spt;
                if (s64(p.gapCounter) >= p.gap) {
                    clearCounters(p);
                    p.state = 19;
                }
            }
            break;
        case 19:
            p.action = 1;
            p.state = 20;
            break;
        case 20:
            // The start is issued once the channel has handed it to its player.
            if (!paused() && p.action == 0 && p.channel >= 0 && sndStreamGetParam(p.channel, 15) == 0 &&
                strmGetState(p.channel) > 2) {
                p.length = u32(std::max(p.gap, 0));
                p.elapsed = 0;
                p.playStart = gClock;
                p.state = 21;
            }
            break;
        case 21:
            if (!paused()) {
                p.elapsed = (gClock - p.playStart) * spt;
                // The channel stays busy through its cooldown, so a phrase ends here a few frames
                // after its sound. Mode -1 then tells schedule to free the phase.
                if (p.channel >= 0 && !sndStreamBusy(p.channel)) {
                    strmStop(p.channel);
                    gVoiceFile[p.channel] = 0;
                    clearCounters(p);
                    p.channel = -1;
                    p.state = 0;
                    p.mode = -1;
                }
            }
            break;
        default: break;
        }
    }
}

void streamActions() {
    for (VoicePlayer& p : gPl) {
        // A player stopped before it had a channel is already idle here, but its action must still
        // be cleared.
        if (p.mode == -1 && p.action == 0) continue;
        if (p.action == 1) {
            // The start stays noted and is tried again in the next update, so phrases of the two
            // tracks take turns on channel 0.
            if (sndStreamBusy(0)) continue;
            p.channel = 0;
            sndStreamRequestPlay(u32(p.fileId), 0, 14, p.volume, 0, p.option, 0, 1, 0, 1, 0);
            gVoiceFile[0] = p.fileId;
            p.action = 0;
        } else if (p.action == 2) {
            if (p.channel >= 0) sndStreamRequestStop(p.channel, gStopFade);
            p.action = 0;
        }
    }
}

}  // namespace

int vcqCommand(int track, int command, int value, int lead, int volume, int gap, int) {
    if (!validTrack(track)) return -1;
    VoiceChannel& c = gCh[track];
    VoiceTrack& tr = gTr[track];
    switch (command) {
    case 0: {
        VoiceEntry& e = c.entry[c.write];
        // At most 6 of the 8 entries are queued, so the one being filled does not run into the one
        // being read.
        if (c.queued > 5 || e.count > 31) return -1;
        // Phrases added before the next update share one entry; those added after it begin a new
        // one.
        c.commit = 1;
        // 500 ms becomes 500 * 24000 / 1000 = 12000 samples. A negative lead is kept as -1, while
        // a negative gap becomes 0.
        const s32 leadS = lead >= 0 ? s32(s64(lead) * 24000 / 1000) : -1;
        const s32 gapS = s32(s64(std::max(gap, 0)) * 24000 / 1000);
        e.phrase[e.count] = {0, value, leadS, volume, gapS, e.count == 0 ? 1 : 0, 0};
        ++e.count;
        return 0;
    }
    case 1: tr.hold = 1; return 0;
    case 2: tr.hold = 0; return 0;
    case 3: return tr.hold;
    case 6: return busy(track);
    case 7: {
        // Gives the file id on channel 0, or 0 when the player is idle or has ended.
        const int st = strmGetState(0);
        return st == 0 || st == 5 ? 0 : gVoiceFile[0];
    }
    case 8: return 0;
    case 9: return waiting(track);
    case 10: return tr.phase[tr.toggle] == 1 && gPl[tr.player[tr.toggle]].state == 17;
    // Marks the entry now being filled for a synchronised start.
    case 11: c.entry[c.write].state = 1; return 0;
    case 12:
        // The report reads the players, ring and entries that the stop is about to clear, so it
        // has to come first.
        reportStop(track, command);
        stopTrack(track, false);
        return 0;
    case 13:
        reportStop(track, command);
        stopTrack(track, false);
        clearChannel(track);
        return 0;
    case 14:
        reportStop(track, command);
        stopTrack(track, true);
        clearChannel(track);
        return 0;
    case 15: gIgnoreBusy = value; return 0;
    case 16: return c.queued;
    default: return 0;
    }
}

int vcqGetQueuedCount(int track) { return validTrack(track) ? gCh[track].queued : 0; }
int vcqGetGap(int player) { return validPlayer(player) ? gPl[player].gap : 0; }
int vcqGetGapCounter(int player) { return validPlayer(player) ? int(gPl[player].gapCounter) : 0; }
int vcqGetElapsed(int player) { return validPlayer(player) ? int(gPl[player].elapsed) : 0; }
int vcqGetLength(int player) { return validPlayer(player) ? int(gPl[player].length) : 0; }
int vcqPlayerState(int player) { return validPlayer(player) ? gPl[player].state : -1; }
u32 vcqGetClock() { return gClock; }
// Once the vertical blank drives the clock the frame-end tick adds nothing:
// both together would count every frame twice and halve every gap.
void vcqTick() {
    if (!gVblDriven) gClock = gClock + 1;
}
void vcqTickVbl(u32) { gClock = gClock + 1; }
void vcqSetVblDriven(int on) { gVblDriven = on != 0; }

void vcqSetPause(int on) {
    if (on) {
        gPauseStamp = gClock;
        return;
    }
    // The clock runs on during a pause, so the start stamps are moved by its length. Paused at
    // tick 100 and resumed at 160, a gap begun at 90 is moved to 150 and still has 10 ticks behind
    // it. Unsigned arithmetic keeps this right when the clock wraps.
    const u32 d = gClock - gPauseStamp;
    for (VoicePlayer& p : gPl) {
        if (p.state == 20 || p.state == 21) p.playStart += d;
        if (p.state == 17 || p.state == 18) p.start += d;
    }
}

void vcqInit() {
    for (VoicePlayer& p : gPl) p = VoicePlayer{};
    std::fill(std::begin(gVoiceFile), std::end(gVoiceFile), 0);
    gStopFade = 6;
    gIgnoreBusy = 0;
    clearChannel(0);
    clearChannel(1);
    for (int t = 0; t < 2; ++t) {
        gTr[t] = VoiceTrack{};
        // Track 0 gets players 0 and 1, track 1 gets 2 and 3; by default both would name 0 and 1.
        gTr[t].player[0] = 2 * t;
        gTr[t].player[1] = 2 * t + 1;
    }
}

// The order lets a phrase pass several stages in one update. With speech idle, no hold and no gap,
// the first update queues, arms and lets it go, the second starts the gap, the third ends it, and
// the fourth asks channel 0 to play.
void vcqUpdate() {
    dispatch();
    schedule();
    releasePass();
    statePass();
    streamActions();
}
