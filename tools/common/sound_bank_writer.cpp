/*
 * Builds the byte images of a sound bank in memory: sequence tracks, a list of sequence and tone
 * entries, a bank header of four tables, and a body of sample data. The track calls append events
 * to a byte buffer in the order they are made, and kdtBuild joins finished tracks into one
 * sequence. The builders reserve zeroed space first, then patch fields in by offset, so bytes they
 * do not set stay 0. Total sizes go in last, once everything has been appended.
 */
#include "sound_bank_writer.h"

#include <cstring>

namespace sbw {

namespace {

void put16(std::vector<u8>& b, u32 at, u16 v) { wrU16(b.data() + at, v); }
void put32(std::vector<u8>& b, u32 at, u32 v) { wrU32(b.data() + at, v); }
// Copies exactly four characters without a terminator, so the name must have at least four.
void tag(std::vector<u8>& b, u32 at, const char* t) { std::memcpy(b.data() + at, t, 4); }

// Pads to the alignment, appends n zero bytes and returns where they start. It gives an offset,
// not a pointer, because a later resize may move the buffer.
u32 grow(std::vector<u8>& b, u32 n, u32 align = 4) {
    while (b.size() % align) b.push_back(0);
    const u32 at = u32(b.size());
    b.resize(b.size() + n, 0);
    return at;
}

// A table: 16-byte head with its highest index at +0x0c, then one offset per
// record from the table's start; the records follow.
template <typename Fn>
u32 table(std::vector<u8>& b, const char* name, u32 count, Fn writeRecord) {
    const u32 t = grow(b, 16 + 4 * count, 16);
    tag(b, t, name);
    put32(b, t + 4, count);
    // An empty table stores 0 here, just as a table of one record does; the count at +4 tells them
    // apart.
    put32(b, t + 0x0c, count ? count - 1 : 0);
    for (u32 i = 0; i < count; ++i) {
        // The callback must append its record to this same buffer and return its absolute offset.
        // The subtraction makes it relative to the table: with 3 records the head takes 16 + 12
        // bytes, so the first entry is 28.
        const u32 r = writeRecord(i);
        put32(b, t + 16 + 4 * i, r - t);
    }
    return t;
}

}  // namespace

// Writes a variable-length number, high 7-bit group first, with the top bit set on each byte but
// the last. 200 splits into 0x48 and 1 and is written as 0x81 0x48.
KdtTrack& KdtTrack::delta(u32 ticks) {
    u8 tmp[5];
    int n = 0;
    // The body runs once even for 0, which must still give one byte. Five groups cover all 32
    // bits.
    do {
        tmp[n++] = u8(ticks & 0x7f);
        ticks >>= 7;
    } while (ticks && n < 5);
    while (n-- > 0) b_.push_back(u8(tmp[n] | (n ? 0x80 : 0)));
    return *this;
}

// The first byte keeps its top bit clear, which sets a note apart from the status events.
KdtTrack& KdtTrack::note(u8 n, u8 velocity, bool more) {
    b_.push_back(n & 0x7f);
    b_.push_back(u8((velocity & 0x7f) | (more ? 0x80 : 0)));
    return *this;
}

KdtTrack& KdtTrack::status(u8 s, u8 value, bool more) {
    b_.push_back(u8(0x80 | (s & 0x7f)));
    b_.push_back(u8((value & 0x7f) | (more ? 0x80 : 0)));
    return *this;
}

// A single byte with no value after it, so the flag sits in its lowest bit instead of the top bit
// of a second byte.
KdtTrack& KdtTrack::offLast(bool more) {
    b_.push_back(more ? 0xcb : 0xca);
    return *this;
}

KdtTrack& KdtTrack::end() {
    b_.push_back(0xff);
    b_.push_back(0x00);
    return *this;
}

// Only track sizes are stored, so a track is found by adding up those before it: tracks of 5 and 7
// bytes start at 0x14 and 0x19. A size has 16 bits, which limits a track to 65535 bytes.
std::vector<u8> kdtBuild(const std::vector<KdtTrack>& tracks) {
    const u32 n = u32(tracks.size());
    std::vector<u8> b(0x10 + 2 * n, 0);
    tag(b, 0, "KDT1");
    put16(b, 8, 480);  // resolution, not read by the player
    put32(b, 0x0c, n);
    for (u32 i = 0; i < n; ++i) {
        put16(b, 0x10 + 2 * i, u16(tracks[i].bytes().size()));
        b.insert(b.end(), tracks[i].bytes().begin(), tracks[i].bytes().end());
    }
    return b;
}

std::vector<u8> txBuild(const std::vector<TxEntry>& entries) {
    std::vector<u8> b(16, 0);
    tag(b, 0, "SdDt");
    put32(b, 4, 8);
    tag(b, 8, "sdtr");
    for (const TxEntry& e : entries) {
        if (e.sequence) {
            // Alignment 1 packs entries back to back whatever the sequence length.
            const u32 at = grow(b, 32 + u32(e.kdt.size()), 1);
            tag(b, at, "tmid");
            // The length counts from +8, after the tag and the length itself: 32 - 8 = 24, plus
            // the sequence. Adding it to at + 8 gives the next entry.
            put32(b, at + 4, 24 + u32(e.kdt.size()));
            put32(b, at + 8, e.id);
            b[at + 0x10] = e.volume;
            if (!e.kdt.empty()) std::memcpy(b.data() + at + 32, e.kdt.data(), e.kdt.size());
        } else {
            const u32 at = grow(b, 32, 1);
            tag(b, at, "tvag");
            put32(b, at + 4, 24);
            put32(b, at + 8, e.id);
            b[at + 0x10] = e.program;
            b[at + 0x11] = e.note;
            b[at + 0x12] = e.velocity;
        }
    }
    put32(b, 0x0c, u32(b.size()));
    return b;
}

// The indices that link regions, sets, samples and data are written as given, unchecked against
// the tables, so the caller must keep them in step with the vector order.
std::vector<u8> hxBuild(const HxBank& bank) {
    std::vector<u8> b(0x40, 0);
    tag(b, 0, "IECS");
    tag(b, 4, "Vers");
    put32(b, 0x20, 0);
    const u32 programs = table(b, "Prog", u32(bank.programs.size()), [&](u32 i) {
        const HxProgram& p = bank.programs[i];
        const u32 r = grow(b, 12 + 20 * u32(p.regions.size()));
        put32(b, r, 12);
        // The count is one byte, so a program holds at most 255 regions.
        b[r + 4] = u8(p.regions.size());
        b[r + 6] = p.volume;
        b[r + 7] = u8(p.pan);
        b[r + 8] = u8(p.transpose);
        b[r + 9] = u8(p.fine);
        for (u32 k = 0; k < p.regions.size(); ++k) {
            const HxRegion& g = p.regions[k];
            const u32 o = r + 12 + 20 * k;
            put16(b, o, g.sampleSet);
            b[o + 2] = g.keyLo;
            b[o + 4] = g.keyHi;
            // The bend range lands in the upper 7 bits of a 14-bit value: 2 becomes 256.
            put16(b, o + 6, u16((g.bendDown & 0x7f) << 7));
            put16(b, o + 8, u16((g.bendUp & 0x7f) << 7));
            b[o + 0x10] = g.volume;
            b[o + 0x11] = u8(g.pan);
            b[o + 0x12] = u8(g.transpose);
            b[o + 0x13] = u8(g.fine);
        }
        return r;
    });
    const u32 sets = table(b, "Sset", u32(bank.sampleSets.size()), [&](u32 i) {
        const HxSampleSet& s = bank.sampleSets[i];
        // A set with 3 samples takes 10 bytes; grow pads the next record back to a multiple of 4.
        const u32 r = grow(b, 4 + 2 * u32(s.samples.size()));
        b[r + 1] = s.velLo;
        b[r + 2] = s.velHi;
        b[r + 3] = u8(s.samples.size());
        for (u32 k = 0; k < s.samples.size(); ++k) put16(b, r + 4 + 2 * k, s.samples[k]);
        return r;
    });
    const u32 samples = table(b, "Smpl", u32(bank.samples.size()), [&](u32 i) {
        const HxSample& s = bank.samples[i];
        const u32 r = grow(b, 0x2c);
        b[r] = s.dataIndex;
        b[r + 2] = s.velLo;
        b[r + 4] = s.velHi;
        b[r + 0x0b] = s.rootKey;
        b[r + 0x0c] = u8(s.fine);
        b[r + 0x0d] = u8(s.pan);
        b[r + 0x10] = s.volume;
        put16(b, r + 0x12, s.env1);
        put16(b, r + 0x14, s.env2);
        b[r + 0x29] = s.flags;
        return r;
    });
    const u32 data = table(b, "Vagi", u32(bank.sampleData.size()), [&](u32 i) {
        const u32 r = grow(b, 8);
        put32(b, r, bank.sampleData[i].offset);
        put16(b, r + 4, bank.sampleData[i].rate);
        return r;
    });
    // These offsets count from the start of the file, unlike the record offsets, which count from
    // their own table.
    put32(b, 0x24, programs);
    put32(b, 0x28, sets);
    put32(b, 0x2c, samples);
    put32(b, 0x30, data);
    put32(b, 0x0c, u32(b.size()));
    return b;
}

// Pads before the new block, not after it, so each returned offset is a multiple of 16 while the
// end may not be. After a first block of 40 bytes the next starts at 48.
u32 BxBody::add(const std::vector<u8>& adpcm) {
    while (b_.size() % 16) b_.push_back(0);
    const u32 at = u32(b_.size());
    b_.insert(b_.end(), adpcm.begin(), adpcm.end());
    return at;
}

}  // namespace sbw
