/*
 * Turns a scene file's bytes into a short text listing or a reason for refusal. The bytes are
 * copied to heap 5, tried first as one packed file and otherwise read as a container whose offsets
 * count from byte 32. What expands as a table is described by counting its entries as textures,
 * models or neither, and each block is freed before the next member. Success writes only out,
 * failure only why.
 */
#include "stadium_info.h"

#include "console/memory.h"
#include "gfx3d/model_data.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"
#include "stadium/scene_blocks.h"

#include <cstdio>
#include <cstring>

namespace {

std::string fmt(const char* f, auto... a) {
    char b[256];
    std::snprintf(b, sizeof b, f, a...);
    return b;
}

bool isTexture(const SceneBlock& e) {
    return e.size >= sizeof(TexImage) && txmCheckImage(reinterpret_cast<const TexImage*>(e.p), e.size);
}

// What a relocated member holds, by its entries.
std::string describe(const SceneBlock& b) {
    const u32 n = stsTableCount(b);
    if (!n) return fmt("%u bytes of data", b.size);
    u32 tex = 0, models = 0, present = 0;
    std::string ids;
    for (u32 i = 0; i < n; ++i) {
        const SceneBlock e = stsTableEntry(b, i);
        if (!e) continue;
        ++present;
        if (isTexture(e)) {
            ++tex;
            ids += fmt(" %u", reinterpret_cast<const TexImage*>(e.p)->id);
        } else if (mdlCheckBlock(e.p, e.size) == 1) {
            ++models;
        }
    }
    // A block is named a set only when every present entry is of that kind: 5 textures beside 1
    // model fall through to the plain table line, as does a table with nothing present.
    if (tex && tex == present) return fmt("texture set of %u:%s", tex, ids.c_str());
    if (models && models == present) return fmt("model table of %u entries, %u models", n, models);
    return fmt("table of %u entries, %u present", n, present);
}

}  // namespace

bool stadiumInfo(const std::vector<u8>& file, std::string* out, std::string* why) {
    // Memory is set up only when heap 5 is absent, so a caller's existing heaps are not reset.
    if (!memHeapExists(5)) {
        mem::init();
        mem::reset();
        memInit();
        memCreateHeap(5, 0x09000000, 0x09E00000);
    }
    memSetCurrentHeap(5);
    // The member count and the table offset are read from bytes 32 to 39, hence 40 bytes at least.
    if (file.size() < 40) {
        *why = "too short for a scene file";
        return false;
    }
    auto* raw = static_cast<u8*>(memAlloc(5, u32(file.size())));
    if (!raw) {
        *why = "larger than the scene heap";
        return false;
    }
    std::memcpy(raw, file.data(), file.size());
    const u32 size = u32(file.size());
    std::string text;
    bool ok = true;
    const auto* h = reinterpret_cast<const PackedHeader*>(raw);
    if (packCheck(h, size) && h->storedSize + kPackedHeaderSize == size) {
        SceneBlock b = stsExpandPacked(raw, size, true);
        if (!b) {
            *why = "packed texture file does not expand";
            ok = false;
        } else {
            text = "packed file: " + describe(b) + "\n";
            stsFreeBlock(b);
        }
    } else {
        const s32 count = s32(rdU32(raw + 32));
        const u32 table = rdU32(raw + 36);
        // The sum is taken in 64 bits, so that a huge table offset cannot wrap round and pass.
        if (count <= 0 || count > 64 || u64(table) + 4ull * u64(count) > size - 32) {
            *why = "the member table lies outside the file";
            ok = false;
        } else {
            text = fmt("scene container: %d members\n", count);
            for (s32 i = 0; i < count && ok; ++i) {
                const u32 off = rdU32(raw + 32 + table + 4 * u32(i));
                if (!off) {
                    text += fmt("  member %d: none\n", i);
                    continue;
                }
                // off is tested first, since size - 32 - off would wrap for a larger one.
                if (off >= size - 32 || !packCheck(reinterpret_cast<const PackedHeader*>(raw + 32 + off), size - 32 - off)) {
                    *why = fmt("member %d lies outside the file", i);
                    ok = false;
                    break;
                }
                SceneBlock b = stsExpandMember(raw, size, u32(i), true);
                SceneBlock plain = b ? SceneBlock{} : stsExpandMember(raw, size, u32(i), false);
                if (!b && !plain) {
                    *why = fmt("member %d does not expand", i);
                    ok = false;
                    break;
                }
                text += fmt("  member %d: ", i) + (b ? describe(b) : fmt("%u bytes, not a table", plain.size)) + "\n";
                stsFreeBlock(b);
                stsFreeBlock(plain);
            }
        }
    }
    memFree(raw);
    if (ok) *out = text;
    return ok;
}
