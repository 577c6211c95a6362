// The card's own music through the whole program: three MP3s whose tags use
// three text encodings are named in the log when the menu lists them, once
// each, in UTF-8, and the jukebox card names each as the menu plays it.
#include "stream_files.h"
#include "support/roads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<u8> slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Seconds of a tone as an MP3 from lame; empty without lame.
std::vector<u8> toneMp3(const fs::path& dir, u32 seconds = 1) {
    std::vector<s16> pcm(44100 * seconds);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = s16(9000 * std::sin(2 * M_PI * 330.0 * double(i) / 44100.0));
    const fs::path wav = dir / "t.wav", mp3 = dir / "t.mp3";
    const std::vector<u8> w = streams::wavBytes(pcm, 1, 44100);
    std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(w.data()), std::streamsize(w.size()));
    if (std::system(("lame --quiet " + wav.string() + " " + mp3.string() + " 2>/dev/null").c_str()) != 0) return {};
    return slurp(mp3);
}

void syncsafe(std::vector<u8>& v, u32 x) {
    for (int i = 3; i >= 0; --i) v.push_back(u8((x >> (7 * i)) & 0x7f));
}

// An ID3v2.3 (or .4) tag of text frames, each given with its encoding byte first.
std::vector<u8> tag(u8 version, const std::vector<std::pair<std::string, std::vector<u8>>>& frames) {
    std::vector<u8> body;
    for (const auto& [id, text] : frames) {
        body.insert(body.end(), id.begin(), id.end());
        const u32 n = u32(text.size());
        if (version == 4) syncsafe(body, n);
        else body.insert(body.end(), {u8(n >> 24), u8(n >> 16), u8(n >> 8), u8(n)});
        body.insert(body.end(), {0, 0});
        body.insert(body.end(), text.begin(), text.end());
    }
    std::vector<u8> t = {'I', 'D', '3', version, 0, 0};
    syncsafe(t, u32(body.size()));
    t.insert(t.end(), body.begin(), body.end());
    return t;
}

std::vector<u8> bytes(u8 encoding, const std::string& s) {
    std::vector<u8> v = {encoding};
    v.insert(v.end(), s.begin(), s.end());
    return v;
}

// The three card songs of the checks below, each tag in its own encoding:
// ISO-8859-1, 16-bit with a little-endian mark, UTF-8 in a v2.4 tag. False
// without lame.
bool putCardSongs(const fs::path& dir, u32 seconds) {
    const fs::path music = dir / "card" / "MUSIC" / "FERROX_QAL_SOUND";
    fs::create_directories(music);
    const std::vector<u8> mp3 = toneMp3(dir, seconds);
    if (mp3.empty()) return false;
    const auto put = [&](const std::string& name, std::vector<u8> t) {
        t.insert(t.end(), mp3.begin(), mp3.end());
        std::ofstream(music / name, std::ios::binary).write(reinterpret_cast<const char*>(t.data()), std::streamsize(t.size()));
    };
    put("gol.mp3", tag(3, {{"TIT2", bytes(0, "Canci\xf3n del gol")}}));
    put("nino.mp3", tag(3, {{"TIT2", bytes(0, "Himno")}, {"TPE1", {1, 0xff, 0xfe, 'N', 0, 'i', 0, 0xf1, 0, 'o', 0, ' ', 0, 'B', 0, 'a', 0, 'n', 0, 'd', 0}}}));
    put("uta.mp3", tag(4, {{"TIT2", bytes(3, "\xe3\x82\xb5\xe3\x83\x83\xe3\x82\xab\xe3\x83\xbc\xe3\x81\xae\xe6\xad\x8c")}}));
    return true;
}

}  // namespace

TEST(UserMusicRun, TheMenuNamesTheCardsSongsInUtf8) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-cardmusic-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    if (!putCardSongs(dir, 1)) GTEST_SKIP() << "no lame";
    std::ofstream(dir / "p.pad") << "446 start\n";
    const fs::path log = dir / "run.log";
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --no-draw --frames 560 --pad-script " + (dir / "p.pad").string() + " --log " + log.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(log);
    std::vector<std::string> songs;
    for (std::string l; std::getline(in, l);)
        if (l.rfind("music: user song ", 0) == 0) songs.push_back(l);
    std::sort(songs.begin(), songs.end());
    const std::vector<std::string> want = {
        "music: user song gol.mp3: \"Canci\xc3\xb3n del gol\" by \"\"",
        "music: user song nino.mp3: \"Himno\" by \"Ni\xc3\xb1o Band\"",
        "music: user song uta.mp3: \"\xe3\x82\xb5\xe3\x83\x83\xe3\x82\xab\xe3\x83\xbc\xe3\x81\xae\xe6\xad\x8c\" by \"\"",
    };
    EXPECT_EQ(songs, want);
    fs::remove_all(dir);
}

// The jukebox road on a card with songs of four seconds: the menu plays its
// tunes and the card's, and the card names each card song as it starts.
TEST(UserMusicRun, TheJukeboxCardNamesEachCardSong) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-jukebox-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    if (!putCardSongs(dir, 4)) GTEST_SKIP() << "no lame";
    const fs::path log = dir / "run.log";
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --no-draw --frames 6000 --pad-script " + roads::path("jukebox").string() + " --log " + log.string() +
                            " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(log);
    std::vector<std::string> card;
    bool gameSong = false;
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("jukebox: card song ", 0) == 0) card.push_back(l);
        if (l.rfind("jukebox: song file ", 0) == 0) gameSong = true;
    }
    EXPECT_TRUE(gameSong);
    for (const char* named : {"\"Canci\xc3\xb3n del gol\" by \"ARTIST_", "\"Himno\" by \"Ni\xc3\xb1o Band\"",
                              "\"\xe3\x82\xb5\xe3\x83\x83\xe3\x82\xab\xe3\x83\xbc\xe3\x81\xae\xe6\xad\x8c\" by \"ARTIST_"})
        EXPECT_TRUE(std::any_of(card.begin(), card.end(), [&](const std::string& l) { return l.find(named) != std::string::npos; }))
            << named;
    fs::remove_all(dir);
}
