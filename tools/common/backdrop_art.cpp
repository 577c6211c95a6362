#include "backdrop_art.h"

#include "art_common.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace artw {

namespace {

float smooth(float e0, float e1, float v) {
    const float t = std::clamp((v - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Coverage of a line of half-width hw at distance d, softened over a texel.
float line(float d, float hw, float texel) { return 1.0f - smooth(hw, hw + texel, std::fabs(d)); }

// The crowd in the stands: people as small patches of shirt colours, lit more
// towards the pitch.
Rgb crowd(int x, int y, float light) {
    static constexpr Rgb kShirts[6] = {{200, 40, 40}, {40, 70, 190}, {230, 230, 230}, {240, 200, 40}, {40, 150, 70}, {60, 60, 70}};
    const int cx = x / 2, cy = y / 2;
    const float n = noise(cx, cy, 0xC20Du);
    Rgb c = kShirts[hash(u32(cx) * 31u + u32(cy) * 977u) % 6];
    // heads over shirts on every other row, seats showing through the gaps
    if (y % 4 < 1) c = {150, 110, 80};
    if (n < 0.18f) c = {30, 30, 42};
    return c * (light * (0.55f + 0.45f * noise(x, y, 7)));
}

}  // namespace

u32 nightStadium(int x, int y, int w, int h) {
    const float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
    const float tx = 1.0f / float(w), ty = 1.0f / float(h);
    const float roof = 0.27f + 0.05f * (u - 0.5f) * (u - 0.5f) * 4;
    const float boards = 0.50f, pitchTop = 0.53f;
    Rgb c;
    if (v < roof) {
        c = mixOf({4, 8, 28}, {34, 46, 98}, std::pow(v / roof, 1.6f));
        if (noise(x, y, 0x57A2u) > 0.996f && v < roof - 0.05f) c = c + Rgb{150, 150, 170} * noise(x, y, 3);
    } else if (v < roof + 0.02f) {
        c = {18, 20, 30};   // the roof's edge
    } else if (v < boards) {
        const float lower = (v - roof) / (boards - roof);
        const bool walkway = std::fabs(lower - 0.5f) < 0.04f;
        c = walkway ? Rgb{26, 26, 34} : crowd(x, y, 0.35f + 0.55f * lower);
    } else if (v < pitchTop) {
        // the advertising boards, lit panels of a few colours
        static constexpr Rgb kBoards[4] = {{210, 40, 40}, {240, 240, 240}, {30, 90, 200}, {250, 190, 30}};
        const int panel = int(u * 10);
        c = kBoards[size_t(panel % 4)] * 0.85f;
        if (std::fabs(v - (boards + pitchTop) / 2) < 0.006f && (x / 3) % 3 != 0) c = panel % 4 == 1 ? Rgb{30, 30, 30} : Rgb{250, 250, 250};
    } else {
        // the pitch in perspective: stripes by depth, lines in white
        const float depth = 1.0f / (v - 0.47f);
        const bool stripe = int(depth * 1.6f) % 2 == 0;
        c = stripe ? Rgb{44, 128, 52} : Rgb{36, 108, 44};
        c = c * (0.75f + 0.4f * noise(x / 3, y / 2, 11) * 0.3f + 0.25f * (1 - std::fabs(u - 0.5f)));
        float ink = 0;
        ink = std::max(ink, line(v - 0.555f, 0.003f, ty));                     // the far touchline
        ink = std::max(ink, line(u - 0.5f, 0.0025f, tx) * (v > 0.555f ? 1 : 0));  // the halfway line
        const float ex = (u - 0.5f) / 0.26f, ey = (v - 0.76f) / 0.1f;
        ink = std::max(ink, line(std::sqrt(ex * ex + ey * ey) - 1, 0.018f, 0.02f));   // the centre circle
        ink = std::max(ink, line(std::sqrt(ex * ex + ey * ey), 0.04f, 0.03f));        // the centre spot
        c = mixOf(c, {235, 240, 235}, ink * 0.9f);
    }
    // the floodlights: two near towers and two far ones, their lamps glowing
    struct Tower {
        float x, top, bottom, half;
    };
    static constexpr Tower kTowers[4] = {{0.07f, 0.07f, 0.62f, 0.006f}, {0.93f, 0.07f, 0.62f, 0.006f},
                                         {0.30f, 0.15f, 0.0f, 0.003f},  {0.70f, 0.15f, 0.0f, 0.003f}};
    Rgb glow{0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const Tower& t = kTowers[i];
        const float bottom = i < 2 ? t.bottom : 0.27f + 0.05f * (t.x - 0.5f) * (t.x - 0.5f) * 4;
        const float lampW = i < 2 ? 0.05f : 0.028f, lampH = i < 2 ? 0.06f : 0.035f;
        if (v > t.top && v < bottom && std::fabs(u - t.x) < t.half) c = {40, 42, 50};
        const float lx = (u - t.x) / lampW, ly = (v - t.top) / lampH;
        if (std::fabs(lx) < 1 && std::fabs(ly) < 1) {
            const bool lamp = std::fmod((lx + 1) * 3, 1.0f) > 0.2f && std::fmod((ly + 1) * 2, 1.0f) > 0.25f;
            c = lamp ? Rgb{255, 250, 225} : Rgb{70, 70, 80};
        }
        const float dx = (u - t.x) * 1.8f, dy = v - t.top;
        const float d2 = dx * dx + dy * dy;
        glow = glow + Rgb{255, 235, 190} * ((i < 2 ? 0.55f : 0.3f) * std::exp(-d2 / 0.004f) + 0.12f * std::exp(-d2 / 0.05f));
    }
    c = c + glow * (v < pitchTop ? 1.0f : 0.35f);
    // a little darker at the edges, so the middle holds the eye
    const float vig = 1.0f - 0.45f * ((u - 0.5f) * (u - 0.5f) * 1.6f + (v - 0.45f) * (v - 0.45f) * 1.2f);
    return pack(c * vig);
}

u32 menuPitch(int x, int y, int w, int h) {
    const float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
    const float tx = 1.0f / float(w);
    // a pitch seen from above at a slant, in mown bands, under an evening light
    const float s = u * 0.9f + v * 0.45f;
    const bool band = int(s * 9) % 2 == 0;
    Rgb c = band ? Rgb{34, 104, 48} : Rgb{28, 88, 40};
    c = c * (0.85f + 0.3f * noise(x / 2, y / 2, 0x9E7u) * 0.2f);
    // the lines of a penalty area on the right, and the arc
    const float px = u * 1.76f, py = v;   // square units
    float ink = 0;
    ink = std::max(ink, line(px - 1.62f, 0.004f, tx) * (py > 0.05f && py < 0.95f ? 1 : 0));
    ink = std::max(ink, line(px - 1.30f, 0.004f, tx) * (py > 0.22f && py < 0.78f ? 1 : 0));
    for (float ly : {0.22f, 0.78f}) ink = std::max(ink, line(py - ly, 0.006f, 0.004f) * (px > 1.30f && px < 1.62f ? 1 : 0));
    const float arc = std::sqrt((px - 1.38f) * (px - 1.38f) + (py - 0.5f) * (py - 0.5f));
    ink = std::max(ink, line(arc - 0.2f, 0.004f, 0.004f) * (px < 1.30f ? 1 : 0));
    ink = std::max(ink, line(px - 0.2f, 0.004f, tx));   // the halfway line on the left
    const float centre = std::sqrt((px - 0.2f) * (px - 0.2f) + (py - 0.5f) * (py - 0.5f));
    ink = std::max(ink, line(centre - 0.3f, 0.004f, 0.004f));
    c = mixOf(c, {220, 230, 220}, ink * 0.8f);
    // a warm light from the top left, and darker corners for the windows
    const float light = 0.55f + 0.6f * std::exp(-((u - 0.2f) * (u - 0.2f) + (v - 0.1f) * (v - 0.1f)) / 0.35f);
    const float vig = 1.0f - 0.5f * ((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
    return pack(c * (light * vig));
}

texw::Picture indexedPicture(u32 (*at)(int, int, int, int), int w, int h, size_t colours) {
    texw::Picture p;
    p.w = w, p.h = h;
    p.rgba.resize(size_t(w) * size_t(h) * 4);
    std::vector<u32> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y) * size_t(w) + size_t(x)] = at(x, y, w, h);
    // median cut: split the box with the widest channel at its median until
    // there are 256 boxes; each box's mean is its colour
    using Box = std::vector<u32>;
    auto chan = [](u32 c, int k) { return int(c >> (8 * k) & 255); };
    std::vector<Box> boxes(1);
    for (size_t i = 0; i < px.size(); ++i) boxes[0].push_back(u32(i));
    auto spread = [&](const Box& b, int* widest) {
        int best = -1;
        for (int k = 0; k < 3; ++k) {
            int lo = 255, hi = 0;
            for (u32 i : b) lo = std::min(lo, chan(px[i], k)), hi = std::max(hi, chan(px[i], k));
            if (hi - lo > best) best = hi - lo, *widest = k;
        }
        return best;
    };
    while (boxes.size() < colours) {
        int pick = -1, k = 0, most = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            int kk = 0;
            const int s = boxes[b].size() > 1 ? spread(boxes[b], &kk) : 0;
            if (s > most) most = s, pick = int(b), k = kk;
        }
        if (pick < 0) break;
        Box& b = boxes[size_t(pick)];
        std::sort(b.begin(), b.end(), [&](u32 a, u32 c) { return chan(px[a], k) != chan(px[c], k) ? chan(px[a], k) < chan(px[c], k) : a < c; });
        Box upper(b.begin() + std::ptrdiff_t(b.size() / 2), b.end());
        b.resize(b.size() / 2);
        boxes.push_back(std::move(upper));
    }
    for (const Box& b : boxes) {
        std::array<u64, 3> sum{};
        for (u32 i : b)
            for (int k = 0; k < 3; ++k) sum[size_t(k)] += u64(chan(px[i], k));
        u32 c = 0xFF000000u;
        for (int k = 0; k < 3; ++k) c |= u32((sum[size_t(k)] + b.size() / 2) / b.size()) << (8 * k);
        for (u32 i : b) std::memcpy(&p.rgba[size_t(i) * 4], &c, 4);
    }
    return p;
}

}  // namespace artw
