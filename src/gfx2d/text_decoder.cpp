/*
 * Decodes one element of game text per call into the shared gTextCharState: bytes from 0x20 up are
 * taken as a UTF-8 character, lower ones as control codes, of which 0x11 leads on to the escapes.
 * The caller keeps the position and advances by srcLen. Fields an element does not set keep their
 * earlier values, so colour, font and spacing persist until tdecResetState or tdecRestoreState.
 * Inline escapes call a registered handler, which answers through tdecSetInlineResult.
 */
#include "gfx2d/text_decoder.h"

#include "gfx2d/font.h"

#include <cstring>

TextCharState gTextCharState;

namespace {

// The position selects the meaning: 0..7 are inline slots, 8 colour, 9 font and 10 spacing. The
// order must match the switch in tdecEscape.
constexpr char kEscapeTable[11] = {'j', 'k', 'l', 'p', 'n', 'o', 'q', 'r', 'c', 'm', 'w'};

struct InlineReport {
    const char* text;
    int length;
};
InlineReport gReport;
TdecInlineHandler gHandlers[8];

// Lower-case hex only: every other byte counts as 0.
u32 hexDigit(u8 c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}
u8 hexPair(const u8* p) { return u8(hexDigit(p[0]) << 4 | hexDigit(p[1])); }

// Bytes present of the n that follow p, stopping at the terminator.
int present(const u8* p, int n) {
    int k = 0;
    while (k < n && p[k]) ++k;
    return k;
}

void setOther(TextCharState& s, int len) {
    s.kind = TDEC_OTHER;
    s.srcLen = u8(len);
    s.outLen = u8(len);
}

void tdecUtf8(TextCharState& s, const u8* p) {
    u32 b = p[0];
    int len = 1;
    if (b >= 0x80) {
        len = 0;
        while (len < 8 && (b << len & 0x80)) ++len;
        // The count of leading one bits is the length, so 0xE3 gives 3. A stray 0x80 counts 1 and
        // is raised to 2; 0xFF counts 8 and is lowered to 6.
        len = len < 2 ? 2 : len > 6 ? 6 : len;
        len = 1 + present(p + 1, len - 1);   // a character cut short ends at the NUL
    }
    u32 code = 0;
    for (int i = 0; i < len && i < 4; ++i) code = code << 8 | p[i];
    s.printable = 1;
    s.code = code;
    s.srcLen = u8(len);
    s.outLen = u8(len);
}

void tdecEscColor(TextCharState& s, const u8* p) {
    if (present(p, 8) < 8) return setOther(s, 2 + present(p, 8));
    s.kind = TDEC_COLOUR;
    // 0x11, the letter and eight digits make 10 bytes; "ff8000ff" gives 255, 128, 0, 255.
    s.srcLen = 10;
    for (int i = 0; i < 4; ++i) s.colour[i] = hexPair(p + 2 * i);
    s.colourOverride = 1;
    s.outLen = s.srcLen;
}

void tdecEscFont(TextCharState& s, const u8* p) {
    if (present(p, 3) < 3) return setOther(s, 2 + present(p, 3));
    char name[4] = {char(p[0]), char(p[1]), char(p[2]), 0};
    s.kind = TDEC_FONT;
    s.srcLen = 5;
    s.fontId = u8(fontIdByName(name));
    s.outLen = s.srcLen;
}

void tdecEscSpacing(TextCharState& s, const u8* p) {
    if (present(p, 2) < 2) return setOther(s, 2 + present(p, 2));
    s.kind = TDEC_SPACING;
    s.srcLen = 4;
    // The pair is a signed byte: "fe" is -2 and draws letters closer.
    s.spacing = s8(hexPair(p));
    s.outLen = s.srcLen;
}

void tdecEscInline(TextCharState& s, int slot, const u8* p) {
    if (!p[0]) return setOther(s, 2);
    s.kind = TDEC_INLINE;
    s.srcLen = 3;
    // Cleared first, so a slot without a handler, or a handler that reports nothing, yields an
    // empty replacement instead of the previous one.
    gReport = {"", 0};
    if (gHandlers[slot]) gHandlers[slot](reinterpret_cast<const char*>(p));
    s.replacement = gReport.text ? gReport.text : "";
    s.outLen = u8(gReport.length < 0 ? 0 : gReport.length > 255 ? 255 : gReport.length);
}

void tdecEscape(TextCharState& s, const u8* p) {
    // p is at the letter behind 0x11
    if (!p[0]) return setOther(s, 1);
    int k = 0;
    while (k < 11 && kEscapeTable[k] != char(p[0])) ++k;
    switch (k) {
    case 8: tdecEscColor(s, p + 1); break;
    case 9: tdecEscFont(s, p + 1); break;
    case 10: tdecEscSpacing(s, p + 1); break;
    case 11: setOther(s, 2); break;
    default: tdecEscInline(s, k, p + 1); break;
    }
}

void tdecControl(TextCharState& s, const u8* p) {
    s.printable = 0;
    switch (p[0]) {
    // srcLen counts the NUL itself, so a walk must test for TDEC_END before it advances.
    case 0x00: s.kind = TDEC_END; s.srcLen = 1; break;
    case 0x0A: s.kind = TDEC_NEWLINE; s.srcLen = 1; break;
    case 0x09:
        // With no width byte left, a length of 2 would carry the walk over the terminator.
        if (!p[1]) return setOther(s, 1);
        s.kind = TDEC_TAB;
        s.srcLen = 2;
        s.tabWidth = s8(p[1]);
        break;
    case 0x0D: s.kind = TDEC_RETURN; s.srcLen = 1; break;
    case 0x11: return tdecEscape(s, p + 1);
    default: return setOther(s, 1);
    }
    s.outLen = s.srcLen;
}

}  // namespace

void tdecNext(const char* text) {
    auto p = reinterpret_cast<const u8*>(text);
    if (p[0] < 0x20) tdecControl(gTextCharState, p);
    else tdecUtf8(gTextCharState, p);
}

void tdecResetState() { gTextCharState = TextCharState{}; }

TextCharState* tdecSaveState(TextCharState* buf) {
    if (!buf || buf == &gTextCharState) return nullptr;
    *buf = gTextCharState;
    return buf;
}

void tdecRestoreState(const TextCharState* buf) {
    if (buf && buf != &gTextCharState) gTextCharState = *buf;
}

void tdecSetInlineHandler(int slot, TdecInlineHandler handler) {
    if (slot >= 0 && slot < 8) gHandlers[slot] = handler;
}

// Keeps the pointer, not a copy: the text must outlive the use of the replacement.
void tdecSetInlineResult(const char* text, int length) { gReport = {text, length}; }

void tdecClearInline() {
    gReport = {nullptr, 0};
    for (auto& h : gHandlers) h = nullptr;
}

char tdecSlotLetter(int slot) { return slot >= 0 && slot < 8 ? kEscapeTable[slot] : 0; }
