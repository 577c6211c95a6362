/*
 * Paints indexed pictures and matching palettes procedurally, then hands them to the file writers
 * of the character samples. Shade and colour stay apart: pixels hold positions in a dark-to-light
 * ramp, and a palette gives that ramp its skin tone or hair colour. skinRgb is the common source
 * of skin colour for palettes, faces and body blocks. Faces take their looks from headLook, so the
 * same key gives the same cut and colours in facePixels and facePalette. textureSetArtFile picks a
 * painter for each texture by its id.
 */
#include "character_art.h"

#include "art_common.h"
#include "character_samples.h"
#include "texture_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace chrw {

namespace {

using artw::hash;
using artw::mixOf;
using artw::noise;
using artw::pack;
using artw::Rgb;
using artw::unpack;

// The hair colours of the families, black to white with the reds between.
constexpr Rgb kHair[9] = {{22, 18, 16}, {58, 38, 24}, {96, 62, 34}, {142, 98, 52}, {196, 150, 82},
                          {226, 196, 120}, {150, 58, 28}, {120, 116, 112}, {210, 206, 200}};

// Colours repeat after nine. The factor runs from 0.45 to 1.35, so light hair needs the cap: red
// 226 at shade 1 would reach about 319.
Rgb hairRgb(int colour, float shade) {
    const Rgb c = kHair[size_t(colour) % 9];
    const float k = 0.45f + 0.9f * shade;
    return {std::min(255.0f, c.r * k + 14 * shade), std::min(255.0f, c.g * k + 12 * shade), std::min(255.0f, c.b * k + 10 * shade)};
}

// A palette of 256 entries in the skin rule, alpha 255.
std::vector<u32> skinPalette(float tone) {
    std::vector<u32> p(256);
    for (int i = 0; i < 256; ++i) p[size_t(i)] = pack(unpack(skinRgb(tone, i < kSkinRamp ? float(i) / (kSkinRamp - 1) : 0.62f)), 255);
    return p;
}

// A palette of hair shades: entries i of each run of 96 go dark to light.
std::vector<u32> hairPalette(int colour) {
    std::vector<u32> p(256);
    // Runs start at 0, 96 and 192; the last is cut off at entry 255, whose shade is 63 / 95.
    for (int i = 0; i < 256; ++i) p[size_t(i)] = pack(hairRgb(colour, float(i % 96) / 95), 255);
    return p;
}

// The index of shade s in the skin ramp.
u8 skinIndex(float s) { return u8(std::clamp(std::lround(s * (kSkinRamp - 1)), 1L, long(kSkinRamp - 1))); }

std::vector<u8> square(int size, u8 v) { return std::vector<u8>(size_t(size) * size_t(size), v); }

// Expects size x size indices. The palette always takes 1024 bytes, 256 words of four; entries
// missing from a shorter clut stay zero.
std::vector<u8> texture(u32 id, int size, const std::vector<u8>& pixels, const std::vector<u32>& clut) {
    texw::Record r;
    r.id = id;
    r.kind = texw::kT8;
    r.w = r.h = size;
    r.levels = {pixels};
    r.clut.resize(1024);
    std::memcpy(r.clut.data(), clut.data(), std::min<size_t>(clut.size(), 256) * 4);
    return texw::recordBytes(r);
}

// The boots: dark with a light stripe; the shadow: a soft dark disc.
std::vector<u8> bootTexture(u32 id) {
    std::vector<u8> px(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) px[size_t(y * 8 + x)] = (x + y) % 5 == 2 ? 2 : 1;
    std::vector<u32> clut(256, pack({150, 150, 150}, 255));
    clut[0] = pack({0, 0, 0}, 0);
    clut[1] = pack({24, 24, 28}, 255);
    clut[2] = pack({235, 235, 235}, 255);
    return texture(id, 8, px, clut);
}

std::vector<u8> shadowTexture(u32 id) {
    std::vector<u8> px(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const float dx = float(x) - 3.5f, dy = float(y) - 3.5f;
            // A texel nearest the centre lies 0.71 away and gets index 212; a corner lies 4.95
            // away, beyond the radius of 4.2, and gets 0. The palette turns the index into alpha,
            // so 212 becomes 93 and the peak is 0x70.
            px[size_t(y * 8 + x)] = u8(std::clamp(255.0f * (1.0f - std::sqrt(dx * dx + dy * dy) / 4.2f), 0.0f, 255.0f));
        }
    std::vector<u32> clut(256);
    for (int i = 0; i < 256; ++i) clut[size_t(i)] = pack({10, 14, 10}, u32(i) * 0x70 / 255);
    return texture(id, 8, px, clut);
}

// A head's looks from its key: skin tone, hair colour and cut, eye colour.
struct HeadLook {
    float tone;
    int hair, cut;
    Rgb eyes;
};

HeadLook headLook(u32 key) {
    static constexpr HeadLook kLooks[8] = {
        {0.3f, 2, 0, {70, 110, 160}}, {2.2f, 0, 1, {80, 55, 30}},  {4.4f, 0, 2, {50, 34, 20}}, {1.2f, 5, 3, {70, 120, 90}},
        {3.3f, 1, 0, {60, 40, 24}},   {0.8f, 6, 1, {80, 120, 150}}, {5.0f, 0, 3, {40, 28, 18}}, {1.8f, 3, 2, {90, 70, 40}},
    };
    // Looks repeat for keys eight apart; key 2 takes the first row and key 0 the seventh.
    return kLooks[(key + 6) % 8];
}

// Palette of a face: 1-64 the skin ramp, 65-96 the hair, then the eyes,
// brows and lips.
enum : u8 { kFaceSkin = 1, kFaceHair = 65, kEyeWhite = 97, kIris, kPupil, kBrow, kLip, kMouth };

bool inEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1;
}

// Whether (x, y) of the 128 x 128 face is hair, for a cut: 0 short, 1 a
// fringe and longer sides, 2 close-cropped, 3 curls.
bool hairAt(int cut, float x, float y) {
    const float side = std::min(x, 127 - x);
    switch (cut) {
    case 0: return y < 30 + 3 * std::sin(x * 0.3f) || (side < 10 && y < 56);
    case 1: return y < 40 + 5 * float((int(x) / 9) % 2) || (side < 14 && y < 78);
    case 2: return y < 22 || (side < 7 && y < 44);
    default: return y < 34 + 4 * std::sin(x / 5.0f) || (side < 12 && y < 64 + 4 * std::sin(y / 4.0f));
    }
}

}  // namespace

u32 skinRgb(float tone, float shade) {
    // fair, light, olive, tan, brown, dark
    static constexpr Rgb kTones[6] = {{238, 200, 172}, {226, 174, 136}, {200, 148, 104},
                                      {166, 112, 74},  {122, 80, 52},   {84, 54, 38}};
    const float t = std::clamp(tone, 0.0f, 5.0f);
    // Capping i at 4 keeps i + 1 inside the table: tone 5 becomes row 4 with weight 1, the darkest
    // row. Tone 2.2 mixes rows 2 and 3 with weight 0.2.
    const int i = std::min(4, int(t));
    const Rgb base = mixOf(kTones[i], kTones[i + 1], t - float(i));
    const float k = 0.5f + 0.75f * std::clamp(shade, 0.0f, 1.0f);
    Rgb c{base.r * k, base.g * k, base.b * k};
    // the lit side warms towards a highlight
    if (shade > 0.75f) c = mixOf(c, {255, 226, 206}, (shade - 0.75f) * 0.6f);
    // Alpha is 0 here, so the palette makers unpack the colour and pack it again with 255.
    return pack(c, 0);
}

// `part` indexes kSkinPartPlace, so it must be 0 to 5. The low bit of `code` picks the build and
// the whole code seeds the noise.
std::vector<u8> partArtFile(int part, u16 code) {
    const int px = kSkinPartPlace[part][0], py = kSkinPartPlace[part][1], w = kSkinPartPlace[part][2], h = kSkinPartPlace[part][3];
    const int variant = code & 1;
    std::vector<u8> pixels(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Ownership and shading use sheet coordinates, not the part's own, so the columns line
            // up across neighbouring parts. Part 5 starts at row 98 and is 32 high, so its last
            // two rows fall past 128 and are skipped.
            const int sx = px + x, sy = py + y;
            if (sy >= 128 || !skinTexelOf(part, sx, sy)) continue;
            // limbs round under the light: each 32-texel column is one turn
            const float turn = std::cos(float(M_PI) * (float(sx % 32) + 0.5f - 16) / 32);
            float s = 0.3f + 0.55f * turn - 0.12f * float(sy) / 128;
            // the second variant has a firmer build: deeper shade between the muscles
            if (variant) s -= 0.08f * std::fabs(std::sin(float(sy) * 0.2f));
            // Texels of other parts keep index 0. skinIndex never returns less than 1, so even the
            // darkest painted texel stays distinct from them; a shade of 0.85 gives 81.
            pixels[size_t(y) * w + x] = skinIndex(s + 0.02f * (noise(sx / 4, sy / 4, code) - 0.5f));
        }
    return skinPartFile(part, pixels);
}

std::vector<u8> bodyArtFile(u32 key) {
    const float tone = float(key % 6);
    // Takes red from the low byte and puts it in the top five bits, with green in six and blue in
    // five: (200, 148, 104) becomes 25, 37 and 13.
    auto c565 = [](u32 c) { return u16((c & 255) >> 3 << 11 | (c >> 8 & 255) >> 2 << 5 | (c >> 16 & 255) >> 3); };
    u16 lit = c565(skinRgb(tone, 0.8f)), dark = c565(skinRgb(tone, 0.3f));
    // A DXT1 block has four opaque colours only when its first colour is greater than the second
    // as a number; otherwise index 3 means transparent black. The order must therefore hold for
    // the packed values, whatever the shades.
    if (lit <= dark) std::swap(lit, dark);
    std::vector<u8> blocks;
    for (int by = 0; by < 32; ++by)
        for (int bx = 0; bx < 32; ++bx) {
            // the four texel shades of a block from the turn of its column: 0 lit, 2, 3, 1 dark
            static constexpr u32 kLevel[4] = {0, 2, 3, 1};
            u32 idx = 0;
            for (int t = 0; t < 16; ++t) {
                const int x = bx * 4 + t % 4;
                const float turn = std::cos(float(M_PI) * (float(x % 32) + 0.5f - 16) / 32);
                const int level = std::clamp(int((1 - turn) * 2.2f), 0, 3);
                // Each texel takes two bits, the first in the lowest. In the leftmost block x = 0
                // is at level 2 and x = 1 to 3 at level 1, so each row holds the codes 3, 2, 2, 2.
                // The shade depends on x alone, so the four rows are alike.
                idx |= kLevel[level] << (2 * t);
            }
            u8 b[8];
            std::memcpy(b, &idx, 4);
            std::memcpy(b + 4, &lit, 2);
            std::memcpy(b + 6, &dark, 2);
            blocks.insert(blocks.end(), b, b + 8);
        }
    return bodyFileWith(key, blocks);
}

std::vector<u32> facePalette(u32 key) {
    const HeadLook look = headLook(key);
    // The fill leaves entries 103 to 255, which have no role of their own, at a middle skin shade.
    std::vector<u32> p(256, pack(unpack(skinRgb(look.tone, 0.6f)), 255));
    p[0] = pack({0, 0, 0}, 255);
    for (int i = 0; i < 64; ++i) p[size_t(kFaceSkin + i)] = pack(unpack(skinRgb(look.tone, float(i) / 63)), 255);
    for (int i = 0; i < 32; ++i) p[size_t(kFaceHair + i)] = pack(hairRgb(look.hair, float(i) / 31), 255);
    p[kEyeWhite] = pack({236, 234, 228}, 255);
    p[kIris] = pack(look.eyes, 255);
    p[kPupil] = pack({14, 12, 12}, 255);
    p[kBrow] = pack(hairRgb(look.hair, 0.12f), 255);
    const Rgb lip = mixOf(unpack(skinRgb(look.tone, 0.45f)), {170, 70, 70}, 0.35f);
    p[kLip] = pack(lip, 255);
    p[kMouth] = pack({60, 26, 26}, 255);
    return p;
}

// Features are painted from back to front, and a later one replaces the index of an earlier one:
// skin, brows, eyes with their lids, mouth, hair. A change of order changes what covers what.
std::vector<u8> facePixels(u32 key, int size) {
    const HeadLook look = headLook(key);
    std::vector<u8> px(size_t(size) * size_t(size));
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            // Samples texel centres in a 128-unit space, so each size shows the same drawing: the
            // first texel is at 0.5 for size 128 and at 1 for size 64.
            const float x = (float(i) + 0.5f) * 128 / float(size), y = (float(j) + 0.5f) * 128 / float(size);
            u8 v;
            // the face rounds off to the sides and darkens under the chin
            const float round = 1 - ((x - 64) / 64) * ((x - 64) / 64);
            float s = 0.35f + 0.5f * round - 0.15f * std::max(0.0f, (y - 96) / 32);
            if (x > 60 && x < 68 && y > 62 && y < 86) s -= 0.12f * (68 - x) / 8;   // the nose's shadow side
            if (inEllipse(x, y, 64, 86, 6, 2.5f)) s -= 0.2f;                       // under the nose
            if (y > 42 && y < 50 && std::fabs(x - 64) > 16 && std::fabs(x - 64) < 38) s += 0.1f;   // the brow ridge
            v = u8(kFaceSkin + std::clamp(int(s * 63), 0, 63));
            for (float cx : {42.0f, 86.0f}) {
                if (inEllipse(x, y, cx, 51 - 0.02f * (x - cx) * (x - cx), 12, 2.6f)) v = kBrow;
                if (inEllipse(x, y, cx, 63, 10, 5)) {
                    v = kEyeWhite;
                    // The shift of 1.5 points towards the middle of the face for both eyes:
                    // centres 42 and 86 become 43.5 and 84.5. The pupil must use the same shift to
                    // stay inside the iris.
                    if (inEllipse(x, y, cx + (cx < 64 ? 1.5f : -1.5f), 63, 4.5f, 4.5f)) v = kIris;
                    if (inEllipse(x, y, cx + (cx < 64 ? 1.5f : -1.5f), 63, 2, 2)) v = kPupil;
                    if (y < 59.5f) v = u8(kFaceSkin + 8);   // the lid
                }
            }
            if (inEllipse(x, y, 64, 101, 17, 4.5f)) v = std::fabs(y - 101) < 0.9f ? kMouth : kLip;
            if (hairAt(look.cut, x, y)) {
                // strands, and curls for cut 3
                float h = 0.45f + 0.25f * std::sin(x * 0.9f + y * 0.25f) + 0.2f * (noise(int(x), int(y), key) - 0.5f);
                if (look.cut == 3) h = 0.4f + 0.35f * std::sin(x * 0.7f) * std::sin(y * 0.7f);
                // Curl shades lie between 0.05 and 0.75, so they use steps 1 to 23 of the 32; the
                // clamp keeps a strand's shade from running into the eye entries.
                v = u8(kFaceHair + std::clamp(int(h * 31), 0, 31));
            }
            px[size_t(j) * size_t(size) + size_t(i)] = v;
        }
    return px;
}

std::vector<u8> headArtFile(u32 key) {
    const std::vector<u32> clut = facePalette(key);
    // The small picture carries no palette. Its indices follow the same numbering as the large
    // one, so both must be painted from the same key.
    return headFileWith(key, indexedRecord(128, 128, facePixels(key, 128), &clut), indexedRecord(64, 64, facePixels(key, 64), nullptr));
}

std::vector<u8> textureSetArtFile(u32 fileId) {
    std::vector<std::vector<u8>> members;
    for (u32 id : textureSetIds(fileId)) {
        std::vector<u8> m = kitDecorationTexture(id);
        // An empty result means the id is no kit decoration, and the id ranges below then decide.
        // Members keep the order of textureSetIds.
        if (!m.empty()) {
        } else if (id >= 2006 && id <= 2011) {
            m = texture(id, 8, square(8, 60), skinPalette(float(id - 2006)));   // the bodies' tone palettes
        } else if (id >= 1010 && id <= 1025) {
            // 1010-1015 and 1020-1025 both give tones 0 to 5, because the remainder starts again
            // at 1020.
            m = texture(id, 8, square(8, 60), skinPalette(float((id - 1010) % 10)));
        } else if (id >= 1103 && id <= 1119) {
            // Spreads 17 ids evenly over the tones: 1103 is 0, 1111 is 2.5 and 1119 is 5.
            m = texture(id, 8, square(8, 60), skinPalette(float(id - 1103) * 5 / 16));   // the 17 skin families
        } else if (id >= 1201 && id <= 1217) {
            // Seventeen ids share nine hair colours, so 1210 repeats the colour of 1201. Index 40
            // is a shade of about 0.42.
            m = texture(id, 8, square(8, 40), hairPalette(int(id - 1201)));
        } else if (id == 1300 || id == 1310 || id == 1312) {
            m = bootTexture(id);
        } else if (id == 129) {
            m = shadowTexture(id);
        } else if (id == 1000 || id == 1004 || id == 1100 || id == 1101) {
            m = texture(id, 8, square(8, 60), skinPalette(1.5f));   // skin pictures: the palettes colour them
        } else {
            m = texture(id, 8, square(8, 1), std::vector<u32>(256, pack({228, 228, 228}, 255)));
        }
        members.push_back(std::move(m));
    }
    return texw::textureSet(members);
}

}  // namespace chrw
