// The user-music folder: scan, tag probe and the MP3 player stepped by hand,
// over MP3 files lame makes and tags built byte by byte.
#include "console/audio.h"
#include "console/io.h"
#include "console/log.h"
#include "sound/mp3_player.h"
#include "sound/sound_output.h"
#include "sound/user_music.h"
#include "stream_files.h"
#include "support/console_rig.h"

#include "runtime/heap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// Fills a scratch memory card with MP3 files and checks what the track scan, the tag decoder, the
// log and the player make of them. Card boots the console and maps ms0: to the scratch directory,
// so a test creates one before it calls the folder, track or player functions. Files are either
// real tones encoded by lame or undecodable bytes with a tag joined on, which separates what a tag
// supplies from what decoding supplies. The scan tests check or make the folder, refresh the list
// and then read it back. The player tests go on to capture the audio output and drive the player
// one pass at a time.
constexpr u32 kHeapBase = 0x08c00000;

std::vector<u8> slurpFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 440 Hz tone made into an MP3 by lame at the WAV's rate; empty when lame
// is missing.
std::vector<u8> toneMp3(const rig::ScratchDir& dir, u32 rate, const std::string& extra = "") {
    // As many samples as the rate, so the tone lasts one second whatever the rate is.
    std::vector<s16> pcm(rate);
    for (u32 i = 0; i < rate; ++i) pcm[i] = s16(12000 * std::sin(2 * M_PI * 440.0 * i / rate));
    const std::string wav = dir / "tone.wav", mp3 = dir / "tone.mp3";
    // The byte vector and the stream are both temporaries of this statement. The data pointer
    // stays valid through the write, and the file is flushed and closed before lame opens it. The
    // length is a 44-byte header plus two bytes per mono sample.
    std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(streams::wavBytes(pcm, 1, rate).data()),
                                               std::streamsize(44 + 2 * pcm.size()));
    const std::string cmd = "lame --quiet " + extra + " " + wav + " " + mp3 + " 2>/dev/null";
    // A missing lame and a failed encode both give a non-zero status, and callers take the empty
    // result as a reason to skip.
    if (std::system(cmd.c_str()) != 0) return {};
    return slurpFile(mp3);
}

// Appends the low n bytes of x, highest first: 200 with n = 3 becomes 00 00 c8.
void be(std::vector<u8>& v, u32 x, int n) {
    for (int i = n - 1; i >= 0; --i) v.push_back(u8(x >> (8 * i)));
}
// Seven bits to a byte with the top bit clear, highest first: 300 is 2 * 128 + 44 and becomes 00
// 00 02 2c. Only the low 28 bits of x survive.
void syncsafe(std::vector<u8>& v, u32 x) {
    for (int i = 3; i >= 0; --i) v.push_back(u8((x >> (7 * i)) & 0x7f));
}

// The id must have the length its tag version needs, three characters for v2.2 and four otherwise;
// nothing here checks it.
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
        // The frame size counts the encoding byte, so an empty text still gives a size of 1.
        const u32 size = u32(f.text.size() + 1);
        if (version == 2) be(body, size, 3);
        else if (version == 4) syncsafe(body, size);
        else be(body, size, 4);
        if (version != 2) body.insert(body.end(), {0, 0});
        body.push_back(encoding);
        body.insert(body.end(), f.text.begin(), f.text.end());
    }
    // tagWith finds its insertion point by counting back over these 16 zero bytes, so the two must
    // change together.
    body.resize(body.size() + 16, 0);
    std::vector<u8> tag = {'I', 'D', '3', version, 0, 0};
    // The tag size leaves out the ten header bytes but includes the padding.
    syncsafe(tag, u32(body.size()));
    tag.insert(tag.end(), body.begin(), body.end());
    return tag;
}

std::vector<u8> text(const std::string& s) { return {s.begin(), s.end()}; }

// 128 bytes: "TAG", title 30, artist 30, album 30, year 4, comment 30, genre.
std::vector<u8> id3v1(const std::string& title, const std::string& artist) {
    // Zero filling ends the short fields. A text of 30 characters or more fills its field and
    // leaves no terminator.
    std::vector<u8> t(128, 0);
    std::memcpy(t.data(), "TAG", 3);
    std::memcpy(t.data() + 3, title.data(), std::min<size_t>(30, title.size()));
    std::memcpy(t.data() + 33, artist.data(), std::min<size_t>(30, artist.size()));
    return t;
}

// The order matters to callers: an ID3v2 tag goes in front of the audio, while an ID3v1 tag has to
// be the last 128 bytes of the file. The first argument is a copy, so the caller's vector is
// unchanged.
std::vector<u8> cat(std::vector<u8> a, const std::vector<u8>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The scratch directory is a member, so it exists before the constructor body maps ms0: to it and
// goes away only after the destructor body has unmapped it.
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
    // Works without mp3MakeFolder too: some tests put files first and then expect mp3CheckFolder
    // to find the folder.
    void put(const std::string& name, const std::vector<u8>& bytes) { dir.write("MUSIC/FERROX_QAL_SOUND/" + name, bytes); }
};

// Copies the texts into strings, so a result keeps the old titles when the list is changed later.
// Keying by path would merge duplicates, and the map's size then shows it.
std::map<std::string, std::pair<std::string, std::string>> listed() {
    std::map<std::string, std::pair<std::string, std::string>> out;
    for (int i = 0; i < mp3GetTrackCount(); ++i) {
        // A track id is its index with the top bit set, so track 5 is 0x80000005, the form
        // strmPlay is given for a card song.
        EXPECT_EQ(mp3GetTrackId(i), u32(i) | 0x80000000u);
        out[mp3GetTrack(i)] = {mp3GetTrackTitle(i), mp3GetTrackArtist(i)};
    }
    return out;
}

}  // namespace

TEST(UserMusic, FolderScanReadsTheTagsOfEveryVersion) {
    Card c;
    // lame's files land in the root of the scratch directory, outside the music folder, so the
    // folder is still missing at the first check and empty at the first scan.
    const std::vector<u8> plain = toneMp3(c.dir, 44100);
    if (plain.empty()) GTEST_SKIP() << "no lame";
    EXPECT_NE(mp3CheckFolder("FERROX_QAL"), 0);
    EXPECT_EQ(mp3MakeFolder("FERROX_QAL"), 1);
    EXPECT_EQ(mp3CheckFolder("FERROX_QAL"), 0);
    EXPECT_EQ(mp3RefreshTracks(), -1);  // empty
    // An MPEG audio frame starts with an 0xff byte and this filler has none, so a file made of it
    // can be listed only through its tag.
    const std::vector<u8> junk(3000, 0x5a);
    const std::string longTitle(100, 'L');
    c.put("a22.mp3", cat(id3v2(2, {{"TT2", text("Title22")}, {"TP1", text("Art22")}}), junk));
    // The artist frame comes before the title, so the order of frames must not matter, and the
    // 100-character title must come back cut to 80.
    c.put("b23.mp3", cat(id3v2(3, {{"TPE1", text("Art23")}, {"TIT2", text(longTitle)}}), junk));
    // A v2.4 frame of 200 bytes: a syncsafe size (0x01 0x48) that reads as 328
    // plainly and would hide the artist after it.
    c.put("c24.mp3", cat(id3v2(4, {{"TIT2", text(std::string(199, 'T'))}, {"TPE1", text("Art24")}}), junk));
    c.put("d16.mp3", cat(id3v2(3, {{"TIT2", {0xff, 0xfe, 'A', 0, 'B', 0}}}, 1), junk));
    c.put("e.mp3", plain);
    c.put("f.mp3", junk);  // neither tagged nor decodable
    c.put("g.mp3", plain);
    c.put("h1.mp3", cat(junk, id3v1("V1 title", "V1 artist")));
    // The empty title is a frame of size 1, just its encoding byte. The reader has to step over it
    // to reach the artist.
    c.put("zero.mp3", cat(id3v2(3, {{"TIT2", {}}, {"TPE1", text("After0")}}), junk));
    ASSERT_EQ(mp3RefreshTracks(), 1);
    auto l = listed();
    const std::string dir = "ms0:/MUSIC/FERROX_QAL_SOUND/";
    // Nine files went in and f.mp3 is left out. The size and count checks come before the lookups
    // below because operator[] on a map inserts a missing key.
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
    // Files with an artist of their own use up no number: a22, b23 and c24 come before d16, which
    // still gets 0.
    EXPECT_EQ(l[dir + "e.mp3"], std::make_pair(std::string("e"), std::string("ARTIST_1")));
    EXPECT_EQ(l[dir + "g.mp3"], std::make_pair(std::string("g"), std::string("ARTIST_2")));
    // Eight tracks have indices 0 to 7, so 8 is the first one past the end.
    EXPECT_EQ(mp3GetTrack(8), nullptr);
    EXPECT_EQ(mp3GetTrackTitle(-1), nullptr);
    // The conversion pass turns the 16-bit title into UTF-8 in place.
    SD_convertMusicTagsIfPresent();
    // Lists again because l holds copies taken before the conversion.
    EXPECT_EQ(listed()[dir + "d16.mp3"].first, "AB");
}

TEST(UserMusic, AtMostThirtyTwoTracks) {
    Card c;
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "t%02d.mp3", i);
        // The filler does not decode, so the ID3v1 tag alone gets each file listed.
        c.put(name, cat(std::vector<u8>(200, 1), id3v1(name, "x")));
    }
    ASSERT_EQ(mp3CheckFolder("FERROX_QAL"), 0);
    ASSERT_EQ(mp3RefreshTracks(), 1);
    // The eight files over the limit are dropped without failing the scan, which still answered 1.
    EXPECT_EQ(mp3GetTrackCount(), 32);
}

namespace {

// The tone's frequency from its upward zero crossings in the left channel.
double frequency(const std::vector<s16>& stereo, u32 from, u32 frames) {
    int crossings = 0;
    bool low = false;
    for (u32 i = from; i < from + frames && 2 * i < stereo.size(); ++i) {
        // A crossing counts only after the wave has been below -1500 and then rises above 1500, so
        // small ripples around zero are not counted twice.
        if (stereo[2 * i] < -1500) low = true;
        if (low && stereo[2 * i] > 1500) {
            ++crossings;
            low = false;
        }
    }
    // Over 22050 frames, 220 crossings give 440 Hz and one crossing more or less moves the result
    // by 2 Hz. If the capture ends early the divisor stays the same, so the result reads low.
    return crossings * 44100.0 / frames;
}

}  // namespace

TEST(Mp3Player, PlaysToneFilesAtTheirPitch) {
    for (u32 rate : {44100u, 48000u, 8000u}) {
        Card c;
        // The 48000 Hz file also carries an ID3v2 tag, which the player has to get past before the
        // audio.
        const std::string extra = rate == 48000 ? "--tt Tone --ta Maker --id3v2-only" : rate == 8000 ? "-b 64" : "";
        const std::vector<u8> mp3 = toneMp3(c.dir, rate, extra);
        if (mp3.empty()) GTEST_SKIP() << "no lame";
        c.put("tone.mp3", mp3);
        ASSERT_EQ(mp3CheckFolder("FERROX_QAL"), 0);
        ASSERT_EQ(mp3RefreshTracks(), 1);
        audio::reset();
        audio::openCapture();
        const s32 liveBefore = memGetLiveCount(1);
        Mp3Player* p = mp3Create(0, 2);
        ASSERT_NE(p, nullptr);
        // The record is a live block of heap 1 on a 64-byte boundary.
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        EXPECT_EQ(at % 64, 0u);
        EXPECT_GE(at, memHeapHeader(1)->start);
        EXPECT_LT(at, memHeapHeader(1)->end);
        EXPECT_EQ(memGetLiveCount(1), liveBefore + 1);
        // While a player exists, a different first argument gets null and the same one gets the
        // existing player back, with no second block.
        EXPECT_EQ(mp3Create(1, 2), nullptr);
        EXPECT_EQ(mp3Create(0, 2), p);
        mp3Play(p, mp3GetTrack(0));
        EXPECT_EQ(mp3GetState(p), 1);
        mp3ThreadPass(p);
        EXPECT_EQ(mp3GetState(p), 3);
        mp3Play(p, "ms0:/other.mp3");  // busy: ignored
        int passes = 0;
        bool heldWhilePaused = true;
        u32 fills = 0;
        // The pass limit keeps a player that never leaves state 3 from hanging the test.
        while (mp3GetState(p) == 3 && passes < 20000) {
            fills = std::max(fills, mp3StreamFills(p));
            // The pause is set at pass 40, passes 41 to 44 may still write, and passes 45 to 59
            // must add nothing to the capture. The state has to stay 3 meanwhile, or the loop
            // would end early.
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
        // The decoder read the whole file through the 8 KB stream buffer, a fill at a time.
        const u32 windows = (u32(mp3.size()) + kMp3StreamBuffer - 1) / kMp3StreamBuffer;
        EXPECT_GE(fills, windows) << rate;
        EXPECT_LE(fills, 2 * windows + 1) << rate;
        EXPECT_EQ(mp3GetState(p), 5) << rate;
        EXPECT_EQ(mp3IsPlaying(), 0) << rate << " after " << passes;
        const std::vector<s16> out = audio::captured();
        // Counts interleaved samples, so this asks for over 30000 stereo frames. The measurement
        // below ends at frame 26050 and so has its full length.
        ASSERT_GT(out.size(), 2u * 30000) << rate;
        // The capture is measured at 44100 Hz for all three files, so the player has to convert
        // the rate. Without that the 48000 Hz tone would read about 404 Hz and the 8000 Hz one
        // about 2425.
        EXPECT_NEAR(frequency(out, 4000, 22050), 440.0, 6.0) << rate;
        mp3Delete(p);
        EXPECT_EQ(memGetLiveCount(1), liveBefore);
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
    // strmPlay answers 0 when it takes the request and 1 when the channel is busy. The id names
    // the last of the six tracks, and its top bit moves the channel from mode 0 to mode 2.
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

namespace {

// Writes code units as they come, so a surrogate pair goes out as two units. Without the mark the
// bytes alone do not tell their order.
std::vector<u8> utf16(const std::u16string& s, bool big, bool bom) {
    std::vector<u8> out;
    if (bom) out = big ? std::vector<u8>{0xfe, 0xff} : std::vector<u8>{0xff, 0xfe};
    for (char16_t c : s) {
        if (big) out.insert(out.end(), {u8(c >> 8), u8(c)});
        else out.insert(out.end(), {u8(c), u8(c >> 8)});
    }
    return out;
}

// A frame given whole: the id, then the text after its own encoding byte.
std::vector<u8> tagWith(u8 version, const std::string& id, u8 encoding, const std::vector<u8>& body, bool longFirst) {
    std::vector<Frame> frames;
    // 150 characters and the encoding byte make 151, which is 01 17 in syncsafe form. Read as a
    // plain number that is 279, and the reader would miss the frame that follows.
    if (longFirst) frames.push_back({version == 2 ? "TT2" : "TIT2", std::vector<u8>(150, 'T')});
    std::vector<u8> tag = id3v2(version, frames, 0);
    // The frame under test goes after the others, with its own encoding.
    std::vector<u8> f(id.begin(), id.end());
    const u32 size = u32(body.size() + 1);
    if (version == 2) be(f, size, 3);
    else if (version == 4) syncsafe(f, size);
    else be(f, size, 4);
    if (version != 2) f.insert(f.end(), {0, 0});
    f.push_back(encoding);
    f.insert(f.end(), body.begin(), body.end());
    // The offset comes to the tag's size less 16, the start of the padding, whether or not a long
    // frame was put in.
    tag.insert(tag.begin() + 10 + (tag.size() - 10 - 16), f.begin(), f.end());   // before the padding
    // The tag has grown since id3v2 wrote its size, so the four syncsafe bytes at offset 6 are
    // written again. With the old size the new frame could fall outside the tag.
    const u32 total = u32(tag.size() - 10);
    for (int i = 0; i < 4; ++i) tag[6 + size_t(i)] = u8((total >> (7 * (3 - i))) & 0x7f);
    return tag;
}

}  // namespace

TEST(UserMusic, TagTextsAreDecodedByTheirEncodingIntoUtf8) {
    const std::string cancion = "Canci\xc3\xb3n", nino = "Ni\xc3\xb1o Band", song = "\xe3\x82\xb5\xe3\x83\x83\xe3\x82\xab\xe3\x83\xbc\xe3\x81\xae\xe6\xad\x8c";
    const std::u16string song16 = u"\u30b5\u30c3\u30ab\u30fc\u306e\u6b4c";
    struct Case {
        const char* what;
        u8 version, encoding;
        std::vector<u8> body;
        std::string want;
    };
    // With 79 bytes used, a two-byte character would end at byte 81, past the limit of 80. It must
    // be dropped whole, and the z after it must not slip into the free byte.
    std::string cut(79, 'x');
    // Encoding 0 is ISO-8859-1, 1 is UTF-16 with a byte order mark, 2 is big-endian UTF-16 without
    // one and 3 is UTF-8. The pair d83d de00 is one character, U+1F600, and becomes four UTF-8
    // bytes. The odd-count row has five bytes, and the last, half a unit, is ignored.
    const Case cases[] = {
        {"ISO-8859-1", 2, 0, text("Canci\xf3n"), cancion},
        {"ISO-8859-1 v2.4", 4, 0, text("Ni\xf1o Band"), nino},
        {"UTF-8", 3, 3, text(cancion + " del gol"), cancion + " del gol"},
        {"UTF-8 v2.4", 4, 3, text(song), song},
        {"UTF-16BE", 3, 2, utf16(u"Hello Song", true, false), "Hello Song"},
        {"UTF-16BE v2.2", 2, 2, utf16(u"Hello Song", true, false), "Hello Song"},
        {"UTF-16 LE mark", 3, 1, utf16(u"Ni\u00f1o Band", false, true), nino},
        {"UTF-16 BE mark", 3, 1, utf16(song16, true, true), song},
        {"UTF-16 mark v2.4", 4, 1, utf16(song16, false, true), song},
        {"UTF-16 pair", 3, 1, utf16(u"\xd83d\xde00!", false, true), "\xf0\x9f\x98\x80!"},
        {"UTF-16 odd count", 3, 2, {0, 'A', 0, 'B', 0}, "AB"},
        {"UTF-8 cut inside a character", 3, 3, text(cut + "\xc3\xa9z"), cut},
        {"UTF-16 ends at a zero unit", 3, 2, {0, 'A', 0, 0, 0, 'B'}, "A"},
    };
    for (const Case& c : cases) {
        const std::string id = c.version == 2 ? "TP1" : "TPE1";
        // v2.4 rows put a 151-byte frame first: its syncsafe size must be read as such.
        const std::vector<u8> tag = tagWith(c.version, id, c.encoding, c.body, c.version == 4);
        char artist[128] = {}, title[128] = {};
        // The artist buffer comes before the title buffer; swapping them would still compile.
        EXPECT_EQ(mp3ReadTagFrames(tag.data(), u32(tag.size()), artist, title), 0) << c.what;
        EXPECT_EQ(std::string(artist), c.want) << c.what;
        if (c.version == 4) {
            EXPECT_EQ(std::string(title), std::string(80, 'T')) << c.what;
        }
    }
}

TEST(UserMusic, EachListedSongIsLoggedWithItsTagsOwnTexts) {
    Card c;
    const std::vector<u8> plain = toneMp3(c.dir, 44100);
    if (plain.empty()) GTEST_SKIP() << "no lame";
    const std::vector<u8> junk(3000, 0x5a);
    ASSERT_EQ(mp3MakeFolder("FERROX_QAL"), 1);
    logCapture(true);
    logClearCaptured();
    SD_convertMusicTagsIfPresent();   // an empty folder lists nothing
    c.put("both.mp3", cat(id3v2(3, {{"TIT2", text("Both")}, {"TPE1", text("Band")}}), junk));
    c.put("only.mp3", cat(id3v2(3, {{"TIT2", text("Only title")}}), junk));
    c.put("plain.mp3", plain);
    c.put("v1.mp3", cat(junk, id3v1("V1 title", "V1 artist")));
    c.put("gol.mp3", cat(id3v2(3, {{"TIT2", text("Canci\xf3n del gol")}}, 0), junk));
    c.put("nino.mp3", cat(id3v2(3, {{"TPE1", utf16(u"Ni\u00f1o Band", false, true)}}, 1), junk));
    c.put("uta.mp3", cat(id3v2(4, {{"TIT2", text("\xe3\x82\xb5\xe3\x83\x83\xe3\x82\xab\xe3\x83\xbc\xe3\x81\xae\xe6\xad\x8c")}}, 3), junk));
    SD_convertMusicTagsIfPresent();
    std::vector<std::string> lines;
    for (const std::string& l : logCaptured())
        if (l.rfind("music: user song ", 0) == 0) lines.push_back(l);
    std::map<std::string, std::string> by;
    // 17 is the length of the prefix "music: user song ", and the file name runs from there to the
    // next colon.
    for (const std::string& l : lines) by[l.substr(17, l.find(':', 17) - 17)] = l;
    // The log was not cleared after the pass over the empty folder, so a line from that pass would
    // show up here as an eighth.
    EXPECT_EQ(lines.size(), 7u);
    EXPECT_EQ(by["both.mp3"], "music: user song both.mp3: \"Both\" by \"Band\"");
    EXPECT_EQ(by["only.mp3"], "music: user song only.mp3: \"Only title\" by \"\"");
    EXPECT_EQ(by["plain.mp3"], "music: user song plain.mp3: \"\" by \"\"");
    EXPECT_EQ(by["v1.mp3"], "music: user song v1.mp3: \"V1 title\" by \"V1 artist\"");
    EXPECT_EQ(by["gol.mp3"], "music: user song gol.mp3: \"Canci\xc3\xb3n del gol\" by \"\"");
    EXPECT_EQ(by["nino.mp3"], "music: user song nino.mp3: \"\" by \"Ni\xc3\xb1o Band\"");
    EXPECT_EQ(by["uta.mp3"], "music: user song uta.mp3: \"\xe3\x82\xb5\xe3\x83\x83\xe3\x82\xab\xe3\x83\xbc\xe3\x81\xae\xe6\xad\x8c\" by \"\"");
    // the list shows the stand-ins the log leaves out; the lines follow the list
    for (int i = 0; i < mp3GetTrackCount(); ++i) {
        const std::string name = std::strrchr(mp3GetTrack(i), '/') + 1;
        // Compares by position, so the log lines must come in the same order as the track list.
        EXPECT_EQ(lines[size_t(i)].substr(17, name.size()), name);
        if (name == "only.mp3") {
            EXPECT_EQ(std::string(mp3GetTrackArtist(i)).rfind("ARTIST_", 0), 0u);
        }
    }
    logClearCaptured();
    SD_convertMusicTagsIfPresent();   // a rescan lists them again
    size_t again = 0;
    for (const std::string& l : logCaptured()) again += l.rfind("music: user song ", 0) == 0;
    // Seven and not fourteen, because the captured log was cleared before the second pass.
    EXPECT_EQ(again, 7u);
    logCapture(false);
}

TEST(Mp3Player, ASourceChangeStopsBothStreamPlayers) {
    Card c;
    // The steps run in order and each starts from the source the one before it left; the first
    // expects source 0 to be selected already. Only a real change stops the players, and only the
    // change from 1 back to 0 answers 1.
    struct Step {
        int source, answer;
        bool stops;
    } steps[] = {{0, 0, false}, {1, 0, true}, {1, 0, false}, {0, 1, true}};
    for (const Step& s : steps) {
        for (int ch : {0, 1}) {
            // Plants a playing state and a non-zero source word in both channels before each step,
            // so a stop shows as two zeros and a step without one leaves 3 and 7.
            strmSetFake(ch, 3);
            mp3SetSourceWord(ch, 7);
        }
        EXPECT_EQ(mp3SelectSource(s.source), s.answer) << s.source;
        EXPECT_EQ(mp3GetSource(), s.source);
        for (int ch : {0, 1}) {
            EXPECT_EQ(strmGetState(ch), s.stops ? 0 : 3) << s.source << " channel " << ch;
            EXPECT_EQ(mp3SourceWord(ch), s.stops ? 0u : 7u);
        }
    }
    for (int ch : {0, 1}) strmSetFake(ch, -1);   // real players again
}
