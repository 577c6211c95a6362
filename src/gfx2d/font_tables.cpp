// The game's font definitions and kerning tables.
#include "gfx2d/font.h"

namespace {

constexpr s32 kCjkFallback[] = {34, 35, 36, 25, -1};

constexpr FontDef kDefs[kFontDefCount] = {
    {0xFFFFFFFFu, nullptr, nullptr},
    {0x1024B, nullptr, "ars"}, {0x1024C, nullptr, "atl"}, {0x10250, nullptr, "brm"},
    {0x1024F, nullptr, "bri"}, {0x10252, nullptr, "chm"}, {0x10251, nullptr, "chi"},
    {0x10255, nullptr, "edm"}, {0x10257, nullptr, "frm"}, {0x10256, nullptr, "fri"},
    {0x1025A, nullptr, "gcs"}, {0x10259, nullptr, "gcm"}, {0x10258, nullptr, "gcl"},
    {0x10260, nullptr, "kkm"}, {0x1025F, nullptr, "kki"}, {0x10262, nullptr, "mcs"},
    {0x10261, nullptr, "mcm"}, {0x10264, nullptr, "nem"}, {0x10263, nullptr, "nei"},
    {0x10266, nullptr, "sem"}, {0x10265, nullptr, "sei"}, {0x10268, nullptr, "sfs"},
    {0x10267, nullptr, "sfm"}, {0x1003C, kCjkFallback, "vqm"}, {0x1026B, nullptr, "vql"},
    {0x1003B, nullptr, "vqb"}, {0x1024E, nullptr, "blm"}, {0x1025B, nullptr, "gnl"},
    {0x1025C, nullptr, "gnm"}, {0x1025D, nullptr, "ipl"}, {0x1025E, nullptr, "ipm"},
    {0x1024D, nullptr, "bll"}, {0x10254, kCjkFallback, "clm"}, {0x10253, nullptr, "cll"},
    {0x1026C, nullptr, "jaj"}, {0x1026D, nullptr, "kok"}, {0x1026E, nullptr, "zhh"},
};

constexpr u32 kEnd = 0xFFFFFFFFu;

// Rows are indexed A-Z, a-z, " ' , . ? U+00BF.
enum { rA = 0, rF = 5, rL = 11, rP = 15, rT = 19, rV = 21, rW = 22, rY = 24, ri = 34, rQuote = 52, rApos = 53, rInv = 57 };

// The pairs every kerned face shares, in pixels at the face's own size.
constexpr KernPair kA[] = {{'T', -2}, {'V', -1}, {'W', -1}, {'Y', -2}, {'v', -1}, {'w', -1}, {'y', -1}, {'\'', -1}, {'"', -1}, {kEnd, 0}};
constexpr KernPair kF[] = {{',', -2}, {'.', -2}, {'A', -1}, {'a', -1}, {kEnd, 0}};
constexpr KernPair kL[] = {{'T', -2}, {'V', -2}, {'W', -1}, {'Y', -2}, {'\'', -2}, {'"', -2}, {kEnd, 0}};
constexpr KernPair kP[] = {{',', -2}, {'.', -2}, {'A', -1}, {kEnd, 0}};
constexpr KernPair kT[] = {{'.', -2}, {',', -2}, {'A', -2}, {'a', -2}, {'e', -2}, {'o', -2}, {'r', -1}, {'u', -1}, {'y', -1}, {kEnd, 0}};
constexpr KernPair kV[] = {{'A', -1}, {'a', -1}, {'e', -1}, {'o', -1}, {',', -2}, {'.', -2}, {kEnd, 0}};
constexpr KernPair kW[] = {{'A', -1}, {'a', -1}, {'e', -1}, {'o', -1}, {',', -1}, {'.', -1}, {kEnd, 0}};
constexpr KernPair kY[] = {{'A', -2}, {'a', -2}, {'e', -2}, {'o', -2}, {',', -2}, {'.', -2}, {kEnd, 0}};
constexpr KernPair kQuote[] = {{',', -3}, {'.', -3}, {'A', -1}, {kEnd, 0}};
constexpr KernPair kApos[] = {{',', -2}, {'.', -2}, {'A', -1}, {'s', -1}, {kEnd, 0}};
constexpr KernPair kInv[] = {{'T', -2}, {'V', -1}, {'Y', -1}, {kEnd, 0}};

constexpr FontKernTable makeBase() {
    FontKernTable t{};
    t.rows[rA] = kA; t.rows[rF] = kF; t.rows[rL] = kL; t.rows[rP] = kP; t.rows[rT] = kT;
    t.rows[rV] = kV; t.rows[rW] = kW; t.rows[rY] = kY; t.rows[rQuote] = kQuote;
    t.rows[rApos] = kApos; t.rows[rInv] = kInv;
    return t;
}
constexpr FontKernTable kBase = makeBase();

// The large display face pulls its capitals closer.
constexpr KernPair kLargeA[] = {{'T', -4}, {'V', -3}, {'W', -2}, {'Y', -5}, {kEnd, 0}};
constexpr FontKernTable makeLarge() {
    FontKernTable t = makeBase();
    t.rows[rA] = kLargeA;
    return t;
}
constexpr FontKernTable kLarge = makeLarge();

// The small condensed face opens a few narrow pairs.
constexpr KernPair kSmalli[] = {{'b', 1}, {'l', 1}, {'k', 1}, {kEnd, 0}};
constexpr FontKernTable makeSmall() {
    FontKernTable t = makeBase();
    t.rows[ri] = kSmalli;
    return t;
}
constexpr FontKernTable kSmall = makeSmall();

}  // namespace

const FontDef* fontDefinitionTable() { return kDefs; }

const FontKernTable* fontKerningTableOf(int font) {
    switch (font) {
    case 23: case 10: case 11: case 12: case 15: case 16: case 22: return &kBase;
    case 24: return &kLarge;
    case 21: return &kSmall;
    }
    return nullptr;
}
