// The sound table, KDT1 and instrument bank layouts, from bytes laid out by hand.
#include "adpcm_encoder.h"
#include "sound/sound_bank.h"
#include "sound_bank_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Checks table lookup, the KDT1 writer, instrument bank records, the built-in sample sizes and the
// ADPCM encoder against known bytes and numbers. The helpers build a sound table from the inside
// out: little-endian words and four-letter tags form chunks, and the chunks go behind a 16-byte
// header whose total is filled in last. The lookup tests read such tables through a BankView,
// whole or with false sizes, and the writer must reproduce the whole one exactly.
void le32(std::vector<u8>& b, u32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(u8(v >> (8 * i)));
}
void text(std::vector<u8>& b, const char* t) { b.insert(b.end(), t, t + 4); }

// KDT1, one track: delta 0, note 60 velocity 100, delta 0x81 0x00 (128),
// status 0x4a (note-off of the last note), delta 0, end.
const std::vector<u8> kKdt = {'K', 'D', 'T', '1', 0, 0, 0, 0, 0xe0, 0x01, 0, 0, 1, 0, 0, 0, 9, 0,
                              0x00, 0x3c, 0x64, 0x81, 0x00, 0xca, 0x00, 0xff, 0x00};

// The size field counts what follows the tag and the size itself, so 24 stands for a 32-byte
// chunk. The three parameters sit at bytes 16 to 18 and the rest is zero padding.
std::vector<u8> tvag(u32 id, u8 program, u8 note, u8 velocity) {
    std::vector<u8> b;
    text(b, "tvag");
    le32(b, 24);
    le32(b, id);
    le32(b, 0);
    b.push_back(program);
    b.push_back(note);
    b.push_back(velocity);
    b.resize(32, 0);
    return b;
}

// The sequence starts at byte 32 and is not padded: the 27 bytes of kKdt give a size field of 51
// and a chunk of 59 bytes. A non-zero sizeField replaces the true size to make a damaged chunk.
std::vector<u8> tmid(u32 id, u8 volume, const std::vector<u8>& seq, u32 sizeField = 0) {
    std::vector<u8> b;
    text(b, "tmid");
    le32(b, sizeField ? sizeField : 24 + u32(seq.size()));
    le32(b, id);
    le32(b, 0);
    b.push_back(volume);
    b.resize(32, 0);
    b.insert(b.end(), seq.begin(), seq.end());
    return b;
}

std::vector<u8> table(const std::vector<std::vector<u8>>& chunks, s32 sizeAdjust = 0) {
    std::vector<u8> b;
    text(b, "SdDt");
    le32(b, 8);
    text(b, "sdtr");
    le32(b, 0);
    for (const auto& c : chunks) b.insert(b.end(), c.begin(), c.end());
    // The total at byte 12 includes the header, so it can be written only once all chunks are in.
    // sizeAdjust makes it disagree with the real length.
    wrU32(b.data() + 12, u32(s32(b.size()) + sizeAdjust));
    return b;
}

}  // namespace

TEST(SoundTable, FindsEntriesByChunk) {
    const std::vector<u8> t = table({tvag(5, 3, 64, 100), tmid(7, 90, kKdt), tvag(7, 1, 1, 1), tvag(9, 2, 2, 2)});
    BankEntry e;
    // The lookup returns the id it found, or -1.
    ASSERT_EQ(sdrvFindBankEntry(bankView(t.data(), u32(t.size())), 5, &e), 5);
    EXPECT_EQ(e.type, 1);
    EXPECT_EQ(e.length, 32u);
    EXPECT_EQ(e.param[0], 3);
    EXPECT_EQ(e.param[1], 64);
    EXPECT_EQ(e.param[2], 100);
    ASSERT_EQ(sdrvFindBankEntry(bankView(t.data(), u32(t.size())), 7, &e), 7);  // the first of two wins
    EXPECT_EQ(e.type, 2);
    EXPECT_EQ(e.param[2], 90);
    EXPECT_EQ(e.length, kKdt.size());
    // 16 bytes of table header, 32 of the first tvag and 32 of the tmid head come before the
    // sequence, and data points into the table itself.
    EXPECT_EQ(e.data, t.data() + 16 + 32 + 32);
    EXPECT_EQ(sdrvFindBankEntry(bankView(t.data(), u32(t.size())), 9, &e), 9);
    EXPECT_EQ(sdrvFindBankEntry(bankView(t.data(), u32(t.size())), 4, &e), -1);
    // The entry still held id 9's values, so a miss must clear it.
    EXPECT_EQ(e.type, 0);
    EXPECT_EQ(e.data, nullptr);

    // Our writer lays the same bytes out.
    sbw::TxEntry a{5, false, 3, 64, 100, 127, {}}, b{7, true, 0, 0, 0, 90, kKdt}, c{7, false, 1, 1, 1, 127, {}},
        d{9, false, 2, 2, 2, 127, {}};
    EXPECT_EQ(sbw::txBuild({a, b, c, d}), t);
}

TEST(SoundTable, DamagedTablesFindNothing) {
    // A table with one tvag is 48 bytes long: -32 leaves a total of 16 and no room for a chunk, -8
    // cuts the chunk short at 40, and 64 claims 112. Where a bad chunk comes first, a good id 5
    // follows it and must still not be found, as the walk stops at the damage.
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        u32 id;
    } cases[] = {
        {"total size 16", table({tvag(5, 0, 0, 0)}, -32), 5},
        {"unknown tag first", table({std::vector<u8>(32, 'x'), tvag(5, 0, 0, 0)}), 5},
        {"tmid size below 24", table({tmid(8, 1, {}, 20), tvag(5, 0, 0, 0)}), 5},
        {"tmid past the total", table({tmid(8, 1, kKdt, 4000), tvag(5, 0, 0, 0)}), 5},
        {"tvag past the total", table({tvag(6, 0, 0, 0)}, -8), 6},
        {"total past the buffer", table({tvag(6, 0, 0, 0)}, 64), 7},
    };
    for (const Case& c : cases) {
        BankEntry e;
        EXPECT_EQ(sdrvFindBankEntry(bankView(c.bytes.data(), u32(c.bytes.size())), c.id, &e), -1) << c.what;
        EXPECT_EQ(e.type, 0) << c.what;
    }
    BankEntry e;
    EXPECT_EQ(sdrvFindBankEntry(BankView{}, 5, &e), -1);
    // An empty sequence (size 24) is found; its start then does nothing.
    const std::vector<u8> empty = table({tmid(8, 1, {})});
    EXPECT_EQ(sdrvFindBankEntry(bankView(empty.data(), u32(empty.size())), 8, &e), 8);
    EXPECT_EQ(e.length, 0u);
}

TEST(Kdt1, WriterMatchesTheLayout) {
    sbw::KdtTrack t;
    t.delta(0).note(60, 100).delta(128).offLast().delta(0).end();
    std::vector<u8> built = sbw::kdtBuild({t});
    // Bytes 8 and 9 are set to the values in kKdt, so the comparison leaves out what the writer
    // puts there.
    built[8] = 0xe0;
    built[9] = 0x01;
    EXPECT_EQ(built, kKdt);
}

TEST(InstrumentBank, RecordsAreCheckedAgainstTablesAndFile) {
    sbw::HxBank bank;
    bank.programs.resize(2);
    bank.programs[1].regions.resize(1);
    bank.sampleSets = {{0, 127, {0}}};
    bank.samples.resize(1);
    bank.sampleData = {{0, 22050}};
    std::vector<u8> hx = sbw::hxBuild(bank);
    // The view looks at hx's own storage, so the damage written further down is seen through it;
    // hx must not be resized meanwhile.
    const BankView v = bankView(hx.data(), u32(hx.size()));
    const u32 p1 = hxRecord(v, HxTable::Program, 1, kHxProgramSize);
    ASSERT_NE(p1, 0u);
    EXPECT_EQ(v.u8at(p1 + 4), 1);                               // region count
    // The table stores its highest index, not its count: two programs give 1, and index 2 is
    // refused with offset 0.
    EXPECT_EQ(rdU32(hx.data() + rdU32(hx.data() + 0x24) + 0x0c), 1u);  // highest program index
    EXPECT_EQ(hxRecord(v, HxTable::Program, 2, kHxProgramSize), 0u);
    const u32 d0 = hxRecord(v, HxTable::SampleData, 0, kHxSampleDataSize);
    EXPECT_EQ(v.u16at(d0 + 4), 22050);
    // A record offset past the file, and a table offset past it.
    wrU32(hx.data() + rdU32(hx.data() + 0x2c) + 0x10, 0x7ffffff0);
    EXPECT_EQ(hxRecord(v, HxTable::Sample, 0, kHxSampleSize), 0u);
    // An offset equal to the file size is the first one outside.
    wrU32(hx.data() + 0x28, u32(hx.size()));
    EXPECT_EQ(hxRecord(v, HxTable::SampleSet, 0, kHxSampleSetHead), 0u);
}

TEST(SampleTable, BuiltInSizesAndBounds) {
    // Indices 11 and 59 are the last with data in bodies 0 and 1; 12 and 60, just past them, and
    // unknown bodies give zeros.
    struct { u32 body, index, size, loop; } cases[] = {
        {0, 0, 7008, 0}, {0, 8, 8208, 1}, {0, 11, 304, 0}, {1, 0, 36512, 1}, {1, 12, 27040, 0},
        {1, 59, 10496, 1}, {0, 12, 0, 0}, {1, 60, 0, 0}, {2, 0, 0, 0}, {5, 3, 0, 0}, {0, 250, 0, 0},
    };
    for (auto c : cases) {
        const SampleInfo s = sdrvSampleInfo(c.body, c.index);
        EXPECT_EQ(s.size, c.size) << c.body << "/" << c.index;
        EXPECT_EQ(s.loop, c.loop) << c.body << "/" << c.index;
    }
}

TEST(AdpcmEncoder, RoundTripStaysClose) {
    auto snr = [](const std::vector<s16>& in, const std::vector<s16>& out) {
        double sig = 0, err = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            sig += double(in[i]) * in[i];
            // Converting the first factor keeps the square out of int, where a difference near
            // 65535 would overflow.
            err += double(in[i] - out[i]) * (in[i] - out[i]);
        }
        // The floor of 1 avoids dividing by zero when the copy is exact.
        return 10 * std::log10(sig / std::max(err, 1.0));
    };
    std::vector<s16> sine(28 * 200), noise(28 * 200);
    std::mt19937 rng(7);
    for (size_t i = 0; i < sine.size(); ++i) {
        sine[i] = s16(20000 * std::sin(2 * M_PI * 440 * double(i) / 44100));
        noise[i] = s16(std::uniform_int_distribution<int>(-12000, 12000)(rng));
    }
    const std::vector<u8> a = adpcm::encode(sine), b = adpcm::encode(noise);
    EXPECT_EQ(a.size(), 200u * 16);
    // Byte 1 of a block holds its flags, and size - 15 is that byte in the last block: 3200 - 15 =
    // 199 * 16 + 1.
    EXPECT_EQ(a[a.size() - 15] & 1, 1);  // the end flag on the last block
    const std::vector<s16> da = adpcm::decode(a.data(), a.size()), db = adpcm::decode(b.data(), b.size());
    ASSERT_EQ(da.size(), sine.size());
    // 30 dB allows an error of a thousandth of the signal's energy; noise is hard to predict, so
    // it gets only 10.
    EXPECT_GT(snr(sine, da), 30.0);
    EXPECT_GT(snr(noise, db), 10.0);
    adpcm::Options loop;
    loop.loop = true;
    // Sample 60 lies inside a block, not on its edge: 60 / 28 gives block 2, which covers samples
    // 56 to 83.
    loop.loopStart = 60;
    const std::vector<u8> l = adpcm::encode(sine, loop);
    EXPECT_EQ(l[2 * 16 + 1], 4);             // block 2 holds sample 60: loop start
    EXPECT_EQ(l[l.size() - 15], 3);          // end and repeat
}
