// The mascot's models without a disc: its costume as a preloaded kit pack
// (the entry is ready the moment it is asked for), and its body (body file 0)
// and head (player model 1) handed to character 23's entries by their
// completions.
#pragma once

#include "character_samples.h"
#include "console/memory.h"
#include "mascot_samples.h"
#include "packed_writer.h"
#include "players/body_cache.h"
#include "players/kit_model_cache.h"
#include "players/model_data_cache.h"
#include "runtime/heap.h"

#include <cstring>
#include <vector>

namespace mascotrig {

inline u8* place(const std::vector<u8>& bytes) {
    u8* p = static_cast<u8*>(memAllocAny(u32(bytes.size())));
    if (p) std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

inline void packCostume() {
    const std::vector<u8> kit = packw::packZlib(chrw::mascotKitModelFile());
    std::vector<u32> pack(1 + kMascotKitModel + 1, 0);
    pack[0] = kMascotKitModel + 1;
    pack[1 + kMascotKitModel] = mem::addrOf(place(kit));
    const u8* b = reinterpret_cast<const u8*>(pack.data());
    chrKitModelSetPack(mem::addrOf(place(std::vector<u8>(b, b + pack.size() * 4))));
}

// 1 when character 23 had both entries to receive them.
inline bool bodyAndHeadArrive() {
    BodyEntry* body = chrBodyRef(23);
    PlayerModelEntry* head = chrModelDataRef(23);
    if (!body || !head) return false;
    const std::vector<u8> b = packw::packZlib(chrw::bodyFile(0x1195b));
    chrBodyFileDone(body, place(b), u32(b.size()), true);
    const std::vector<u8> h = packw::packZlib(chrw::headFile(0x12b92, true));
    chrModelDataRawDone(head, place(h), u32(h.size()), true);
    return body->state == 2 && head->state == 2;
}

inline void clear() { chrKitModelSetPack(0); }

}  // namespace mascotrig
