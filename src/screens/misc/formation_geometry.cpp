// Where the formation panel draws its markers: the formation's points mapped
// into the pitch trapezoid, then spread so that no two plates overlap.
#include "screens/misc/loading_panel_pages.h"

#include <cmath>

// The row at this depth is l + 2s wide, s being half of what the pitch has widened by there, and
// width runs from the row's right end (0) to its left (104). With l 104, r 208, depth 24 and width
// 52, s is 26, the row is 156 wide and the result is p[0].x + 78 - 26.
f32 ldpFormMap(const LdpPoint* p, f32 depth, f32 width) {
    const f32 l = std::fabs(p[1].x - p[0].x), r = std::fabs(p[3].x - p[2].x), v = std::fabs(p[3].y - p[1].y);
    if (r == 0.0f || v == 0.0f) return 0.0f;   // no pitch to map into: the marker stays at its anchor
    const f32 f = depth * v / 48.0f;
    const f32 s = (r - l) / 2.0f * (f / v);
    return ((2.0f * s + l) / r) * (r / 104.0f * (104.0f - width)) - s + p[0].x;
}

void ldpFormSpread(LdpFormMarker* m, int n, int side, f32 w, f32 h, LdpPoint p1, LdpPoint p3) {
    struct Placed {
        f32 x, y;
    } placed[11];
    const f32 dy = p3.y - p1.y, dx = p3.x - p1.x;
    for (int t = 0; t < n && t < 11; ++t) {
        f32 c = m[t].column, row = m[t].row;
        // With w 40, a column of 3 snaps to 0 and one of 12 becomes 21, so plates at 21 and -21
        // stand clear of each other.
        if (std::fabs(c) <= 5.0f) c = 0.0f;
        else if (std::fabs(c) < w / 2.0f) c = c > 0 ? w / 2.0f + 1.0f : -(w / 2.0f + 1.0f);
        int hit = -1;
        // Of several overlapping plates the one furthest from the centre counts, since the marker
        // moves outwards from it.
        for (int e = 0; e < t; ++e)
            if (std::fabs(c - placed[e].x) <= w && std::fabs(row + h / 2.0f - placed[e].y) <= h &&
                (hit < 0 || std::fabs(placed[e].x) > std::fabs(placed[hit].x)))
                hit = e;
        if (hit >= 0) {
            const f32 X = placed[hit].x, Y = placed[hit].y;
            // The 1 just gives a centred marker a sign, and so a side to move to.
            if (c == 0.0f) c = (m[t].coord < 53) == (side == 0) ? 1.0f : -1.0f;
            const f32 edge = dy != 0.0f ? p1.x + dx * (row - p1.y) / dy : p1.x;
            const f32 sign = c > 0 ? 1.0f : -1.0f, E = sign * edge;
            if ((c > 0 && E >= X + w) || (c < 0 && E <= X - w)) {
                c = X + sign * w;
            } else {
                // No room for a whole plate before the pitch's edge: the marker goes onto the edge
                // and into another row, below the hit plate for side 1 and above it for side 0.
                c = E;
                if (side == 1) {
                    row = Y + h;
                } else {
                    const f32 k = std::fabs(E - X) <= w / 2.0f ? 2.0f : 1.5f;
                    row = Y - k * h;
                    if (dy != 0.0f) c = E - sign * dx * k * h / dy;
                }
            }
        }
        m[t].column = c;
        m[t].row = row;
        // The stored y is the plate's centre, while row stays its top.
        placed[t] = {c, row + h / 2.0f};
    }
}

int ldpFormShown(int side, const u32* available, u32 count, u32 out[11]) {
    int n = 0;
    const u32 want = count < 11 ? count : 11;
    // Counting k upwards sorts the result and drops duplicates: {3, 0, 12, 1} gives 0, 1, 3,
    // reversed to 3, 1, 0 for side 1.
    for (u32 k = 0; k <= 10 && u32(n) < want; ++k)
        for (u32 i = 0; i < count; ++i)
            if (available[i] == k) {
                out[n++] = k;
                break;
            }
    if (side == 1)
        for (int a = 0, b = n - 1; a < b; ++a, --b) {
            const u32 t = out[a];
            out[a] = out[b];
            out[b] = t;
        }
    return n;
}
