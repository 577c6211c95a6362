// The user-music folder: scan, tag probe and the MP3 player stepped by hand,
// over MP3 files lame makes and tags built byte by byte.
#include "console/audio.h"
#include "console/io.h"
#include "sound/mp3_player.h"
#include "sound/sound_output.h"
#include "sound/user_music.h"
#include "stream_files.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr u32 kHeapBase = 0x08c00000;

std::vector<u8> slurpFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 440 Hz tone made into an MP3 by lame at the WAV's rate; empty when lame
// is missing.
std::vector<u8> toneMp3(const rig::ScratchDir& dir, u32 rate, const std::string& extra = "") {
    std::vector<s16> pcm(rate);
    for (u32 i = 0; i < rate; ++i) pcm[i] = s16(12000 * std::sin(2 * M_PI * 440.0 * i / rate));
    const std::string wav = dir / "tone.wav", mp3 = dir / "tone.mp3";
    std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(streams::wavBytes(pcm, 1, rate).data()),
                                               std::streamsize(44 + 2 * pcm.size()));
    const std::string cmd = "lame --quiet " + extra + " " + wav + " " + mp3 + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
    return slurpFile(mp3);
}

void be(std::vector<u8>& v, u32 x, int n) {
    for (int i = n - 1; i >= 0; --i) v.push_back(u8(x >> (8 * i)));
}
void syncsafe(std::vector<u8>& v, u32 x) {
    for (int i = 3; i >= 0; --i) v.push_back(u8((x >> (7 * i)) & 0x7f));
}

struct Frame {
    std::string id;
    std::vector<u8> text;  // after the encoding byte
};

// An ID3v2 tag: "ID3", version, revision, flags, syncsafe size; frames with
// 3-byte ids and sizes (v2.2) or 4-byte ids, sizes (syncsafe in v2.4) and two
// flag bytes; then padding.
std::vector<u8> id3v2(u8 version, const std::vector<Frame>& frames, u8 encoding = 0) {
    std::vector<u8> body;
    for (const Frame& f : frames) {
        body.insert(body.end(), f.id.begin(), f.id.end());
        const u32 size = u32(f.text.size() + 1);
        if (version == 2) be(body, size, 3);
        else if (version == 4) syncsafe(body, size);
        else be(body, size, 4);
        if (version != 2) body.insert(body.end(), {0, 0});
        body.push_back(encoding);
        body.insert(body.end(), f.text.begin(), f.text.end());
    }
    body.resize(body.size() + 16, 0);
    std::vector<u8> tag = {'I', 'D', '3', version, 0, 0};
    syncsafe(tag, u32(body.size()));
    tag.insert(tag.end(), body.begin(), body.end());
    return tag;
}

std::vector<u8> text(const std::string& s) { return {s.begin(), s.end()}; }

// 128 bytes: "TAG", title 30, artist 30, album 30, year 4, comment 30, genre.
std::vector<u8> id3v1(const std::string& title, const std::string& artist) {
    std::vector<u8> t(128, 0);
    std::memcpy(t.data(), "TAG", 3);
    std::memcpy(t.data() + 3, title.data(), std::min<size_t>(30, title.size()));
    std::memcpy(t.data() + 33, artist.data(), std::min<size_t>(30, artist.size()));
    return t;
}

std::vector<u8> cat(std::vector<u8> a, const std::vector<u8>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Card {
    rig::ScratchDir dir{"music"};
    Card() {
        rig::bootConsole(kHeapBase, kHeapBase + 0x200000);
        io::setRoot("ms0:", dir.str());
    }
    ~Card() {
        io::setRoot("ms0:", "");
        rig::haltConsole();
    }
    void put(const std::string& name, const std::vector<u8>& bytes) { dir.write("MUSIC/FERROX_QAL_SOUND/" + name, bytes); }
};

std::map<std::string, std::pair<std::string, std::string>> listed() {
    std::map<std::string, std::pair<std::string, std::string>> out;
    for (int i = 0; i < mp3GetTrackCount(); ++i) {
        EXPECT_EQ(mp3GetTrackId(i), u32(i) | 0x80000000u);
        out[mp3GetTrack(i)] = {mp3GetTrackTitle(i), mp3GetTrackArtist(i)};
    }
    return out;
}

}  // namespace

TEST(UserMusic, FolderScanReadsTheTagsOfEveryVersion) {
    Card c;
    const std::vector<u8> plain = toneMp3(c.dir, 44100);
    if (plain.empty()) GTEST_SKIP() << "no lame";
    EXPECT_NE(mp3CheckFolder("FERROX_QAL"), 0);
    EXPECT_EQ(mp3MakeFolder("FERROX_QAL"), 1);
    EXPECT_EQ(mp3CheckFolder("FERROX_QAL"), 0);
    EXPECT_EQ(mp3RefreshTracks(), -1);  // empty
    const std::vector<u8> junk(3000, 0x5a);
    const std::string longTitle(100, 'L');
    c.put("a22.mp3", cat(id3v2(2, {{"TT2", text("Title22")}, {"TP1", text("Art22")}}), junk));
    c.put("b23.mp3", cat(id3v2(3, {{"TPE1", text("Art23")}, {"TIT2", text(longTitle)}}), junk));
    // A v2.4 frame of 200 bytes: a syncsafe size (0x01 0x48) that reads as 328
    // plainly and would hide the artist after it.
    c.put("c24.mp3", cat(id3v2(4, {{"TIT2", text(std::string(199, 'T'))}, {"TPE1", text("Art24")}}), junk));
    c.put("d16.mp3", cat(id3v2(3, {{"TIT2", {0xff, 0xfe, 'A', 0, 'B', 0}}}, 1), junk));
    c.put("e.mp3", plain);
    c.put("f.mp3", junk);  // neither tagged nor decodable
    c.put("g.mp3", plain);
    c.put("h1.mp3", cat(junk, id3v1("V1 title", "V1 artist")));
    c.put("zero.mp3", cat(id3v2(3, {{"TIT2", {}}, {"TPE1", text("After0")}}), junk));
    ASSERT_EQ(mp3RefreshTracks(), 1);
    auto l = listed();
    const std::string dir = "ms0:/MUSIC/FERROX_QAL_SOUND/";
    EXPECT_EQ(l.size(), 8u);
    EXPECT_EQ(l.count(dir + "f.mp3"), 0u);
    EXPECT_EQ(l[dir + "a22.mp3"], std::make_pair(std::string("Title22"), std::string("Art22")));
    EXPECT_EQ(l[dir + "b23.mp3"], std::make_pair(std::string(80, 'L'), std::string("Art23")));
    EXPECT_EQ(l[dir + "c24.mp3"], std::make_pair(std::string(80, 'T'), std::string("Art24")));
    EXPECT_EQ(l[dir + "h1.mp3"], std::make_pair(std::string("V1 title"), std::string("V1 artist")));
    EXPECT_EQ(l[dir + "zero.mp3"].second, "After0");
    // Untagged files that decode: the name without its extension; artists
    // missing from a tag are numbered in the scan order.
    EXPECT_EQ(l[dir + "d16.mp3"].second, "ARTIST_0");
    EXPECT_EQ(l[dir + "e.mp3"], std::make_pair(std::string("e"), std::string("ARTIST_1")));
    EXPECT_EQ(l[dir + "g.mp3"], std::make_pair(std::string("g"), std::string("ARTIST_2")));
    EXPECT_EQ(mp3GetTrack(8), nullptr);
    EXPECT_EQ(mp3GetTrackTitle(-1), nullptr);
    // The conversion pass turns the 16-bit title into UTF-8 in place.
    SD_convertMusicTagsIfPresent();
    EXPECT_EQ(listed()[dir + "d16.mp3"].first, "AB");
}

TEST(UserMusic, AtMostThirtyTwoTracks) {
    Card c;
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "t%02d.mp3", i);
        c.put(name, cat(std::vector<u8>(200, 1), id3v1(name, "x")));
    }
    ASSERT_EQ(mp3CheckFolder("FERROX_QAL"), 0);
    ASSERT_EQ(mp3RefreshTracks(), 1);
    EXPECT_EQ(mp3GetTrackCount(), 32);
}

namespace {

// The tone's frequency from its upward zero crossings in the left channel.
double frequency(const std::vector<s16>& stereo, u32 from, u32 frames) {
    int crossings = 0;
    bool low = false;
    for (u32 i = from; i < from + frames && 2 * i < stereo.size(); ++i) {
        if (stereo[2 * i] < -1500) low = true;
        if (low && stereo[2 * i] > 1500) {
            ++crossings;
            low = false;
        }
    }
    return crossings * 44100.0 / frames;
}

}  // namespace

TEST(Mp3Player, PlaysToneFilesAtTheirPitch) {
    for (u32 rate : {44100u, 48000u, 8000u}) {
        Card c;
        const std::string extra = rate == 48000 ? "--tt Tone --ta Maker --id3v2-only" : rate == 8000 ? "-b 64" : "";
        const std::vector<u8> mp3 = toneMp3(c.dir, rate, extra);
        if (mp3.empty()) GTEST_SKIP() << "no lame";
        c.put("tone.mp3", mp3);
        ASSERT_EQ(mp3CheckFolder("FERROX_QAL"), 0);
        ASSERT_EQ(mp3RefreshTracks(), 1);
        audio::reset();
        audio::openCapture();
        Mp3Player* p = mp3Create(0, 2);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(mp3Create(1, 2), nullptr);
        EXPECT_EQ(mp3Create(0, 2), p);
        mp3Play(p, mp3GetTrack(0));
        EXPECT_EQ(mp3GetState(p), 1);
        mp3ThreadPass(p);
        EXPECT_EQ(mp3GetState(p), 3);
        mp3Play(p, "ms0:/other.mp3");  // busy: ignored
        int passes = 0;
        bool heldWhilePaused = true;
        while (mp3GetState(p) == 3 && passes < 20000) {
            if (passes == 40) mp3SetPause(p, 1);
            if (passes > 44 && passes < 60) {
                const size_t before = audio::captured().size();
                mp3ThreadPass(p);
                heldWhilePaused = heldWhilePaused && audio::captured().size() == before;
            } else {
                if (passes == 60) mp3SetPause(p, 0);
                mp3ThreadPass(p);
            }
            ++passes;
        }
        EXPECT_TRUE(heldWhilePaused);
        EXPECT_EQ(mp3GetState(p), 5) << rate;
        EXPECT_EQ(mp3IsPlaying(), 0) << rate << " after " << passes;
        const std::vector<s16> out = audio::captured();
        ASSERT_GT(out.size(), 2u * 30000) << rate;
        EXPECT_NEAR(frequency(out, 4000, 22050), 440.0, 6.0) << rate;
        mp3Delete(p);
        audio::close();
        audio::reset();
    }
}

TEST(Mp3Player, ChannelOneSwitchesToTheCardAndBack) {
    Card c;
    const std::vector<u8> mp3 = toneMp3(c.dir, 44100);
    if (mp3.empty()) GTEST_SKIP() << "no lame";
    for (int i = 0; i < 6; ++i) c.put("t" + std::to_string(i) + ".mp3", mp3);
    ASSERT_EQ(mp3CheckFolder("FERROX_QAL"), 0);
    ASSERT_EQ(mp3RefreshTracks(), 1);
    audio::reset();
    audio::openCapture();
    soutInit();
    EXPECT_EQ(strmGetMode(0), 1);
    EXPECT_EQ(strmGetMode(1), 0);
    EXPECT_EQ(strmPlay(1, 0x80000005, 0), 0);
    EXPECT_EQ(strmGetMode(1), 2);
    EXPECT_EQ(strmGetState(1), 1);
    EXPECT_EQ(strmPlay(1, 72, 0), 1);  // busy
    strmStop(1);
    EXPECT_EQ(strmPlay(1, 72, 0), 1);  // the stop has not run yet
    soutTerm();
    audio::close();
    audio::reset();
}
