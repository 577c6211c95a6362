// Cubic B-spline patches: the control grid is evaluated on the CPU and drawn as triangles.
#include "console/ge/ge_vertex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace ge {
namespace {

// Knots of a cubic B-spline over n control points: uniform, with the first or
// last four equal where that end is open, so the curve reaches the end point.
void knots(int n, bool openStart, bool openEnd, std::vector<float>& k) {
    k.resize(size_t(n) + 4);
    const int spans = n - 3;
    for (int i = 0; i < n + 4; ++i) {
        float v = float(i - 3);
        if (openStart && v < 0.0f) v = 0.0f;
        if (openEnd && v > float(spans)) v = float(spans);
        k[size_t(i)] = v;
    }
}

// Cox-de Boor: the n basis values at t in [0, spans].
void basis(const std::vector<float>& k, int n, float t, float* out) {
    // The far end belongs to the last span: sample just inside it.
    t = std::min(t, std::nextafter(k[size_t(n)], 0.0f));
    float N[256 + 3];
    for (int i = 0; i < n + 3; ++i) {
        const float a = k[size_t(i)], b = k[size_t(i) + 1];
        N[i] = (t >= a && t < b) ? 1.0f : 0.0f;
    }
    for (int p = 1; p <= 3; ++p) {
        for (int i = 0; i < n + 3 - p; ++i) {
            float v = 0.0f;
            const float d1 = k[size_t(i + p)] - k[size_t(i)];
            const float d2 = k[size_t(i + p + 1)] - k[size_t(i + 1)];
            if (d1 > 0.0f) v += (t - k[size_t(i)]) / d1 * N[i];
            if (d2 > 0.0f) v += (k[size_t(i + p + 1)] - t) / d2 * N[i + 1];
            N[i] = v;
        }
    }
    for (int i = 0; i < n; ++i) out[i] = N[i];
}

}  // namespace

void drawSpline(u32 arg) {
    State& s = state();
    mutableStats().primitives++;
    const int nu = int(arg & 0xFF), nv = int((arg >> 8) & 0xFF);
    const u32 tu = (arg >> 16) & 3, tv = (arg >> 18) & 3;
    if (nu < 4 || nv < 4) return;
    const VLayout l = layoutOf(s.reg[VTYPE]);
    if (l.size == 0) return;
    if (l.through && l.pos == 1) return;   // 8-bit positions draw nothing in through mode, as other primitives
    if (l.idx == 3) { fail("vertex type 0x%06x has no valid index size", l.vtype); return; }
    const u32 count = u32(nu * nv);

    std::vector<u32> idx(count);
    u32 maxIdx = count - 1;
    if (l.idx) {
        const u32 isz = l.idx == 1 ? 1 : 2;
        const u8* ip = hostAddress(s.iaddr, count * isz);
        if (!ip) { fail("patch indices at 0x%08x run outside memory", s.iaddr); return; }
        maxIdx = 0;
        for (u32 i = 0; i < count; ++i) {
            idx[i] = isz == 1 ? ip[i] : rdU16(ip + 2 * i);
            maxIdx = std::max(maxIdx, idx[i]);
        }
        s.iaddr = (s.iaddr + count * isz) & 0x0FFFFFFFu;
    } else {
        for (u32 i = 0; i < count; ++i) idx[i] = i;
    }
    const u8* vp = hostAddress(s.vaddr, (maxIdx + 1) * u32(l.size));
    if (!vp) { fail("patch control points at 0x%08x run outside memory", s.vaddr); return; }
    if (!l.idx) s.vaddr = (s.vaddr + count * u32(l.size)) & 0x0FFFFFFFu;

    RasterCtx rc;
    const RasterFlushAtEnd flushAtEnd;
    if (!rasterSetup(rc, l.through)) return;

    std::vector<DVert> cp(count);
    for (u32 i = 0; i < count; ++i) decodeVertex(l, vp + idx[i] * u32(l.size), cp[i]);

    const int divU = std::max(1, int(s.reg[PSUB] & 0xFF)), divV = std::max(1, int((s.reg[PSUB] >> 8) & 0xFF));
    const int spansU = nu - 3, spansV = nv - 3;
    const int su = spansU * divU + 1, sv = spansV * divV + 1;
    if (s64(su) * s64(sv) > 65536) { fail("patch of %d x %d points divided %d x %d is too large", nu, nv, divU, divV); return; }
    if (!drawing()) return;
    std::vector<float> ku, kv;
    knots(nu, tu & 1, tu & 2, ku);
    knots(nv, tv & 1, tv & 2, kv);
    std::vector<float> bu(size_t(su) * size_t(nu)), bv(size_t(sv) * size_t(nv));
    for (int i = 0; i < su; ++i) basis(ku, nu, float(spansU) * float(i) / float(su - 1), &bu[size_t(i) * size_t(nu)]);
    for (int j = 0; j < sv; ++j) basis(kv, nv, float(spansV) * float(j) / float(sv - 1), &bv[size_t(j) * size_t(nv)]);

    VertexStage vs;
    vertexStageSetup(vs, l);
    std::vector<CVert> grid(l.through ? 0 : size_t(su) * size_t(sv));
    // Through mode: the points are pixels and texels, drawn as they are (no transform, lighting or fog).
    std::vector<RVert> flat(l.through ? size_t(su) * size_t(sv) : 0);
    const float iw = rc.tex ? 1.0f / float(rc.t.lv[0].w) : 1.0f, ih = rc.tex ? 1.0f / float(rc.t.lv[0].h) : 1.0f;
    const float matCol[4] = {float(s.reg[AMC] & 0xFF), float((s.reg[AMC] >> 8) & 0xFF), float((s.reg[AMC] >> 16) & 0xFF),
                             float(s.reg[AMA] & 0xFF)};
    constexpr int kFloats = 3 + 3 + 2 + 4 + 8;   // every attribute of DVert, contiguous
    static_assert(offsetof(DVert, pos) == 0 && offsetof(DVert, w) == 12 * sizeof(float));
    for (int j = 0; j < sv; ++j) {
        for (int i = 0; i < su; ++i) {
            DVert d{};
            float* acc = d.pos;
            for (int b = 0; b < nv; ++b) {
                const float wv = bv[size_t(j) * size_t(nv) + size_t(b)];
                if (wv == 0.0f) continue;
                for (int a = 0; a < nu; ++a) {
                    const float w = wv * bu[size_t(i) * size_t(nu) + size_t(a)];
                    if (w == 0.0f) continue;
                    const float* src = cp[size_t(b) * size_t(nu) + size_t(a)].pos;
                    for (int f = 0; f < kFloats; ++f) acc[f] += w * src[f];
                }
            }
            d.hasCol = l.col != 0;
            // The weights sum to 1 only within rounding: a flat colour must come out as it went in.
            for (int k = 0; d.hasCol && k < 4; ++k) d.col[k] = std::clamp(std::floor(d.col[k] + 0.5f), 0.0f, 255.0f);
            if (!l.tc) {
                // Without coordinates of its own the patch spans the texture (in texels in through mode).
                d.uv[0] = float(i) / float(su - 1) * (l.through && rc.tex ? float(rc.t.lv[0].w) : 1.0f);
                d.uv[1] = float(j) / float(sv - 1) * (l.through && rc.tex ? float(rc.t.lv[0].h) : 1.0f);
            }
            if (l.through) throughVertex(d, matCol, iw, ih, flat[size_t(j) * size_t(su) + size_t(i)]);
            else transformVertex(vs, l, d, grid[size_t(j) * size_t(su) + size_t(i)]);
        }
    }
    // Two triangles a grid cell, wound as the patch face says.
    const bool flip = enabled(PFACE);
    auto cells = [&](const auto& pts, auto draw) {
        for (int j = 0; j + 1 < sv; ++j)
            for (int i = 0; i + 1 < su; ++i) {
                const auto& p00 = pts[size_t(j) * size_t(su) + size_t(i)];
                const auto& p10 = pts[size_t(j) * size_t(su) + size_t(i) + 1];
                const auto& p01 = pts[size_t(j + 1) * size_t(su) + size_t(i)];
                const auto& p11 = pts[size_t(j + 1) * size_t(su) + size_t(i) + 1];
                if (flip) {
                    draw(p00, p01, p10);
                    draw(p10, p01, p11);
                } else {
                    draw(p00, p10, p01);
                    draw(p10, p11, p01);
                }
            }
    };
    if (l.through) cells(flat, [&](const RVert& a, const RVert& b, const RVert& c) { rasterTriangle(rc, a, b, c); });
    else cells(grid, [&](const CVert& a, const CVert& b, const CVert& c) { emitTriangle(rc, a, b, c); });
}

}  // namespace ge
