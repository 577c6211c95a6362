#include "app/pad_script.h"

#include <gtest/gtest.h>

namespace {

TEST(PadScript, RangesExpandIntoPerFrameInputs) {
    const char* text =
        "# a short run\n"
        "\n"
        "10 cross\n"
        "20-22 up l   # held three frames\n"
        "21 circle\n"
        "21-23 stick 255 0\n"
        "30 start select triangle square down left right r hold\n";
    PadScript s;
    std::string err;
    ASSERT_TRUE(padScriptParse(text, "run.pad", s, err)) << err;
    struct { u32 frame; PadInput want; } cases[] = {
        {0, {0, 128, 128}},
        {9, {0, 128, 128}},
        {10, {0x4000, 128, 128}},
        {11, {0, 128, 128}},
        {20, {0x110, 128, 128}},
        {21, {0x2110, 255, 0}},
        {22, {0x110, 255, 0}},
        {23, {0, 255, 0}},
        {24, {0, 128, 128}},
        {30, {0x1 | 0x8 | 0x1000 | 0x8000 | 0x40 | 0x80 | 0x20 | 0x200 | 0x20000, 128, 128}},
        {0xFFFFFFFFu, {0, 128, 128}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.frame);
        PadInput got = s.inputFor(c.frame);
        EXPECT_EQ(got.buttons, c.want.buttons);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
    }
}

TEST(PadScript, ErrorsNameTheFileAndLine) {
    struct { const char* text; const char* error; } cases[] = {
        {"10 cross\nx cross\n", "p.txt:2: \"x\" is not a frame"},
        {"10 cros\n", "p.txt:1: unknown button \"cros\""},
        {"# c\n\n5-3 up\n", "p.txt:3: the range 5-3 ends before it starts"},
        {"5- up\n", "p.txt:1: \"5-\" is not a frame"},
        {"-5 up\n", "p.txt:1: \"-5\" is not a frame"},
        {"4294967296 up\n", "p.txt:1: \"4294967296\" is not a frame"},
        {"1 stick 10\n", "p.txt:1: a stick line is FRAME stick X Y"},
        {"1 stick 10 256\n", "p.txt:1: stick positions are 0..255"},
        {"1 stick -1 3\n", "p.txt:1: stick positions are 0..255"},
        {"1\n", "p.txt:1: no buttons after the frame"},
        {"1 CROSS\n", "p.txt:1: unknown button \"CROSS\""},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.text);
        PadScript s;
        s.lines.push_back({0, 0, 1, false, 0, 0});
        std::string err;
        EXPECT_FALSE(padScriptParse(c.text, "p.txt", s, err));
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
        EXPECT_EQ(s.lines.size(), 1u);  // left as it was
    }
    PadScript s;
    std::string err;
    EXPECT_FALSE(padScriptLoad("/nonexistent/pad.txt", s, err));
    EXPECT_EQ(err, "/nonexistent/pad.txt: cannot be read");
    EXPECT_FALSE(padScriptLoad("/", s, err));
}

}  // namespace
