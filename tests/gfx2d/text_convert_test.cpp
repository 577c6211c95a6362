/*
 * Checks the text conversions between CP932, UCS-2 and UTF-8, from single codes up to whole
 * strings. The decoder is compared cell by cell with the C library's iconv, and the encoder is
 * then checked by feeding its results back through that decoder, so a decoding error can also
 * surface in the encoding test. Hand-written cases cover what iconv is not asked about: the user
 * area, deliberate differences, cut-short input, length limits and upper-casing.
 */
#include "gfx2d/text_convert.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The C library's own CP932 converter, which follows the published table on
// the rows the runtime maps: an independent check of the generated cells.
u16 libcDecode(u16 code) {
    iconv_t cd = iconv_open("UCS-2LE", "CP932");
    // 0xFFFF means that the converter could not be opened, while 0 below means that this code has
    // no single UCS-2 unit. The decode test probes for 0xFFFF first, so a missing converter is not
    // mistaken for wrong cells.
    if (cd == iconv_t(-1)) return 0xFFFF;
    // The lead byte goes first: 0x82A0 becomes 0x82, 0xA0.
    char in[2] = {char(code >> 8), char(code)};
    char out[8];
    char* ip = in;
    char* op = out;
    size_t il = 2, ol = sizeof out;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == size_t(-1) || op - out != 2) return 0;
    u16 u;
    // iconv wrote the low byte first, so this plain copy gives the right value on a little-endian
    // host.
    std::memcpy(&u, out, 2);
    return u;
}

bool mappedLead(u32 lead) { return (lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA); }

TEST(Cp932, EveryDecodeCellMatchesThePublishedTable) {
    ASSERT_NE(libcDecode(0x82A0), 0xFFFF) << "no CP932 converter in the C library";
    int mapped = 0;
    for (u32 lead = 0x81; lead <= 0xEA; ++lead) {
        // Bytes 0xA0 to 0xDF do not lead a pair; 0xA1 to 0xDF are single-byte katakana, checked as
        // single codes below.
        if (lead >= 0xA0 && lead < 0xE0) continue;
        for (u32 trail = 0x40; trail <= 0xFC; ++trail) {
            const u16 code = u16(lead << 8 | trail);
            // Codes outside the mapped rows must decode to 0 whatever iconv says about them, and
            // so must trail 0x7F and anything above 0xEAA4.
            u16 want = mappedLead(lead) && trail != 0x7F && code <= 0xEAA4 ? libcDecode(code) : 0;
            ASSERT_EQ(cnvCp932ToUcs2(code), want) << std::hex << code;
            mapped += want != 0;
        }
    }
    // Guards against an empty comparison: if iconv refused the codes, zeros could match zeros
    // above, but this count would fall short.
    EXPECT_EQ(mapped, 6879);
}

TEST(Cp932, SingleCodesAndTheLinearUserArea) {
    struct { u16 code, ucs; } cases[] = {
        {0x41, 0x41}, {0x5C, 0x5C}, {0xA0, 0}, {0xA1, 0xFF61}, {0xDF, 0xFF9F},
        {0x815F, 0xFF3C}, {0x8160, 0xFF5E}, {0x8161, 0x2225}, {0x817C, 0xFF0D}, {0x8191, 0xFFE0},
        {0x8192, 0xFFE1}, {0x81CA, 0xFFE2}, {0x82A0, 0x3042}, {0x8740, 0}, {0xEAA5, 0},
        {0xF040, 0xE000}, {0xF140, 0xE100}, {0xF9FC, 0xE9BC}, {0xED95, 0xFA11}, {0xEDC7, 0x6852},
        {0xEEE0, 0x9AD9}, {0xEB40, 0}, {0xFA40, 0}, {0x80, 0}, {0xFD, 0},
    };
    // The user area runs in steps of 0x100 for each lead: 0xF9FC gives 0xE000 + 9 * 0x100 + (0xFC
    // - 0x40) = 0xE9BC.
    for (auto c : cases) EXPECT_EQ(cnvCp932ToUcs2(c.code), c.ucs) << std::hex << c.code;
}

TEST(Cp932, EncodeInvertsEveryCellExceptTheStatedChoices) {
    // Characters whose code the encode tables choose differently or leave out.
    auto changed = [](u16 u) {
        // Such units need not survive the round trip: 0x8161 decodes to U+2225, which encodes to
        // 0, while U+2016 is the unit that encodes to 0x8161.
        return (u >= 0xA0 && u <= 0xFF) || u == 0x2225 || u == 0xFF5E || u == 0xFF0D;
    };
    int checked = 0;
    for (u32 lead = 0x81; lead <= 0xEA; ++lead) {
        for (u32 trail = 0x40; trail <= 0xFC; ++trail) {
            const u16 code = u16(lead << 8 | trail);
            u16 u = cnvCp932ToUcs2(code);
            if (!u || changed(u)) continue;
            u16 back = cnvUcs2ToCp932(u);
            // A character with two cells encodes to one of them.
            ASSERT_EQ(cnvCp932ToUcs2(back), u) << std::hex << code;
            // Counts exact returns to the same code, since the assertion above also accepts
            // another cell holding the same character.
            checked += back == code;
        }
    }
    EXPECT_GT(checked, 6800);
    struct { u16 ucs, code; } diffs[] = {
        {0x00D7, 0x817E}, {0x00B4, 0}, {0x00A8, 0}, {0x00B1, 0}, {0x00F7, 0}, {0x00E9, 0},
        {0x2016, 0x8161}, {0x2212, 0x817C}, {0x301C, 0x8160}, {0x2225, 0}, {0x203E, 0x7E},
        {0xFF5E, 0x8160}, {0xFF0D, 0x817C}, {0x3042, 0x82A0}, {0x41, 0x41}, {0x5C, 0x5C},
        {0xE000, 0xF040}, {0xE9BC, 0xF9FC}, {0xEA00, 0xF9FC}, {0xF8FF, 0xF9FC}, {0xFA11, 0xED95},
        {0x0085, 0}, {0x0142, 0x0142}, {0xAC00, 0xAC00},
    };
    for (auto d : diffs) EXPECT_EQ(cnvUcs2ToCp932(d.ucs), d.code) << std::hex << d.ucs;
    // Having a table differs from having a code: U+0142 has none and passes through unchanged,
    // while U+00E9 has one and still encodes to 0.
    EXPECT_EQ(cnvUcs2HasCp932Table(0x0142), 0);
    EXPECT_EQ(cnvUcs2HasCp932Table(0x00E9), 1);
    EXPECT_EQ(cnvUcs2HasCp932Table(0x3042), 1);
}

TEST(Cp932, StringsStopAtZeroAndAtTheTerminator) {
    char out[64];
    const u16 withAcute[] = {'c', 'a', 'f', 0xE9, 'x', 0};
    // U+00E9 encodes to 0, which ends the output there, so the x after it is lost.
    cnvUcs2ToCp932Str(withAcute, out);
    EXPECT_STREQ(out, "caf");
    u16 units[16];
    // The literal is split because a hex escape would otherwise take the B as a further digit.
    cnvCp932ToUcs2Str("A\x82\xA0" "B", units);
    EXPECT_EQ(units[0], 'A');
    EXPECT_EQ(units[1], 0x3042);
    EXPECT_EQ(units[2], 'B');
    EXPECT_EQ(units[3], 0);
    cnvCp932ToUcs2Str("A\x82", units);   // a lead byte cut short by the NUL
    EXPECT_EQ(units[0], 'A');
    EXPECT_EQ(units[1], 0);
    cnvCp932ToUtf8("\x82\xA0\xB1", out);
    // The pair 0x82A0 gives U+3042, and the single byte 0xB1 gives U+FF71; both take three bytes
    // in UTF-8.
    EXPECT_STREQ(out, "\xE3\x81\x82\xEF\xBD\xB1");
    cnvUtf8ToCp932("\xE3\x81\x82z", out);
    EXPECT_STREQ(out, "\x82\xA0z");
}

TEST(Utf8, ToAndFromUcs2) {
    u16 u[16];
    cnvUtf8ToUcs2("\xEF\xBB\xBF" "A", u);
    EXPECT_EQ(u[0], 'A');
    EXPECT_EQ(u[1], 0);
    cnvUtf8ToUcs2("\xC3\xA9\xE3\x81\x82", u);
    EXPECT_EQ(u[0], 0xE9);
    EXPECT_EQ(u[1], 0x3042);
    // stray bytes and four-byte forms give one replacement unit each
    cnvUtf8ToUcs2("\x80" "a\xF0\x9F\x98\x80" "b", u);
    EXPECT_EQ(u[0], 0xFFFD);
    EXPECT_EQ(u[1], 'a');
    EXPECT_EQ(u[2], 0xFFFD);
    EXPECT_EQ(u[3], 'b');
    EXPECT_EQ(u[4], 0);
    cnvUtf8ToUcs2("a\xE3\x81", u);   // cut short: never past the NUL
    EXPECT_EQ(u[1], 0);
    char out[16];
    const u16 in[] = {0x41, 0xE9, 0x3042, 0};
    cnvUcs2ToUtf8(in, out);
    EXPECT_STREQ(out, "A\xC3\xA9\xE3\x81\x82");
}

TEST(Utf8, CompositeConversionsStopAt511Characters) {
    std::string in(600, 'a');
    std::vector<char> out(kCnvCp932OutMax + 16, 'X');
    cnvUtf8ToCp932(in.c_str(), out.data());
    // The buffer was filled with X, so this length also shows that the conversion wrote its own
    // terminator.
    EXPECT_EQ(std::strlen(out.data()), size_t(kCnvMaxChars));
    std::string kana;
    for (int i = 0; i < 600; ++i) kana += "\x82\xA0";
    std::vector<char> u8out(kCnvUtf8OutMax + 16, 'X');
    cnvCp932ToUtf8(kana.c_str(), u8out.data());
    // The limit counts characters, not bytes: two bytes of input per kana become three bytes of
    // output.
    EXPECT_EQ(std::strlen(u8out.data()), size_t(3 * kCnvMaxChars));
}

TEST(Utf8, UpperCase) {
    struct { const char* in; const char* out; } cases[] = {
        {"abc xyz", "ABC XYZ"},
        {"\xC3\xA9", "\xC3\x89"},           // é
        {"\xC3\xBF", "\xC5\xB8"},           // ÿ
        {"\xC4\x81", "\xC4\x80"},           // ā
        {"\xC5\x80", "\xC4\xBF"},           // ŀ
        {"\xC3\xB7", "\xC3\xB7"},           // ÷ stays
        {"\xC4\x80", "\xC4\x80"},           // already upper
        {"\xE3\x81\x82", "\xE3\x81\x82"},   // three-byte forms stay
        {"a\xC3", "A\xC3"},                 // a character that would pass the end
    };
    for (auto c : cases) {
        char buf[16];
        // The conversion works in place, so the literal is copied to a writable buffer; none of
        // these cases changes its length in bytes.
        std::strcpy(buf, c.in);
        cnvUpperUtf8(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

}  // namespace
