// Helpers shared by the GU and GE tests: a fresh console with the usual screen
// set-up, frame-buffer probes, and PNG pictures (written and read with libpng).
#pragma once

#include "console/ge/ge.h"
#include "console/gu.h"
#include "console/log.h"
#include "console/memory.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace getest {

inline constexpr u32 kList = 0x09000000;      // display lists
inline constexpr u32 kData = 0x09200000;      // vertices, textures, palettes
inline constexpr u32 kFrame = 0x04000000;     // draw buffer (5551, stride 512)
inline constexpr u32 kDepth = 0x04088000;

struct Rgb { int r, g, b; };

// A console with the screen set up as the display core does it, cleared to black.
inline void freshConsole() {
    mem::init();
    mem::reset();
    ge::clearStats();
    sceGuInit();
    sceGuStart(GU_SEND, mem::ptr<void>(kList), 4096);
    sceGuDrawBuffer(GU_PSM_5551, nullptr, 512);
    sceGuDispBuffer(480, 272, mem::ptr<void>(0x44000), 512);
    sceGuDepthBuffer(mem::ptr<void>(0x88000), 512);
    sceGuOffset(1808, 1912);
    sceGuViewport(2048, 2048, 480, 272);
    sceGuDepthRange(65535, 0);
    sceGuScissor(0, 0, 480, 272);
    sceGuClearColor(0);
    sceGuClearDepth(0);
    sceGuClearStencil(0);
    sceGuClear(GU_COLOR_BUFFER_BIT | GU_STENCIL_BUFFER_BIT | GU_DEPTH_BUFFER_BIT);
    sceGuFinish();
    sceGuSendList(0, mem::ptr<void>(kList), nullptr);
}

// Builds and runs one list; `body` issues the GU calls.
template <typename F>
void runList(F body, u32 room = 0x40000) {
    sceGuStart(GU_SEND, mem::ptr<void>(kList), int(room));
    body();
    sceGuFinish();
    sceGuSendList(0, mem::ptr<void>(kList), nullptr);
    sceGuSync(0, 0);
}

inline u16 raw5551(int x, int y, u32 fb = kFrame) { return rdU16(mem::ptr<u8>(fb + u32(y * 512 + x) * 2)); }
inline Rgb pixel(int x, int y, u32 fb = kFrame) {
    const u16 c = raw5551(x, y, fb);
    auto e = [](u32 v) { return int((v << 3) | (v >> 2)); };
    return {e(c & 31), e((c >> 5) & 31), e((c >> 10) & 31)};
}
inline u16 depthAt(int x, int y) { return rdU16(mem::ptr<u8>(kDepth + u32(y * 512 + x) * 2)); }

inline bool near(Rgb a, Rgb b, int tol = 12) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
inline std::string str(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}
#define EXPECT_RGB(x, y, expected, tol)                                                                 \
    do {                                                                                                 \
        const ::getest::Rgb got_ = ::getest::pixel(x, y);                                                \
        EXPECT_TRUE(::getest::near(got_, expected, tol))                                                 \
            << "pixel (" << (x) << "," << (y) << ") is " << ::getest::str(got_) << ", expected " << ::getest::str(expected); \
    } while (0)

// ---- pictures (8-bit RGB), read and written with libpng ----

struct Image {
    int w = 0, h = 0;
    std::vector<u8> rgb;
};

inline Image capture(int w = 480, int h = 272, u32 fb = kFrame) {
    Image im{w, h, std::vector<u8>(size_t(w) * size_t(h) * 3)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = pixel(x, y, fb);
            u8* p = &im.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            p[0] = u8(c.r); p[1] = u8(c.g); p[2] = u8(c.b);
        }
    return im;
}

inline bool writePng(const std::string& path, const Image& im) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(im.w);
    png.height = png_uint_32(im.h);
    png.format = PNG_FORMAT_RGB;
    const bool ok = png_image_write_to_file(&png, path.c_str(), 0, im.rgb.data(), im.w * 3, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

// Any PNG libpng reads, as 8-bit RGB.
inline bool readPng(const std::string& path, Image& im) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    im.w = int(png.width);
    im.h = int(png.height);
    im.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    const bool ok = png_image_finish_read(&png, nullptr, im.rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

// Compares the frame with tests/fixtures/ge/NAME.png: at most `maxBad` pixels may
// differ by more than `tol` in a channel. QAL_GE_WRITE_REFERENCE=1 rewrites the picture.
inline void expectMatchesReference(const std::string& name, int tol = 24, int maxBad = 64) {
    const std::string path = std::string(QAL_SOURCE_DIR) + "/tests/fixtures/ge/" + name + ".png";
    const Image got = capture();
    const std::string outPath = std::string(QAL_BINARY_DIR) + "/ge_" + name + ".png";
    writePng(outPath, got);
    if (std::getenv("QAL_GE_WRITE_REFERENCE")) {
        ASSERT_TRUE(writePng(path, got));
        return;
    }
    Image ref;
    ASSERT_TRUE(readPng(path, ref)) << "missing reference " << path;
    ASSERT_EQ(ref.w, got.w);
    ASSERT_EQ(ref.h, got.h);
    int bad = 0;
    for (size_t i = 0; i < ref.rgb.size(); i += 3) {
        for (size_t k = 0; k < 3; ++k)
            if (std::abs(int(ref.rgb[i + k]) - int(got.rgb[i + k])) > tol) { ++bad; break; }
    }
    EXPECT_LE(bad, maxBad) << name << ": " << bad << " pixels differ; this run's picture is " << outPath;
}

// Row-vector matrices.
inline ScePspFMatrix4 identity() {
    ScePspFMatrix4 m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}
// A perspective projection as the engine builds it: view space looks along +z,
// y down the screen, depth reversed (near large).
inline ScePspFMatrix4 perspective(float focal, float nearZ, float farZ) {
    ScePspFMatrix4 m{};
    const float d = focal;   // pixels at distance 1
    m.m[0] = 2.0f * d / 480.0f;
    m.m[5] = -2.0f * d / 272.0f;   // the viewport's negative y scale then puts view +y down the screen
    m.m[10] = (farZ + nearZ) / (farZ - nearZ);   // z/w = -1 at the near plane (depth 65535), +1 at the far one
    m.m[11] = 1.0f;
    m.m[14] = -2.0f * farZ * nearZ / (farZ - nearZ);
    return m;
}

// ---- drawing helpers: data placed in console memory one block after another ----

inline u32 g_next = kData;

template <typename T>
T* place(const std::vector<T>& v, u32 align = 16) {
    g_next = (g_next + align - 1) & ~(align - 1);
    T* p = mem::ptr<T>(g_next);
    std::memcpy(p, v.data(), v.size() * sizeof(T));
    g_next += u32(v.size() * sizeof(T));
    return p;
}

inline void start() {
    freshConsole();
    g_next = kData;
}

struct SV { s16 x, y, z; };                       // 0x800100
struct TSV { u16 u, v; s16 x, y, z; };            // 0x800102
struct CFV { u32 c; float x, y, z; };              // 0x19C
struct TNFV { float u, v, nx, ny, nz, x, y, z; };  // 0x1E3
struct W2FV { float w0, w1, x, y, z; };            // weights 2 float, positions float

inline constexpr int kSprite2D = GU_VERTEX_16BIT | GU_TRANSFORM_2D;
inline constexpr int kTexSprite2D = GU_TEXTURE_16BIT | GU_VERTEX_16BIT | GU_TRANSFORM_2D;

inline void sprite(int x0, int y0, int x1, int y1, u32 colour, int z = 0) {
    sceGuColor(colour);
    std::vector<SV> v = {{s16(x0), s16(y0), s16(z)}, {s16(x1), s16(y1), s16(z)}};
    sceGuDrawArray(GU_SPRITES, kSprite2D, 2, nullptr, place(v));
}

inline void texSprite(int x0, int y0, int x1, int y1, int u0, int v0, int u1, int v1) {
    std::vector<TSV> v = {{u16(u0), u16(v0), s16(x0), s16(y0), 0}, {u16(u1), u16(v1), s16(x1), s16(y1), 0}};
    sceGuDrawArray(GU_SPRITES, kTexSprite2D, 2, nullptr, place(v));
}

inline void setCamera(float focal = 240.0f, float nearZ = 1.0f, float farZ = 100.0f) {
    const ScePspFMatrix4 p = perspective(focal, nearZ, farZ), id = identity();
    sceGuSetMatrix(GU_PROJECTION, &p);
    sceGuSetMatrix(GU_VIEW, &id);
    sceGuSetMatrix(GU_MODEL, &id);
}

}  // namespace getest
