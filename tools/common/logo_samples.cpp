/*
 * Every pixel comes from its position and a progress value, and every tone from a sine, so no
 * artwork or sound is loaded. movie() renders the pictures through moviePicture, which asks
 * logoPixel for each pixel, and hands them with the jingle to the movie writer. Picture progress
 * and sound length both derive from kMoviePictures, so changing that count keeps them in step.
 */
#include "logo_samples.h"

#include "movie_writer.h"

#include <cmath>

namespace logos {

namespace {
u32 rgba(u32 r, u32 g, u32 b) { return r | g << 8 | b << 16 | 0xffu << 24; }
constexpr float kPi = 3.14159265358979f;
constexpr float kNotes[3] = {523.25f, 659.25f, 783.99f};
// Sample frames for the pictures at 30000/1001 per second, rounded down: 7 pictures give 10300.
size_t movieSamples() { return size_t(kMoviePictures) * 44100 * 1001 / 30000; }
}  // namespace

u32 logoPixel(int x, int y, float t) {
    const float k = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    const float dx = float(x - 240), dy = float(y - 116), d = std::sqrt(dx * dx + dy * dy);
    const float r = 24.0f + 40.0f * k;
    const float barHalf = 30.0f + 150.0f * k;
    if (y >= 200 && y < 212 && std::fabs(float(x - 240)) < barHalf) return rgba(40, 180, 80);
    if (d < r && d >= r - 9.0f) return rgba(240, 190, 40);
    if (d < r - 9.0f) {
        // Five dark patches turning with the progress.
        const float a = std::atan2(dy, dx) + k * 2.0f * kPi;
        // The angle spans -2.5 to 7.5 sectors; adding 10 keeps fmod's argument positive, so its
        // result stays in 0 to 1.
        const float sector = std::fmod(a / (2.0f * kPi / 5.0f) + 10.0f, 1.0f);
        return d > (r - 9.0f) * 0.45f && sector < 0.3f ? rgba(30, 30, 40) : rgba(245, 245, 240);
    }
    return rgba(8, u32(16 + y / 8), u32(48 + y / 4));
}

std::vector<u8> moviePicture(int n) {
    // A single-picture movie shows the finished logo, which also avoids dividing by zero.
    const float t = kMoviePictures > 1 ? float(n) / float(kMoviePictures - 1) : 1.0f;
    std::vector<u8> p(480 * 272 * 4);
    for (int y = 0; y < 272; ++y)
        for (int x = 0; x < 480; ++x) {
            const u32 c = logoPixel(x, y, t);
            u8* q = &p[size_t(y * 480 + x) * 4];
            q[0] = u8(c), q[1] = u8(c >> 8), q[2] = u8(c >> 16), q[3] = u8(c >> 24);
        }
    return p;
}

u32 noteStart(int k) { return u32(movieSamples() * size_t(k) / 3); }
float noteHz(int k) { return kNotes[k]; }

std::vector<s16> jingle() {
    const size_t n = movieSamples();
    std::vector<s16> out(n * 2, 0);
    for (int k = 0; k < 3; ++k) {
        // The last note runs to n, so samples lost to rounding in noteStart leave no gap.
        const size_t a = noteStart(k), b = k < 2 ? noteStart(k + 1) : n;
        for (size_t i = a; i < b; ++i) {
            const float s = float(i - a) / 44100.0f, left = float(b - i) / 44100.0f;
            // Fading both ends to near zero avoids clicks where the notes meet.
            const float env = std::fmin(1.0f, std::fmin(s, left) / 0.01f);   // 10 ms edges
            const s16 v = s16(9000.0f * env * std::sin(2.0f * kPi * kNotes[k] * s));
            out[i * 2] = out[i * 2 + 1] = v;
        }
    }
    return out;
}

std::vector<u8> movie() {
    std::vector<std::vector<u8>> pictures;
    for (int i = 0; i < kMoviePictures; ++i) pictures.push_back(moviePicture(i));
    return movw::build(pictures, jingle());
}

}  // namespace logos
