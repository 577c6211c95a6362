/*
 * Runs two stream channels on the kit's players, with an MP3 player that can take channel 1 over.
 * soutInit starts the kit and then makes the players, soutFrame serves them once a frame, and
 * soutTerm takes both down. The strm functions share P: its ready flag gates them, and its mode
 * entry sends a call to the stream or to the MP3 player. A scripted state in gFake wins over the
 * real one whenever a state is read. The tag functions rewrite user track texts in place as UTF-8.
 */
#include "sound/sound_output.h"

#include "console/log.h"
#include "gfx2d/text_convert.h"
#include "kits/streamkit/streamkit.h"
#include "runtime/archive.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "sound/mp3_player.h"
#include "sound/sound_router.h"
#include "sound/user_music.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Indexed by volume, in tenths of a decibel: entry 64 is -58, so 5.8 dB down, and entries 126 and
// 127 are both 0. The table must keep 128 entries because strmAttenuation clamps its index to
// 0-127.
constexpr std::array<s16, 128> kAttenuation = {
    -960, -361, -326, -301, -281, -265, -252, -240, -230, -221, -213, -205, -198, -192, -186, -180,
    -175, -170, -165, -161, -156, -152, -149, -145, -141, -138, -135, -132, -128, -126, -123, -120,
    -117, -115, -112, -110, -107, -105, -103, -101, -98,  -96,  -94,  -92,  -90,  -88,  -87,  -85,
    -83,  -81,  -79,  -78,  -76,  -74,  -73,  -71,  -70,  -68,  -67,  -65,  -64,  -62,  -61,  -60,
    -58,  -57,  -56,  -54,  -53,  -52,  -51,  -49,  -48,  -47,  -46,  -45,  -44,  -43,  -41,  -40,
    -39,  -38,  -37,  -36,  -35,  -34,  -33,  -32,  -31,  -30,  -29,  -28,  -27,  -26,  -25,  -24,
    -24,  -23,  -22,  -21,  -20,  -19,  -18,  -18,  -17,  -16,  -15,  -14,  -13,  -13,  -12,  -11,
    -10,  -10,  -9,   -8,   -7,   -7,   -6,   -5,   -4,   -4,   -3,   -2,   -2,   -1,   0,    0,
};

constexpr u32 kWork[kStrmChannels] = {170490, 207354};

// handles stays null until soutInit points it at gHandleBlock, and strmRelease and strmRecreate
// test it to see whether that has happened. The work buffers are kept once allocated, so players
// can be destroyed and made again without a new allocation.
struct Players {
    int ready = 0;
    void* work[kStrmChannels] = {};
    SkHandle* handles = nullptr;  // the two-entry block
    // Only the value 2 changes where calls go; 0 and 1 both mean the stream player.
    int mode[kStrmChannels] = {1, 0};
    Mp3Player* mp3[kStrmChannels] = {};
};

Players P;
SkHandle gHandleBlock[kStrmChannels] = {-1, -1};
SoutSettings gSettings{};
bool gOutputUp = false;

// -1 means not scripted; any value from 0 up is returned by activeState in place of the real
// player's state.
int gFake[kStrmChannels] = {-1, -1};
int gFakeVolume[kStrmChannels] = {0, 0};
u32 gFakeFile[kStrmChannels] = {0, 0};

bool fake(int ch) { return ch >= 0 && ch < kStrmChannels && gFake[ch] >= 0; }
bool usable(int ch) { return ch >= 0 && ch < kStrmChannels && P.ready; }
SkHandle handle(int ch) { return P.handles ? P.handles[ch] : -1; }
bool mp3Mode(int ch) { return P.mode[ch] == 2; }

// The script is looked at first, so a scripted channel works with no players at all. Players that
// do not exist read as 0, idle.
int activeState(int ch) {
    if (fake(ch)) return gFake[ch];
    if (!usable(ch)) return 0;
    return mp3Mode(ch) ? mp3GetState(P.mp3[ch]) : skGetStat(handle(ch));
}

// Needs P.handles and both work buffers in place. It overwrites the handles without destroying old
// ones, so run it only at set-up or after strmRelease.
void createPlayers() {
    soutLock();
    P.handles[0] = skCreate(P.work[0], kWork[0], 2, 1);
    P.handles[1] = skCreate(P.work[1], kWork[1], 2, 2);
    soutUnlock();
    P.mp3[0] = nullptr;
    P.mp3[1] = mp3Create(0, 2);
    P.mode[0] = 1;
    P.mode[1] = 0;
    P.ready = 1;
}

}  // namespace

void soutLock() {}
void soutUnlock() {}

void soutInit() {
    static const SoutSettings kSettings = {4, 2, {{0, 0}, {0, 0}, {0, 0}}};
    // A second call while the output is up must stop here, or createPlayers would write over live
    // handles.
    if (gOutputUp) return;
    // Set before strmInit, because createPlayers stores the new handles through this pointer.
    P.handles = gHandleBlock;
    soutStart(&kSettings);
    strmInit();
}

void soutStart(const SoutSettings* settings) {
    // A null pointer keeps the settings of the previous start.
    if (settings) gSettings = *settings;
    skInit();
    gOutputUp = true;
}

void soutFrame() {
    if (gOutputUp) skServer();
}

void soutTerm() {
    if (!gOutputUp) return;
    // The MP3 player's thread and channel go with the console that made them.
    for (Mp3Player*& m : P.mp3) {
        mp3Delete(m);
        m = nullptr;
    }
    skFinish();
    // From here usable() is false and the strm calls leave the players alone. P.handles and the
    // work buffers survive, so soutInit can bring everything up again.
    P.ready = 0;
    for (SkHandle& h : gHandleBlock) h = -1;
    gOutputUp = false;
}

void strmInit() {
    for (int ch = 0; ch < kStrmChannels; ++ch)
        if (!P.work[ch]) P.work[ch] = memAllocAny(kWork[ch]);
    createPlayers();
}

void strmRelease() {
    if (!P.handles) return;
    soutLock();
    for (int ch = 0; ch < kStrmChannels; ++ch) {
        skDestroy(P.handles[ch]);
        P.handles[ch] = -1;
    }
    soutUnlock();
    for (Mp3Player*& m : P.mp3) {
        mp3Delete(m);
        m = nullptr;
    }
    P.ready = 0;
}

void strmReleaseAll() {
    mp3StopCurrent();
    mp3EndThread(0);
    strmRelease();
}

void strmRecreate() {
    if (P.handles) createPlayers();
}

int strmIsReady() { return P.ready; }

int strmPlay(int channel, u32 id, int option) {
    if (fake(channel)) {
        // A scripted player only records the id and jumps to playing; the option is ignored and no
        // real player is touched.
        gFakeFile[channel] = id;
        gFake[channel] = 3;
        return 0;
    }
    if (!usable(channel)) return 0;
    const SkHandle h = handle(channel);
    const int st = activeState(channel);
    // A start is accepted only from idle (0) or ended (5). The stream handle is asked as well,
    // because in MP3 mode activeState reports the MP3 player and would not show a stream that is
    // still starting.
    if ((st != 0 && st != 5) || skGetStat(h) == SK_STATE_STARTING) return 1;
    soutLock();
    // The top bit marks a user track and the low nine bits are its index: 0x80000005 asks for
    // track 5, and 511 is the highest index.
    if (s32(id) < 0) {
        // The stream player is held paused while the MP3 player owns the channel; the way back to
        // a normal stream lifts the pause again.
        skSetPause(h, 1);
        P.mode[channel] = 2;
        const char* path = mp3GetTrack(int(id & 0x1ff));
        if (P.mp3[channel] && path) mp3Play(P.mp3[channel], path);
        else if (!path) {
            // A track no longer on the card: the channel ends at once, so the list moves on.
            logf("sound: no user track %u", id & 0x1ff);
            // Back to a stream mode, so that later state queries read the stream player started
            // below and not the MP3 player.
            P.mode[channel] = 1;
            skSetPause(h, 0);
            skStartMem(h, nullptr, 0);
        }
        soutUnlock();
        return 0;
    }
    if (mp3Mode(channel)) {
        mp3Stop(P.mp3[channel]);
        skSetPause(h, 0);
        P.mode[channel] = 1;
    }
    if (option != 0) {
        // Option is the 32-bit address of a stream in memory. Going through u32 keeps an address
        // with its top bit set from being sign-extended where pointers are 64 bits wide.
        void* block = reinterpret_cast<void*>(uintptr_t(u32(option)));
        skStartMem(h, block, memUsableSize(block));
    } else {
        const int source = sndConfig().streamSource;
        if (source == 1) {
            char path[256] = {};
            fileBuildPath(id, path, "host0:");
            skStartFname(h, path);
        } else {
            int category = int(fileCategory(id));
            // With the alternate flag set, these sources take the file from the archive 128 places
            // higher, so category 5 becomes 133; the index within it is unchanged.
            if ((source == 2 || source == 3 || source == 6 || source == 8) && arcAltFlag()) category += 128;
            skStartAfs(h, arcBinderOf(category), fileIndex(id));
        }
    }
    soutUnlock();
    return 0;
}

int strmStop(int channel) {
    // There is no return here: if real players exist, the one on this channel is stopped too.
    if (fake(channel)) gFake[channel] = 0;
    if (!usable(channel)) return 0;
    soutLock();
    if (mp3Mode(channel)) mp3Stop(P.mp3[channel]);
    else skStop(handle(channel));
    soutUnlock();
    return 0;
}

void strmSetPause(int channel, int on) {
    if (!usable(channel)) return;
    soutLock();
    if (mp3Mode(channel)) mp3SetPause(P.mp3[channel], on);
    else skSetPause(handle(channel), on);
    soutUnlock();
}

int strmAttenuation(int volume) { return kAttenuation[size_t(std::clamp(volume, 0, 127))]; }

void strmSetVolume(int channel, int volume) {
    // Recorded even when there are no players, so strmFakeVolume always shows the last volume
    // asked for.
    if (channel >= 0 && channel < kStrmChannels) gFakeVolume[channel] = volume;
    if (!usable(channel)) return;
    soutLock();
    // Both players get the volume whichever is in use, so the level is right when the channel
    // changes over. The stream takes an attenuation, the MP3 player the plain volume.
    skSetOutVol(handle(channel), strmAttenuation(volume));
    if (P.mp3[channel]) mp3SetVolume(P.mp3[channel], volume);
    soutUnlock();
}

int strmGetState(int channel) { return activeState(channel); }
int strmIsPlaying(int channel) { return activeState(channel) == 3; }

int strmIsIdle(int channel) {
    if (channel < 0 || channel >= kStrmChannels) return 0;
    // Missing players count as idle, but a channel number out of range does not.
    if (!P.ready && !fake(channel)) return 1;
    const int st = activeState(channel);
    return st == 0 || st == 5;
}

int strmHasEnded(int channel) {
    if (channel < 0 || channel >= kStrmChannels) return 0;
    // Missing players count as ended too, although strmGetState reports 0 for them, not 5.
    return (!P.ready && !fake(channel)) || activeState(channel) == 5;
}

int strmGetMode(int channel) { return channel >= 0 && channel < kStrmChannels ? P.mode[channel] : 0; }

namespace {

// Length of a whole UTF-8 lead-byte sequence at s (its first character), 0
// when the bytes are not one.
int utf8Lead(const u8* s, u32 n) {
    int more = 0;
    if (s[0] >= 0xc0 && s[0] <= 0xdf) more = 1;
    else if (s[0] >= 0xe0 && s[0] <= 0xef) more = 2;
    else if (s[0] >= 0xf0 && s[0] <= 0xf7) more = 3;
    else if (s[0] >= 0xf8 && s[0] <= 0xfb) more = 4;
    else return 0;
    // The lead byte and its followers must all lie within n: 0xe3 needs two more bytes, so it
    // fails with n = 2 and gives 3 with n = 3 if both followers are in 0x80-0xbf.
    if (u32(more) >= n) return 0;
    for (int i = 1; i <= more; ++i)
        if (s[i] < 0x80 || s[i] > 0xbf) return 0;
    return more + 1;
}

// Copies whole UTF-8 characters of src into out (cap bytes with the 0).
void copyUtf8Whole(const char* src, char* out, u32 cap) {
    u32 i = 0;
    const auto* s = reinterpret_cast<const u8*>(src);
    while (s[i]) {
        u32 len = s[i] < 0x80 ? 1 : s[i] >= 0xf0 ? 4 : s[i] >= 0xe0 ? 3 : s[i] >= 0xc0 ? 2 : 1;
        // k counts the bytes really present, so a character cut short by the terminator is not
        // read past it.
        u32 k = 1;
        while (k < len && s[i + k]) ++k;
        // Strictly less than cap leaves room for the 0. With cap 128 and 126 bytes taken, a 3-byte
        // character would reach 129, so it is dropped whole.
        if (i + k >= cap) break;
        i += k;
    }
    std::memmove(out, src, i);
    out[i] = 0;
}

}  // namespace

void SD_convertTagText(const char* text, char* out) {
    if (!out) return;
    // out is cleared before text is read, so the two must not be the same buffer;
    // SD_convertMusicTags goes through a local one for that reason.
    out[0] = 0;
    if (!text) return;
    // Reads stop at the text's end: the 0 byte, or a 0 unit for 16-bit text.
    u8 in[kSdTagTextBytes + 2] = {};
    const auto* src = reinterpret_cast<const u8*>(text);
    in[0] = src[0];
    // The second byte is looked at only when the first is not the terminator, so an empty text is
    // read for one byte only.
    if (in[0]) in[1] = src[1];
    if ((in[0] == 0xff && in[1] == 0xfe) || (in[0] == 0xfe && in[1] == 0xff)) {
        // The whole 16-bit text, in either byte order.
        std::array<u16, kSdTagTextBytes / 2 + 1> units{};
        const bool big = in[0] == 0xfe;
        u32 n = 0;
        // Starts after the two mark bytes and stops within the 128-byte field, so at most 63 units
        // are stored and the closing 0 fits.
        for (u32 i = 2; i + 1 < kSdTagTextBytes; i += 2) {
            // The bytes 41 00 after ff fe and 00 41 after fe ff both give 0x0041.
            const u16 u = big ? u16(src[i] << 8 | src[i + 1]) : u16(src[i + 1] << 8 | src[i]);
            if (u == 0) break;
            units[n++] = u;
        }
        units[n] = 0;
        cnvUcs2ToUtf8N(units.data(), n, out, kSdTagTextBytes);
        return;
    }
    // Copies at most 127 bytes; the rest of the buffer is already 0, which ends the text for the
    // length count below.
    for (u32 i = 0; i < kSdTagTextBytes - 1 && src[i]; ++i) in[i] = src[i];
    u32 len = 0;
    while (in[len]) ++len;
    if (utf8Lead(in, len) > 0) {
        copyUtf8Whole(reinterpret_cast<const char*>(in), out, kSdTagTextBytes);
        return;
    }
    char wide[kCnvUtf8OutMax] = {};
    cnvCp932ToUtf8(reinterpret_cast<const char*>(in), wide);
    // CP932 text can grow when converted, so it goes to the larger buffer first and is then cut at
    // a character boundary.
    copyUtf8Whole(wide, out, kSdTagTextBytes);
}

void SD_convertMusicTags() {
    // The refresh rescans and also marks the tracks available to the players.
    mp3RefreshTracks();
    char buf[kSdTagTextBytes];
    for (int i = 0; i < mp3GetTrackCount(); ++i) {
        const u32 marks = mp3GetTrackMarks(i);
        for (char* field : {mp3GetTrackTitle(i), mp3GetTrackArtist(i)}) {
            if (!field) continue;
            if (marks & (field == mp3GetTrackTitle(i) ? kMp3MarkTitleUtf8 : kMp3MarkArtistUtf8)) continue;   // decoded already
            SD_convertTagText(field, buf);
            // The copy is always the full field size, so each title and artist field must hold
            // kSdTagTextBytes.
            std::memcpy(field, buf, kSdTagTextBytes);
            field[kSdTagTextBytes - 1] = 0;
        }
    }
    sdLogUserSongs();
}

// Each listed song once, with its tag's own texts ("" where the tag has
// none: the file-name title and the numbered artist stand in for the list).
void sdLogUserSongs() {
    for (int i = 0; i < mp3GetTrackCount(); ++i) {
        const char* path = mp3GetTrack(i);
        const char* slash = path ? std::strrchr(path, '/') : nullptr;
        const u32 marks = mp3GetTrackMarks(i);
        logf("music: user song %s: \"%s\" by \"%s\"", slash ? slash + 1 : path ? path : "",
             marks & kMp3MarkTitleTag ? mp3GetTrackTitle(i) : "", marks & kMp3MarkArtistTag ? mp3GetTrackArtist(i) : "");
    }
}

void SD_convertMusicTagsIfPresent() {
    if (mp3CheckFolder("FERROX_QAL") == 0) SD_convertMusicTags();
}

void strmSetFake(int channel, int state) {
    // A negative state removes the script, since fake() needs 0 or more. strmSetFakeState changes
    // only a channel that is already scripted.
    if (channel >= 0 && channel < kStrmChannels) gFake[channel] = state;
}
void strmSetFakeState(int channel, int state) {
    if (fake(channel)) gFake[channel] = state;
}
int strmFakeVolume(int channel) { return channel >= 0 && channel < kStrmChannels ? gFakeVolume[channel] : 0; }
u32 strmFakeFile(int channel) { return channel >= 0 && channel < kStrmChannels ? gFakeFile[channel] : 0; }
