// qal-sound: the mixer's ADPCM and the sound driver's banks, for people.
//
//   qal-sound adpcm-encode IN.wav OUT.adpcm
//   qal-sound adpcm-decode IN.adpcm OUT.wav [--rate HZ]
//   qal-sound play BANKDIR SOUNDID OUT.wav [--seconds N]
#include "adpcm_encoder.h"
#include "wav_io.h"

#include "sound/sound_bank.h"
#include "sound/sound_driver.h"
#include "sound/sound_front.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: qal-sound adpcm-encode IN.wav OUT.adpcm\n"
    "       qal-sound adpcm-decode IN.adpcm OUT.wav [--rate HZ]\n"
    "       qal-sound play BANKDIR SOUNDID OUT.wav [--seconds N]\n"
    "\n"
    "adpcm-encode  encodes a 16-bit PCM WAV file (mixed down to mono) into raw\n"
    "              16-byte ADPCM blocks, the last one with the end flag\n"
    "adpcm-decode  decodes raw blocks until the end flag or the end of the file\n"
    "              into a mono WAV file (default rate 44100 Hz)\n"
    "play          plays one SoundId (hex with 0x, or decimal) through the sound\n"
    "              driver and the mixer into a 44.1 kHz stereo WAV file (default\n"
    "              5 seconds); BANKDIR holds the bank files as `qal-archive\n"
    "              extract` writes them from the common sound archive\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Returns 1 so that callers can report and leave in one statement; bad usage gives 2 instead.
int fail(const std::string& message) {
    std::fprintf(stderr, "qal-sound: %s\n", message.c_str());
    return 1;
}

// False means the file could not be opened. An empty file gives true and an empty out, so callers
// look at the size too.
bool readFile(const std::string& path, std::vector<u8>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Base 0 takes 0x as hex and a leading 0 as octal, so "010" is 8. errno is cleared first because
// strtoul sets it on overflow but never resets it. out is written even on failure.
bool number(const char* s, unsigned long max, unsigned long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoul(s, &end, 0);
    return end && *end == 0 && end != s && errno == 0 && out <= max;
}

int encode(const std::string& in, const std::string& out) {
    std::vector<s16> pcm;
    u32 rate = 0;
    std::string err;
    if (!wavio::read(in, pcm, rate, err)) return fail(err);
    if (!wavio::writeFile(out, adpcm::encode(pcm), err)) return fail(err);
    // The block count is worked out from 28 samples to a block, rounded up: 29 samples give 56 /
    // 28 = 2.
    std::printf("%s: %zu samples at %u Hz in %zu blocks\n", out.c_str(), pcm.size(), rate,
                (pcm.size() + 27) / 28);
    return 0;
}

int decode(const std::string& in, const std::string& out, u32 rate) {
    std::vector<u8> data;
    if (!readFile(in, data)) return fail(in + ": cannot be read");
    if (data.size() < 16) return fail(in + ": shorter than one 16-byte block");
    // Leftover bytes only cause a warning: a file of 40 bytes holds two blocks and reports 8
    // bytes.
    if (data.size() % 16) std::fprintf(stderr, "qal-sound: %s: %zu bytes after the last whole block ignored\n",
                                       in.c_str(), data.size() % 16);
    const std::vector<s16> pcm = adpcm::decode(data.data(), data.size());
    std::string err;
    if (!wavio::write(out, pcm, 1, rate, err)) return fail(err);
    std::printf("%s: %zu samples at %u Hz\n", out.c_str(), pcm.size(), rate);
    return 0;
}

// The system banks by table index, as the bank loader registers them.
struct BankFile {
    const char* name;
    int kind;  // 0 sound table, 1 instrument bank, 2 sample body
    // With kind it forms the place in play's files[kind][index]. It can differ from the number in
    // the name: 06_RDC_YAJI.tx is table 7.
    int index;
};
constexpr BankFile kBanks[] = {{"00_SYSTEM.tx", 0, 0}, {"01_PLAY.tx", 0, 1},  {"02_CL_GAME.tx", 0, 2},
                               {"05_CZ_GAME.tx", 0, 5}, {"06_RDC_YAJI.tx", 0, 7}, {"bank00.hx", 1, 0},
                               {"bank01.hx", 1, 1},     {"bank00.bx", 2, 0},     {"bank01.bx", 2, 1}};
// Bank set -> (sound table, instrument bank, sample body), as the boot set-up maps them.
constexpr int kSets[8][3] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}, {5, 1, 1}, {6, 2, 2}, {7, 1, 1}};

int play(const std::string& dir, u32 id, const std::string& out, u32 seconds) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return fail(dir + ": not a folder");
    std::vector<u8> files[3][8];
    // A file that can't be read just leaves its slot empty. Only the three that the chosen bank
    // set needs are insisted on, further down.
    for (const BankFile& b : kBanks) readFile((fs::path(dir) / b.name).string(), files[b.kind][b.index]);
    // For 0x8c008001 the shift by 25 gives 70, whose low four bits are kind 6; the shift by 18
    // gives set 0, and the low ten bits name entry 1.
    const u32 kind = (id >> 25) & 15, set = (id >> 18) & 7;
    if (kind < 2 || kind > 9) {
        char msg[96];
        std::snprintf(msg, sizeof msg, "sound id 0x%08x is not a sound start (kind %u, not 2-9)", id, kind);
        return fail(msg);
    }
    const char* kindName[3] = {"sound table", "instrument bank", "sample body"};
    for (int k = 0; k < 3; ++k) {
        // Sets 3, 4 and 6 always fail here, because kBanks has no sound table with those indices.
        const int index = kSets[set][k];
        if (files[k][index].empty()) {
            char msg[160];
            std::snprintf(msg, sizeof msg, "bank set %u needs %s %d, which %s does not hold", set, kindName[k], index,
                          dir.c_str());
            return fail(msg);
        }
    }
    BankEntry e;
    const std::vector<u8>& table = files[0][kSets[set][0]];
    // Looked up before the mixer starts, so a wrong id gives a message rather than a silent file.
    // The entry also supplies the type for the closing line.
    if (sdrvFindBankEntry(bankView(table.data(), u32(table.size())), id & 0x3ff, &e) < 0) {
        char msg[160];
        std::snprintf(msg, sizeof msg, "sound table %d has no entry %u (or is damaged)", kSets[set][0], id & 0x3ff);
        return fail(msg);
    }
    if (sdrvStartManual() != 0) return fail("the mixer did not start");
    SD_driverSetup();
    for (int i = 0; i < 8; ++i) {
        // Every bank found is registered, not just those of the set. files lives until play
        // returns, so the pointers passed here stay valid until after sdrvStopManual.
        if (!files[0][i].empty()) sdrvSetBankHeader(i, files[0][i].data(), u32(files[0][i].size()));
        if (!files[1][i].empty()) sdrvSetBankTableA(i, files[1][i].data(), u32(files[1][i].size()));
        if (!files[2][i].empty()) sdrvSetBankTableC(i, files[2][i].data(), u32(files[2][i].size()));
    }
    const SoundRequest r = {id, 0x7f0040, 1, 0};
    // The shift binds before the or, so bit 21 is added to the first argument alone; the request
    // keeps the id as given.
    sdrvSubmit(id | 1u << 21, &r);
    // The mixer runs in grains of 256 stereo frames, rounded up: 5 s are 220500 frames, which take
    // 862 grains, or 441344 samples.
    const u32 grains = u32((u64(seconds) * 44100 + 255) / 256);
    std::vector<s16> pcm(size_t(grains) * 512);
    sdrvManualRun(grains, pcm.data());
    sdrvStopManual();
    // Cuts the surplus of the last grain; for 5 s that leaves 441000 samples, so the file is
    // exactly as long as asked.
    pcm.resize(size_t(seconds) * 44100 * 2);
    int peak = 0;
    // Widened to int first, so -32768 gives 32768. A peak of 0 in the report means the output was
    // silent.
    for (s16 v : pcm) peak = std::max(peak, std::abs(int(v)));
    std::string err;
    if (!wavio::write(out, pcm, 2, 44100, err)) return fail(err);
    std::printf("%s: %u s of 0x%08x (%s, entry %u of bank set %u), peak %d\n", out.c_str(), seconds, id,
                e.type == 2 ? "sequence" : "one-shot", id & 0x3ff, set, peak);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.empty()) return usage();
    if (a[0] == "--help" || a[0] == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    unsigned long v = 0;
    if (a[0] == "adpcm-encode" && a.size() == 3) return encode(a[1], a[2]);
    if (a[0] == "adpcm-decode" && (a.size() == 3 || (a.size() == 5 && a[3] == "--rate"))) {
        u32 rate = 44100;
        if (a.size() == 5) {
            // number checks the upper limit only, so the lower one is tested here.
            if (!number(a[4].c_str(), 192000, v) || v < 1000) return fail("--rate: a rate from 1000 to 192000 Hz");
            rate = u32(v);
        }
        return decode(a[1], a[2], rate);
    }
    if (a[0] == "play" && (a.size() == 4 || (a.size() == 6 && a[4] == "--seconds"))) {
        // The limit keeps the cast to u32 from losing bits where unsigned long is wider.
        if (!number(a[2].c_str(), 0xffffffffu, v)) return fail("SOUNDID: a number such as 0x8c008001");
        const u32 id = u32(v);
        u32 seconds = 5;
        if (a.size() == 6) {
            if (!number(a[5].c_str(), 3600, v) || v == 0) return fail("--seconds: 1 to 3600");
            seconds = u32(v);
        }
        return play(a[1], id, a[3], seconds);
    }
    return usage();
}
