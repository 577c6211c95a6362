// The positional formatter: texts whose fields name their argument by number
// (%2$s| shows argument 2 as a string), so one argument list serves every
// language. The arguments come from a typed list, never from varargs: a
// translated text cannot read an argument as a type it was not given as.
#pragma once

#include "console/types.h"

#include <initializer_list>

enum : u8 { FMT_INT = 1, FMT_FLOAT = 2, FMT_PTR = 3 };

struct FmtArg {
    u8 type;
    union {
        s32 i;
        f32 f;
        const char* s;
    };
    FmtArg(int v) : type(FMT_INT), i(v) {}
    FmtArg(unsigned v) : type(FMT_INT), i(s32(v)) {}
    FmtArg(f32 v) : type(FMT_FLOAT), f(v) {}
    FmtArg(f64 v) : type(FMT_FLOAT), f(f32(v)) {}
    FmtArg(const char* v) : type(FMT_PTR), s(v) {}
};

struct FmtField {
    s32 argNumber;
    s32 argType;      // FMT_INT, FMT_FLOAT, FMT_PTR
    s32 literalLen;   // text before the '%'
    const char* text; // start of the searched text
    const char* percent;
    const char* dollar;
    const char* bar;
    s32 digits;
    s32 specLen;      // from after '$' to before '|'
    s32 fieldLen;     // from '%' to '|' inclusive
    char conversion;  // the conversion character found
};

inline constexpr int kFmtMaxFields = 64;
inline constexpr int kFmtMaxSpec = 126;

// Length of the first field of text, or -1 when there is none.
int fmtParseField(const char* text, FmtField* out);

// Formats into out of `size` bytes (0: no limit); the length written, or 0 when
// the format is null or refused (the output is then empty). Refused: an
// argument number beyond the field count or left unused, a missing or
// mistyped argument, a conversion field too long, the n and p conversions, and
// texts without fields that need arguments they were not given.
int fmtFormat(char* out, u32 size, const char* format, const FmtArg* args, int count);

inline char* fmtSnprintf(char* out, u32 size, const char* format, std::initializer_list<FmtArg> args) {
    fmtFormat(out, size, format, args.begin(), int(args.size()));
    return out;
}
template <u32 N>
char* fmtSprintf(char (&out)[N], const char* format, std::initializer_list<FmtArg> args) {
    return fmtSnprintf(out, N, format, args);
}
