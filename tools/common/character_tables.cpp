#include "character_tables.h"

#include "model_writer.h"
#include "packed_writer.h"

#include <cstring>

namespace chrw {

namespace {

template <typename T>
void put(std::vector<u8>& b, const T& v) {
    const size_t at = b.size();
    b.resize(at + sizeof v);
    std::memcpy(&b[at], &v, sizeof v);
}

}  // namespace

std::vector<u8> bodyShapeData(const BodyShapeTables& t) {
    std::vector<u8> b(24, 0);
    u32 offsets[6];
    auto mark = [&](int i) { offsets[i] = u32(b.size()); };
    mark(0);
    for (f32 v : t.heights) put(b, v);
    mark(1);
    for (f32 v : t.weights) put(b, v);
    mark(2);
    for (const auto& h : t.heads)
        for (f32 v : h) put(b, v);
    mark(3);
    for (f32 v : t.widths) put(b, v);
    mark(4);
    for (const auto& f : t.factors)
        for (f32 v : f) put(b, v);
    mark(5);
    for (const auto& r : t.bodyTypes)
        for (s8 v : r) put(b, v);
    while (b.size() % 4) b.push_back(0);
    std::memcpy(b.data(), offsets, sizeof offsets);
    return b;
}

BodyShapeTables sampleBodyShape() {
    BodyShapeTables t{{160, 200}, {55, 85, 70, 110}, {}, {0.92f, 1.12f, 0, 0.96f, 1.18f}, {}, {}};
    for (int i = 0; i < 8; ++i) t.heads.push_back({0.94f + 0.02f * f32(i), 0.96f + 0.015f * f32(i), 0.95f + 0.02f * f32(i)});
    // record 7 is the standard build; the rows are divided by 8 when applied.
    // The records vary the bones' thickness; the factors that scale joint
    // positions (0: the head's, 3: the shoulders', 17: the legs') stay at one,
    // or a slight build would sink the head into the chest and part the arms.
    for (int k = 0; k < 15; ++k) {
        std::array<f32, 18> f{};
        for (f32& v : f) v = 8.0f * (1.0f + 0.015f * f32(k - 7));
        f[0] = f[3] = 8.0f;
        f[17] = 4.0f;
        t.factors.push_back(f);
    }
    for (int b = 0; b < 4; ++b) {
        std::array<s8, 10> r{};
        for (int i = 0; i < 10; ++i) r[size_t(i)] = s8((b - 1) * ((i % 3) - 1));
        t.bodyTypes.push_back(r);
    }
    return t;
}

std::vector<u8> expressionGroupsFile(const std::vector<ExpressionGroup>& groups) {
    packw::RelocBlockWriter w(u32(groups.size()));
    for (size_t i = 0; i < groups.size(); ++i) {
        std::vector<u8> g(20, 0);
        std::memcpy(g.data(), &groups[i].kind, 4);
        for (size_t k = 0; k < groups[i].curves.size() && k < 3; ++k) {
            while (g.size() % 4) g.push_back(0);
            const u32 off = u32(g.size());
            std::memcpy(&g[8 + 4 * k], &off, 4);
            g.insert(g.end(), groups[i].curves[k].begin(), groups[i].curves[k].end());
        }
        w.add(u32(i), g.data(), g.size(), 16);
    }
    return w.finish();
}

std::vector<u8> expressionCurve(int channels, u16 frames, int lead) {
    std::vector<std::vector<mdlw::CurveKey>> ch(static_cast<size_t>(channels));
    const u16 mid = u16(frames / 2), last = u16(frames ? frames - 1 : 0);
    for (int c = 0; c < channels; ++c) {
        const u8 peak = c == lead ? 31 : 0;   // 31/32, the largest weight a key holds
        ch[size_t(c)] = {{0, 0}, {mid, peak}, {last, 0}};
        if (mid == 0 || mid == last) ch[size_t(c)] = {{0, peak}};
    }
    return mdlw::buildCurve(4, frames, ch);
}

}  // namespace chrw
