/*
 * Serialises clips as a 16-byte header followed by 8 bytes a shot, with 16-bit values low byte
 * first. sampleClip derives a clip from its list and clip numbers by arithmetic alone, so the same
 * pair gives the same bytes, and hands the shots to presentationFile.
 */
#include "presentation_writer.h"

namespace presw {

namespace {

void put16(std::vector<u8>& f, u32 v) {
    f.push_back(u8(v));
    f.push_back(u8(v >> 8));
}

}  // namespace

std::vector<u8> presentationFile(u16 length, u16 closeMark, const std::vector<Shot>& shots) {
    std::vector<u8> f = {'Q', 'P', 'R', 'S'};
    put16(f, 1);
    put16(f, u32(shots.size()));
    put16(f, length);
    put16(f, closeMark);
    for (int i = 0; i < 4; ++i) f.push_back(0);
    for (const Shot& s : shots) {
        put16(f, s.start);
        f.push_back(s.camera);
        f.push_back(s.subject);
        put16(f, u16(s.x));
        put16(f, u16(s.z));
    }
    return f;
}

// Three to five shots over four to eight seconds, each on another player and
// another part of the pitch.
std::vector<u8> sampleClip(int list, int k) {
    const int n = 3 + (list + k) % 3;
    const u16 length = u16(240 + 60 * ((list * 3 + k) % 5));
    std::vector<Shot> shots;
    for (int i = 0; i < n; ++i) {
        const int subject = 1 + (list * 7 + k * 3 + i * 5) % 22;
        // Starts divide the length evenly: list 0, clip 0 has 3 shots in 240, starting at 0, 80
        // and 160.
        shots.push_back({u16(i * length / n), u8((list + k + i) % 8), u8(subject),
                         s16(-12000 + ((subject * 2311 + i * 997) % 24000)), s16(-7000 + ((k * 1733 + i * 2011) % 14000))});
    }
    return presentationFile(length, 8, shots);
}

}  // namespace presw
