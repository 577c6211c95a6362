// Little-endian byte builder for animation block fixtures laid out by hand.
#pragma once

#include <cstring>
#include <vector>

#include "console/types.h"

// Builds a block front to back, lowest byte first on any host, through chained appends; a float
// goes in as its raw bits.
struct AnimBytes {
    std::vector<u8> b;
    AnimBytes& u32v(u32 v) {
        for (int i = 0; i < 4; ++i) b.push_back(u8(v >> (8 * i)));
        return *this;
    }
    AnimBytes& u16v(u32 v) {
        b.push_back(u8(v));
        b.push_back(u8(v >> 8));
        return *this;
    }
    AnimBytes& f32v(f32 f) {
        u32 v;
        std::memcpy(&v, &f, 4);
        return u32v(v);
    }
    AnimBytes& u8v(u8 v) {
        b.push_back(v);
        return *this;
    }
    u32 size() const { return u32(b.size()); }
    // Overwrites four bytes already appended, for an offset known only once later data is placed.
    void put32(u32 at, u32 v) {
        for (int i = 0; i < 4; ++i) b[at + i] = u8(v >> (8 * i));
    }
};
