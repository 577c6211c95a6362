/*
 * Gives the glyphs of a text object their positions. The layout walks the decoded string and the
 * glyph list in step, one glyph per printable character, builds quads relative to the object,
 * breaks lines by character or by word, aligns them, and ends in place(), which sets the screen
 * corners and visible flags. Line count, width and height collect in the shared gLayoutResult,
 * which txtLayout and measure clear first. Measuring runs the same code on a temporary object, so
 * it replaces the result of an earlier layout.
 */
#include "gfx2d/text_layout.h"

#include "gfx2d/font_alias.h"
#include "gfx2d/text_decoder.h"
#include "gfx2d/text_object.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

LayoutResult gLayoutResult;

namespace {

int gLangMode = 0;

struct Clip {
    f32 minX, minY, maxX, maxY;
} gClip;

// Characters that may not begin a line, as their UTF-8 bytes packed into one number: E3 80 81 is
// 0xE38081.
constexpr u32 kNoStart[31] = {
    '!', ')', ',', '.', '>', '?', ']', 0xE38081, 0xE38082, 0xE3808D, 0xE38181, 0xE38183, 0xE38185, 0xE38187,
    0xE38189, 0xE381A3, 0xE38283, 0xE38285, 0xE38287, 0xE3829B, 0xE3829C, 0xE382A1, 0xE382A3, 0xE382A5,
    0xE382A7, 0xE382A9, 0xE38383, 0xE383A3, 0xE383A5, 0xE383A7, 0xE383BC};

void txtSetClipRect() {
    const f32 hw = rqGetHalfWidth(), hh = rqGetHalfHeight();
    // The clip test looks at a glyph's top left corner, so left and top get 64 units more for
    // glyphs that start outside and reach in.
    gClip = {-hw - 64.0f, -hh - 64.0f, hw, hh};
}

bool txtGlyphInClip(const TextObj* t, const TextGlyph* g) {
    const f32 x = g->corners[0][0] + t->x, y = g->corners[0][1] + t->y;
    return x >= gClip.minX && x <= gClip.maxX && y >= gClip.minY && y <= gClip.maxY;
}

f32 advanceOf(const TextGlyph* g) { return g->cell ? f32(g->cell->advance) : 0.0f; }

void txtGlyphSetQuad(const TextObj* t, TextGlyph* g, f32 x, f32 y) {
    f32 w = 0.0f, h = 0.0f;
    if (g->cell) {
        if (g->code == 0x20) {
            w = f32(g->cell->advance) * t->scaleX;
            h = f32(g->cell->height) * t->scaleY;
        } else {
            const u64 lt = g->cell->uv[0], rb = g->cell->uv[3];
            // Coordinates are in sixteenths of a texel: u from 160 to 352 gives 192 / 16 = 12
            // texels before scaling.
            w = f32(((rb & 0x3FFF) - (lt & 0x3FFF)) / 16) * t->scaleX;
            h = f32((((rb >> 16) & 0x3FFF) - ((lt >> 16) & 0x3FFF)) / 16) * t->scaleY;
        }
    }
    // Added to the top corners alone, which leans the glyph without moving its foot.
    const f32 slant = fontAliasSlant(t->aliasId);
    f32 (*c)[4] = g->corners;
    c[0][0] = x + slant, c[0][1] = y;
    c[1][0] = x + w + slant, c[1][1] = y;
    c[2][0] = x, c[2][1] = y + h;
    c[3][0] = x + w, c[3][1] = y + h;
    for (int i = 0; i < 4; ++i) c[i][2] = 0.0f, c[i][3] = 1.0f;
}

// Corners stay relative to the object, so a moved object needs this step and no new layout. Glyphs
// dropped by word wrap stay hidden even inside the clip rectangle.
void place(TextObj* t) {
    txtSetClipRect();
    const f32 origin[3] = {t->x, t->y, t->depth};
    int visible = 0;
    for (TextGlyph* g = t->firstGlyph; g; g = g->next) {
        g->visible = !g->dropped && txtGlyphInClip(t, g) ? 1 : 0;
        if (g->visible) {
            rqTranslateVerts(g->screen, g->corners, origin, 4);
            ++visible;
        }
    }
    t->visibleCount = u16(visible);
}

f32 lineAdvance(const TextObj* t) { return f32(fontGetCellHeight(t->fontId)) * t->scaleY + t->lineSpacing; }

void shiftY(TextGlyph* first, TextGlyph* stop, f32 dy) {
    for (TextGlyph* g = first; g != stop; g = g->next)
        for (auto& c : g->corners) c[1] += dy;
}

// Kerning between two characters of a run: a pair only when both take part.
void kern(KernState& k, TextCharCode code, f32* pen) {
    // Mode 0 is off, and 2 means there is a left character to pair with. A character without
    // kerning sets 1, so the next one is not adjusted against a glyph further back.
    if (!k.mode) return;
    if (fontKernIsKernChar(code)) {
        if (k.mode == 2) *pen += fontKernAdjust(&k, code);
        fontKernSetLeft(&k, code);
    } else {
        k.mode = 1;
    }
}

// ---- character wrap

struct CharLine {
    const char* start;
    const char* end;
};

// Works on a line laid out from x = 0. With bit 0x10 a line too wide is squeezed: width 200 in a
// box of 100 gives factor 0.5. Otherwise the low bits choose 1 for centre and 2 for right, and
// other values stay left.
void txtAlignLine(TextObj* t, TextGlyph* first, TextGlyph* stop, f32 lineWidth) {
    f32 factor = 1.0f, offset = 0.0f;
    if ((t->hAlign & 0x10) && lineWidth > t->boxWidth) {
        factor = t->boxWidth / lineWidth;
    } else {
        const int a = t->hAlign & 15;
        if (a == 2) offset = t->boxWidth - lineWidth;
        else if (a == 1) offset = (t->boxWidth - lineWidth) / 2.0f;
    }
    if (t->edgeMode) offset -= 2.0f;
    if (offset == 0.0f && factor == 1.0f) return;
    offset = std::floor(offset);
    for (TextGlyph* g = first; g != stop; g = g->next)
        for (auto& c : g->corners) c[0] = c[0] * factor + offset;
}

// Character wrap in one pass. p and gc move on together per printable character; a break before a
// character leaves both on it, and the next line decodes it again. range, if given, receives the
// text of line lineIndex, counted from 0, so gLayoutResult.lineCount must be 0 on entry.
void txtLayoutCharsEx(TextObj* t, int lineIndex, CharLine* range) {
    if (!fontIsLoaded(t->fontId)) return;
    TextGlyph* gc = t->firstGlyph;
    const char* p = t->string;
    f32 y = 0.0f, cs = t->charSpacing;
    const f32 adv = lineAdvance(t);
    const bool shrink = t->hAlign & 0x10;
    tdecResetState();
    for (;;) {
        ++gLayoutResult.lineCount;
        KernState k{};
        fontKernBegin(&k, t->aliasId);
        TextGlyph* first = gc;
        const char* lineStart = p;
        f32 pen = 0.0f;
        bool placed = false, ended = false;
        for (;;) {
            tdecNext(p);
            const TextCharState s = gTextCharState;
            if (!s.printable) {
                if (s.kind == TDEC_END) { ended = true; break; }
                p += s.srcLen;
                if (s.kind == TDEC_NEWLINE) break;
                if (s.kind == TDEC_TAB) pen += f32(s.tabWidth);
                else if (s.kind == TDEC_SPACING) cs = f32(s.spacing);
                continue;
            }
            // With more characters than glyphs, the rest of the string is still decoded, so
            // newlines keep counting.
            if (!gc) { p += s.srcLen; continue; }
            const f32 a = advanceOf(gc);
            // The line keeps at least one character, so a narrow box still advances.
            if (placed && t->noStartRule && gc->next && txtNoStart(gc->next->code) && !shrink) {
                // Peeking at the following character changes the decoder's shared state, hence the
                // save and restore. If that character may not start a line and does not fit, this
                // one goes down with it: box 100, pen 80 and two advances of 12 make 104, so the
                // break comes here although 92 would fit.
                TextCharState save;
                tdecSaveState(&save);
                tdecNext(p + s.srcLen);
                const bool nextIsChar = gTextCharState.printable;
                tdecRestoreState(&save);
                if (nextIsChar && pen + t->scaleX * (2.0f * cs + a + advanceOf(gc->next)) > t->boxWidth) break;
            }
            if (placed && !shrink && pen + t->scaleX * (cs + a) > t->boxWidth) break;
            kern(k, s.code, &pen);
            txtGlyphSetQuad(t, gc, pen, y);
            pen += t->scaleX * (a + cs);
            placed = true;
            gc = gc->next;
            p += s.srcLen;
        }
        // Taken before txtAlignLine, so it is the width before squeezing.
        gLayoutResult.maxWidth = pen > gLayoutResult.maxWidth ? pen : gLayoutResult.maxWidth;
        txtAlignLine(t, first, gc, pen);
        if (range && gLayoutResult.lineCount == lineIndex + 1) *range = {lineStart, p};
        y += adv;
        // Tested after the line is counted, so a string ending in a newline has an empty last
        // line.
        if (ended) break;
    }
    gLayoutResult.height = f32(gLayoutResult.lineCount) * adv;
    f32 off = t->vAlign == 2 ? t->boxHeight - gLayoutResult.height : t->vAlign == 1 ? (t->boxHeight - gLayoutResult.height) / 2.0f : 0.0f;
    if (t->edgeMode) off -= 2.0f;
    if (off != 0.0f) shiftY(t->firstGlyph, nullptr, std::floor(off));
    place(t);
}

// ---- word wrap

enum : u8 { TOK_CONTROL = 0, TOK_WORD = 1, TOK_SPACES = 2 };

// A run of spaces or of other characters, or one control. Its glyph quads count from x = 0, y = 0
// of the token until txtPlaceWordLines moves them.
struct TextToken {
    const char* start;
    const char* end;
    TextGlyph* firstGlyph;
    TextGlyph* stop;       // the glyph after the token's last
    f32 width;
    // For controls, subKind is 1 newline, 2 tab, 5 spacing, 9 other; character runs carry 9 too.
    u8 kind, subKind;
};

struct WordLine {
    size_t firstToken;
    f32 width, wordWidth;
    int breaks;
};

struct WordLayout {
    std::vector<TextToken> tokens;
    std::vector<WordLine> lines;
    std::vector<u8> dropped;   // per token
};

// A control inside a word ends the token, so one word can be several tokens; txtBreakWordLines
// joins them again for the fit test. Kerning starts anew with each character run.
void txtBuildTokens(TextObj* t, WordLayout& w) {
    tdecResetState();
    TextGlyph* gc = t->firstGlyph;
    f32 cs = t->charSpacing;
    const char* p = t->string;
    bool lastNewline = false;
    for (;;) {
        tdecNext(p);
        TextCharState s = gTextCharState;
        if (!s.printable && s.kind == TDEC_END) break;
        TextToken tok{p, p, gc, gc, 0.0f, TOK_CONTROL, 9};
        if (!s.printable) {
            tok.subKind = s.kind == TDEC_NEWLINE ? 1 : s.kind == TDEC_TAB ? 2 : s.kind == TDEC_SPACING ? 5 : 9;
            if (s.kind == TDEC_TAB) tok.width = f32(s.tabWidth);
            if (s.kind == TDEC_SPACING) cs = f32(s.spacing);
            p += s.srcLen;
            lastNewline = s.kind == TDEC_NEWLINE;
        } else {
            const bool space = s.code == 0x20;
            tok.kind = space ? TOK_SPACES : TOK_WORD;
            KernState k{};
            fontKernBegin(&k, t->aliasId);
            f32 pen = 0.0f;
            while (s.printable && (s.code == 0x20) == space) {
                if (gc) {
                    if (!space) kern(k, s.code, &pen);
                    txtGlyphSetQuad(t, gc, pen, 0.0f);
                    // Clears the mark an earlier layout may have left.
                    gc->dropped = 0;
                    pen += t->scaleX * (advanceOf(gc) + cs);
                    gc = gc->next;
                }
                p += s.srcLen;
                tdecNext(p);
                s = gTextCharState;
            }
            tok.width = pen;
            lastNewline = false;
        }
        tok.end = p;
        tok.stop = gc;
        w.tokens.push_back(tok);
    }
    if (lastNewline) w.tokens.push_back({p, p, gc, gc, 0.0f, TOK_CONTROL, 9});   // the empty last line
}

bool isBreak(const TextToken& t) { return t.kind == TOK_SPACES || (t.kind == TOK_CONTROL && t.subKind == 1); }

void txtBreakWordLines(TextObj* t, WordLayout& w) {
    const bool shrink = t->hAlign & 0x10;
    w.dropped.assign(w.tokens.size(), 0);
    if (w.tokens.empty()) {
        w.lines.push_back({0, 0.0f, 0.0f, 0});
        return;
    }
    w.lines.push_back({0, 0.0f, 0.0f, 0});
    // forced means the next segment opens a new line; forcedByDrop tells that dropped spaces, not
    // a newline, asked for it.
    bool forced = false, forcedByDrop = false;
    size_t i = 0;
    while (i < w.tokens.size()) {
        size_t j = i + 1;
        f32 width = w.tokens[i].width;
        if (!isBreak(w.tokens[i]))
            while (j < w.tokens.size() && !isBreak(w.tokens[j])) width += w.tokens[j++].width;
        const TextToken& first = w.tokens[i];
        WordLine* line = &w.lines.back();
        const bool lineEmpty = line->firstToken == i;
        bool skip = false;
        if (forced || (!shrink && line->width + width > t->boxWidth)) {
            // Spaces that do not fit, or that come while a break is pending, are hidden rather
            // than carried down; forced stays set for the segment after them.
            if (first.kind == TOK_SPACES) {
                w.dropped[i] = 1;
                forced = true;
                forcedByDrop = true;
                skip = true;
            } else if (forced && forcedByDrop && first.kind == TOK_CONTROL && first.subKind == 1) {
                // the newline after a dropped run ends that same line
                forced = false;
            } else if (!lineEmpty) {
                gLayoutResult.maxWidth = line->width > gLayoutResult.maxWidth ? line->width : gLayoutResult.maxWidth;
                w.lines.push_back({i, 0.0f, 0.0f, 0});
                // push_back may move the lines, so the pointer is taken again.
                line = &w.lines.back();
                forced = false;
            } else {
                forced = false;   // a first segment wider than the box stays on its line
            }
            if (!skip) forcedByDrop = false;
        }
        if (!skip) {
            line->width += width;
            // Space runs count as gaps for justifying. A newline belongs to the line it ends; with
            // forcedByDrop cleared, a second newline right after it takes a line of its own, which
            // gives the blank line.
            if (first.kind == TOK_SPACES) ++line->breaks;
            else if (first.kind == TOK_CONTROL && first.subKind == 1) forced = true, forcedByDrop = false;
            else if (first.kind == TOK_WORD) line->wordWidth += width;
        }
        i = j;
    }
    gLayoutResult.maxWidth = w.lines.back().width > gLayoutResult.maxWidth ? w.lines.back().width : gLayoutResult.maxWidth;
    // a space run that ends a line does not count towards its width
    for (size_t l = 0; l + 1 < w.lines.size(); ++l) {
        size_t k = w.lines[l + 1].firstToken;
        if (k > 0 && w.tokens[k - 1].kind == TOK_SPACES && !w.dropped[k - 1]) {
            w.lines[l].width -= w.tokens[k - 1].width;
            --w.lines[l].breaks;
        }
    }
    gLayoutResult.lineCount = s32(w.lines.size());
}

void txtPlaceWordLines(TextObj* t, WordLayout& w) {
    const f32 f = lineAdvance(t);
    const f32 n = f32(w.lines.size());
    f32 voff = t->vAlign == 2 ? t->boxHeight - f * n : t->vAlign == 1 ? (t->boxHeight - f * n) / 2.0f : 0.0f;
    f32 y = std::floor(voff - (t->edgeMode ? 2.0f : 0.0f));
    f32 lastY = y;
    for (size_t l = 0; l < w.lines.size(); ++l) {
        const WordLine& line = w.lines[l];
        const size_t end = l + 1 < w.lines.size() ? w.lines[l + 1].firstToken : w.tokens.size();
        f32 factor = 1.0f, offset = 0.0f, justified = -1.0f;
        const int a = t->hAlign & 15;
        if ((t->hAlign & 0x10) && line.width > t->boxWidth) {
            factor = t->boxWidth / line.width;
        } else if (a == 3) {
            // Space runs share the room the words leave: box 100, words 70 and two breaks give 15
            // for each.
            if (line.breaks > 0) justified = (t->boxWidth - line.wordWidth) / f32(line.breaks);
        } else if (a == 2) {
            offset = t->boxWidth - line.width;
        } else if (a == 1) {
            offset = (t->boxWidth - line.width) / 2.0f;
        }
        if (t->edgeMode) offset -= 2.0f;
        offset = std::floor(offset);
        f32 run = offset;
        for (size_t k = line.firstToken; k < end; ++k) {
            TextToken& tok = w.tokens[k];
            if (w.dropped[k]) {
                for (TextGlyph* g = tok.firstGlyph; g != tok.stop; g = g->next) g->dropped = 1;
                // Dropped spaces do not advance run, and the flag hides their quads in place().
                continue;
            }
            for (TextGlyph* g = tok.firstGlyph; g != tok.stop; g = g->next)
                for (auto& c : g->corners) {
                    c[0] = (c[0] + run) * factor;
                    c[1] += y;
                }
            if (tok.kind == TOK_SPACES && justified >= 0.0f && justified != 0.0f) run += justified;
            else run += tok.width;
        }
        lastY = y;
        y += f;
    }
    gLayoutResult.height = lastY + f - voff;
    place(t);
}

// The tokens in keep point into the object's string and glyphs, so they hold just while the object
// lives.
void txtLayoutWords(TextObj* t, WordLayout* keep = nullptr) {
    WordLayout w;
    txtBuildTokens(t, w);
    txtBreakWordLines(t, w);
    txtPlaceWordLines(t, w);
    if (keep) *keep = std::move(w);
}

bool wordWrap(const TextObj* t) {
    if (t->wrapMode == 2) return true;
    if (t->wrapMode != 0) return false;
    return !fontLangBreaksChars(gLangMode);
}

}  // namespace

int fontGetLangMode() { return gLangMode; }
void fontSetLangMode(int language) { gLangMode = language; }
int fontLangBreaksChars(int l) { return l == 5 || l == 6 || l == 7 || l == 18 ? 1 : 0; }

int txtNoStart(u32 code) {
    for (u32 c : kNoStart)
        if (c == code) return 1;
    return 0;
}

void txtLayout(TextObj* t) {
    gLayoutResult = {};
    if (!t || !t->firstGlyph) {
        // Without glyphs, word wrap still reports one line of cell height, while character wrap
        // reports zeros.
        if (t && wordWrap(t)) {
            s16 cell[2];
            txtGetCellSize(t, cell);
            gLayoutResult.lineCount = 1;
            gLayoutResult.height = cell[1];
        }
        return;
    }
    if (wordWrap(t)) txtLayoutWords(t);
    else txtLayoutCharsEx(t, -1, nullptr);
}

// Enough after a change of x, y or depth; quads, line breaks and dropped marks stay as laid out.
void txtReposition(TextObj* t) {
    if (t) place(t);
}

// ---- measuring

namespace {

struct Measured {
    f32 height = 0, width = 0;
    int lines = 0;
    bool found = false;
    std::string line;   // from the object's copy, replacements expanded
};

// Lays out a temporary object with no real height limit and, for a line of 0 or more, copies that
// line's text. The copy is made before txtFree because the layout points into the object's own
// string. An empty string or a failed txtNew gives zeros and found false.
Measured measure(const char* s, int font, f32 maxWidth, int line) {
    Measured m;
    if (!s || !*s) return m;
    TextObj* t = txtNew(font, nullptr, s);
    if (!t) return m;
    txtSetBox(t, maxWidth, FLT_MAX);
    gLayoutResult = {};
    if (fontLangBreaksChars(gLangMode)) {
        t->wrapMode = 1;
        CharLine r{nullptr, nullptr};
        txtLayoutCharsEx(t, line, &r);
        if (r.start) m.found = true, m.line.assign(r.start, r.end);
    } else {
        t->wrapMode = 2;
        WordLayout w;
        txtLayoutWords(t, &w);
        if (line >= 0 && size_t(line) < w.lines.size() && !w.tokens.empty()) {
            const size_t a = w.lines[size_t(line)].firstToken;
            const size_t b = size_t(line) + 1 < w.lines.size() ? w.lines[size_t(line) + 1].firstToken : w.tokens.size();
            m.found = true;
            const char* from = a < w.tokens.size() ? w.tokens[a].start : t->string + std::strlen(t->string);
            // Runs up to the next line's first token, so spaces at the break and the newline
            // belong to the line.
            const char* to = b < w.tokens.size() ? w.tokens[b].start : w.tokens.back().end;
            m.line.assign(from, to);
        }
    }
    m.height = gLayoutResult.height;
    m.width = gLayoutResult.maxWidth;
    m.lines = gLayoutResult.lineCount;
    txtFree(t);
    return m;
}

}  // namespace

f32 fontMeasureHeight(const char* s, int font, f32 maxWidth) { return measure(s, font, maxWidth, -1).height; }
// With no real width limit, lines end at newlines, and the widest one is returned.
f32 fontMeasureWidth(const char* s, int font) { return measure(s, font, FLT_MAX, -1).width; }
u8 fontCountLines(const char* s, int font, int maxWidth) { return u8(measure(s, font, f32(maxWidth), -1).lines); }

char* fontGetLine(const char* s, char* buf, u32 size, int font, int line, int maxWidth) {
    if (!buf || !size) return nullptr;
    Measured m = measure(s, font, f32(maxWidth), line);
    if (!m.found) return nullptr;
    u32 n = u32(m.line.size());
    if (n >= size) {
        // Byte n is the first one left out; stepping back while it is a continuation byte avoids
        // half a character. With size 5 and two 3-byte characters, n goes from 4 to 3, which keeps
        // the first one whole.
        n = size - 1;
        while (n > 0 && (u8(m.line[n]) & 0xC0) == 0x80) --n;   // not inside a character
    }
    // Zeroing the whole buffer also supplies the terminator.
    std::memset(buf, 0, size);
    std::memcpy(buf, m.line.data(), n);
    return buf;
}
