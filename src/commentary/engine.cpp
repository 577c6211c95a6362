/*
 * Turns a commentary event into queued speech. cmtSay finds the event's phrase tree for the
 * context's phrase set and row, and the walk goes down through nodes that pass cmtTestPhraseNode
 * until cmtPlayPhraseItem resolves an item into samples and puts them in a ring; cmtDrainSpeech
 * later hands the ring to the voice player. Nodes keep their own pick history in the phrase image,
 * while the ring, the speaking flag and the random generator live in one shared Engine.
 * cmtRandSeed has to run before the first walk, since chances, picks and gaps all draw from that
 * generator.
 */
#include "commentary/engine.h"

#include "commentary/context.h"
#include "commentary/phrase_data.h"
#include "commentary/queries.h"
#include "commentary/scheduler.h"
#include "commentary/watchers_entries.h"
#include "console/audio.h"
#include "console/log.h"
#include "console/memory.h"
#include "sound/sound_front.h"
#include "sound/voice_queue.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr u32 kMtWords = 624;
// Main values from here to here + 2 are not samples: on an item with op 28 they choose which name
// lookups cmtPlayPhraseItem makes.
constexpr u32 kChainBase = 0x1c000000;
// This and the next value stand for voice commands 13 and 14 where a sample number is expected;
// request() tells them apart.
constexpr s32 kCmd13Value = s32(0xbcbcbcbc);
constexpr s32 kCmd14Value = s32(0xdededede);
constexpr u32 kMaxCandidates = 16;

// The ring is empty when read equals write, and one slot stays free so that a full ring looks
// different. lastNode is the image address of the node last spoken under noRepeat, 0 for none.
struct Engine {
    u8 speaking = 0;
    u8 lastTone = 0;
    u32 lastNode = 0;
    u32 noRepeat = 0;
    SpeechRequest ring[kRingSize] = {};
    u32 read = 0, write = 0, count = 0;
    u32 mt[kMtWords] = {};
    u32 cursor = 0;
    u32 left = 0;
    u8 seeded = 0;
};

Engine E;
CmtVoiceTrace gTrace = nullptr;

// Nodes are read and written through copies: the image is bytes.
PhraseNode loadNode(u32 at) {
    PhraseNode n{};
    if (cmtInImage(at, kNodeSize)) std::memcpy(&n, mem::ptr<void>(at), sizeof n);
    return n;
}

void storeNode(u32 at, const PhraseNode& n) {
    if (cmtInImage(at, kNodeSize)) std::memcpy(mem::ptr<void>(at), &n, sizeof n);
}

// Gives 0 both for an index past the list and for a list entry outside the image; callers take 0
// as a child that says nothing.
u32 childAt(const PhraseNode& n, u32 i) {
    const u32 at = n.children + 4 * i;
    if (i >= n.count || !cmtInImage(at, 4)) return 0;
    u32 c;
    std::memcpy(&c, mem::ptr<void>(at), 4);
    return c;
}

// One step of the MT19937 generator. left counts down to the next refill, so a fresh batch yields
// 624 words, cursor 0 to 623, before the state is renewed.
u32 draw() {
    if (--E.left == 0) cmtRandRefill();
    u32 y = E.mt[E.cursor];
    E.cursor = (E.cursor + 1) % kMtWords;
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

// An index below count other than the last pick (unless there is one child).
u32 drawOther(u32 count, u32 lastPick) {
    u32 i = cmtRandBelow(count);
    while (count != 1 && i == lastPick) i = cmtRandBelow(count);
    return i;
}

int walkChild(const PhraseNode& n, u32 i, ConditionBitset* set) {
    const u32 c = childAt(n, i);
    return c ? cmtWalkPhraseNode(c, set) : 0;
}

int playChild(u32 node, const PhraseNode& n, u32 i, ConditionBitset* set) {
    const u32 c = childAt(n, i);
    return c ? cmtPlayPhraseItem(node, c, set) : 0;
}

// The node's mode decides how children are tried: 2 walks them all, 4 stops at the first that
// speaks, 5 and 9 pick at random without repeating the last pick, 6 picks among those that pass, 7
// makes a single random try, and 10 goes in order until one fails.
int walkBranch(u32 at, PhraseNode n, ConditionBitset* set) {
    const u32 count = n.count;
    int r = 0;
    switch (pnMode(n.control)) {
    case 2:
        for (u32 i = 0; i < count; ++i) r |= walkChild(n, i, set);
        return r;
    case 4:
        for (u32 i = 0; i < count && !r; ++i) r = walkChild(n, i, set);
        return r;
    case 9:
        if (n.control & kPnUsedUp) return 0;
        [[fallthrough]];
    case 5:
        for (u32 k = 0; k < count && !r; ++k) {
            const u32 i = drawOther(count, n.lastPick);
            n.cursor = n.lastPick = u8(i);
            // Saved before the walk and reloaded after it, since the copy in n would not show what
            // a deeper walk wrote to the image.
            storeNode(at, n);
            r = walkChild(n, i, set);
            n = loadNode(at);
        }
        // Mode 9 is spent only by a success here; if no child spoke, the branch can be tried
        // again.
        if (r && pnMode(n.control) == 9) {
            n.control |= kPnUsedUp;
            storeNode(at, n);
        }
        return r;
    case 6: {
        u8 pass[kMaxCandidates];
        u32 found = 0;
        for (u32 i = 0; i < count && found < kMaxCandidates; ++i) {
            const u32 c = childAt(n, i);
            if (c && cmtTestPhraseNode(c, set)) pass[found++] = u8(i);
        }
        if (!found) return 0;
        // The walk tests the chosen child again, chance included, so the result can still be 0.
        return walkChild(n, pass[cmtRandBelow(found)], set);
    }
    case 7:
        return walkChild(n, cmtRandBelow(count), set);
    case 10: {
        u32 walked = 0;
        int first = 0;
        for (u32 i = 0; i < count; ++i) {
            const int ri = walkChild(n, i, set);
            if (walked++ == 0) first = ri;
            if (!ri) break;
        }
        // Reaching a second child means the first one spoke, so results 1, 0 still count as 1.
        return walked >= 2 ? 1 : first;
    }
    default:
        return 0;
    }
}

int walkItems(u32 at, PhraseNode n, ConditionBitset* set) {
    const u32 count = n.count;
    int r = 0;
    switch (pnMode(n.control)) {
    case 1:
    case 5:
        for (u32 k = 0; k < count && !r; ++k) {
            // lastPick stays fixed during the loop: the tries avoid the item of the previous walk
            // but may repeat each other.
            n.cursor = u8(drawOther(count, n.lastPick));
            storeNode(at, n);
            r = playChild(at, n, n.cursor, set);
            n = loadNode(at);
        }
        n.lastPick = n.cursor;
        storeNode(at, n);
        return r;
    case 2:
    case 10:
        for (u32 i = 0; i < count; ++i) {
            n.cursor = u8(i);
            // The cursor must be in the image before the item plays: cmtPlayPhraseItem reloads the
            // node and takes a cursor other than 0 as the sign to drop the opening gap.
            storeNode(at, n);
            r = playChild(at, n, i, set);
            n = loadNode(at);
            if (!r) break;
        }
        return r;
    case 7:
        for (u32 k = 0; k < count && !r; ++k) r = playChild(at, n, cmtRandBelow(count), set);
        return r;
    case 8:
        if (n.control & kPnUsedUp) return 0;
        for (u32 k = 0; k < count && !r; ++k) {
            const u32 i = n.cursor < count ? n.cursor : 0;   // a stored cursor past the list starts it again
            r = playChild(at, n, i, set);
            n = loadNode(at);
            n.cursor = u8((i + 1) % count);
            storeNode(at, n);
        }
        // The round is complete when the cursor is back at lastPick. With 3 items and both at 0,
        // three successful walks move the cursor to 1, 2 and 0, and the third spends the node.
        if (count && n.cursor == n.lastPick) {
            n.control |= kPnUsedUp;
            storeNode(at, n);
        }
        return r;
    case 9:
        if (n.control & kPnUsedUp) return 0;
        for (u32 k = 0; k < count && !r; ++k) {
            n.cursor = u8(cmtRandBelow(count));
            storeNode(at, n);
            r = playChild(at, n, n.cursor, set);
            n = loadNode(at);
        }
        // Unlike mode 9 of a branch, this spends the node even when no item spoke.
        n.control |= kPnUsedUp;
        storeNode(at, n);
        return r;
    default:
        return 0;
    }
}

struct Req {
    bool present;
    s32 type;
    s32 sample;
};

Req request(s32 v) {
    if (v == -1) return {false, 0, 0};
    if (v == kCmd14Value) return {true, 14, 0};
    if (v == kCmd13Value) return {true, 13, 0};
    return {true, 0, v};
}

}  // namespace

// Condition sets.

int cmtBitsetInit(ConditionBitset* s, s32 size, u32* storage) {
    s->size = size;
    s->wordCount = size <= 1 ? 1 : (size - 1) / 32 + 1;
    s->words = storage;
    s->side = s->otherSide = s->subject = s->team = 255;
    s->noWait = 0;
    s->value = 0;
    if (storage) std::memset(storage, 0, sizeof(u32) * u32(s->wordCount));
    return 1;
}

int cmtBitsetTest(const ConditionBitset* s, s32 bit) {
    if (bit == kBitAlways) return 1;
    if (!s || !s->words || bit < 0 || bit >= s->size) return 0;
    return (s->words[bit / 32] >> (bit % 32)) & 1;
}

// The result is 1 only when a bit was turned on; clearing a bit and refusing one both give 0.
int cmtBitsetSet(ConditionBitset* s, s32 bit, int on) {
    if (!s || !s->words || bit == kBitAlways || bit == kBitNeverSet || bit < 0 || bit >= s->size) return 0;
    if (on) {
        s->words[bit / 32] |= 1u << (bit % 32);
        return 1;
    }
    s->words[bit / 32] &= ~(1u << (bit % 32));
    return 0;
}

// Saying.

namespace {
CmtSayTrace gSayTrace = nullptr;
}

void cmtSetSayTrace(CmtSayTrace fn) { gSayTrace = fn; }

static int say(u32 event, ConditionBitset* set, int mode) {
    const CommentaryContext& c = *cmtGetContext();
    const u32 root = event < kEventCount ? cmtFindPhraseTree(u32(c.phraseSet), u32(c.row), event) : 0;
    if (!root) return 0;
    if (cmtBuildUpHold()) return 0;
    // Mode 2 skips this block and so keeps the noRepeat setting of the previous call. The events
    // listed here may not speak from the same node twice running.
    if (mode != 2) {
        if (event == kEventNone) return 0;
        E.noRepeat = event == 25 || event == 21 || event == 118 || event == 2;
    }
    const int r = cmtWalkPhraseNode(root, set);
    if (r == 1 && mode == 1 && !E.noRepeat) E.lastNode = 0;
    if (r == 1) {
        // Until cmtSpeakingDone clears the flag, nodes that have to wait fail their test, even if
        // the voice player has not started yet.
        E.speaking = 1;
        cmtTaskCreate(kSpeakingTask, cmtSpeakingDone, 32, nullptr);
    }
    return r;
}

int cmtSay(u32 event, ConditionBitset* set, int mode) {
    const u32 from = E.write;
    const int r = say(event, set, mode);
    if (r == 1) {
        // The log lists each said line with the samples it queued.
        char samples[160] = "";
        u32 used = 0;
        // The margin of 12 fits a space and the longest 32-bit number, as in -2147483648, with the
        // terminator kept by the strict comparison.
        for (u32 i = from; i != E.write && used + 12 < sizeof samples; i = (i + 1) % kRingSize)
            if (E.ring[i].type == 0)
                used += u32(std::snprintf(samples + used, sizeof samples - used, " %d", E.ring[i].sample));
        // and the set's bits it was chosen by (the first 32 of them)
        char bits[200] = "";
        u32 n = 0, at = 0;
        for (s32 b = 0; set && b < set->size && at + 8 < sizeof bits; ++b)
            if (cmtBitsetTest(set, b) && n++ < 32) at += u32(std::snprintf(bits + at, sizeof bits - at, " %d", b));
        logf("cmt: said event %u, samples%s (sound frame %llu), bits%s%s", event, samples,
             static_cast<unsigned long long>(audio::runFrames()), bits, n > 32 ? " ..." : "");
    }
    if (gSayTrace) gSayTrace(event, set, r);
    return r;
}

static int sayOneBit(u32 event, int on) {
    u32 w[1];
    ConditionBitset s;
    cmtBitsetInit(&s, 1, w);
    cmtBitsetSet(&s, 0, on);
    return cmtSay(event, &s, 1);
}

int cmtSayEvent0(int on) { return sayOneBit(0, on); }
int cmtSayEvent1(int on) { return sayOneBit(1, on); }

// Uses up a random draw once the used, speed and frequency tests pass, so testing a node is not
// free of side effects: it moves the generator on.
int cmtTestPhraseNode(u32 at, const ConditionBitset* set) {
    if (!cmtInImage(at, kNodeSize)) return 0;
    const PhraseNode n = loadNode(at);
    if (n.control & kPnUsedUp) return 0;
    const u8 speed = cmqGetDoubleStep();
    if (speed == 0 ? !(n.control & kPnNormalSpeed) : speed == 1 ? !(n.control & kPnDoubleSpeed) : true) return 0;
    const u8 freq = cmqGetCommentaryFrequency();
    // Frequency 1, 2 or 3 looks at its own control bit; 2 reads bit kPnFreqShift + 1.
    if (freq < 1 || freq > 3 || !(n.control & (1u << (kPnFreqShift + freq - 1)))) return 0;
    if (!cmtRandPercent(n.chance)) return 0;
    if (!cmtBitsetTest(set, s32(pnCondition(n.control)))) return 0;
    const u32 rel = pnRelation(n.control);
    if (set && (rel == 1 || rel == 2) && set->side != 255 && set->otherSide != 255) {
        // Relation 1 wants equal sides and 2 wants different ones: relation 1 with sides 0 and 1
        // fails.
        if ((rel == 1) != (set->side == set->otherSide)) return 0;
    }
    if (n.control & kPnNoWait) return 1;
    if (set && set->noWait) return 1;
    return !E.speaking && !SD_voiceCmd(0, 6, 0, 0, 0, 0, 0);
}

int cmtWalkPhraseNode(u32 at, ConditionBitset* set) {
    if (!cmtTestPhraseNode(at, set)) return 0;
    const PhraseNode n = loadNode(at);
    switch (pnKind(n.control)) {
    case kKindBranch: return walkBranch(at, n, set);
    case kKindItems: return walkItems(at, n, set);
    default: return 0;
    }
}

int cmtPlayPhraseItem(u32 node, u32 itemAt, ConditionBitset* set) {
    if (E.noRepeat && node == E.lastNode) return 0;
    if (!cmtInImage(itemAt, kItemSize)) return 0;
    PhraseItem it;
    std::memcpy(&it, mem::ptr<void>(itemAt), sizeof it);
    if (!piEnabled(it)) return 0;
    const u32 side = piSide(it);
    // -1 means nothing to say, so a variable left unresolved is simply dropped by request().
    s32 v1 = -1, v2 = -1, m = -1;
    cmtResolveVariable(&v1, side, piVar1Kind(it), piVar1X(it), piVar1Y(it), set);
    cmtResolveVariable(&v2, side, piVar2Kind(it), piVar2X(it), piVar2Y(it), set);
    int code = cmtResolveMain(&m, v1, v2, &it, set);
    if (piOp(it) == 28 && u32(m) >= kChainBase && u32(m) <= kChainBase + 2) {
        const u32 chain = u32(m) - kChainBase;
        auto lookup = [&](s32* out, u32 what) {
            *out = -1;
            return cmtResolveVariable(out, side, 2, 1, what, set) != 0;
        };
        bool ok = true;
        // Chain 0 replaces the main sample by lookup 20. Chain 1 puts lookup 20 before lookup 21,
        // and chain 2 adds lookup 22 after them; one failed lookup drops the whole item.
        if (chain == 0) {
            ok = lookup(&m, 20);
        } else {
            ok = lookup(&v1, 20) && lookup(&m, 21);
            if (ok && chain == 2) ok = lookup(&v2, 22);
        }
        code = ok ? 2 : 1;
    }
    // Code 3 counts as spoken although nothing is queued, which stops the caller from trying
    // another item.
    if (code == 3) return 1;
    if (code == 1) return 0;

    const PhraseNode n = loadNode(node);
    const u32 mode = pnMode(n.control);
    const bool sequenceTail = pnKind(n.control) == kKindItems && (mode == 2 || mode == 10) && n.cursor != 0;
    // Later items of a sequence follow without the node's gap. Otherwise a base of 10 and a range
    // of 5 give 10 to 14.
    const s32 d1 = sequenceTail ? 0 : n.gapBase + s32(cmtRandBelow(u32(s32(n.gapRange))));
    const s32 d2 = n.leadBase + s32(cmtRandBelow(u32(s32(n.leadRange))));
    const s32 gA = it.gapA, gB = it.gapB;
    const u32 p1 = piP1(it), p2 = piP2(it);
    const Req r1 = request(v1), r2 = request(v2), rm = request(m);
    int any = 0;
    auto push = [&](const Req& q, s32 gap, s32 lead) { any |= cmtQueueSpeech(q.type, q.sample, gap, lead); };
    switch (piOrder(it)) {
    case 1: {
        bool v1Said = false;
        if (r1.present && cmtRandPercent(p1)) {
            push(r1, d1, 0);
            v1Said = true;
        }
        if (rm.present) {
            // The opening gap d1 goes to whichever part is said first, and the lead d2 is left to
            // the second variable when there is one.
            const s32 gap = v1Said ? gA : gA + d1;
            const s32 lead = r2.present ? 0 : d2;
            if (r1.present || p1 == 100 || cmtRandPercent(p1)) push(rm, gap, lead);
        }
        if (r2.present && cmtRandPercent(p2)) push(r2, gB, d2);
        break;
    }
    case 2:
        if (cmtRandPercent(p1)) {
            if (r1.present) push(r1, d1, 0);
            if (r2.present) push(r2, gA, 0);
        }
        if (rm.present) push(rm, gB, d2);
        break;
    case 3: {
        // One roll decides both variables, so in this order they are said together or not at all.
        const bool ok = cmtRandPercent(p2);
        if (rm.present) push(rm, d1, 0);
        if (ok) {
            if (r1.present) push(r1, gA, 0);
            if (r2.present) push(r2, gB, d2);
        }
        break;
    }
    default:
        break;
    }
    if (any) {
        E.lastTone = u8(piTone(it));
        if (E.noRepeat) E.lastNode = node;
    }
    return any;
}

// The speech ring.

int cmtQueueSpeech(s32 type, s32 sample, s32 gap, s32 lead) {
    if (type == 0 && sample == 0) return 0;
    // The slot before write keeps its sample after draining, so a sample equal to the last one
    // queued is refused even when the ring is empty.
    if (type == 0 && sample == E.ring[(E.write + kRingSize - 1) % kRingSize].sample) return 0;
    if ((E.write + 1) % kRingSize == E.read) return 0;
    E.ring[E.write] = {type, sample, gap, lead};
    E.write = (E.write + 1) % kRingSize;
    E.count++;
    return 1;
}

int cmtDrainSpeech() {
    while (E.count) {
        const SpeechRequest q = E.ring[E.read];
        E.read = (E.read + 1) % kRingSize;
        E.count--;
        const int volume = q.type == 0 ? 127 : 0;
        if (gTrace) gTrace(q.type, q.sample, q.lead, volume, q.gap);
        SD_voiceCmd(0, q.type, q.sample, q.lead, volume, q.gap, 0);
    }
    return 1;
}

// Wiping the slots also forgets the last sample, so it may be queued again at once.
int cmtResetSpeech() {
    std::memset(E.ring, 0, sizeof E.ring);
    E.read = E.write = E.count = 0;
    return 1;
}

int cmtResetSayState() {
    E.noRepeat = 0;
    E.lastNode = 0;
    E.lastTone = 0;
    E.speaking = 0;
    return 1;
}

int cmtSpeakingDone(CommentaryTask* t) {
    E.speaking = 0;
    cmtTaskEnd(t);
    return 1;
}

int cmtQueuedCount() { return int(E.count); }
SpeechRequest cmtRingEntry(u32 i) { return E.ring[i % kRingSize]; }
int cmtSpeakingFlag() { return E.speaking; }
void cmtSetVoiceTrace(CmtVoiceTrace fn) { gTrace = fn; }

// Speech state.

namespace {

struct VoiceState {
    bool busy;
    int waiting;
    int queued;
    int gapLeft;
    int timeLeft;   // of the current phrase
};

VoiceState voiceState() {
    VoiceState v{};
    v.busy = SD_voiceCmd(0, 6, 0, 0, 0, 0, 0) != 0;
    v.waiting = SD_voiceCmd(0, 9, 0, 0, 0, 0, 0);
    v.queued = vcqGetQueuedCount(0);
    // A player is inside its gap only while it waits it out before its phrase;
    // a finished one keeps the gap it played with.
    auto gapLeft = [](int p) {
        const int st = vcqPlayerState(p);
        return st == 17 || st == 18 ? vcqGetGap(p) - vcqGetGapCounter(p) : 0;
    };
    const int g0 = gapLeft(0), g1 = gapLeft(1);
    v.gapLeft = g0 > g1 ? g0 : g1;
    // Two players take turns; the one with the larger elapsed time is taken as the current phrase.
    const int p = vcqGetElapsed(0) > vcqGetElapsed(1) ? 0 : 1;
    v.timeLeft = vcqGetLength(p) - vcqGetElapsed(p);
    return v;
}

}  // namespace

int cmtIsSpeaking() { return SD_voiceCmd(0, 6, 0, 0, 0, 0, 0) != 0 || E.count != 0; }

int cmtIsBusy() {
    const VoiceState v = voiceState();
    return v.busy || E.count != 0 || v.waiting != 0 || v.queued != 0;
}

// True when nothing further is lined up and the current phrase has less than t left; when idle,
// any t above 0 will do.
int cmtEndsWithin(s32 t) {
    const VoiceState v = voiceState();
    if (v.queued != 0 || v.waiting >= 2 || v.gapLeft != 0) return 0;
    if (!v.busy && E.count == 0) return t > 0;
    return v.timeLeft < t;
}

// With 40 left and nothing waiting, t = 50 gives 0 and t = 30 gives 1.
int cmtBusyFor(s32 t) {
    const VoiceState v = voiceState();
    const int left = !v.busy && E.count == 0 ? 0 : v.timeLeft;
    return left < t && v.waiting < 2 && v.queued <= 0 && v.gapLeft == 0 ? 0 : 1;
}

u8 cmtLastTone() { return E.lastTone; }

// With no remembered node the answer is neither 0 nor 1, so compare it with 1 rather than using it
// as a truth value.
u32 cmtLastNodeHasBit(s32 bit) {
    if (!E.lastNode) return 7645;
    return pnCondition(loadNode(E.lastNode).control) == u32(bit) ? 1 : 0;
}

// The generator.

void cmtRandSeed(u32 seed) {
    E.mt[0] = seed;
    for (u32 i = 1; i < kMtWords; ++i) E.mt[i] = 1812433253u * (E.mt[i - 1] ^ (E.mt[i - 1] >> 30)) + i;
    // Makes the next draw refill first, which also puts the cursor back to 0.
    E.left = 1;
    E.seeded = 1;
}

int cmtRandRefill() {
    // Works in place and must run upwards: from i = 227 on, the word at i + 397 wraps round to one
    // already renewed.
    for (u32 i = 0; i < kMtWords; ++i) {
        const u32 y = (E.mt[i] & 0x80000000u) | (E.mt[(i + 1) % kMtWords] & 0x7fffffffu);
        E.mt[i] = E.mt[(i + 397) % kMtWords] ^ (y >> 1) ^ ((y & 1) ? 0x9908b0dfu : 0u);
    }
    E.cursor = 0;
    E.left = kMtWords;
    return 1;
}

u32 cmtRandBelow(u32 n) {
    if (n == 0) {
        // Even an empty range counts as a step: left falls while the cursor stays, so the next
        // refill comes one word sooner.
        if (--E.left == 0) cmtRandRefill();
        return 0;
    }
    return draw() % n;
}

// 0 fails on any draw and 100 passes on any; 30 passes for remainders 0 to 29.
int cmtRandPercent(u32 p) { return draw() % 100 < p ? 1 : 0; }

u32 cmtRandCursor() { return E.cursor; }
