#include "layout_writer.h"

#include "packed_writer.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace lytw {

namespace {

class Out {
public:
    std::vector<u8> b;
    u32 alloc(size_t n, u32 align = 4) {
        while (b.size() % align) b.push_back(0);
        const u32 at = u32(b.size());
        b.resize(b.size() + n, 0);
        return at;
    }
    void u8At(u32 at, u8 v) { b[at] = v; }
    void u16At(u32 at, u32 v) {
        b[at] = u8(v);
        b[at + 1] = u8(v >> 8);
    }
    void u32At(u32 at, u32 v) {
        for (int i = 0; i < 4; ++i) b[at + u32(i)] = u8(v >> (8 * i));
    }
    // {count, array}; returns the array's offset (0 when empty).
    u32 table(u32 at, size_t count) {
        u32At(at, u32(count));
        const u32 arr = count ? alloc(4 * count) : 0;
        u32At(at + 4, arr);
        return arr;
    }
    u32 names(u32 at, const std::vector<std::string>& names) {
        const u32 arr = table(at, names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            const u32 s = alloc(names[i].size() + 1, 1);
            memcpy(b.data() + s, names[i].c_str(), names[i].size());
            u32At(arr + u32(4 * i), s);
        }
        return arr;
    }
};

}  // namespace

Part quad(u8 slot, int x, int y, int w, int h, int u0, int v0, int u1, int v1) {
    Part p;
    p.texSlot = slot;
    p.x = s16(x * 16);
    p.y = s16(y * 16);
    const s16 W = s16(w * 16), H = s16(h * 16);
    p.verts = {{0, 0, 0, s16(u0), s16(v0)}, {W, 0, 0, s16(u1), s16(v0)}, {0, H, 0, s16(u0), s16(v1)},
               {W, H, 0, s16(u1), s16(v1)}};
    return p;
}

std::vector<u8> layoutFile(const Layout& l) {
    Out o;
    o.alloc(16);
    u32 tables[4];
    for (u32& t : tables) t = o.alloc(8);
    for (int i = 0; i < 4; ++i) o.u32At(u32(4 * i), tables[i]);
    o.names(tables[0], l.textures);
    const u32 sceneArr = o.table(tables[1], l.scenes.size());
    for (size_t i = 0; i < l.scenes.size(); ++i) {
        const Scene& s = l.scenes[i];
        const u32 at = o.alloc(24);
        o.u32At(sceneArr + u32(4 * i), at);
        o.u8At(at, u8(s.parts.size()));
        o.u8At(at + 1, u8(s.texts.size()));
        o.u8At(at + 2, u8(s.anchors.size()));
        o.u16At(at + 4, u16(s.x));
        o.u16At(at + 6, u16(s.y));
        o.u16At(at + 8, u16(s.z));
        const u32 parts = s.parts.empty() ? 0 : o.alloc(4 * s.parts.size());
        o.u32At(at + 12, parts);
        for (size_t p = 0; p < s.parts.size(); ++p) {
            const Part& part = s.parts[p];
            const u32 pa = o.alloc(28);
            o.u32At(parts + u32(4 * p), pa);
            o.u8At(pa + 1, part.backface);
            o.u8At(pa + 2, part.vertexColours ? 1 : 0);
            o.u8At(pa + 3, part.texSlot);
            o.u16At(pa + 4, u16(part.verts.size()));
            for (int c = 0; c < 4; ++c) o.u8At(pa + 6 + u32(c), part.colour[c]);
            o.u16At(pa + 10, u16(part.x));
            o.u16At(pa + 12, u16(part.y));
            o.u16At(pa + 14, u16(part.z));
            const size_t n = part.verts.size();
            if (!n) continue;
            const u32 pos = o.alloc(6 * n), uv = o.alloc(4 * n);
            for (size_t v = 0; v < n; ++v) {
                const Vertex& vx = part.verts[v];
                o.u16At(pos + u32(6 * v), u16(vx.x));
                o.u16At(pos + u32(6 * v + 2), u16(vx.y));
                o.u16At(pos + u32(6 * v + 4), u16(vx.z));
                o.u16At(uv + u32(4 * v), u16(vx.u));
                o.u16At(uv + u32(4 * v + 2), u16(vx.v));
            }
            o.u32At(pa + 16, pos);
            o.u32At(pa + 20, uv);
            if (part.vertexColours) {
                const u32 col = o.alloc(4 * n);
                for (size_t v = 0; v < n; ++v)
                    for (int c = 0; c < 4; ++c) o.u8At(col + u32(4 * v) + u32(c), part.verts[v].rgba[c]);
                o.u32At(pa + 24, col);
            }
        }
        const u32 texts = s.texts.empty() ? 0 : o.alloc(24 * s.texts.size());
        o.u32At(at + 16, texts);
        for (size_t t = 0; t < s.texts.size(); ++t) {
            const TextBox& tb = s.texts[t];
            const u32 ta = texts + u32(24 * t);
            o.u8At(ta + 1, tb.fontSlot);
            o.u8At(ta + 2, tb.flags);
            const s16 v[5] = {tb.x, tb.y, tb.z, tb.w, tb.h};
            for (int k = 0; k < 5; ++k) o.u16At(ta + 4 + u32(2 * k), u16(v[k]));
            o.u8At(ta + 14, tb.edgeMode);
            o.u8At(ta + 15, tb.colourIndex);
            o.u16At(ta + 16, tb.id);
            o.u32At(ta + 20, tb.msgId);
        }
        const u32 anchors = s.anchors.empty() ? 0 : o.alloc(14 * s.anchors.size(), 2);
        o.u32At(at + 20, anchors);
        for (size_t a = 0; a < s.anchors.size(); ++a) {
            const Anchor& an = s.anchors[a];
            const u32 aa = anchors + u32(14 * a);
            o.u16At(aa + 2, an.id);
            const s16 v[5] = {an.x, an.y, an.z, an.w, an.h};
            for (int k = 0; k < 5; ++k) o.u16At(aa + 4 + u32(2 * k), u16(v[k]));
        }
    }
    const u32 animArr = o.table(tables[2], l.anims.size());
    for (size_t i = 0; i < l.anims.size(); ++i) {
        const Anim& a = l.anims[i];
        const u32 at = o.alloc(12);
        o.u32At(animArr + u32(4 * i), at);
        o.u16At(at, u16(a.frames.size()));
        o.u8At(at + 2, a.endMode);
        const u32 frames = a.frames.empty() ? 0 : o.alloc(4 * a.frames.size());
        for (size_t f = 0; f < a.frames.size(); ++f) {
            o.u16At(frames + u32(4 * f), a.frames[f].scene);
            o.u16At(frames + u32(4 * f + 2), a.frames[f].duration);
        }
        o.u32At(at + 4, frames);
    }
    o.names(tables[3], l.fonts);
    o.alloc(0, 16);
    return o.b;
}

std::vector<u8> layoutGroupFile(const std::vector<std::vector<u8>>& members) {
    packw::RelocBlockWriter w(u32(members.size()));
    for (size_t i = 0; i < members.size(); ++i) {
        const auto packed = packw::packZlib(members[i]);
        w.add(u32(i), packed.data(), packed.size(), 16);
    }
    return w.finish();
}

std::vector<std::vector<u8>> layoutsFromText(const std::string& text, std::string* error) {
    std::vector<std::vector<u8>> out;
    std::istringstream in(text);
    std::string line;
    Layout cur;
    bool open = false;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return std::vector<std::vector<u8>>{};
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto h = line.find('#'); h != std::string::npos) line.resize(h);
        std::istringstream ls(line);
        std::string word;
        if (!(ls >> word)) continue;
        auto nums = [&](std::vector<long>& v, size_t least) {
            long n;
            while (ls >> n) v.push_back(n);
            return v.size() >= least;
        };
        std::vector<long> v;
        if (word == "layout") {
            if (open) return fail("layout inside a layout");
            cur = {};
            open = true;
            continue;
        }
        if (!open) return fail("outside a layout");
        if (word == "end") {
            out.push_back(layoutFile(cur));
            open = false;
        } else if (word == "texture" || word == "font") {
            std::string name;
            if (!(ls >> name)) return fail("name missing");
            (word == "texture" ? cur.textures : cur.fonts).push_back(name);
        } else if (word == "scene") {
            if (!nums(v, 3)) return fail("scene X Y Z");
            Scene s;
            s.x = s16(v[0] * 16);
            s.y = s16(v[1] * 16);
            s.z = s16(v[2]);
            cur.scenes.push_back(s);
        } else if (cur.scenes.empty() && (word == "quad" || word == "text" || word == "anchor")) {
            return fail("no scene yet");
        } else if (word == "quad") {
            if (!nums(v, 5)) return fail("quad SLOT X Y W H");
            if (v.size() >= 9) cur.scenes.back().parts.push_back(quad(u8(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]),
                                                                      int(v[5]), int(v[6]), int(v[7]), int(v[8])));
            else cur.scenes.back().parts.push_back(quad(u8(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4])));
        } else if (word == "text") {
            if (!nums(v, 6)) return fail("text ID FONTSLOT X Y W H");
            TextBox t;
            t.id = u16(v[0]);
            t.fontSlot = u8(v[1]);
            t.x = s16(v[2] * 16);
            t.y = s16(v[3] * 16);
            t.w = s16(v[4] * 16);
            t.h = s16(v[5] * 16);
            if (v.size() > 6) t.msgId = u32(v[6]);
            if (v.size() > 7) t.flags = u8(v[7]);
            cur.scenes.back().texts.push_back(t);
        } else if (word == "anchor") {
            if (!nums(v, 5)) return fail("anchor ID X Y W H");
            cur.scenes.back().anchors.push_back(
                {u16(v[0]), s16(v[1] * 16), s16(v[2] * 16), 0, s16(v[3] * 16), s16(v[4] * 16)});
        } else if (word == "anim") {
            Anim a;
            long mode;
            if (!(ls >> mode)) return fail("anim ENDMODE SCENE:TICKS ...");
            a.endMode = u8(mode);
            std::string f;
            while (ls >> f) {
                unsigned scene = 0, ticks = 0;
                if (sscanf(f.c_str(), "%u:%u", &scene, &ticks) != 2 || scene >= cur.scenes.size())
                    return fail("bad frame " + f);
                a.frames.push_back({u16(scene), u16(ticks)});
            }
            cur.anims.push_back(a);
        } else {
            return fail("unknown word " + word);
        }
    }
    if (open) return fail("layout not ended");
    return out;
}

std::vector<u8> layoutGroupFromText(const std::string& text, std::string* error) {
    const auto members = layoutsFromText(text, error);
    if (members.empty()) return {};
    return layoutGroupFile(members);
}

std::vector<u8> spriteAnimFile(const SprAnimSpec& spec) {
    Out o;
    o.alloc(8);
    const u32 tt = o.alloc(8), at = o.alloc(8);
    o.u32At(0, tt);
    o.u32At(4, at);
    o.names(tt, spec.textures);
    const u32 arr = o.table(at, spec.anims.size());
    static constexpr u32 kSize[3] = {46, 30, 14};
    for (size_t i = 0; i < spec.anims.size(); ++i) {
        const SprAnim& a = spec.anims[i];
        const u32 rec = o.alloc(16);
        o.u32At(arr + u32(4 * i), rec);
        for (int k = 0; k < 3; ++k) {
            o.u8At(rec + u32(k), u8(a.keys[k].size()));
            const u32 keys = a.keys[k].empty() ? 0 : o.alloc(kSize[k] * a.keys[k].size(), 2);
            o.u32At(rec + 4 + u32(4 * k), keys);
            for (size_t n = 0; n < a.keys[k].size(); ++n) {
                const SprKey& key = a.keys[k][n];
                const u32 ka = keys + kSize[k] * u32(n);
                if (k == 0) o.u8At(ka + 1, key.texSlot);
                const s16 v[5] = {key.x, key.y, key.z, key.w, key.h};
                for (int j = 0; j < 5; ++j) o.u16At(ka + 4 + u32(2 * j), u16(v[j]));
                if (k == 0)
                    for (int c = 0; c < 4; ++c) {
                        o.u16At(ka + 14 + u32(4 * c), u16(key.uv[c][0]));
                        o.u16At(ka + 16 + u32(4 * c), u16(key.uv[c][1]));
                    }
                const u32 col = k == 0 ? 30 : k == 1 ? 14 : 0;
                if (col)
                    for (int c = 0; c < 4; ++c)
                        for (int j = 0; j < 4; ++j) o.u8At(ka + col + u32(4 * c + j), key.colours[c][j]);
            }
        }
    }
    o.alloc(0, 16);
    return o.b;
}

}  // namespace lytw
