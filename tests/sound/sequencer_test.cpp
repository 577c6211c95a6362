// The sequencer and the driver voices: events, timing, loops, note-on through
// the bank, pitch and levels, and a whole sequence's sound.
#include "sound_rig.h"

using srig::sid;

namespace {

u32 fnv(const std::vector<s16>& pcm) {
    u32 h = 2166136261u;
    for (s16 v : pcm) {
        h = (h ^ u8(v)) * 16777619u;
        h = (h ^ u8(u16(v) >> 8)) * 16777619u;
    }
    return h;
}

struct Seq : srig::Rig {
    explicit Seq(const std::vector<sbw::KdtTrack>& tracks, u8 volume = 127) {
        add({1, true, 0, 0, 0, volume, sbw::kdtBuild(tracks)});
        start();
    }
    static constexpr u32 kWord = (2u << 25) | (3u << 18) | (0u << 15) | (5u << 10) | 1;
    void go() {
        play(kWord);
        tick(3);  // a start on slots 0-29 stops the slot first and plays in its third tick
    }
};

PitchParams pp(int note, int root, int rate) {
    PitchParams p{};
    p.note = u16(note);
    p.rootKey = u16(root);
    p.sampleRate = u16(rate);
    return p;
}

}  // namespace

TEST(Sequencer, PitchFromNoteRootAndRate) {
    srig::Rig r;
    r.start();
    struct { int note, root, rate; u16 pitch; } cases[] = {
        {60, 60, 44100, 4096}, {72, 60, 44100, 8192}, {84, 60, 44100, 16383},  // capped
        {48, 60, 44100, 2048}, {60, 60, 22050, 2048}, {61, 60, 44100, 4339},   // 4096 x 2^(1/12)
        {0, 127, 44100, 2},  // 5461 >> 11
    };
    for (auto c : cases) {
        PitchParams p = pp(c.note, c.root, c.rate);
        EXPECT_EQ(sdrvPitch(&p, 0), c.pitch) << c.note << " " << c.root << " " << c.rate;
    }
    EXPECT_EQ(sdrvPitchEntry(0), 4096);
    EXPECT_EQ(sdrvPitchEntry(1536), 8192);
}

TEST(Sequencer, BendOffsetFromTheChannelBend) {
    sbw::KdtTrack t;
    t.delta(0).status(0x48, 127, true).note(60, 100).delta(1000).end();  // bend +8064
    Seq s({t});
    s.go();
    const DriverVoice* v = nullptr;
    for (const DriverVoice& dv : gSdrv.voices)
        if (dv.state) v = &dv;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->pitchParams.bendOffset, 252);  // 8064 x 2 / 64
}

TEST(Sequencer, NoteOffsAndContinuation) {
    // Velocity 0 ends a note; data byte 0x80 is a note-off with an event at once.
    sbw::KdtTrack t;
    t.delta(0).note(60, 100).delta(24).note(60, 0).delta(0).note(62, 100).delta(24);
    t.note(62, 0, true).note(64, 100).delta(24).offLast(true).note(65, 100).delta(24).offLast().delta(1000).end();
    Seq s({t});
    s.go();
    std::vector<int> keyed, notes;
    for (int i = 0; i < 12; ++i) {
        s.tick();
        keyed.push_back(__builtin_popcount(s.keyed()));
        for (const DriverVoice& v : gSdrv.voices)
            if (v.state == 1 && (notes.empty() || notes.back() != v.note)) notes.push_back(v.note);
    }
    // Each note ends before the next begins, and the last one ends too.
    for (int n : keyed) EXPECT_LE(n, 1);
    EXPECT_EQ(notes, (std::vector<int>{60, 62, 64, 65}));
    EXPECT_EQ(keyed.back(), 0);
}

TEST(Sequencer, DeltaTimesAndTempo) {
    // 0x81 0x00 is 128 steps: at 12 steps a tick the second note comes ten ticks later.
    sbw::KdtTrack t;
    t.delta(0).note(60, 100).delta(128).note(67, 100).delta(1000).end();
    ASSERT_EQ(t.bytes()[3], 0x81);
    ASSERT_EQ(t.bytes()[4], 0x00);
    Seq s({t});
    s.go();
    int ticks = 0;
    while (s.voicesOf(Seq::kWord) < 2 && ticks < 50) s.tick(), ++ticks;
    EXPECT_EQ(ticks, 10);

    // Fixed rate off: tempo 0 stalls the slot, which stays active.
    sbw::KdtTrack u;
    u.delta(0).status(0x4c, 0).delta(1).note(60, 100).end();
    Seq z({u});
    z.command(0x22000108, 0);
    z.go();
    z.tick(20);
    EXPECT_EQ(z.activeSlots(), 1u << 5);
    EXPECT_EQ(z.voicesOf(Seq::kWord), 0);
}

TEST(Sequencer, LoopReplaysFromTheLoopStart) {
    sbw::KdtTrack t;
    t.delta(0).loopStart(true).note(60, 100).delta(12).offLast().delta(12).loopEnd().delta(0).end();
    Seq s({t});
    s.go();
    int starts = 0;
    u32 lastSerial = 0;
    for (int i = 0; i < 40; ++i) {
        s.tick();
        for (const DriverVoice& v : gSdrv.voices)
            if (v.state == 1 && v.age == 0 && v.params.serial != 0) ++starts, lastSerial = v.params.serial;
    }
    EXPECT_GE(starts, 18);  // a note every two ticks, for ever
    EXPECT_EQ(s.activeSlots(), 1u << 5);
    (void)lastSerial;

    // A loop end at once after its start is followed only a bounded number of times a tick.
    sbw::KdtTrack z;
    z.delta(0).loopStart(true).loopEnd().end();
    Seq y({z});
    y.go();
    y.tick(5);
    EXPECT_EQ(y.activeSlots(), 1u << 5);
}

TEST(Sequencer, ChordOfThreeNotesOnTwoSamplesStartsSixVoices) {
    sbw::KdtTrack t;
    t.delta(0).program(1, true).note(60, 100, true).note(64, 100, true).note(67, 100).delta(1000).end();
    Seq s({t});
    s.go();
    EXPECT_EQ(s.voicesOf(Seq::kWord), 6);
    s.tick();
    EXPECT_EQ(__builtin_popcount(s.keyed()), 6);
}

TEST(Sequencer, LevelsInStereoAndMono) {
    sbw::KdtTrack t;
    t.delta(0).control(10, 100, true).note(60, 127).delta(1000).end();
    Seq s({t});
    s.go();
    const DriverVoice* v = nullptr;
    for (const DriverVoice& dv : gSdrv.voices)
        if (dv.state) v = &dv;
    ASSERT_NE(v, nullptr);
    // 127 x 127 x 127 chain: velocity 127 of base 16255, then track level 508/512.
    EXPECT_EQ(v->finalPan, 100u);
    EXPECT_EQ(v->left, v->finalVolume * 27 >> 7);
    EXPECT_EQ(v->right, v->finalVolume * 100 >> 7);
    s.command(0x82000003);
    s.tick();
    EXPECT_EQ(v->left, v->finalVolume * 63 >> 7);
    EXPECT_EQ(v->right, v->finalVolume * 64 >> 7);
}

TEST(Sequencer, GroupZeroDropsWhenFullAndGroupOneSteals) {
    srig::Rig r;
    r.add({2, false, 0, 60, 127, 127, {}});
    r.start();
    for (int i = 0; i < 17; ++i) r.play(sid(6, 3, 0, 0, 2));
    r.tick(2);
    EXPECT_EQ(r.voicesOf(sid(6, 3, 0, 0, 2)), 16);  // the 17th one-shot of group 0 finds no voice
    // Group 1 has voices 26-27: a third start steals the voice after the cursor.
    r.play(sid(6, 3, 1, 0, 2));
    r.play(sid(6, 3, 1, 0, 2));
    r.tick(2);
    r.play(sid(6, 3, 1, 0, 2));
    r.tick();
    int stolen = 0;
    for (const DriverVoice& v : gSdrv.voices) stolen += v.steal;
    EXPECT_EQ(stolen, 1);
    r.tick();
    EXPECT_EQ(r.voicesOf(sid(6, 3, 1, 0, 2)), 2);
}

TEST(Sequencer, VariationWithoutAlternativesPlaysNothing) {
    sbw::KdtTrack t;
    t.delta(0).note(60, 100).delta(1000).end();
    Seq s({t});
    s.command(0x2200011a, 1);
    s.command(0x22000109, Seq::kWord, 0);
    s.command(0x2200010a, 0 << 24 | 0 << 16 | 0 << 8, 100 << 16 | 0 << 8 | 60);  // count 0, 100 %
    srig::gFakeTime = 12345;
    s.go();
    s.tick(3);
    EXPECT_EQ(s.voicesOf(Seq::kWord), 0);  // taken over, nothing to play, no fault
}

TEST(Sequencer, MalformedSequencesStayInsideTheirData) {
    // No end status: the track ends where the data ends.
    sbw::KdtTrack t;
    t.delta(0).note(60, 100).delta(2);
    Seq s({t});
    s.go();
    s.tick(5);
    EXPECT_EQ(s.activeSlots(), 0u);
    // A track count above 16 plays the first 16; one past the data plays nothing.
    std::vector<u8> many = sbw::kdtBuild(std::vector<sbw::KdtTrack>(20, sbw::KdtTrack().delta(0).note(60, 90).delta(5).end()));
    srig::Rig r;
    r.add({1, true, 0, 0, 0, 127, many});
    std::vector<u8> lying = sbw::kdtBuild({sbw::KdtTrack().end()});
    wrU32(lying.data() + 0x0c, 4000);
    r.add({3, true, 0, 0, 0, 127, lying});
    r.start();
    r.play(Seq::kWord);
    r.play((2u << 25) | (3u << 18) | (6u << 10) | 3);
    r.tick(3);
    EXPECT_EQ(r.voicesOf(Seq::kWord), 16);
    EXPECT_EQ(r.command(0x22000113), 20u);
    EXPECT_EQ(r.activeSlots() & (1u << 6), 0u);
}

TEST(Sequencer, SequenceSoundIsDeterministic) {
    auto run = [] {
        sbw::KdtTrack a, b;
        a.delta(0).control(7, 100, true).loopStart(true).note(60, 110).delta(48).offLast().delta(24).note(67, 90);
        a.delta(48).offLast().delta(0).loopEnd().end();
        b.delta(0).channel(1, true).program(1, true).control(10, 20, true).note(48, 80).delta(200).offLast().end();
        Seq s({a, b});
        s.go();
        s.tick(120);
        return s.pcm;
    };
    const std::vector<s16> pcm = run();
    int loud = 0;
    for (s16 v : pcm) loud += v > 1000 || v < -1000;
    EXPECT_GT(loud, int(pcm.size() / 4));
    EXPECT_EQ(run(), pcm);
    EXPECT_EQ(fnv(pcm), 4066573307u) << "checksum of the captured sound";
}
