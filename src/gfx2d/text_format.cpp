/*
 * Formats text from a typed argument list in one of two ways. fmtFormat first collects the
 * numbered fields with fmtParseField, checks numbers and types, and then writes literals and
 * values in turn; a text without such fields goes to formatPlain, which takes the arguments in
 * sequence. Both render a value through formatValue and write through Out, whose cut flag selects
 * how a full buffer is treated. The C formatter sees one rebuilt conversion at a time, never the
 * caller's format.
 */
#include "gfx2d/text_format.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kConversions = "duioxXfegEGcCsS%np";
constexpr const char* kModifiers = "NFhlL";

// The test for 0 is needed because strchr also finds the terminator of the set.
bool in(const char* set, char c) { return c && std::strchr(set, c); }

int typeOf(char c) {
    if (in("diouxXcC", c)) return FMT_INT;
    if (in("fegEG", c)) return FMT_FLOAT;
    if (in("sSnp", c)) return FMT_PTR;
    return 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Output with an optional limit; a piece goes in whole or not at all.
// A text without fields cuts like the C library instead: as much as fits, and
// the length the whole output would have.
struct Out {
    char* buf;
    u32 size;   // 0: no limit
    // Selects the mode: false drops a piece that does not fit, true copies as much of it as there
    // is room for.
    bool cut = false;
    u32 len = 0;
    // Length the uncut output would have; counted in cut mode alone.
    u32 want = 0;
    // Set by the first piece that does not fit; later pieces are then dropped even if they are
    // short enough, so the output has no gap in the middle.
    bool full = false;
    // The 1 is the terminator: with size 8 and len 5, two more bytes fit and three do not.
    bool fits(u32 n) const { return size == 0 || len + n + 1 <= size; }
    void put(const char* s, u32 n) {
        if (cut) {
            want += n;
            u32 room = size == 0 ? n : (size - 1 > len ? size - 1 - len : 0);
            u32 k = n < room ? n : room;
            std::memcpy(buf + len, s, k);
            len += k;
            buf[len] = 0;
            return;
        }
        if (full) return;
        if (!fits(n)) { full = true; return; }
        std::memcpy(buf + len, s, n);
        len += n;
        buf[len] = 0;
    }
};

// One value as the C formatter shows it, from a conversion field that holds only
// flags, width, precision and the conversion: length modifiers are dropped and
// the wide forms taken as the narrow ones.
bool formatValue(Out& o, const char* spec, int specLen, char conv, const FmtArg& a) {
    char f[kFmtMaxSpec + 2];
    int n = 0;
    f[n++] = '%';
    for (int k = 0; k < specLen; ++k) {
        char c = spec[k];
        // An integer argument is 32 bits wide, so a modifier such as "ll" left in place would make
        // snprintf read a wider value than the one passed.
        if (in(kModifiers, c) || in("qjzt", c)) continue;
        // A star would make snprintf fetch a width argument that run does not pass.
        if (c == '*') return false;   // widths come from the text only
        if (in(kConversions, c)) break;
        f[n++] = c;
    }
    f[n++] = conv == 'C' ? 'c' : conv == 'S' ? 's' : conv;
    f[n] = 0;
    const int type = typeOf(conv);
    auto run = [&](char* dst, size_t n) {
        if (type == FMT_INT) return std::snprintf(dst, n, f, a.i);
        if (type == FMT_FLOAT) return std::snprintf(dst, n, f, f64(a.f));
        return std::snprintf(dst, n, f, a.s ? a.s : "(null)");
    };
    // A null buffer of size 0 writes nothing and returns the length needed.
    int need = run(nullptr, 0);
    if (need < 0) return false;
    // In cut mode the whole value is rendered aside first, so that put can copy its beginning and
    // count its full length.
    if (o.cut) {
        char tmp[512];
        if (u32(need) < sizeof tmp) {
            run(tmp, sizeof tmp);
            o.put(tmp, u32(need));
            return true;
        }
        o.full = false;
        std::string big(size_t(need) + 1, 0);
        run(big.data(), big.size());
        o.put(big.data(), u32(need));
        return true;
    }
    if (o.full) return true;
    if (!o.fits(u32(need))) { o.full = true; return true; }
    // The limit need + 1 stays within the buffer because fits already counted the terminator.
    run(o.buf + o.len, size_t(need) + 1);
    o.len += u32(need);
    return true;
}

// A text without fields, formatted as the C library would, with its
// conversions checked against the typed list.
int formatPlain(Out& o, const char* format, const FmtArg* args, int count) {
    o.cut = true;
    int next = 0;
    const char* p = format;
    while (*p) {
        const char* pc = std::strchr(p, '%');
        if (!pc) { o.put(p, u32(std::strlen(p))); break; }
        o.put(p, u32(pc - p));
        const char* q = pc + 1;
        while (*q && !in(kConversions, *q)) {
            if (!in("-+ #0123456789.", *q) && !in(kModifiers, *q) && !in("qjzt", *q)) return -1;
            ++q;
        }
        char conv = *q;
        // Takes no argument, so next stays where it is.
        if (conv == '%') { o.put("%", 1); p = q + 1; continue; }
        int type = conv ? typeOf(conv) : 0;
        if (!type || conv == 'n' || conv == 'p') return -1;
        // Arguments are used strictly in order and must match in type; surplus ones are ignored.
        if (next >= count || args[next].type != type) return -1;
        if (!formatValue(o, pc + 1, int(q - pc - 1), conv, args[next++])) return -1;
        p = q + 1;
    }
    // The uncut length, as snprintf returns it: "abcdef" into 4 bytes leaves "abc" and returns 6.
    return int(o.want);
}

}  // namespace

// Finds the '$' first, then looks back for its '%' and forward for its '|'. In "Hi %2$s|!" the
// literal length is 3, the argument number 2, the specification length 1 and the field length 5.
int fmtParseField(const char* text, FmtField* out) {
    if (out) *out = FmtField{};
    if (!text) return -1;
    const char* cur = text;
    const char *pct = nullptr, *dol = nullptr, *bar = nullptr;
    for (;;) {
        if (!*cur) return -1;
        dol = std::strchr(cur, '$');
        if (!dol) return -1;
        pct = nullptr;
        // Stopping at '$' or '|' keeps the search from pairing this '$' with a '%' beyond an
        // earlier delimiter.
        for (const char* b = dol - 1; b >= cur; --b) {
            if (*b == '$' || *b == '|') break;
            if (*b == '%') { pct = b; break; }
        }
        if (!pct) { cur = dol + 1; continue; }
        bar = nullptr;
        const char* f = dol + 1;
        for (; *f; ++f) {
            if (*f == '|' || *f == '$') break;
        }
        if (!*f) return -1;
        // An empty specification or a second '$' before the bar means this '$' was plain text; the
        // search resumes behind it.
        if (*f == '$' || f == dol + 1) { cur = dol + 1; continue; }
        bar = f;
        bool digits = pct + 1 < dol;
        for (const char* d = pct + 1; d < dol; ++d)
            if (!isDigit(*d)) digits = false;
        if (!digits) { cur = dol + 1; continue; }
        break;
    }
    int ndig = int(dol - pct - 1);
    // At most three digits also keeps the number below from overflowing.
    if (ndig > 3) return -1;
    int number = 0;
    for (const char* d = pct + 1; d < dol; ++d) number = number * 10 + (*d - '0');
    if (number < 1 || number > kFmtMaxFields) return -1;
    char conv = 0;
    for (const char* s = dol + 1; s < bar; ++s) {
        // An "I64" prefix ends the scan without a conversion, which makes the field invalid.
        if (s + 2 < bar && s[0] == 'I' && s[1] == '6' && s[2] == '4') break;
        if (in(kModifiers, *s)) continue;
        if (in(kConversions, *s)) { conv = *s; break; }
    }
    if (!conv || conv == '%') return -1;
    int len = int(bar - pct + 1);
    if (out) {
        out->argNumber = number;
        out->argType = typeOf(conv);
        out->literalLen = int(pct - text);
        out->text = text;
        out->percent = pct;
        out->dollar = dol;
        out->bar = bar;
        out->digits = ndig;
        out->specLen = int(bar - dol - 1);
        out->fieldLen = len;
        out->conversion = conv;
    }
    return len;
}

int fmtFormat(char* out, u32 size, const char* format, const FmtArg* args, int count) {
    if (!format || !out) return 0;
    if (count < 0 || (count > 0 && !args)) return 0;
    Out o{out, size};
    out[0] = 0;
    FmtField fields[kFmtMaxFields];
    int nf = 0;
    const char* cur = format;
    while (nf < kFmtMaxFields && *cur) {
        if (fmtParseField(cur, &fields[nf]) < 0) break;
        // Each search starts behind the previous bar, so a field's literal is the text between the
        // two.
        cur = fields[nf].bar + 1;
        ++nf;
    }
    if (nf == 0) {
        int r = formatPlain(o, format, args, count);
        if (r < 0) { out[0] = 0; return 0; }
        return r;
    }
    int highest = 0;
    for (int k = 0; k < nf; ++k) highest = fields[k].argNumber > highest ? fields[k].argNumber : highest;
    // Two fields can name at most argument 2: "%3$d|" with one other field is refused.
    if (highest > nf) return 0;
    // The arguments in order of number; a number that no field uses takes no place among them.
    int slot[kFmtMaxFields + 1] = {};
    // Numbers 1 and 3 used by three fields take args[0] and args[1], as number 2 has no place.
    int taken = 0;
    for (int n = 1; n <= highest; ++n) {
        int type = 0;
        for (int k = 0; k < nf && !type; ++k)
            if (fields[k].argNumber == n) type = fields[k].argType;
        if (!type) continue;
        if (taken >= count || args[taken].type != type) return 0;
        slot[n] = taken++;
    }
    // These checks come before the first write, so a refusal here leaves the output empty.
    for (int k = 0; k < nf; ++k) {
        char c = fields[k].conversion;
        if (c == 'n' || c == 'p' || fields[k].specLen > kFmtMaxSpec) return 0;
    }
    for (int k = 0; k < nf && !o.full; ++k) {
        const FmtField& f = fields[k];
        o.put(f.text, u32(f.literalLen));
        if (!formatValue(o, f.dollar + 1, f.specLen, f.conversion, args[slot[f.argNumber]])) {
            out[0] = 0;
            return 0;
        }
    }
    // The text behind the last field belongs to no field's literal and is added here.
    if (!o.full) o.put(fields[nf - 1].bar + 1, u32(std::strlen(fields[nf - 1].bar + 1)));
    return int(o.len);
}
