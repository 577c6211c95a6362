/*
 * Builds a list of MP3 files from one folder on the memory card, with a title and an artist for
 * each. mp3CheckFolder or mp3MakeFolder sets the folder path that the scan reads, so one of them
 * has to run first. mp3RefreshTracks then empties the list, collects file names, and probes each
 * file through its ID3v2 tag, its ID3v1 tag or a short test decode. The probe leaves its marks in
 * a shared variable, which the scan copies into the track before the next probe clears it. The
 * getters hand out pointers into the list itself, so a rescan changes what they point to.
 */
#include "sound/user_music.h"

#include "console/io.h"
#include "kits/streamkit/stream_decoder.h"
#include "runtime/ms_monitor.h"
#include "sound/sound_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct TrackList {
    u32 count = 0;
    u32 spare = 0;
    Mp3Track tracks[kMp3MaxTracks] = {};
};

// The fixed parts take 17 characters, so a name of more than 46 is cut to fit the 64 bytes.
char gPath[64] = {};
TrackList gList;
bool gAvailable = false;
u32 gArtistCounter = 0;
constexpr u64 kTagReadMax = 1u << 20;

// Error codes that mp3CheckFolder gives back unchanged; other failures become -1.
constexpr u32 kPassThrough[] = {0x80020321, 0x800002ff, 0x8001b006, 0x8001001c, 0x80010018, 0x80010016, 0x80010014,
                                0x80010013, 0x80010011, 0x8001000d, 0x8001000c, 0x80010009, 0x80010002};

void buildPath(const char* name) { std::snprintf(gPath, sizeof gPath, "%s%s%s%s%s", "ms0:", "/MUSIC", "/", name, "_SOUND"); }

// A query that fails counts as not protected.
bool writeProtected() {
    u32 answer = 0;
    return sceIoDevctl("ms0:", 0x02425824, nullptr, 0, &answer, 4) >= 0 && answer == 1;
}

u32 be(const u8* p, int n) {
    u32 v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}
// Seven bits per byte, top bits ignored: 00 00 02 01 is 2 * 128 + 1 = 257.
u32 syncsafe(const u8* p) { return u32(p[0] & 0x7f) << 21 | u32(p[1] & 0x7f) << 14 | u32(p[2] & 0x7f) << 7 | (p[3] & 0x7f); }

// A short read is returned as its byte count, so callers that need the whole block compare it with
// n.
s64 readAt(int fd, u64 at, void* out, u32 n) {
    if (msSeek(fd, s64(at), 0) < 0) return -1;
    return msRead(fd, out, n);
}

// The file must decode: a few output frames from its first bytes.
bool decodes(int fd, u64 size) {
    SkDecoder dec;
    auto read = [fd](u64 off, u32 n, u8* out) -> s64 { return readAt(fd, off, out, n); };
    if (!dec.open(read, size)) return false;
    s16 pcm[2 * 256];
    return dec.decode(pcm, 256) > 0;
}

u32 gProbeMarks = 0;   // the marks of the file mp3ProbeFile read last

// Appends code point c as UTF-8 when it fits whole before cap - 1 bytes.
bool putUtf8(char* out, u32* len, u32 cap, u32 c) {
    // The number of leading bytes follows from the size of the code point: 0xE9 is below 0x800 and
    // becomes C3 A9.
    u8 b[4];
    u32 n;
    if (c < 0x80) b[0] = u8(c), n = 1;
    else if (c < 0x800) b[0] = u8(0xc0 | c >> 6), b[1] = u8(0x80 | (c & 0x3f)), n = 2;
    else if (c < 0x10000) b[0] = u8(0xe0 | c >> 12), b[1] = u8(0x80 | (c >> 6 & 0x3f)), b[2] = u8(0x80 | (c & 0x3f)), n = 3;
    else
        b[0] = u8(0xf0 | c >> 18), b[1] = u8(0x80 | (c >> 12 & 0x3f)), b[2] = u8(0x80 | (c >> 6 & 0x3f)),
        b[3] = u8(0x80 | (c & 0x3f)), n = 4;
    // One byte is kept back for the terminating zero, which decodeTagText writes. With cap 128 and
    // 126 bytes used, a two-byte character is refused.
    if (*len + n > cap - 1) return false;
    std::memcpy(out + *len, b, n);
    *len += n;
    return true;
}

// 16-bit text of n bytes, either byte order; a pair of surrogates is one
// character, a lone one the replacement character; an odd last byte is no unit.
void decodeUtf16(const u8* p, u32 n, bool big, char* out, u32* len, u32 cap) {
    for (u32 i = 0; i + 1 < n; i += 2) {
        const auto unit = [&](u32 at) { return big ? u32(p[at] << 8 | p[at + 1]) : u32(p[at + 1] << 8 | p[at]); };
        u32 c = unit(i);
        // A zero unit ends the text even when more bytes follow.
        if (c == 0) return;
        if (c >= 0xd800 && c < 0xdc00 && i + 3 < n && unit(i + 2) >= 0xdc00 && unit(i + 2) < 0xe000) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i then passes over the second half.
            c = 0x10000 + ((c - 0xd800) << 10) + (unit(i + 2) - 0xdc00);
            i += 2;
        } else if (c >= 0xd800 && c < 0xe000) {
            c = 0xfffd;
        }
        if (!putUtf8(out, len, cap, c)) return;
    }
}

// An ID3v2 text frame's body (the encoding byte, then n - 1 bytes of text)
// in UTF-8, the program's text code, cut before a character that does not
// fit whole: 0 ISO-8859-1, 1 16-bit with its byte-order mark, 2 16-bit
// big-endian, 3 UTF-8.
void decodeTagText(const u8* body, u32 n, char* out, u32 cap) {
    u32 len = 0;
    // Set first, so that a frame with no body still leaves an empty string.
    out[0] = 0;
    if (n == 0) return;
    const u8 enc = body[0];
    const u8* p = body + 1;
    const u32 k = n - 1;
    switch (enc) {
    case 0:
        // ISO-8859-1 byte values equal their code points, so they go to putUtf8 as they are.
        for (u32 i = 0; i < k && p[i] && putUtf8(out, &len, cap, p[i]); ++i) {}
        break;
    case 1:
    case 2: {
        // Text without a byte-order mark is read as big-endian, under either encoding.
        bool big = true;
        u32 skip = 0;
        if (k >= 2 && p[0] == 0xff && p[1] == 0xfe) big = false, skip = 2;
        else if (k >= 2 && p[0] == 0xfe && p[1] == 0xff) skip = 2;
        decodeUtf16(p + skip, k - skip, big, out, &len, cap);
        break;
    }
    case 3:
        for (u32 i = 0; i < k && p[i];) {
            const u8 c = p[i];
            // The lead byte tells the length, so C3 needs 2 bytes; 0 marks a byte that cannot
            // begin a character.
            const u32 need = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
            bool whole = need != 0 && i + need <= k;
            for (u32 j = 1; whole && j < need; ++j) whole = (p[i + j] & 0xc0) == 0x80;
            if (!whole) {
                if (i + need > k && need) break;   // the cut fell inside this character
                // A broken sequence costs one byte: it becomes the replacement character and
                // reading resumes at the next byte.
                if (!putUtf8(out, &len, cap, 0xfffd)) break;
                ++i;
                continue;
            }
            if (len + need > cap - 1) break;
            std::memcpy(out + len, p + i, need);
            len += need;
            i += need;
        }
        break;
    default: break;   // an encoding the tag format does not have: no text
    }
    out[len] = 0;
}

}  // namespace

u32 mp3LastProbeMarks() { return gProbeMarks; }

u64 mp3Id3v2End(const u8* h, u64 size) {
    // The size test comes first because the header bytes are read after it.
    if (size < 10 || std::memcmp(h, "ID3", 3) != 0) return 0;
    // The stored size leaves out the 10-byte header, so a size field of 257 puts the end at 267. A
    // tag that claims more than the file holds ends at the file's size.
    const u64 end = u64(syncsafe(h + 6)) + 10;
    return end <= size ? end : size;
}

bool mp3HasId3v1(const u8* t) { return std::memcmp(t, "TAG", 3) == 0; }

int mp3ReadTagFrames(const u8* tag, u32 n, char* artistOut, char* titleOut) {
    if (n < 10) return 0;
    const u8 version = tag[3];
    if (version < 2 || version > 4) return -1;
    // Version 2 frames have a 3-letter id and a 3-byte size; versions 3 and 4 have 4 of each and
    // two more bytes before the body.
    const u32 idLen = version == 2 ? 3 : 4, header = version == 2 ? 6 : 10;
    const char* titleId = version == 2 ? "TT2" : "TIT2";
    const char* artistId = version == 2 ? "TP1" : "TPE1";
    // Kept within the n bytes given, since the tag may be longer than the part that was read.
    // Without an ID3 header this is 0 and no frame is visited.
    const u32 end = std::min<u32>(n, u32(std::min<u64>(mp3Id3v2End(tag, n), n)));
    u32 at = 10;
    while (at + header <= end) {
        const u8* f = tag + at;
        if (f[0] == 0) break;  // padding
        // Version 4 frame sizes are syncsafe; 2 and 3 plain.
        const u32 size = version == 2 ? be(f + 3, 3) : version == 4 ? syncsafe(f + 4) : be(f + 4, 4);
        // The loop condition ensures that this unsigned subtraction cannot wrap.
        if (size > end - at - header) break;  // a frame past the tag
        if (size >= 1) {
            char* out = std::memcmp(f, titleId, idLen) == 0 ? titleOut : std::memcmp(f, artistId, idLen) == 0 ? artistOut : nullptr;
            if (out) {
                // At most kMp3TagTextMax bytes of text, decoded by the frame's
                // encoding byte; the track is marked so that the conversion
                // pass leaves the text as it is.
                decodeTagText(f + header, std::min(size - 1, kMp3TagTextMax) + 1, out, kMp3TagFieldBytes);
                if (out[0]) gProbeMarks |= out == titleOut ? kMp3MarkTitleTag | kMp3MarkTitleUtf8 : kMp3MarkArtistTag | kMp3MarkArtistUtf8;
            }
        }
        // The header is added even for an empty frame, so the walk moves forward and ends.
        at += header + size;
    }
    return 0;
}

// Also sets the path that mp3ScanFolder will open, whether or not the folder exists.
int mp3CheckFolder(const char* name) {
    buildPath(name ? name : "");
    SceIoStat st{};
    const int r = sceIoGetstat(gPath, &st);
    if (r >= 0) return 0;
    for (u32 e : kPassThrough)
        if (u32(r) == e) return r;
    return -1;
}

int mp3MakeFolder(const char* name) {
    if (!name) return 0;
    char music[32];
    std::snprintf(music, sizeof music, "%s%s", "ms0:", "/MUSIC");
    // A failure here is passed over unless the card is write-protected, because the parent folder
    // may exist already.
    if (sceIoMkdir(music, 0777) < 0 && writeProtected()) return -1;
    buildPath(name);
    const int r = sceIoMkdir(gPath, 0777);
    if (r >= 0) return 1;
    return writeProtected() ? -1 : r;
}

// pathField goes in as a bare file name and comes out as the full path. The two text fields should
// be empty on entry, since text already there is kept as if it had been found.
int mp3ProbeFile(char* pathField, char* artistOut, char* titleOut, const char* folder, const char* separator) {
    gProbeMarks = 0;
    char name[128];
    // The name is copied first because the next call overwrites pathField; it is needed again for
    // the fallback title.
    std::snprintf(name, sizeof name, "%s", pathField);
    const int n = std::snprintf(pathField, 128, "%s%s%s", folder, separator, name);
    // A path cut short would name another file, so it is refused.
    if (n < 0 || n >= 128) return -1;
    const int fd = msOpen(pathField, PSP_O_RDONLY, 0);
    if (fd < 0) return -1;
    const int size = msGetFileSize(fd);
    u8 head[10] = {}, tail[128] = {};
    bool ok = size > 0 && readAt(fd, 0, head, std::min(10, size)) >= 0;
    const bool v1 = ok && size >= 128 && readAt(fd, u64(size) - 128, tail, 128) == 128 && mp3HasId3v1(tail);
    const u64 v2end = ok ? mp3Id3v2End(head, u64(size)) : 0;
    if (ok && v2end > 0) {
        // Title and artist frames come first; a huge tag is read in part.
        const u32 n = u32(std::min<u64>(v2end, kTagReadMax));
        std::vector<u8> tag(static_cast<size_t>(n));
        // When the tag cannot be read whole the file is still accepted, and the fallback names
        // below are used.
        if (readAt(fd, 0, tag.data(), n) == s64(n)) mp3ReadTagFrames(tag.data(), n, artistOut, titleOut);
    } else if (ok && v1) {
        // An ID3v1 tag holds the title at byte 3 and the artist at byte 33, 30 bytes each and
        // possibly without a final zero. The UTF-8 marks stay clear because the tag does not tell
        // its encoding.
        std::memcpy(titleOut, tail + 3, 30);
        titleOut[30] = 0;
        std::memcpy(artistOut, tail + 33, 30);
        artistOut[30] = 0;
        if (titleOut[0]) gProbeMarks |= kMp3MarkTitleTag;
        if (artistOut[0]) gProbeMarks |= kMp3MarkArtistTag;
    } else if (ok) {
        ok = decodes(fd, u64(size));
    }
    if (!ok) {
        msClose(fd);
        return -1;
    }
    if (!artistOut[0]) std::snprintf(artistOut, 128, "ARTIST_%u", gArtistCounter++);
    if (!titleOut[0]) {
        const size_t len = std::strlen(name);
        // Drops the last four characters, so song.mp3 becomes song; a name of four or fewer gives
        // an empty title.
        const size_t keep = len > 4 ? len - 4 : 0;
        std::memcpy(titleOut, name, keep);
        titleOut[keep] = 0;
    }
    msSeek(fd, 0, 0);
    msClose(fd);
    return 0;
}

// Names are gathered first and the directory closed before any file is probed. The list is not
// emptied here; mp3RescanFolder does that.
int mp3ScanFolder() {
    sdrvResetAlarmCount();
    const int dir = msOpenDir(gPath);
    if (dir < 0) return -1;
    int files = 0;
    // Folder and name must share one 128-byte path, so a folder path of 20 characters leaves 107
    // for the name.
    const int room = 127 - int(std::strlen(gPath));
    for (int e = 0; e < kMp3FolderEntries; ++e) {
        char name[128] = {};
        const int r = msReadDir(dir, name, room);
        if (r <= 0) break;
        if (r != 1 || files >= kMp3MaxTracks) continue;
        std::snprintf(gList.tracks[files++].path, 128, "%s", name);
    }
    msCloseDir(dir);
    if (files == 0) {
        gArtistCounter = 0;
        return -1;
    }
    int i = 0;
    while (i < files) {
        Mp3Track& t = gList.tracks[i];
        if (mp3ProbeFile(t.path, t.artist, t.title, gPath, "/") == 0) {
            t.id = u32(i) | 0x80000000u;
            t.spare = gProbeMarks;
            ++i;
            continue;
        }
        // Moving the paths is enough, since the later entries have not been probed and hold no
        // texts yet. The index stays where it is because the next file now sits in this slot.
        for (int k = i; k + 1 < files; ++k) std::memcpy(gList.tracks[k].path, gList.tracks[k + 1].path, 128);
        --files;
        gList.tracks[files] = Mp3Track{};
        // The failed probe may have written texts, which the next file's probe would keep as its
        // own.
        t.artist[0] = t.title[0] = 0;
    }
    // Numbered artist names start from ARTIST_0 again with the next scan.
    gArtistCounter = 0;
    gList.count = u32(files);
    return files > 0 ? 1 : -1;
}

int mp3RescanFolder() {
    gList = TrackList{};
    return mp3ScanFolder() == 1 ? 1 : -1;
}

// On failure gAvailable keeps its value, but the rescan has emptied the list, so the track count
// is 0 anyway.
int mp3RefreshTracks() {
    if (mp3RescanFolder() != 1) return -1;
    gAvailable = gList.count > 0;
    return 1;
}

int mp3GetTrackCount() { return gAvailable ? int(gList.count) : 0; }

namespace {
// The shared range check behind the getters below; gAvailable affects the count alone.
Mp3Track* track(int i) { return i >= 0 && u32(i) < gList.count ? &gList.tracks[i] : nullptr; }
}  // namespace

const char* mp3GetTrack(int i) { return track(i) ? track(i)->path : nullptr; }
u32 mp3GetTrackId(int i) { return track(i) ? track(i)->id : 0; }
char* mp3GetTrackTitle(int i) { return track(i) ? track(i)->title : nullptr; }
char* mp3GetTrackArtist(int i) { return track(i) ? track(i)->artist : nullptr; }
u32 mp3GetTrackMarks(int i) { return track(i) ? track(i)->spare : 0; }
