// The picture tests' PNG files: what libpng writes reads back the same, and so
// does a picture in the forms other encoders use (row filters, a palette, grey).
#include "ge_test_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string scratch(const char* name) { return "/tmp/qal-png-" + std::to_string(::getpid()) + "-" + name + ".png"; }

TEST(PictureFiles, ReadBackWhatIsWrittenInEveryCommonForm) {
    getest::Image im{37, 11, {}};
    for (int y = 0; y < im.h; ++y)
        for (int x = 0; x < im.w; ++x) im.rgb.insert(im.rgb.end(), {u8(x * 7), u8(y * 23), u8((x ^ y) * 5)});
    const std::string rgb = scratch("rgb");
    ASSERT_TRUE(getest::writePng(rgb, im));
    getest::Image back;
    ASSERT_TRUE(getest::readPng(rgb, back));
    EXPECT_EQ(back.w, im.w);
    EXPECT_EQ(back.h, im.h);
    EXPECT_EQ(back.rgb, im.rgb);
    // Grey and palette files written with libpng's own row filters.
    struct { const char* name; png_uint_32 format; } forms[] = {{"grey", PNG_FORMAT_GRAY}, {"palette", PNG_FORMAT_RGB_COLORMAP}};
    for (auto f : forms) {
        SCOPED_TRACE(f.name);
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = 16;
        png.height = 4;
        png.format = f.format;
        std::vector<u8> pixels(16 * 4, 0), map(256 * 3, 0);
        for (int i = 0; i < 64; ++i) pixels[size_t(i)] = u8(i % 3);
        for (int i = 0; i < 3; ++i) map[size_t(i) * 3] = u8(100 * i);
        if (f.format == PNG_FORMAT_RGB_COLORMAP) png.colormap_entries = 3;
        else for (auto& p : pixels) p = u8(p * 100);
        const std::string path = scratch(f.name);
        ASSERT_NE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0,
                                          f.format == PNG_FORMAT_RGB_COLORMAP ? map.data() : nullptr), 0);
        getest::Image g;
        ASSERT_TRUE(getest::readPng(path, g));
        ASSERT_EQ(g.rgb.size(), size_t(16 * 4 * 3));
        EXPECT_EQ(g.rgb[0], 0);
        EXPECT_EQ(g.rgb[3], 100);
        EXPECT_EQ(g.rgb[6], 200);
        std::remove(path.c_str());
    }
    // Not a picture at all.
    std::FILE* bad = std::fopen(rgb.c_str(), "wb");
    std::fputs("not a picture", bad);
    std::fclose(bad);
    EXPECT_FALSE(getest::readPng(rgb, back));
    std::remove(rgb.c_str());
}

}  // namespace
