// The driver core: submission, the request queue, control codes, track slots,
// groups, pause, fades and the order of work in one tick.
#include "sound/sound_driver_state.h"

#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"

#include <algorithm>

SdrvState gSdrv;

namespace {

SdrvState& D = gSdrv;

u32 (*gClock)() = nullptr;

constexpr StartParams kStartTemplate = {0, 0, 127, 127, 64, 0, 0};
constexpr StartLevels kSlotLevels = {127, 64, 0, 1};

// Sounds of a group with keep set go on through a pause and survive stop command 0x82000002.
bool groupKeeps(u32 word) { return D.groups[sidGroup(word)].keep != 0; }

// Ends the sequence only: no voice is keyed off here, and a start waiting in pendingState is left
// alone.
void stopSlot(TrackSlot& s) {
    s.active = 0;
    s.fadeDir = 0;
}

void keyOffAll() {
    for (u32 v = 0; v < D.voiceCount; ++v) sdrvKeyOffVoice(int(v));
}

void stopAllSlots() {
    for (TrackSlot& s : D.slots)
        if (s.active) stopSlot(s);
}

void setBank(std::array<BankView, kSdrvBankTables>& t, int index, const void* p, u32 size) {
    if (index < 0 || index >= kSdrvBankTables) return;
    t[index] = bankView(p, size);
}

// These codes run inside sdrvSubmit instead of waiting for the tick, so a caller can read the
// reply at once. They therefore overtake commands and starts that were queued before them, even in
// the same batch.
bool isImmediate(u32 code) {
    switch (code) {
    case 0x2200000b: case 0x2200001b: case 0x2200001c: case 0x2200001e: case 0x2200001f: case 0x22000021:
    case 0x22000023: case 0x22000024: case 0x22000025: case 0x22000026: case 0x22000027: case 0x2200002b:
    case 0x2200002c: case 0x2200002e: case 0x2200002f: case 0x22000030: case 0x22000031: case 0x22000032:
    case 0x22000033: case 0x22000034: case 0x22000035: case 0x22000036: case 0x22000037: case 0x22000038:
    case 0x22000039: case 0x22000102: case 0x22000103: case 0x22000104: case 0x22000105: case 0x22000106:
    case 0x22000108: case 0x22000109: case 0x2200010a: case 0x2200010b: case 0x2200010c: case 0x2200010d:
    case 0x2200010e: case 0x22000110: case 0x22000112: case 0x22000113: case 0x22000114: case 0x22000115:
    case 0x22000116: case 0x2200011a: case 0x2200011b:
        return true;
    default:
        return false;
    }
}

void immediateCommand(u32 code, u32 p1, u32 p2, u32 p3) {
    switch (code) {
    case 0x2200001b: case 0x22000027: case 0x22000034: case 0x22000114: case 0x22000115: D.reply = 0; break;
    case 0x2200001f:
        // The selection stays in force for 0x2200002e, 0x2200002f and 0x22000030, which write to
        // this index, so it has to be sent before them.
        if (p1 < kSdrvBankTables) D.selectedTable = p1;
        break;
    case 0x22000023:
        // Answers 1 to the first call after a reset and 0 to later ones.
        D.reply = D.firstCallLatch ? 0 : 1;
        D.firstCallLatch = 1;
        break;
    case 0x2200002c: {
        const u32 set = p1 & 0xff;
        // The low byte picks the set and the upper three bytes fill it: 0x03020105 gives set 5 the
        // values 1, 2 and 3.
        if (set < 8) D.bankSets[set] = {(p1 >> 8) & 0xff, (p1 >> 16) & 0xff, p1 >> 24};
        break;
    }
    case 0x2200002e: D.tables[D.selectedTable] = bankView(mem::ptr(p1), 0); break;
    case 0x2200002f: D.banks[D.selectedTable] = bankView(mem::ptr(p1), 0); break;
    case 0x22000030: D.bodies[D.selectedTable] = bankView(mem::ptr(p1), 0); break;
    case 0x22000031: {
        // Packed as keep, group, first voice, last voice: 0x01021017 gives group 2 the voices 16
        // to 23 with keep on. Both ends are capped at the last voice.
        const u32 g = (p1 >> 16) & 0xff;
        if (g >= kSdrvGroups) break;
        SoundGroup& gr = D.groups[g];
        gr.first = u8(std::min<u32>((p1 >> 8) & 0xff, kSdrvVoices - 1));
        gr.cursor = gr.first;
        gr.last = u8(std::min<u32>(p1 & 0xff, kSdrvVoices - 1));
        gr.keep = u8((p1 >> 24) & 1);
        // The pending copies are reset too, so a volume queued for the old setup cannot come
        // through at the next tick.
        gr.volumeA = gr.volumeB = gr.volumeAPending = gr.volumeBPending = 127;
        gr.volumePending = 0;
        gr.panPending = gr.pan = 64;
        break;
    }
    case 0x22000032: D.voiceCount = std::min<u32>(p1, kSdrvVoices); break;
    case 0x22000033: {
        u32 m = 0;
        for (int v = 0; v < kSdrvVoices; ++v)
            if (D.voices[v].state == 1) m |= 1u << v;
        D.reply = m;
        break;
    }
    // This mask is rebuilt at the end of each tick, so it describes that moment and not the time
    // of the call.
    case 0x22000035: D.reply = D.sounding[0]; break;
    case 0x22000036: D.reply = D.sounding[1]; break;
    case 0x22000038:
        for (int v = 0; v < kSdrvVoices; ++v) sdrvVoiceSounding(v);
        D.reply = 0;
        break;
    case 0x22000102: logf("CHECK_MIX_CORE_0:0x%x", 0); D.reply = 0; break;
    case 0x22000103: logf("CHECK_MIX_CORE_1:0x%x", 0); D.reply = 0; break;
    case 0x22000104: logf("MIX_SET (0x%x)(0x%x)", p1, p2); D.reply = 7; break;
    case 0x22000105: logf("REV_ENABLE_SET (%d)(%d)", int(p1), int(p2)); D.reply = 8; break;
    case 0x22000106: logf("REV_ENABLE_GET core(%d) enable(%d)", int(p1), 0); D.reply = 0; break;
    case 0x22000108: D.fixedRate = p1; break;
    case 0x22000109:
        if ((p2 >> 24) == 0) {
            D.variation.matchWord = p1;
            D.variation.flag = u8(p2 >> 16);
        }
        break;
    case 0x2200010a: {
        // Only record 0 exists. A p1 of 0x03000200 means count 3, record 0, row 2; the pitch
        // spread in p3 is a signed byte, so 0xf0 there reads as -16.
        const u32 record = (p1 >> 16) & 0xff, row = (p1 >> 8) & 0xff;
        if (record != 0 || row >= 8) break;
        VariationEntry& e = D.variation.rows[row];
        e.count = u8(p1 >> 24);
        e.probability = u8(p2 >> 16);
        e.channel = u8(p2 >> 8);
        e.note = u8(p2);
        e.volume = u8(p3 >> 24);
        e.pitchSpread = s8(p3 >> 16);
        e.volumeSpread = u8(p3 >> 8);
        e.panSpread = u8(p3);
        break;
    }
    case 0x2200010b: sdrvResetVariation(p1 == 255 ? 0 : p1); break;
    case 0x2200010c: sdrvResetVariationRows(p1); break;
    case 0x2200010d: {
        u32 m = 0;
        for (int s = 0; s < kSdrvSlots; ++s)
            if (D.slots[s].active) m |= 1u << s;
        D.reply = m;
        break;
    }
    case 0x2200010e:
        // A reserved slot is passed over by the automatic search in startSound, but a request
        // naming it still gets it.
        if (p1 <= 30) D.slots[p1].reserved = p2 == 1 ? 1 : 0;
        break;
    case 0x22000110: {
        const u32 record = p1 >> 24, row = (p1 >> 16) & 0xff, alt = (p1 >> 8) & 0xff;
        if (record == 0 && row < 8 && alt < 16) D.variation.rows[row].alt[alt] = p2;
        break;
    }
    case 0x22000112: D.reply = kSdrvVersion; break;
    case 0x22000113: D.reply = D.largestTracks; break;
    case 0x2200011a: D.variationEnable = p1; break;
    // The fullest the request queue has been since the reset; reading it does not clear it.
    case 0x2200011b: D.reply = D.queueHigh; break;
    default: break;  // accepted, no effect
    }
    (void)p3;
}

void setGroupVolume(u32 p1, bool b) {
    // The group is in bits 8 to 15 and the volume in the low byte: 0x0340 sets group 3 to 64. Only
    // the pending copy is written; applyParams makes it live later in the tick.
    const u32 g = (p1 >> 8) & 0xff;
    if (g >= kSdrvGroups) return;
    (b ? D.groups[g].volumeBPending : D.groups[g].volumeAPending) = p1 & 0xff;
    D.groups[g].volumePending = 1;
    D.groupVolumesChanged = 1;
}

// Stops a sound by what its bank entry says it is: type 2 is a sequence in a track slot, type 1 a
// single note. A word whose entry cannot be found stops nothing.
void stopSound(u32 word) {
    const BankView* t = sdrvBankFor(D.tables, D.bankSets[sidBankSet(word)].table);
    BankEntry e;
    if (!t || sdrvFindBankEntry(*t, sidEntry(word), &e) < 0) return;
    if (e.type == 2) {
        // A slot field of 30 or more means the slot was chosen automatically, so the sound has to
        // be searched for. Each match is stopped by the word it was started with, which carries
        // its real slot.
        if (sidSlot(word) >= 30) {
            for (int s = 0; s <= 30; ++s)
                if (D.slots[s].active && sidSameSound(D.slots[s].startWord, word)) sdrvAppendStop(D.slots[s].startWord);
            // Starts still waiting are dropped as well, or the sound would begin after it was
            // stopped.
            for (TrackSlot& s : D.slots)
                if (s.pendingState != 0 && (sidSameSound(s.current.word, word) || sidSameSound(s.pending.word, word)))
                    s.pendingState = 0;
        } else {
            sdrvAppendStop(word);
        }
    } else if (e.type == 1) {
        sdrvNoteOff(word, e.param[0], e.param[1]);
        // One-shots collected earlier in this tick have not been played yet; clearing pending
        // makes sdrvTick pass over them, so a start and a stop drained together leave silence.
        for (int i = 0; i < D.oneShotCount; ++i)
            if (D.oneShots[i].word == word) D.oneShots[i].pending = 0;
        // A voice that still waits for its key-on is disarmed here, since it has nothing sounding
        // to release.
        for (DriverVoice& v : D.voices)
            if (v.state == 2 && v.keyOnPending && v.owner == word) {
                v.keyOnPending = 0;
                v.volumeChanged = 0;
            }
    }
}

// Runs the queued commands from drainQueue, in order with the starts around them. Most settings
// only go into pending fields with a flag, which applyParams and pauseStep pick up in the same
// tick.
void execCommand(u32 code, u32 p1, u32 p2, u32 p3) {
    switch (code) {
    case 0x22000009: setGroupVolume(p1, false); break;
    case 0x2200000a: setGroupVolume(p1, true); break;
    case 0x22000028: case 0x22000029: stopAllSlots(); keyOffAll(); break;
    case 0x2200002d: {
        const u32 g = (p1 >> 8) & 0xff;
        if (g >= kSdrvGroups) break;
        D.groups[g].panPending = p1 & 0xff;
        D.groups[g].panPendingFlag = 1;
        D.groupPansChanged = 1;
        break;
    }
    case 0x2200003a: {
        TrackSlot& s = D.slots[1];
        // The toggle is 1 after a reset, so the first command fades slot 1 out, the next one in,
        // and so on.
        if (D.slot1FadeToggle == 1) {
            s.fadeDir = -1;
            D.slot1FadeToggle = 0;
        } else {
            s.fadeDir = 1;
            D.slot1FadeToggle = 1;
        }
        s.fadeStep = 3;
        break;
    }
    case 0x2200010f: {
        const u32 g = p1 & 0xff;
        if (g >= kSdrvGroups) break;
        // The sign travels apart from the size: p1 0x0103 with p2 50 sets group 3 to -50.
        D.groups[g].pitchPending = ((p1 >> 8) & 0xff) == 1 ? -s32(p2) : s32(p2);
        D.groups[g].pitchPendingFlag = 1;
        D.groupPitchChanged = 1;
        break;
    }
    case 0x22000111:
        logf("data:0x%x ch:%d val:%d", p1, int(p2), int(p3) - 8191);
        // The bend value is sent with 8191 added, so 8191 means no bend and 0 means -8191.
        sdrvBendCommand(p1, int(p2), int(p3) - 8191);
        break;
    // Pause and resume each cancel the other's pending step, so when both arrive in one tick only
    // the later one takes effect.
    case 0x82000000: D.paused = 1; D.pausePending = 1; D.resumePending = 0; break;
    case 0x82000001: D.paused = 0; D.pausePending = 0; D.resumePending = 1; break;
    case 0x82000002:
        // Stopping everything also lifts a pause, without the resume step that would restore
        // pitches.
        D.paused = D.pausePending = D.resumePending = 0;
        for (TrackSlot& s : D.slots)
            if (s.active && !groupKeeps(s.startWord)) stopSlot(s);
        for (u32 v = 0; v < D.voiceCount; ++v)
            if (!groupKeeps(D.voices[v].owner)) sdrvKeyOffVoice(int(v));
        break;
    case 0x82000003: D.outputModePending = 1; break;
    case 0x82000004: D.outputModePending = 2; break;
    case 0x82000005:
        stopAllSlots();
        for (u32 v = 0; v < D.voiceCount; ++v)
            if (D.voices[v].oneShot) sdrvKeyOffVoice(int(v));
        break;
    // Levels 0 to 15 become steps of 8: 15 gives 120, the value set by a reset, and larger inputs
    // count as 15.
    case 0x82000006: D.masterAPending = u16(std::min<u32>(p1, 15) * 8); D.masterAFlag = 1; break;
    case 0x82000007: D.masterBPending = u16(std::min<u32>(p1, 15) * 8); D.masterBFlag = 1; break;
    case 0x82000008: stopSound(p1); break;
    case 0x8200002a:
        for (DriverVoice& v : D.voices) v.state = v.steal = v.keyOnPending = v.volumeChanged = v.pitchChanged = 0;
        D.keyOff[0] = D.keyOff[1] = 0x00ffffff;
        break;
    case 0x82000117:
        // Sounds of bank set 0 are left running; sequences and one-shot voices from the other sets
        // are stopped.
        for (TrackSlot& s : D.slots)
            if (s.active && sidBankSet(s.startWord) != 0) stopSlot(s);
        for (u32 v = 0; v < D.voiceCount; ++v)
            if (D.voices[v].oneShot && sidBankSet(D.voices[v].owner) != 0) sdrvKeyOffVoice(int(v));
        break;
    default: break;  // queued and ignored
    }
}

// Turns a start request into waiting work and plays nothing itself: a sequence is parked in its
// slot for startPending, a note is put on the one-shot list for the end of the tick.
void startSound(const DriverRequest& r) {
    u32 word = r.word;
    const BankView* t = sdrvBankFor(D.tables, D.bankSets[sidBankSet(word)].table);
    BankEntry e;
    if (!t || sdrvFindBankEntry(*t, sidEntry(word), &e) < 0) return;
    if (e.type == 2) {
        u32 slot = sidSlot(word);
        if (slot >= 30) {
            bool found = false;
            for (int i = 0; i < 31 && !found; ++i) {
                // The search goes round all 31 slots, beginning after the last one chosen: from 30
                // it wraps to 0. A slot parked in this tick is not active yet, so moving on first
                // keeps a second start off it while another slot is free.
                D.autoCursor = D.autoCursor + 1 >= 31 ? 0 : D.autoCursor + 1;
                const TrackSlot& s = D.slots[D.autoCursor];
                found = !s.reserved && !s.active;
            }
            // With no free slot the start is dropped.
            if (!found) return;
            slot = D.autoCursor;
            word = sidWithSlot(word, slot);
        }
        TrackSlot& s = D.slots[slot];
        // A slot holds one waiting start, so a newer request for the same slot replaces the older
        // one.
        s.pending = {word, e.data, e.length, s16(e.param[2])};
        s.params = r.params;
        s.levels = r.levels;
        // Slots below 30 first stop what they play. Slot 30 is reached only through the search,
        // which found it idle, so it can start at once.
        s.pendingState = slot < 30 ? 3 : 1;
    } else if (e.type == 1) {
        if (D.oneShotCount >= kSdrvOneShots) {
            logf("sound driver: one-shot list full, 0x%08x dropped", word);
            return;
        }
        D.oneShots[D.oneShotCount++] = {1, word, e.param[0], e.param[1], e.param[2], r.params, r.levels};
    }
}

// Requests run in the order they were submitted, so a setting queued before a start is handled
// before it.
void drainQueue() {
    for (u32 i = 0; i < D.queueCount; ++i) {
        const DriverRequest& r = D.queue[i];
        if (r.kindFlag == 0) startSound(r);
        else execCommand(r.word, r.p1, r.p2, r.p3);
    }
    D.queueCount = 0;
}

// Moves each waiting start one state per tick: 3 asks the current sequence to stop, 2 waits until
// the slot is inactive, 1 starts the new one. A start parked in state 3 thus begins two ticks
// later at the earliest, which lets the stop list be worked off in between; one parked in state 1
// begins in the same tick.
void startPending() {
    for (int i = 0; i < kSdrvSlots; ++i) {
        TrackSlot& s = D.slots[i];
        switch (s.pendingState) {
        case 3:
            if (s.current.sequence) sdrvAppendStop(s.current.word);
            s.pendingState = 2;
            break;
        case 2:
            if (!s.current.sequence || !s.active) s.pendingState = 1;
            break;
        case 1:
            s.current = s.pending;
            s.pending = {0, nullptr, 0, 0};
            sdrvStartSequence(s.current.word, s.current.sequence, s.current.length, s.current.volume);
            s.pendingState = 0;
            break;
        default: break;
        }
    }
}

bool slotMayRun(const TrackSlot& s) { return !D.paused || groupKeeps(s.startWord); }

void fadeSlots() {
    for (TrackSlot& s : D.slots) {
        // A slot held by a pause also holds its fade, which goes on from the same level after the
        // resume.
        if (!s.active || !slotMayRun(s) || s.fadeDir == 0) continue;
        if (s.fadeDir > 0) {
            s.fadeLevel += s.fadeStep;
            if (s.fadeLevel >= kFadeFull) {
                s.fadeLevel = kFadeFull;
                s.fadeDir = 0;
            }
        } else {
            // Testing before subtracting keeps the level from passing below zero: level 2 with
            // step 3 ends at 0. A finished fade-out stops the sequence too.
            if (s.fadeLevel <= s.fadeStep) {
                s.fadeLevel = 0;
                s.fadeDir = 0;
                sdrvAppendStop(s.startWord);
            } else {
                s.fadeLevel -= s.fadeStep;
            }
        }
        D.volumesDirty = 1;
    }
}

void applyParams() {
    if (D.masterAFlag) {
        D.masterA = D.masterAPending;
        D.masterAFlag = 0;
        D.volumesDirty = 1;
    }
    if (D.masterBFlag) {
        D.masterB = D.masterBPending;
        D.masterBFlag = 0;
        D.volumesDirty = 1;
    }
    if (D.groupVolumesChanged) {
        for (SoundGroup& g : D.groups)
            if (g.volumePending) {
                // Both volumes are copied even if only one was changed; the other pending value
                // still holds its last setting.
                g.volumeA = g.volumeAPending;
                g.volumeB = g.volumeBPending;
                g.volumePending = 0;
                D.volumesDirty = 1;
            }
        D.groupVolumesChanged = 0;
    }
    if (D.groupPansChanged) {
        for (SoundGroup& g : D.groups)
            if (g.panPendingFlag) {
                g.pan = g.panPending;
                g.panPendingFlag = 0;
                D.volumesDirty = 1;
            }
        D.groupPansChanged = 0;
    }
    if (D.groupPitchChanged) {
        for (int gi = 0; gi < kSdrvGroups; ++gi) {
            SoundGroup& g = D.groups[gi];
            if (!g.pitchPendingFlag) continue;
            g.pitch = g.pitchPending;
            g.pitchPendingFlag = 0;
            // Pitch is worked out per voice, so the voices of this group in state 1 are redone
            // now; other voices keep theirs.
            for (int v = 0; v < kSdrvVoices; ++v)
                if (D.voices[v].state == 1 && sidGroup(D.voices[v].owner) == u32(gi)) sdrvRecomputePitch(v);
        }
        D.groupPitchChanged = 0;
    }
    if (D.outputModePending) {
        D.outputMode = D.outputModePending;
        D.outputModePending = 0;
        D.volumesDirty = 1;
    }
}

void pauseStep() {
    if (D.pausePending) {
        for (int v = 0; v < kSdrvVoices; ++v) {
            DriverVoice& dv = D.voices[v];
            if ((dv.state != 0 || sdrvVoiceSounding(v)) && !groupKeeps(dv.owner)) {
                // A paused voice is not keyed off: its volume and pitch go to zero and the changed
                // flags make sdrvTick send them to the mixer.
                dv.left = dv.right = 0;
                dv.pitch = 0;
                dv.volumeChanged = dv.pitchChanged = 1;
            }
        }
        D.pausePending = 0;
    }
    if (D.resumePending) {
        // The pause overwrote the levels and pitches of the held voices, so the volumes are marked
        // for recomputing and each pitch is worked out again below.
        D.volumesDirty = 1;
        for (int v = 0; v < kSdrvVoices; ++v) {
            DriverVoice& dv = D.voices[v];
            if ((dv.state != 0 || sdrvVoiceSounding(v)) && !groupKeeps(dv.owner)) sdrvRecomputePitch(v);
        }
        D.resumePending = 0;
    }
}

}  // namespace

// ---- shared with the sequencer and the mixer side

void sdrvKeyOffVoice(int v) {
    // Dropping a waiting key-on along with this keeps one voice from being in both masks, where
    // the release could be undone.
    D.keyOff[0] |= 1u << v;
    D.keyOn[0] &= ~(1u << v);
}

// A full stop list is processed for the entry at once, as the key flush would.
void sdrvAppendStop(u32 word) {
    if (D.stopCount < kSdrvStopList) {
        D.stopList[D.stopCount++] = word;
        return;
    }
    stopSlot(D.slots[sidSlot(word)]);
    for (int v = 0; v < kSdrvVoices; ++v)
        if (D.voices[v].owner == word) sdrvKeyOffVoice(v);
}

bool sdrvAppendRequest(const DriverRequest& r) {
    if (D.queueCount >= kSdrvQueue) {
        logf("sound driver: request queue full, 0x%08x dropped", r.word);
        return false;
    }
    D.queue[D.queueCount++] = r;
    D.queueHigh = std::max(D.queueHigh, D.queueCount);
    return true;
}

// Returns null for an index out of range and for a table with no data, so callers need only one
// test before a lookup.
const BankView* sdrvBankFor(const std::array<BankView, kSdrvBankTables>& t, u32 index) {
    if (index >= kSdrvBankTables || !t[index].data) return nullptr;
    return &t[index];
}

u32 sdrvNow() { return gClock ? gClock() : sceKernelGetSystemTimeLow(); }

void sdrvSetClock(u32 (*clock)()) { gClock = clock; }

void sdrvResetSlots() {
    // Reservations, fades and waiting starts go as well, since each slot is rebuilt from its
    // defaults.
    for (TrackSlot& s : D.slots) {
        s = TrackSlot{};
        s.stepsPerTick = 1;
        s.fadeStep = 1;
        s.fadeLevel = kFadeFull;
        s.params = kStartTemplate;
        s.params.volume = 127;
        s.levels = kSlotLevels;
        for (SeqTrack& t : s.tracks) t.level = kTrackLevel, t.needDelta = 1;
        for (SeqChannel& c : s.channels) c = {0, 127, 127, 64, 0};
    }
    for (SoundGroup& g : D.groups) {
        g = SoundGroup{};
        g.first = 0;
        // Until 0x22000031 narrows it, each group may use the whole voice range.
        g.last = kSdrvVoices - 1;
        g.volumeA = g.volumeB = g.volumeAPending = g.volumeBPending = 127;
        g.pan = g.panPending = 64;
    }
    D.currentSlot = 0;
    sdrvResetVariation(0);
}

// ---- interface

u32* sdrvSubmit(u32 first, const SoundRequest* requests) {
    // The batch size is packed in the first word, and requests must hold at least that many
    // entries.
    const u32 n = sidBatch(first);
    for (u32 i = 0; i < n; ++i) {
        const SoundRequest& q = requests[i];
        const u32 kind = sidKind(q.id);
        if (kind == 1) {
            if (isImmediate(q.id)) immediateCommand(q.id, q.p1, q.p2, q.p3);
            else sdrvAppendRequest({1, q.id, q.p1, q.p2, q.p3, {}, {}});
        } else if (kind >= 2 && kind <= 9) {
            // A start made during a pause is dropped, not kept for later. The paused flag changes
            // only when the tick runs the queued command, so starts submitted before that tick
            // still get in.
            if (D.paused && !groupKeeps(q.id)) continue;
            ++D.serial;
            StartParams p = kStartTemplate;
            p.serial = D.serial;
            // Each word carries two 16-bit values: a p1 of 0x007f0040 gives 127 and 64. The upper
            // half of p2 is signed, so 0xfffe there reads as -2.
            const StartLevels l = {q.p1 >> 16, q.p1 & 0xffff, s32(s16(u16(q.p2 >> 16))), q.p2 & 0xffff};
            sdrvAppendRequest({0, q.id, q.p1, q.p2, q.p3, p, l});
        }
    }
    // All callers share this one reply word, so it should be read before another submit can
    // overwrite it.
    return &D.reply;
}

// Bank tables are emptied too, so banks have to be registered after a reset, and those set earlier
// must be set again.
void sdrvReset() {
    D.tables = {};
    D.banks = {};
    D.bodies = {};
    for (DriverVoice& v : D.voices) {
        v = DriverVoice{};
        v.params.volume = 127;
        v.params.pan = 64;
        v.params.transpose = 0;
        v.params.origin = 0;
    }
    D.outputMode = 2;
    D.outputModePending = 0;
    D.paused = D.pausePending = D.resumePending = D.volumesDirty = 0;
    D.masterA = D.masterB = D.masterAPending = D.masterBPending = 120;
    D.masterAFlag = D.masterBFlag = 0;
    D.groupVolumesChanged = D.groupPansChanged = D.groupPitchChanged = 0;
    D.queueCount = D.queueHigh = D.largestTracks = 0;
    D.serial = 0;
    D.reply = 0;
    D.stopCount = 0;
    D.oneShotCount = 0;
    D.keyOn[0] = D.keyOn[1] = D.keyOff[0] = D.keyOff[1] = D.sounding[0] = D.sounding[1] = 0;
    D.fixedRate = D.variationEnable = 0;
    D.firstCallLatch = 0;
    D.slot1FadeToggle = 1;
    D.autoCursor = 0;
    D.voiceCount = kSdrvVoices;
    D.selectedTable = 0;
    D.bankSets = {};
    sdrvClearKeyQueues();
    sdrvResetSlots();
}

void sdrvStart() {
    sdrvReset();
    if (sdrvInit() != 0) logf("sound driver: the mixer output did not start; sound is off");
}

void sdrvSetBankTableA(int index, void* bank, u32 size) { setBank(D.banks, index, bank, size); }
void sdrvSetBankHeader(int index, void* table, u32 size) { setBank(D.tables, index, table, size); }
void sdrvSetBankTableC(int index, void* body, u32 size) { setBank(D.bodies, index, body, size); }

// One step of the driver, in a fixed order. Queued requests come first so that their changes reach
// this tick's output, then keys, slot starts, fades, parameters and pause, then the mixer updates.
// Sequences and one-shot notes run last.
void sdrvTick() {
    drainQueue();
    sdrvFlushKeys();
    for (int v = 0; v < kSdrvVoices; ++v) {
        DriverVoice& dv = D.voices[v];
        if (!dv.oneShot || dv.state != 1) continue;
        // A one-shot voice gets 16 ticks of grace before it is tested, so one that is not reported
        // as sounding right after its key-on is not freed too early.
        if (dv.age < 16) ++dv.age;
        else if (!sdrvVoiceSounding(v)) dv.state = 0;
    }
    startPending();
    fadeSlots();
    applyParams();
    pauseStep();
    // Has to follow the fades, parameters and pause step, which mark the volumes it works out, and
    // come before the loop that sends them on.
    sdrvRecomputeVolumes();
    for (u32 v = 0; v < D.voiceCount; ++v) {
        DriverVoice& dv = D.voices[v];
        if (dv.volumeChanged) {
            sdrvSetVolume(int(v));
            dv.volumeChanged = 0;
        }
        if (dv.pitchChanged) {
            sdrvSetPitch(int(v), int(dv.pitch));
            dv.pitchChanged = 0;
        }
    }
    for (int s = 0; s < kSdrvSlots; ++s) {
        if (!D.slots[s].active || !slotMayRun(D.slots[s])) continue;
        D.currentSlot = u32(s);
        sdrvRunTrack(s);
    }
    // Entries cancelled by stopSound stay in the list with pending at 0 and are passed over here.
    for (int i = 0; i < D.oneShotCount; ++i) {
        const OneShotStart& o = D.oneShots[i];
        if (o.pending) sdrvNoteOn(o.word, o.program, o.note, o.velocity, &o.params, &o.levels);
    }
    D.oneShotCount = 0;
    // Rebuilt from nothing so that voices which have ended drop out of the mask; voices 0 and 3
    // sounding give 9.
    D.sounding[0] = 0;
    for (int v = 0; v < kSdrvVoices; ++v)
        if (sdrvVoiceSounding(v)) D.sounding[0] |= 1u << v;
}
