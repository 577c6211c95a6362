/*
 * Copies the display's picture out of console memory as RGB bytes, and writes such bytes to a PNG
 * file with libpng's simplified interface. The two steps share only the RGB vector: three bytes a
 * pixel, rows from the top, with no padding.
 */
#include "app/screenshot.h"

#include "console/memory.h"

#include <cstdio>
#include <png.h>

namespace {

// The top bits are repeated in the low ones so that the full range is reached: 31 gives 248 | 7 =
// 255, and 0 stays 0.
inline u8 expand5(u32 v) { return u8((v << 3) | (v >> 2)); }
inline u8 expand6(u32 v) { return u8((v << 2) | (v >> 4)); }
inline u8 expand4(u32 v) { return u8(v * 17); }

}  // namespace

bool shotConvert(u32 addr, int stride, int format, std::vector<u8>& rgb) {
    rgb.assign(std::size_t(kShotWidth) * kShotHeight * 3, 0);
    if (addr == 0) return true;
    // The stride limit also keeps the byte count below within 32 bits: at most (4096 * 271 + 480)
    // * 4 = 4441984.
    if (format < 0 || format > 3 || stride < kShotWidth || stride > 4096) return false;
    const u32 bpp = format == 3 ? 4 : 2;
    // The last row counts only its visible pixels, since the padding after them is not read.
    // Stride 512 at two bytes a pixel needs (512 * 271 + 480) * 2 = 278464 bytes.
    const u32 bytes = (u32(stride) * (kShotHeight - 1) + kShotWidth) * bpp;
    if (!mem::contains(addr, bytes)) return false;
    u8* dst = rgb.data();
    for (int y = 0; y < kShotHeight; ++y) {
        const u8* row = mem::ptr(addr + u32(y) * u32(stride) * bpp);
        for (int x = 0; x < kShotWidth; ++x, dst += 3) {
            if (format == 3) {
                const u8* p = row + x * 4;
                dst[0] = p[0];
                dst[1] = p[1];
                dst[2] = p[2];
                continue;
            }
            u32 p = rdU16(row + x * 2);
            switch (format) {
            case 0:  // 5650: red in the low bits
                dst[0] = expand5(p & 31);
                dst[1] = expand6((p >> 5) & 63);
                dst[2] = expand5((p >> 11) & 31);
                break;
            case 1:  // 5551
                dst[0] = expand5(p & 31);
                dst[1] = expand5((p >> 5) & 31);
                dst[2] = expand5((p >> 10) & 31);
                break;
            default:  // 4444
                dst[0] = expand4(p & 15);
                dst[1] = expand4((p >> 4) & 15);
                dst[2] = expand4((p >> 8) & 15);
                break;
            }
        }
    }
    return true;
}

bool shotWritePng(const std::string& path, const std::vector<u8>& rgb, int w, int h, std::string& error) {
    if (w <= 0 || h <= 0 || rgb.size() < std::size_t(w) * h * 3) {
        error = path + ": bad picture size";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), w * 3, nullptr)) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    png_image_free(&image);
    return true;
}

std::string shotFileName(const std::string& dir, u64 frame) {
    char name[32];
    // Five digits is a minimum width; longer frame numbers are written in full, and even 20 digits
    // fit the array.
    std::snprintf(name, sizeof name, "shot_%05llu.png", static_cast<unsigned long long>(frame));
    return dir + "/" + name;
}
