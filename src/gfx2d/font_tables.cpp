// The game's font definitions and kerning tables.
#include "gfx2d/font.h"

#include <vector>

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
constexpr u32 kInvQ = 0xC2BF;   // the inverted question mark

struct Pair {
    u32 left, right;
    f32 adjust;
};

// The pairs of the kerned faces in pixels at each face's own size, the most telling first: a face with
// n pairs kerns the first n, with its own values where the face has them.
constexpr Pair kPairs[] = {
    {'A', 'T', -2}, {'A', 'V', -1}, {'L', 'T', -2}, {'T', '.', -2}, {'"', ',', -3}, {kInvQ, 'T', -2},
    {'A', 'Y', -2}, {'A', 'W', -1}, {'L', 'V', -2}, {'L', 'Y', -2}, {'L', 'W', -1}, {'T', ',', -2},
    {'T', 'A', -2}, {'T', 'a', -2}, {'T', 'e', -2}, {'T', 'o', -2}, {'V', 'A', -1}, {'V', 'a', -1},
    {'V', ',', -2}, {'V', '.', -2}, {'W', 'A', -1}, {'W', 'a', -1}, {'W', ',', -1}, {'W', '.', -1},
    {'Y', 'A', -2}, {'Y', 'a', -2}, {'Y', ',', -2}, {'Y', '.', -2}, {'F', ',', -2}, {'F', '.', -2},
    {'F', 'A', -1}, {'P', ',', -2}, {'P', '.', -2}, {'P', 'A', -1}, {'"', '.', -3}, {'\'', ',', -2},
    {'\'', '.', -2}, {'A', 'v', -1}, {'A', 'w', -1}, {'A', 'y', -1}, {'A', '\'', -1}, {'A', '"', -1},
    {'L', '\'', -2}, {'L', '"', -2}, {'T', 'r', -1}, {'T', 'u', -1}, {'T', 'y', -1}, {'V', 'e', -1},
    {'V', 'o', -1}, {'W', 'e', -1}, {'W', 'o', -1}, {'Y', 'e', -2}, {'Y', 'o', -2}, {'F', 'a', -1},
    {'"', 'A', -1}, {'\'', 'A', -1}, {'\'', 's', -1}, {kInvQ, 'V', -1}, {kInvQ, 'Y', -1}, {'R', 'T', -1},
    {'R', 'V', -1}, {'R', 'Y', -1}, {'K', 'o', -1}, {'K', 'e', -1}, {'O', 'V', -1}, {'O', 'Y', -1},
    {'O', 'A', -1}, {'D', 'A', -1}, {'D', 'V', -1}, {'D', 'Y', -1}, {'r', ',', -1}, {'r', '.', -1},
    {'y', ',', -1}, {'y', '.', -1}, {'v', ',', -1}, {'v', '.', -1}, {'w', ',', -1}, {'w', '.', -1},
    {'f', '\'', 1}, {'f', '"', 1},
};
static_assert(sizeof(kPairs) / sizeof(kPairs[0]) == 80);

// A face's own values for pairs of the list, and pairs of its own that take the list's last places.
constexpr Pair kLargeOwn[] = {{'A', 'T', -4}, {'A', 'V', -3}, {'A', 'Y', -5}, {'A', 'W', -2}};   // the large display face
constexpr Pair kSmallExtra[] = {{'i', 'b', 1}, {'i', 'l', 1}, {'i', 'k', 1}};                     // the small condensed face
struct Face {
    int font, count;
    const Pair* own = nullptr;
    int ownCount = 0;
    const Pair* extra = nullptr;
    int extraCount = 0;
};
constexpr Face kFaces[] = {
    {23, 80}, {24, 32, kLargeOwn, 4}, {10, 32}, {11, 28}, {12, 52}, {15, 65}, {16, 39}, {21, 76, nullptr, 0, kSmallExtra, 3},
    {22, 26},
};

// One face's rows, each a run of pairs ending with kEnd, in one pool.
struct KernFace {
    std::vector<KernPair> pool;
    FontKernTable table{};
    explicit KernFace(const Face& f) {
        std::vector<Pair> pairs(kPairs, kPairs + (f.count - f.extraCount));
        for (Pair& p : pairs)
            for (int k = 0; k < f.ownCount; ++k)
                if (f.own[k].left == p.left && f.own[k].right == p.right) p.adjust = f.own[k].adjust;
        pairs.insert(pairs.end(), f.extra, f.extra + f.extraCount);
        std::vector<int> start(kKernRows, -1);
        pool.reserve(pairs.size() + kKernRows);
        for (int r = 0; r < kKernRows; ++r) {
            bool any = false;
            for (const Pair& p : pairs) {
                if (fontKernRow(p.left) != r) continue;
                if (!any) start[size_t(r)] = int(pool.size());
                any = true;
                pool.push_back({p.right, p.adjust});
            }
            if (any) pool.push_back({kEnd, 0});
        }
        for (int r = 0; r < kKernRows; ++r)
            if (start[size_t(r)] >= 0) table.rows[r] = &pool[size_t(start[size_t(r)])];
    }
};

}  // namespace

const FontDef* fontDefinitionTable() { return kDefs; }

const FontKernTable* fontKerningTableOf(int font) {
    static const std::vector<KernFace> faces = [] {
        std::vector<KernFace> v;
        v.reserve(sizeof(kFaces) / sizeof(kFaces[0]));   // no move: the tables point into the pools
        for (const Face& f : kFaces) v.emplace_back(f);
        return v;
    }();
    for (size_t i = 0; i < faces.size(); ++i)
        if (kFaces[i].font == font) return &faces[i].table;
    return nullptr;
}
