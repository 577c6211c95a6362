/*
 * Checks the decoder that splits a text into elements: printable characters, control codes and
 * escapes that begin with byte 0x11. A call to tdecNext reads one element and leaves the result in
 * the global gTextCharState, which the tests then inspect. Colour overrides carry over from one
 * element to the next, so tdecResetState comes before each independent case. Inline escapes also
 * depend on state outside the decoder: the configured language, the key records and the current
 * controller.
 */
#include "football/strategy_keys.h"
#include "players/text_team.h"
#include "text_rig.h"

#include <string>

namespace {

using textrig::TextTest;

// Expected result for one element. The code holds the character's bytes with the first one
// highest, so C3 A9 is 0xC3A9. srcLen counts the bytes consumed and outLen the bytes produced;
// they differ for an inline replacement, where three bytes of escape can give six of text.
struct Want {
    const char* bytes;
    u32 printable, kind, code;
    u8 srcLen, outLen;
};

TEST_F(TextTest, DecoderElements) {
    const Want cases[] = {
        {"A", 1, 0, 0x41, 1, 1},
        {"\xC3\xA9", 1, 0, 0xC3A9, 2, 2},
        {"\xE3\x81\x82", 1, 0, 0xE38182, 3, 3},
        {"\xF0\x9F\x98\x80", 1, 0, 0xF09F9880, 4, 4},
        {"\x85" "A", 1, 0, 0x8541, 2, 2},           // a lone continuation takes the next byte
        {"\xE3\x81", 1, 0, 0xE381, 2, 2},           // cut short by the terminator: stops there
        {"", 0, TDEC_END, 0, 1, 1},
        {"\n", 0, TDEC_NEWLINE, 0, 1, 1},
        {"\r", 0, TDEC_RETURN, 0, 1, 1},
        {"\t\xF0", 0, TDEC_TAB, 0, 2, 2},
        {"\x11" "cff0000ff", 0, TDEC_COLOUR, 0, 10, 10},
        {"\x11" "mvqb", 0, TDEC_FONT, 0, 5, 5},
        {"\x11" "wff", 0, TDEC_SPACING, 0, 4, 4},
        {"\x11" "rc", 0, TDEC_INLINE, 0, 3, 6},      // "PSP" and the trade mark sign
        {"\x11" "ja", 0, TDEC_INLINE, 0, 3, 3},      // one icon
        {"\x01", 0, TDEC_OTHER, 0, 1, 1},
        {"\x11" "z", 0, TDEC_OTHER, 0, 2, 2},
        {"\x11", 0, TDEC_OTHER, 0, 1, 1},
        {"\x11" "c12", 0, TDEC_OTHER, 0, 4, 4},      // never past the NUL
        {"\t", 0, TDEC_OTHER, 0, 1, 1},
    };
    for (const auto& c : cases) {
        tdecResetState();
        tdecNext(c.bytes);
        const TextCharState& s = gTextCharState;
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(s.printable, c.printable);
        // Only the field that has a meaning for the element is compared: the table's 0 for the
        // other one is a filler, not an expectation.
        if (!c.printable) EXPECT_EQ(s.kind, c.kind);
        else EXPECT_EQ(s.code, c.code);
        EXPECT_EQ(s.srcLen, c.srcLen);
        EXPECT_EQ(s.outLen, c.outLen);
    }
}

TEST_F(TextTest, EscapeValuesAndTheirLifetime) {
    tdecResetState();
    tdecNext("\t\xF0");
    // The byte after the tab is a signed width: 0xF0 is 240 - 256 = -16.
    EXPECT_EQ(gTextCharState.tabWidth, -16);
    tdecNext("\x11" "cff0000ff");
    // The eight digits are four pairs, ff 00 00 ff, stored in order with the alpha last.
    EXPECT_EQ(gTextCharState.colour[0], 255);
    EXPECT_EQ(gTextCharState.colour[1], 0);
    EXPECT_EQ(gTextCharState.colour[3], 255);
    EXPECT_EQ(gTextCharState.colourOverride, 1);
    tdecNext("x");   // later characters still report the override
    EXPECT_EQ(gTextCharState.colourOverride, 1);
    tdecNext("\x11" "cFF0000FF");   // upper-case digits count as 0
    for (u8 v : gTextCharState.colour) EXPECT_EQ(v, 0);
    tdecNext("\x11" "wff");
    // Two hex digits form a signed byte, so the range ends at 7f = 127 and ff wraps to -1.
    EXPECT_EQ(gTextCharState.spacing, -1);
    tdecNext("\x11" "w10");
    EXPECT_EQ(gTextCharState.spacing, 16);
    tdecNext("\x11" "w7f");
    EXPECT_EQ(gTextCharState.spacing, 127);
    tdecNext("\x11" "mvqb");
    EXPECT_EQ(gTextCharState.fontId, 25);
    tdecNext("\x11" "mxyz");
    // A name that matches no font gives id 0 and does not keep the 25 found before.
    EXPECT_EQ(gTextCharState.fontId, 0);
    tdecResetState();
    EXPECT_EQ(gTextCharState.colourOverride, 0);

    TextCharState saved;
    // Saving is refused for a null destination and for the live state itself; otherwise the
    // destination is returned.
    EXPECT_EQ(tdecSaveState(nullptr), nullptr);
    EXPECT_EQ(tdecSaveState(&gTextCharState), nullptr);
    tdecNext("\x11" "w05");
    EXPECT_EQ(tdecSaveState(&saved), &saved);
    EXPECT_EQ(saved.spacing, 5);
}

TEST_F(TextTest, AFontEscapeFindsAnAliasNameFirst) {
    const f32 scale[2] = {0.8f, 0.8f};
    ASSERT_EQ(fontAliasAdd(23, 38, "vqs", scale, 0), 1);
    ASSERT_EQ(fontAliasAdd(24, 40, "vqb", nullptr, 0), 1);
    tdecResetState();
    tdecNext("\x11" "mvqs");
    // The escape yields the alias id 38, not the id 23 of the font behind it.
    EXPECT_EQ(gTextCharState.fontId, 38);
    tdecNext("\x11" "mvqb");   // the alias of that name, not definition 25
    EXPECT_EQ(gTextCharState.fontId, 40);
}

TEST_F(TextTest, InlineReplacements) {
    struct { u32 lang; const char* esc; std::string text; } cases[] = {
        {0, "\x11" "rc", "PSP\xE2\x84\xA2"},
        {0, "\x11" "rb", "PSP\xE2\x84\xA2 (PlayStation\xC2\xAEPortable)"},
        {5, "\x11" "jm", "左スティック"},
        {0, "\x11" "jm", "left analog stick"},
        {5, "\x11" "ra", "\"PlayStation 2\""},
        {0, "\x11" "ja", "\xEE\x80\x89"},
        {0, "\x11" "la", "\xEE\x80\x80"},   // function 13: button 13, entry 3
        {0, "\x11" "lz", "\xEE\x80\x89"},   // outside the letters: entry 0
        {0, "\x11" "nz", "\xEE\x80\x89"},
        {0, "\x11" "jz", "\xEE\x80\x89"},   // outside the table: entry 0 as well
        {0, "\x11" "nl", "\xEE\x80\x85\xEE\x80\x84"},   // functions 9 and 11: entries 9 and 7
        {0, "\x11" "lk", "\xEE\x80\x84"},   // function 9*: entry 9 becomes entry 21
    };
    for (const auto& c : cases) {
        // The language must be set before decoding, because the same escape gives different words:
        // "jm" is Japanese text in language 5 and English in language 0.
        cfgSet(1, c.lang);
        tdecResetState();
        tdecNext(c.esc);
        SCOPED_TRACE(c.esc + 1);
        ASSERT_EQ(gTextCharState.kind, TDEC_INLINE);
        // The text is cut by outLen, so this checks the reported length along with the bytes.
        EXPECT_EQ(std::string(gTextCharState.replacement, gTextCharState.outLen), c.text);
    }
}

}  // namespace

namespace {

using textrig::TextTest;

TEST_F(TextTest, ButtonSlotsFollowTheControllerConfiguration) {
    mtdStrategyKeysReset();
    // controller 3 saved: function 9 moved to the place of function 12 (button 12, entry 2)
    u8* saved = mtdStrategyKeyRecordMut(3, 1);
    saved[15 + 1] = 12;
    saved[15 + 4] = 9;
    // Each call resets the decoder, yet the controller chosen with unxSetTextTeam survives that
    // reset; tdecInitInline is what clears it.
    auto text = [](const char* esc) {
        tdecResetState();
        tdecNext(esc);
        return std::string(gTextCharState.replacement, gTextCharState.outLen);
    };
    EXPECT_EQ(text("\x11" "ni"), "\xEE\x80\x84");   // controller 0: function 9 on button 9, entry 21
    unxSetTextTeam(3);
    EXPECT_EQ(text("\x11" "ni"), "\xEE\x80\x82");   // the saved record of controller 3
    EXPECT_EQ(text("\x11" "lk"), "\xEE\x80\x84");   // slot 'l' reads the match copy, unchanged
    tdecInitInline();                                   // start-up clears the controller
    EXPECT_EQ(text("\x11" "ni"), "\xEE\x80\x84");
    // The records outlive the decoder's state, so the edited one is put back before other tests
    // run.
    mtdStrategyKeysReset();
}

}  // namespace
