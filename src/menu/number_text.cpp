#include "menu/number_text.h"

#include "gfx2d/message_files.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kOut = 32;
char gOut[kOut];

// Appends what still fits, keeping the terminator inside the buffer.
struct Out {
    int n = 0;
    void put(char c) {
        if (n < kOut - 1) gOut[n++] = c;
        gOut[n] = 0;
    }
    void put(const char* s, int len) {
        for (int i = 0; i < len && s[i]; ++i) put(s[i]);
    }
};

// A separator text without its message falls back to the English form.
char separator(u32 msg, char fallback, int style) {
    if (style == 0) return msg == kMnDecimalSepMsg ? '.' : fallback;
    const char* t = msgGetText(msg);
    return t && t[0] ? t[0] : fallback;
}

void digits(Out& o, const char* d, int style) {
    const int len = int(std::strlen(d));
    if (style != 2) {
        o.put(d, len);
        return;
    }
    const char sep = separator(kMnThousandsSepMsg, ',', style);
    int first = len % 3;
    o.put(d, first);
    for (int i = first; i < len; i += 3) {
        if (i > 0) o.put(sep);
        o.put(d + i, 3);
    }
}

}  // namespace

const char* mnIntToText(s32 value, u8 decimals, int style) {
    std::memset(gOut, 0, sizeof gOut);
    char work[kOut];
    // The magnitude in 64 bits: the smallest int has no positive twin.
    const long long mag = std::llabs(static_cast<long long>(value));
    std::snprintf(work, sizeof work, "%lld", mag);
    Out o;
    if (value < 0) o.put('-');
    digits(o, work, style);
    if (decimals > 0) {
        o.put(separator(kMnDecimalSepMsg, '.', style));
        for (int i = 0; i < decimals; ++i) o.put('0');
    }
    return gOut;
}

const char* mnFloatToText(u8 decimals, int style, f32 value) {
    if (std::isnan(value)) value = 0.0f;   // no number: the text of 0 in every style
    char work[64];   // "%f" of the largest float is 46 characters
    std::snprintf(work, sizeof work, "%f", double(value));
    const char* point = std::strchr(work, '.');
    if (style == 2) {
        // Truncation toward zero, saturated into the int range.
        const double t = double(value);
        const s32 whole = t >= 2147483647.0 ? 2147483647 : t <= -2147483648.0 ? (-2147483647 - 1) : s32(t);
        mnIntToText(whole, 0, 2);
    } else {
        std::memset(gOut, 0, sizeof gOut);
        Out o;
        o.put(work, point ? int(point - work) : int(std::strlen(work)));
    }
    if (decimals > 0) {
        Out o;
        o.n = int(std::strlen(gOut));
        o.put(separator(kMnDecimalSepMsg, '.', style));
        if (point) o.put(point + 1, decimals);
    }
    return gOut;
}
