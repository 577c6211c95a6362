// The user-music folder on the memory card, its track list and the ID3 tag
// rules the MP3 player shares.
#pragma once

#include "console/types.h"

inline constexpr int kMp3MaxTracks = 32;
inline constexpr int kMp3FolderEntries = 34;  // two dot entries and 32 files
inline constexpr u32 kMp3TagTextMax = 80;     // bytes of a tag text frame kept
inline constexpr u32 kMp3TagFieldBytes = 128;  // a track's title and artist field
// A track's marks (its spare word): which texts came from its tag, and which
// of those are UTF-8 already (an ID3v2 frame, decoded by its encoding byte).
inline constexpr u32 kMp3MarkTitleTag = 1, kMp3MarkArtistTag = 2, kMp3MarkTitleUtf8 = 4, kMp3MarkArtistUtf8 = 8;

struct Mp3Track {
    u32 id;  // list index | 0x80000000
    u32 spare;
    char path[128];
    char artist[128];
    char title[128];
};
static_assert(sizeof(Mp3Track) == 392);

int mp3CheckFolder(const char* name);  // 0 when it exists, else the error
int mp3MakeFolder(const char* name);   // 1 created, -1 write-protected, else the error
int mp3RefreshTracks();
int mp3RescanFolder();  // 1 with tracks, -1 otherwise
int mp3ScanFolder();
int mp3GetTrackCount();
const char* mp3GetTrack(int i);  // the path, null past the count
u32 mp3GetTrackId(int i);
char* mp3GetTrackTitle(int i);   // writable, 128 bytes; null past the count
char* mp3GetTrackArtist(int i);
u32 mp3GetTrackMarks(int i);     // 0 past the count
u32 mp3LastProbeMarks();         // the marks of the file probed last
int mp3ProbeFile(char* pathField, char* artistOut, char* titleOut, const char* folder, const char* separator);

// ID3 rules over the first bytes of a file of `size` bytes: where the MP3
// frames begin (after an ID3v2 tag, 0 without one) and end (before an ID3v1
// tag, size without one).
u64 mp3Id3v2End(const u8* head10, u64 size);
bool mp3HasId3v1(const u8* tail128);
// Walks the frames of a whole ID3v2 tag (10-byte header included, `n` bytes)
// for the title and artist texts, each at most 80 bytes and two zero bytes,
// into 128-byte outputs. 0 when done, -1 for an unknown version.
int mp3ReadTagFrames(const u8* tag, u32 n, char* artistOut, char* titleOut);
