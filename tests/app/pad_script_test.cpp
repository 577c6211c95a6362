/*
 * Checks the pad script from text to per-frame input. padScriptParse turns lines of a frame or
 * frame range with buttons or a stick position into a PadScript, inputFor answers for a single
 * frame, and padScriptLoad does the same from a file after checking what kind of file it is.
 * Failures return false with a message that names the file and, for a fault in the text, the line.
 */
#include "app/pad_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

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
    // Lines that cover the same frame add up: on 21, up and l (0x110) join circle (0x2000) to make
    // 0x2110, with the stick at 255, 0. By 23 only the stick line is left. Frames no line covers
    // have no buttons and the stick centred at 128, 128, up to the largest 32-bit frame number.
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
        {"# start\n0 cross\n", "p.txt:2: frame 0 never runs"},
        {"0-4 up\n", "p.txt:1: frame 0 never runs"},
        {"1 up\n2 cr\x01ss\n", "p.txt:2: a binary byte 0x01"},
        {"1 up # \x7F\n", "p.txt:1: a binary byte 0x7F"},
        {"1 cro\xC3\x9Fss\n", "p.txt:1: unknown button \"cro\\xC3\\x9Fss\""},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.text);
        PadScript s;
        // A line put in beforehand shows that a failed parse leaves the caller's script alone.
        s.lines.push_back({0, 0, 1, false, 0, 0});
        std::string err;
        EXPECT_FALSE(padScriptParse(c.text, "p.txt", s, err));
        // Finding the text at position 0 makes this a prefix test, so a message may go on after
        // the part given in the row.
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
        EXPECT_EQ(s.lines.size(), 1u);  // left as it was
    }
    // A NUL inside a line (the std::string keeps it).
    PadScript s;
    std::string err;
    // The length is given because a plain C string would end at the NUL. All 12 bytes count, the
    // last newline included.
    EXPECT_FALSE(padScriptParse(std::string("1 up\n\n3 l\0x\n", 12), "p.txt", s, err));
    EXPECT_EQ(err, "p.txt:3: a binary byte 0x00: not a text file");
    // A comment may hold any text.
    EXPECT_TRUE(padScriptParse("5 up # caf\xC3\xA9\n", "p.txt", s, err)) << err;
}

TEST(PadScript, LoadsRegularFilesOfASaneSizeOnly) {
    char tmpl[] = "/tmp/qal_pad_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string big = dir + "/big.pad", good = dir + "/good.pad";
    std::FILE* f = std::fopen(big.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("1 up\n", f);
    std::fclose(f);
    // Lengthens the file to one byte over the limit, filled with zero bytes. The expected message
    // speaks of the size and not of a binary byte, so the size is judged before the text.
    ASSERT_EQ(::truncate(big.c_str(), off_t(kPadScriptMaxBytes) + 1), 0);
    f = std::fopen(good.c_str(), "w");
    std::fputs("1 up\n", f);
    std::fclose(f);
    // /dev/zero never ends, so the kind of file has to be checked before reading.
    struct { std::string path, error; } cases[] = {
        {"/nonexistent/pad.txt", "/nonexistent/pad.txt: cannot be read"},
        {"/dev/zero", "/dev/zero: not a regular file"},
        {dir, dir + ": not a regular file"},
        {big, big + ": longer than 1024 KB; not a pad script"},
    };
    PadScript s;
    std::string err;
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(padScriptLoad(c.path, s, err));
        EXPECT_EQ(err, c.error);
    }
    EXPECT_TRUE(padScriptLoad(good, s, err)) << err;
    EXPECT_EQ(s.inputFor(1).buttons, 0x10u);
    // rmdir removes only an empty directory, so both files go first.
    std::remove(big.c_str());
    std::remove(good.c_str());
    ::rmdir(dir.c_str());
}

}  // namespace
