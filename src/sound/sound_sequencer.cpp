// The sequencer and the driver voices: KDT1 tracks, note-on through the
// instrument bank, voice allocation, pitch, levels, bend and note variation.
#include "sound/sound_driver_state.h"

#include "console/sas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

SdrvState& D = gSdrv;

constexpr int kMaxRestarts = 8;  // loop ends one tick may follow

// One octave is 1536 steps, 128 to the semitone. Entry 0 is 4096, entry 768 is 5792 and entry 1536
// is 8192. The table runs past one octave because sdrvPitch uses index 1536 for falling pitches.
const std::array<u16, 1664>& pitchTable() {
    static const std::array<u16, 1664> t = [] {
        std::array<u16, 1664> a{};
        for (int i = 0; i < 1664; ++i) {
            long double v = 4096.0L * std::exp2((long double)i / 1536.0L);
            // The tiny addition keeps a result that should be whole, such as 8192, from being
            // floored to the number below.
            a[i] = u16(std::floor(v + 1e-9L));
        }
        return a;
    }();
    return t;
}

u32 clampPan(s32 p) { return u32(std::clamp(p, 0, 127)); }

SeqChannel& channelOf(const DriverVoice& v) {
    // The mask keeps the index in 0-15 even for the 127 that one-shot voices carry. The result has
    // meaning only for a voice owned by a sequence.
    return D.slots[sidSlot(v.owner)].channels[v.channel & 0x0f];
}

// Voices of the current slot on this channel that belong to its running start.
template <typename Fn>
void forSlotVoices(const TrackSlot& s, u32 channel, Fn fn) {
    for (int v = 0; v < kSdrvVoices; ++v) {
        const DriverVoice& dv = D.voices[v];
        // The serial separates this start from an earlier one under the same word. Voices in state
        // 0 that still sound are included, so a release follows volume, pan and bend too.
        if (dv.owner == s.startWord && dv.channel == channel && dv.params.serial == s.params.serial &&
            (dv.state != 0 || sdrvVoiceSounding(v)))
            fn(v);
    }
}

s16 bendOffset(s32 bend, const PitchParams& p) {
    // The result is in 1/128 semitone. A bend of 4096 with a range of 2 gives 4096 * 2 / 64 = 128,
    // one semitone.
    return s16(bend * (bend >= 0 ? p.bendUp : p.bendDown) / 64);
}

// Reads one byte of the current track; past the sequence's end there is nothing.
bool readByte(TrackSlot& s, SeqTrack& t, u8* out) {
    // The limit is the end of the whole sequence, not the track's own length. The 64-bit sum
    // cannot wrap round to a small offset.
    const u64 at = u64(t.dataOffset) + t.readPos;
    if (at >= s.sequenceLength) return false;
    *out = s.sequence[at];
    ++t.readPos;
    return true;
}

void endTrack(TrackSlot& s, SeqTrack& t) {
    t.ended = 1;
    // The slot goes inactive with its last track. Each track may be counted once only, which
    // sdrvRunTrack ensures by skipping ended tracks.
    if (++s.finished >= s.trackCount) s.active = 0;
}

bool readDelta(TrackSlot& s, SeqTrack& t, u32* out) {
    u32 d = 0;
    for (int i = 0; i < 5; ++i) {
        u8 b;
        if (!readByte(s, t, &b)) return false;
        // Seven bits per byte, highest first, and a set top bit means more follow: 0x81 0x48 is 1
        // * 128 + 72 = 200. A fifth byte that still asks for more fails, and the caller ends the
        // track.
        d = (d << 7) | (b & 0x7f);
        if (!(b & 0x80)) {
            *out = d;
            return true;
        }
    }
    return false;
}

// One event group of a track; false when the track ended or the slot restarts.
bool readGroup(int slotIndex, TrackSlot& s, int track) {
    SeqTrack& t = s.tracks[track];
    for (;;) {
        u8 b, d = 0;
        if (!readByte(s, t, &b)) {
            endTrack(s, t);
            return false;
        }
        bool more;
        // A clear top bit makes this byte a note number. The next byte holds the velocity, and its
        // top bit says another event follows with no delay: 0x3c 0xe4 is note 60 at velocity 100
        // with more to come. Velocity 0 is a note-off.
        if (!(b & 0x80)) {
            if (!readByte(s, t, &d)) {
                endTrack(s, t);
                return false;
            }
            const int vel = d & 0x7f;
            SeqChannel& ch = s.channels[t.channel];
            if (vel != 0) {
                // A 1 from sdrvVariation means it has dealt with the note, so the written note
                // must not sound as well.
                if (!(D.variationEnable == 1 && sdrvVariation(b, int(t.channel))))
                    sdrvNoteOn(s.startWord, int(ch.program), b, vel, &s.params, &s.levels);
            } else {
                sdrvNoteOff(s.startWord, int(ch.program), b);
            }
            // Kept for the two short note-off events, which carry no note number of their own.
            t.lastNote = b;
            more = d & 0x80;
        } else {
            const int st = b & 0x7f;
            // These two have no data byte, so the choice between ending and continuing the group
            // lies in the event number itself: 0x4b continues.
            if (st == 0x4a || st == 0x4b) {
                sdrvNoteOff(s.startWord, int(s.channels[t.channel].program), t.lastNote);
                more = st == 0x4b;
            } else if (st == 0x7f) {
                ++t.readPos;
                endTrack(s, t);
                return false;
            } else {
                if (!readByte(s, t, &d)) {
                    endTrack(s, t);
                    return false;
                }
                const int value = d & 0x7f;
                more = d & 0x80;
                SeqChannel& ch = s.channels[t.channel];
                switch (st) {
                case 0x46: t.channel = u32(d & 0x0f); break;
                case 0x47: case 0x4e: break;
                case 0x48: {
                    // The data value is centred on 64: 0 gives -8192, 64 gives 0 and 127 gives
                    // 8064. The channel keeps it, so later notes start with the same bend.
                    ch.bend = (value - 64) * 128;
                    forSlotVoices(s, t.channel, [&](int v) {
                        DriverVoice& dv = D.voices[v];
                        dv.pitchParams.bendOffset = bendOffset(ch.bend, dv.pitchParams);
                        sdrvRecomputePitch(v);
                    });
                    break;
                }
                case 0x49: ch.program = u32(value); break;
                // Two events share the range: this one sets 0-127 steps and the next 128-255. The
                // new rate counts from the next tick, as sdrvRunTrack reads it before its step
                // loop.
                case 0x4c: s.stepsPerTick = u32(value); break;
                case 0x4d: s.stepsPerTick = u32(value) + 128; break;
                default: sdrvControl(track, st, value); break;
                }
                // A loop end has just rewound every track. Leaving at once keeps the caller from
                // setting needDelta over the restored state.
                if (s.restart) return false;
            }
        }
        if (!s.active) return false;
        if (!more) return true;
    }
    (void)slotIndex;
}

}  // namespace

u16 sdrvPitchEntry(int i) { return pitchTable()[std::clamp(i, 0, 1663)]; }

void sdrvStartSequence(u32 word, const u8* seq, u32 length, int volume) {
    // Every check comes before the first write to the slot, so a refused sequence leaves what was
    // there untouched.
    if (!seq || length < 16 || seq[0] != 'K' || seq[1] != 'D' || seq[2] != 'T' || seq[3] != '1') return;
    TrackSlot& s = D.slots[sidSlot(word)];
    const u32 declared = rdU16(seq + 0x0c);
    // More tracks than the slot holds, or a header past the data, plays nothing more.
    const u32 n = std::min<u32>(declared, kSeqMaxTracks);
    // The header is 16 bytes plus two per track, so three tracks need at least 22 bytes.
    if (u64(0x10) + 2ull * n > length) return;
    D.largestTracks = std::max(D.largestTracks, declared);
    s.sequence = seq;
    s.sequenceLength = length;
    // The slot's params and levels are not set here, although each note-on from the sequence reads
    // them.
    s.startWord = word;
    s.trackCount = n;
    s.finished = s.finishedSaved = 0;
    s.restart = 0;
    s.loopSet = 0;
    s.stepsPerTick = s.stepsPerTickSaved = 1;
    s.currentTrack = 0;
    s.sequenceVolume = volume;
    s.fadeDir = 0;
    s.fadeStep = 1;
    s.fadeLevel = kFadeFull;
    s.active = 1;
    // Uses the count in the header, not the clipped n, because the track data follows the full
    // table of lengths. A count of 3 puts the first track at 22.
    u32 offset = 16 + 2 * rdU32(seq + 0x0c);
    for (u32 i = 0; i < kSeqMaxTracks; ++i) {
        SeqTrack& t = s.tracks[i];
        t = SeqTrack{};
        t.level = kTrackLevel;
        // A track begins with a delta time, so the first step reads one before any event.
        t.needDelta = t.needDeltaSaved = 1;
        if (i < n) {
            t.length = rdU16(seq + 0x10 + 2 * i);
            t.dataOffset = offset;
            offset += t.length;
        }
    }
    for (SeqChannel& c : s.channels) c = {0, 127, 127, 64, 0};
}

// Plays one tick of a slot. D.currentSlot must already be this slot, since sdrvControl, sdrvNoteOn
// and sdrvNoteOff look the slot up there and not through the argument.
void sdrvRunTrack(int slot) {
    TrackSlot& s = D.slots[slot];
    // The bound stops a loop with no delay inside it from holding the tick forever. Each pass
    // after a loop end runs the full number of steps again.
    for (int restarts = 0; restarts <= kMaxRestarts; ++restarts) {
        // At the fixed rate a tick is 12 steps and deltas count as they are. Otherwise deltas are
        // multiplied by 10 below, so at 100 steps per tick a delta of 48 waits 480 steps, nearly
        // five ticks.
        const u32 steps = D.fixedRate == 1 ? 480 * 2 / 80 : s.stepsPerTick;
        bool restarted = false;
        for (u32 step = 0; step < steps && !restarted && s.active; ++step) {
            for (u32 ti = 0; ti < s.trackCount && s.active; ++ti) {
                s.currentTrack = ti;
                SeqTrack& t = s.tracks[ti];
                if (t.ended) continue;
                if (t.wait > 0) {
                    // The events are due on the very step that brings the wait to 0; a wait below
                    // 0 holds the track.
                    if (--t.wait > 0) continue;
                } else if (t.wait < 0) {
                    continue;
                }
                // Alternates delta and event group. A delta of 0 goes straight on to the next
                // group, so events at the same time play in the same step.
                for (;;) {
                    if (t.needDelta) {
                        u32 d;
                        if (!readDelta(s, t, &d)) {
                            endTrack(s, t);
                            break;
                        }
                        t.wait = D.fixedRate == 1 ? s32(std::min<u32>(d, 0x7fffffff)) : s32(std::min<u32>(d, 0x0fffffff) * 10);
                        t.needDelta = 0;
                        if (t.wait != 0) break;
                    }
                    // Skips the needDelta line below when the track ended, the slot stopped or a
                    // loop end restored the tracks.
                    if (!readGroup(slot, s, int(ti))) break;
                    t.needDelta = 1;
                }
                if (s.restart) {
                    // The other tracks have been rewound as well, so the rest of this step must
                    // not run; the outer loop starts afresh.
                    restarted = true;
                    break;
                }
            }
        }
        if (!restarted) return;
        s.restart = 0;
    }
}

// Applies a control to the slot in D.currentSlot. Values are stored in the channel for later notes
// and then pushed to the voices already sounding.
void sdrvControl(int track, int control, int value) {
    TrackSlot& s = D.slots[D.currentSlot];
    SeqTrack& t = s.tracks[track];
    SeqChannel& ch = s.channels[t.channel];
    switch (control) {
    case 7:
        ch.volume = u32(value);
        forSlotVoices(s, t.channel, [](int v) { sdrvVoiceVolume(v); });
        break;
    case 11:
        ch.expression = u32(value);
        forSlotVoices(s, t.channel, [](int v) { sdrvVoiceVolume(v); });
        break;
    case 10:
        sdrvSetChannelPan(value);
        forSlotVoices(s, t.channel, [](int v) {
            // The pan has to be worked out first, because sdrvVoiceVolume splits left and right
            // from finalPan.
            D.voices[v].finalPan = sdrvFinalPan(v);
            sdrvVoiceVolume(v);
        });
        break;
    case 99:
        // Loop start. The loop belongs to the slot, so the position, wait and ended state of every
        // track are saved together. Channel volume, expression, pan, program and bend are not
        // saved and carry over into the next round.
        if (value == 20) {
            for (u32 i = 0; i < s.trackCount; ++i) {
                SeqTrack& x = s.tracks[i];
                x.needDeltaSaved = x.needDelta;
                x.readPosSaved = x.readPos;
                x.waitSaved = x.wait;
                x.endedSaved = x.ended;
            }
            s.stepsPerTickSaved = s.stepsPerTick;
            s.finishedSaved = s.finished;
            s.loopSet = 1;
            // Steps back over the two bytes of this event, so position 12 is saved as 10. The
            // restart then reads the event again, including the bit that says whether its group
            // goes on.
            t.readPosSaved = t.readPos >= 2 ? t.readPos - 2 : 0;
        } else if (value == 30 && s.loopSet) {
            for (u32 i = 0; i < s.trackCount; ++i) {
                SeqTrack& x = s.tracks[i];
                x.needDelta = x.needDeltaSaved;
                x.readPos = x.readPosSaved;
                x.wait = x.waitSaved;
                x.ended = x.endedSaved;
            }
            s.stepsPerTick = s.stepsPerTickSaved;
            s.finished = s.finishedSaved;
            // Only a request: readGroup returns at once and sdrvRunTrack begins a new pass.
            // Without an earlier loop start, the loop end is ignored.
            s.restart = 1;
        }
        break;
    default: break;
    }
}

void sdrvSetChannelPan(int pan) {
    TrackSlot& s = D.slots[D.currentSlot];
    // The channel is that of the slot's current track, so sdrvRunTrack's currentTrack must be up
    // to date.
    s.channels[s.tracks[s.currentTrack].channel].pan = u32(pan);
}

u32 sdrvFinalPan(int voice) {
    const DriverVoice& v = D.voices[voice];
    // Channel and group pans are offsets round 64: a voice at 64 with its channel at 96 and group
    // at 64 ends at 96. Only the final sum is clamped, so opposite offsets can cancel.
    s32 p = v.pan;
    if (kindIsSequence(sidKind(v.owner))) p += s32(channelOf(v).pan) - 64;
    p += s32(D.groups[sidGroup(v.owner)].pan) - 64;
    return clampPan(p);
}

// Starts a voice for every sample whose region covers the note and whose velocity ranges match, so
// one note may take several voices. Nothing sounds yet: sdrvFlushKeys sends the key-ons.
void sdrvNoteOn(u32 word, int program, int note, int velocity, const StartParams* params, const StartLevels* levels) {
    const u32 set = sidBankSet(word), kind = sidKind(word);
    const BankView* bank = sdrvBankFor(D.banks, D.bankSets[set].bank);
    const BankView* body = sdrvBankFor(D.bodies, D.bankSets[set].body);
    if (!bank || !body) return;  // the set's banks are not registered yet
    const u32 prog = hxRecord(*bank, HxTable::Program, u32(program), kHxProgramSize);
    if (!prog) return;
    // The region list's offset is relative to the program record, not to the bank.
    const u32 regions = prog + bank->u32at(prog);
    const u32 regionCount = bank->u8at(prog + 4);
    const TrackSlot& slot = D.slots[D.currentSlot];
    const bool seq = kindIsSequence(kind);
    for (u32 r = 0; r < regionCount; ++r) {
        const u32 reg = regions + r * kHxRegionSize;
        // Regions lie one after another, so once one runs past the bank the following ones do too.
        if (!bank->has(reg, kHxRegionSize)) break;
        if (note < bank->u8at(reg + 2) || note > bank->u8at(reg + 4)) continue;
        const u32 ss = hxRecord(*bank, HxTable::SampleSet, bank->u16at(reg), kHxSampleSetHead);
        if (!ss || velocity < bank->u8at(ss + 1) || velocity > bank->u8at(ss + 2)) continue;
        const u32 m = bank->u8at(ss + 3);
        if (!bank->has(ss + 4, 2 * m)) continue;
        for (u32 k = 0; k < m; ++k) {
            const u32 smp = hxRecord(*bank, HxTable::Sample, bank->u16at(ss + 4 + 2 * k), kHxSampleSize);
            if (!smp || velocity < bank->u8at(smp + 2) || velocity > bank->u8at(smp + 4)) continue;
            const u32 dataIndex = bank->u8at(smp);
            const u32 rec = hxRecord(*bank, HxTable::SampleData, dataIndex, kHxSampleDataSize);
            if (!rec) continue;
            const u32 sampleOffset = bank->u32at(rec);
            const SampleInfo info = sdrvSampleInfo(D.bankSets[set].body, dataIndex);
            if (!body->has(sampleOffset, kSasBlockBytes)) continue;
            // Allocated only after the records and sample data have passed their checks, so a bad
            // record never takes a voice from another sound.
            const int v = sdrvAllocVoice(word);
            if (v < 0) continue;
            DriverVoice& dv = D.voices[v];
            // State 2 means waiting for key-on. Any value but 0 keeps sdrvAllocVoice from handing
            // out the same voice as free for the next sample of this note.
            dv.state = 2;
            // The owner must be in place before the pan, pitch and volume calls below, which all
            // find the group through it.
            dv.owner = word;
            dv.program = u8(program);
            dv.note = u8(note);
            dv.params = *params;
            if (seq) {
                dv.track = u8(slot.currentTrack);
                dv.channel = u8(slot.tracks[slot.currentTrack].channel);
            } else {
                dv.track = dv.channel = 127;
            }
            // Adds three pans centred on 64 and takes away two centres: 64 + 80 + 64 - 128 = 80.
            // This sum is clamped, but the start's own offsets added next are left open for
            // sdrvFinalPan to limit.
            s32 p = s32(bank->s8at(prog + 7)) + bank->s8at(reg + 0x11) + bank->s8at(smp + 0x0d) - 128;
            p = s32(clampPan(p));
            p += s32(params->pan) - 64;
            p += s32(levels->pan) - 64;
            dv.pan = s16(p);
            dv.finalPan = sdrvFinalPan(v);
            s32 bend = seq ? slot.channels[dv.channel & 0x0f].bend : 0;
            PitchParams& pp = dv.pitchParams;
            pp = PitchParams{};
            pp.note = u16(note);
            pp.sampleRate = bank->u16at(rec + 4);
            pp.transpose = s16(bank->s8at(prog + 8) + params->transpose + levels->transpose);
            pp.programFine = bank->s8at(prog + 9);
            pp.regionTranspose = bank->s8at(reg + 0x12);
            pp.regionFine = bank->s8at(reg + 0x13);
            pp.rootKey = bank->u8at(smp + 0x0b);
            pp.sampleFine = bank->s8at(smp + 0x0c);
            // The bend ranges sit in bits 7-13, so 0x0100 is 2 semitones. They must be filled
            // before bendOffset reads them.
            pp.bendUp = s16((bank->u16at(reg + 8) >> 7) & 0x7f);
            pp.bendDown = s16((bank->u16at(reg + 6) >> 7) & 0x7f);
            pp.bendOffset = seq ? bendOffset(bend, pp) : 0;
            dv.pitch = sdrvPitch(&pp, v);
            u32 a = u32(bank->u8at(prog + 6)) * bank->u8at(reg + 0x10) >> 7;
            a = std::min<u32>(a * bank->u8at(smp + 0x10) >> 7, 127);
            // Widens the 0-127 level to 14 bits so the next steps lose less. A level of 127 gives
            // 16255; velocity 100 makes it 12699, and start volumes of 127 and 127 bring it to
            // 12500.
            const u32 base = a * 16383 >> 7;
            u32 vol = u32(velocity) * base >> 7;
            vol = vol * params->volume >> 7;
            vol = vol * levels->volume >> 7;
            dv.volume = u16(std::min<u32>(vol, 0xffff));
            sdrvVoiceVolume(v);
            dv.loop = u8(info.loop);
            // A sample the table does not size runs to its end flag, and never past its body.
            const u32 rest = body->size - sampleOffset;
            dv.sampleSize = info.size ? std::min<u32>(info.size, rest) : rest;
            dv.bankSet = set;
            dv.sampleIndex = dataIndex;
            dv.sample = body->data + sampleOffset;
            dv.env1 = bank->u16at(smp + 0x12);
            dv.env2 = bank->u16at(smp + 0x14);
            dv.oneShot = seq ? 0 : 1;
            dv.effectSend = (bank->u8at(smp + 0x29) >> 2) & 1;
            // Volume and pitch are only stored so far; sdrvFlushKeys writes them to the voice and
            // then keys it on.
            dv.keyOnPending = 1;
        }
    }
}

void sdrvNoteOff(u32 word, int, int note) {
    const TrackSlot& slot = D.slots[D.currentSlot];
    for (u32 v = 0; v < D.voiceCount; ++v) {
        DriverVoice& dv = D.voices[v];
        if (dv.state == 0 || dv.owner != word || dv.note != note) continue;
        const u32 k = sidKind(dv.owner);
        if (kindIsSequence(k)) {
            // A sequence note ends only on the track and channel that started it, so the same note
            // held by another track plays on. One-shots match by word and note alone.
            if (dv.channel == slot.tracks[slot.currentTrack].channel && dv.track == slot.currentTrack)
                sdrvKeyOffVoice(int(v));
        } else if (kindIsOneShot(k)) {
            sdrvKeyOffVoice(int(v));
        }
    }
}

// Returns a voice from the group's range, or -1. The cursor moves round the range, so voices are
// used in turn. The voice is not marked as taken here; the caller must set its state before
// allocating again.
int sdrvAllocVoice(u32 word) {
    const u32 g = sidGroup(word), k = sidKind(word);
    SoundGroup& gr = D.groups[g];
    const int first = gr.first, last = gr.last;
    const bool special = g == 1 || g == 5 || g == 6;
    // Moves on one voice and wraps to first: in a range of 0-23, 23 is followed by 0.
    auto advance = [&] { gr.cursor = u8(gr.cursor + 1 > last ? first : gr.cursor + 1); };
    if (!kindIsSequence(k) && !kindIsOneShot(k)) return -1;
    const int range = last >= first ? last - first + 1 : 0;
    const u8 start = gr.cursor;
    for (int i = 0; i < range; ++i) {
        advance();
        const int v = gr.cursor;
        if (v >= kSdrvVoices) continue;
        const DriverVoice& dv = D.voices[v];
        // Sequences in these groups may reuse a released voice while it still sounds; the others
        // wait until it is silent.
        const bool free = (kindIsSequence(k) && special) ? dv.state == 0 : dv.state == 0 && !sdrvVoiceSounding(v);
        if (free) {
            D.voices[v].steal = 0;
            return v;
        }
    }
    if (kindIsOneShot(k)) {
        if (range == 0) return -1;
        // With nothing free, a one-shot in these groups takes the next voice whatever it plays.
        // Elsewhere it may take only a voice whose owner is of kind 6.
        if (special) {
            advance();
            D.voices[gr.cursor].steal = 1;
            return gr.cursor;
        }
        for (int i = 0; i < range; ++i) {
            advance();
            if (sidKind(D.voices[gr.cursor].owner) == 6) {
                D.voices[gr.cursor].steal = 1;
                return gr.cursor;
            }
        }
        return -1;
    }
    if (special) {
        // A full search brings the cursor back to where it began, which is the voice handed out
        // last; one step more avoids taking that one first.
        if (gr.cursor == start) advance();
        if (gr.cursor >= kSdrvVoices) return -1;
        D.voices[gr.cursor].steal = 1;
        return gr.cursor;
    }
    return -1;
}

u16 sdrvPitch(PitchParams* p, int voice) {
    // Pitch distance from the root key in 1/128 semitone. Note 72 with root 60 and no tuning is 12
    // * 128 = 1536, exactly one octave.
    s32 c = s16(u16(((p->note + p->transpose + p->regionTranspose) - p->rootKey) * 128 + p->programFine +
                    p->regionFine + p->sampleFine + p->bendOffset));
    c = s16(u16(c + D.groups[sidGroup(D.voices[voice].owner)].pitch));
    u64 pitch;
    if (c >= 0) {
        const s32 octave = c / 1536, i = c % 1536;
        // 4096 is the pitch of a 44100 Hz sample at its root key. One octave up gives octave 1,
        // index 0 and 4096 << 1 = 8192.
        pitch = u64(p->sampleRate) * sdrvPitchEntry(i) / 44100;
        pitch = octave >= 20 ? ~0ull : pitch << octave;
        p->octave = octave;
        p->index = i;
    } else {
        s32 octave = (-c) / 1536;
        // Counts up from the octave below. One semitone down is -128, so index 1408, entry 7732,
        // halved to 3866. A whole octave down gives index 1536, entry 8192, shifted by two to
        // 2048.
        const s32 i = 1536 - ((-c) % 1536);
        octave += 1;
        pitch = (u64(p->sampleRate) * sdrvPitchEntry(i) / 44100) >> std::min(octave, 63);
        p->octave = -octave;
        p->index = i;
    }
    // Higher results are held at 0x3fff and do not wrap to a low pitch.
    return u16(std::min<u64>(pitch, 0x3fff));
}

void sdrvRecomputePitch(int voice) {
    DriverVoice& dv = D.voices[voice];
    dv.pitch = sdrvPitch(&dv.pitchParams, voice);
    dv.pitchChanged = 1;
}

// Starts from the volume stored at note-on every time, so repeated calls do not pile up rounding.
// The finalPan must be current, and the owner decides which slot, master and group levels apply.
void sdrvVoiceVolume(int voice) {
    DriverVoice& dv = D.voices[voice];
    const u32 k = sidKind(dv.owner);
    u32 a = dv.volume;
    if (kindIsSequence(k)) {
        const TrackSlot& s = D.slots[sidSlot(dv.owner)];
        const SeqChannel& ch = channelOf(dv);
        a = a * kTrackLevel >> 9;
        a = a * ch.volume >> 7;
        a = a * ch.expression >> 7;
        // A sequence volume below 0 counts as silence; converted as it stands it would become a
        // huge unsigned factor.
        a = a * u32(std::max(s.sequenceVolume, 0)) >> 7;
        a = a * (s.fadeLevel / 4) >> 7;
    }
    a = a * (kindUsesMasterB(k) ? D.masterB : D.masterA) >> 7;
    const SoundGroup& g = D.groups[sidGroup(dv.owner)];
    a = (a * g.volumeA >> 7) * g.volumeB >> 7;
    dv.finalVolume = a;
    if (D.outputMode == 1) {
        // The same split that pan 64 gives below, whatever the voice's pan: a volume of 1000
        // becomes 492 left and 500 right.
        dv.left = a * 63 >> 7;
        dv.right = a * 64 >> 7;
    } else {
        const u32 p = std::min<u32>(dv.finalPan, 127);
        dv.left = a * (127 - p) >> 7;
        dv.right = a * p >> 7;
    }
    dv.volumeChanged = 1;
}

void sdrvRecomputeVolumes() {
    if (!D.volumesDirty) return;
    for (u32 v = 0; v < D.voiceCount; ++v) {
        const DriverVoice& dv = D.voices[v];
        if (dv.state == 0 && !sdrvVoiceSounding(int(v))) continue;
        // While paused, only voices of groups with keep set are updated.
        if (D.paused && !D.groups[sidGroup(dv.owner)].keep) continue;
        D.voices[v].finalPan = sdrvFinalPan(int(v));
        sdrvVoiceVolume(int(v));
    }
    D.volumesDirty = 0;
}

// Order matters here: new voices get their levels, the stop list is worked through, then key-ons
// are posted and key-offs last. A voice in both masks therefore ends in state 0.
void sdrvFlushKeys() {
    for (u32 v = 0; v < D.voiceCount; ++v) {
        DriverVoice& dv = D.voices[v];
        if (!dv.keyOnPending) continue;
        dv.keyOnPending = 0;
        // Both values are written directly just below, so the change marks are no longer needed.
        dv.volumeChanged = 0;
        dv.pitchChanged = 0;
        sdrvSetVolume(int(v));
        sdrvSetPitch(int(v), int(dv.pitch));
        D.keyOn[0] |= 1u << v;
        // Drops a key-off left from the voice's previous note, which would otherwise cut the new
        // one as soon as it starts.
        D.keyOff[0] &= ~(1u << v);
    }
    for (u32 i = D.stopCount; i-- > 0;) {
        const u32 w = D.stopList[i];
        TrackSlot& s = D.slots[sidSlot(w)];
        // The slot is made inactive too, or its tracks would go on starting notes after their
        // voices are keyed off.
        s.active = 0;
        s.fadeDir = 0;
        for (int v = 0; v < kSdrvVoices; ++v)
            if (D.voices[v].owner == w) sdrvKeyOffVoice(v);
    }
    D.stopCount = 0;
    for (int core = 0; core < 2; ++core) {
        if (!D.keyOn[core]) continue;
        sdrvPostKeyOn(core, D.keyOn[core]);
        for (int v = 0; v < kSdrvVoices; ++v)
            if (D.keyOn[core] & (1u << v)) {
                D.voices[v].state = 1;
                D.voices[v].age = 0;
            }
        D.keyOn[core] = 0;
    }
    for (int core = 0; core < 2; ++core) {
        if (!D.keyOff[core]) continue;
        sdrvPostKeyOff(core, D.keyOff[core]);
        for (int v = 0; v < kSdrvVoices; ++v)
            if (D.keyOff[core] & (1u << v)) D.voices[v].state = 0;
        D.keyOff[core] = 0;
    }
}

void sdrvBendCommand(u32 word, int channel, int value) {
    for (int v = 0; v < kSdrvVoices; ++v) {
        DriverVoice& dv = D.voices[v];
        if (!sidSameSound(dv.owner, word) || dv.channel != channel) continue;
        SeqChannel& ch = channelOf(dv);
        ch.bend = std::clamp(ch.bend + value, -8192, 8191);
        if (dv.state != 0 || sdrvVoiceSounding(v)) {
            dv.pitchParams.bendOffset = bendOffset(value, dv.pitchParams);
            sdrvRecomputePitch(v);
        }
    }
}

void sdrvResetVariationRows(u32 record) {
    if (record != 0) return;
    for (VariationEntry& e : D.variation.rows) {
        const u8 count = e.count;
        e = VariationEntry{};
        // The row's count outlives the reset; its other fields go back to their defaults and each
        // alternative to 8.
        e.count = count;
        for (u32& a : e.alt) a = 8;
    }
}

void sdrvResetVariation(u32 record) {
    if (record != 0) return;
    D.variation.matchWord = 7;
    D.variation.flag = 0;
    sdrvResetVariationRows(0);
}

// Returns 0 when the note should play as written and 1 when it has been replaced or silenced. It
// is a match only if the current slot plays the chosen sound and a row has this channel and note;
// the first such row counts.
int sdrvVariation(int note, int channel) {
    const TrackSlot& s = D.slots[D.currentSlot];
    if (!sidSameSound(D.variation.matchWord, s.startWord)) return 0;
    const VariationEntry* row = nullptr;
    for (const VariationEntry& e : D.variation.rows)
        if (e.channel == channel && e.note == note) {
            row = &e;
            break;
        }
    if (!row) return 0;
    // Tested apart, because a draw of 0 would pass the comparison below. With probability 30,
    // draws of 0-30 play and 31-99 stay silent.
    if (row->probability == 0) return 1;
    if (row->probability < sdrvNow() % 100) return 1;
    // A row without alternatives plays nothing.
    if (row->count == 0) return 1;
    const u32 choice = std::min<u32>(sdrvNow() % row->count, 15);
    s32 vol = 127;
    if (row->volumeSpread) {
        // The spread only lowers the volume: at 50, sp is 63, and a draw of 99 gives 127 - 62 =
        // 65. The row's own volume then scales it, so 100 makes that 50.
        const s32 sp = row->volumeSpread * 127 / 100, r = s32(sdrvNow() % 100);
        vol = std::clamp(127 - r * sp / 100, 0, 127);
    }
    vol = vol * row->volume / 128;
    s32 pan = 64;
    // Draws of 0-126 spread evenly round the centre: at spread 100, 0 gives 128, clamped to 127,
    // and 126 gives 2.
    if (row->panSpread) pan = std::clamp((64 - s32(sdrvNow() % 127)) * row->panSpread / 100 + 64, 0, 127);
    s32 pitch = 0;
    if (row->pitchSpread) {
        // One draw sets the size and the next the sign: spread 12 with a draw of 50 is 6
        // semitones, turned down if the second draw is 51 or more.
        pitch = row->pitchSpread * s32(sdrvNow() % 100) / 100;
        if (sdrvNow() % 100 >= 51) pitch = -pitch;
        pitch = std::clamp(pitch, -12, 12);
    }
    ++D.serial;
    // While paused no replacement is queued, but the result is still 1, so the written note stays
    // silent too.
    if (D.paused) return 1;
    DriverRequest r{};
    r.kindFlag = 0;
    // The alternative is queued as a request of its own with a fresh serial, not started on the
    // spot.
    r.word = row->alt[choice];
    r.p3 = u32(note);
    r.params = {D.serial, s.startWord, row->volume, u8(vol), u8(pan), s8(pitch), 0};
    r.levels = {127, 64, 0, 1};
    sdrvAppendRequest(r);
    return 1;
}
