/*
 * Checks a printf-like formatter whose fields name their argument by number, as in %2$s|, with a
 * bar closing the field. Arguments travel as typed values, so a mismatch with the conversion can
 * be refused, giving an empty string and length 0. A text without such fields follows the C
 * library's rules instead, including its way of cutting long output. The last test covers the
 * parser that finds one field and measures its parts.
 */
#include "gfx2d/text_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(Formatter, FieldsTakeTheirArgumentByNumber) {
    char out[128];
    struct { const char* fmt; std::initializer_list<FmtArg> args; const char* want; int len; } cases[] = {
        {"%2$s| scored %1$d|", {7, "Team"}, "Team scored 7", 13},
        {"cost: $5 %1$d|", {3}, "cost: $5 3", 10},
        {"%1$05.1f|%%", {2.25f}, "002.2%%", 7},   // literal text is not formatted
        {"%1$x|-%1$X|", {255}, "ff-FF", 5},
        {"%1$ld|", {-4}, "-4", 2},
        {"%1$d| and %3$d|", {1, 2, 3}, "", 0},     // highest number above the field count
        {"%1$d|%1$d|%3$d|", {1, 2}, "112", 3},     // argument 2 unused: the second takes number 3
        {"%3$s|-%1$d|-%3$s|", {4, "x"}, "x-4-x", 5},
        {"%1$s|", {5}, "", 0},                     // mistyped argument
        {"%1$d|", {}, "", 0},                      // missing argument
        {"%1$n|", {"x"}, "", 0},
        {"%1$p|", {"x"}, "", 0},
        {"%65$d|", {}, "", 0},                     // no field, and no C conversion either
        {"%1234$d|", {}, "", 0},
        {"100$ %1$s|", {"ok"}, "100$ ok", 7},
    };
    // Values belong to the argument numbers that are used, in rising order: with fields 3, 1, 3
    // and the values 4 and "x", number 1 takes 4 and number 3 takes "x", giving x-4-x.
    for (const auto& c : cases) {
        int n = fmtFormat(out, sizeof out, c.fmt, c.args.begin(), int(c.args.size()));
        EXPECT_STREQ(out, c.want) << c.fmt;
        EXPECT_EQ(n, c.len) << c.fmt;
    }
}

TEST(Formatter, TextsWithoutFieldsFormatAsTheCLibrary) {
    char out[32], ref[32];
    // The temporary list lives until the end of the full expression, so the pointer from begin()
    // is valid during the call.
    int n = fmtFormat(out, sizeof out, "%d%% of %s: %5.2f", std::initializer_list<FmtArg>{50, "all", 1.5f}.begin(), 3);
    int r = std::snprintf(ref, sizeof ref, "%d%% of %s: %5.2f", 50, "all", 1.5);
    EXPECT_STREQ(out, ref);
    EXPECT_EQ(n, r);
    // cut like vsnprintf, with the length the whole output would have
    n = fmtFormat(out, 6, "%s-%d", std::initializer_list<FmtArg>{"abcdef", 12}.begin(), 2);
    // The whole text abcdef-12 has nine characters; six bytes hold five of them and the
    // terminator.
    EXPECT_STREQ(out, "abcde");
    EXPECT_EQ(n, 9);
    // n and p are refused here too, and so are arguments of the wrong type
    std::initializer_list<FmtArg> one{"x"};
    EXPECT_EQ(fmtFormat(out, sizeof out, "a%nb", one.begin(), 1), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(fmtFormat(out, sizeof out, "%p", one.begin(), 1), 0);
    EXPECT_EQ(fmtFormat(out, sizeof out, "%d", one.begin(), 1), 0);
    EXPECT_EQ(fmtFormat(out, sizeof out, "%s %s", one.begin(), 1), 0);
    EXPECT_EQ(fmtFormat(out, sizeof out, nullptr, nullptr, 0), 0);
}

TEST(Formatter, SizeLimitStopsAtAPieceBoundary) {
    char out[64];
    fmtSnprintf(out, 8, "%1$s|!", {"0123456789"});
    // Output ends at the first piece that does not fit: the "!" would have room, but it is not
    // written after the skipped field.
    EXPECT_STREQ(out, "");
    EXPECT_EQ(fmtFormat(out, 8, "%1$s|!", std::initializer_list<FmtArg>{"0123456789"}.begin(), 1), 0);
    fmtSnprintf(out, 8, "ab%1$d|cdefgh", {42});
    EXPECT_STREQ(out, "ab42");   // the trailing text does not fit whole
    fmtSnprintf(out, 9, "ab%1$d|cdef", {42});
    // Eight characters and the terminator fill the nine bytes exactly.
    EXPECT_STREQ(out, "ab42cdef");
    char small[4];
    fmtSprintf(small, "%1$s|", {"long"});   // the array size is the limit
    EXPECT_STREQ(small, "");
    std::string longSpec = "%1$" + std::string(127, '0') + "d|";
    // The conversion is 128 characters long, 127 zeros and the d, and is refused.
    EXPECT_EQ(fmtFormat(out, sizeof out, longSpec.c_str(), std::initializer_list<FmtArg>{1}.begin(), 1), 0);
}

TEST(Formatter, ParseField) {
    FmtField f;
    // The result counts from the percent sign through the bar, without the literal before it: 1 +
    // 2 + 1 + 4 + 1 = 9.
    EXPECT_EQ(fmtParseField("ab %12$-4hd| x", &f), 9);
    EXPECT_EQ(f.argNumber, 12);
    EXPECT_EQ(f.argType, FMT_INT);
    EXPECT_EQ(f.literalLen, 3);
    EXPECT_EQ(f.digits, 2);
    EXPECT_EQ(f.specLen, 4);
    EXPECT_EQ(fmtParseField("%1$.2g|", &f), 7);
    EXPECT_EQ(f.argType, FMT_FLOAT);
    struct { const char* text; int len; } cases[] = {
        {nullptr, -1}, {"plain", -1}, {"%1$|", -1}, {"%1$%|", -1}, {"%x$d|", -1},
        {"%0$d|", -1}, {"%1$d", -1}, {"%1$I64d|", -1}, {"$ %1$s|", 5}, {"%1$d$|%2$s|", 5},
    };
    // The field pointer may be null when just the length is wanted. A malformed start does not end
    // the search: in "%1$d$|%2$s|" the 5 is the length of the second field.
    for (auto c : cases) EXPECT_EQ(fmtParseField(c.text, nullptr), c.len) << (c.text ? c.text : "null");
}

}  // namespace
