/*
 * Collects command words in a vector whose length gives the next word's address, so origin() must
 * precede the relative addresses measured from it, and none of the list reaches console memory
 * until emit runs.
 */
#include "ge_asm.h"

#include "console/memory.h"

#include <cstring>

namespace geasm {
namespace {
// 1.0f is 0x3F800000 and becomes 0x3F8000, losing the low eight mantissa bits.
u32 f24(float v) {
    u32 b;
    std::memcpy(&b, &v, 4);
    return b >> 8;
}
}  // namespace

void GeAsm::f(u32 cmd, float v) { word(cmd, f24(v)); }

void GeAsm::origin() {
    origin_ = here();
    word(0x14, 0);
}

void GeAsm::absAddress(u32 cmd, u32 address) {
    base(address);
    word(cmd, address & 0xFFFFFF);
}

// A difference of 0x01234560 puts 0x010000 in the BASE word and 0x234560 in the command, so the
// two words must stay together in this order.
void GeAsm::relAddress(u32 cmd, u32 address) {
    const u32 d = (address - origin_) & 0x0FFFFFFF;
    word(0x10, (d >> 8) & 0x0F0000);
    word(cmd, d & 0xFFFFFF);
}

void GeAsm::world(const float m[12]) {
    word(0x3A, 0);
    for (int i = 0; i < 12; ++i) f(0x3B, m[i]);
}

void GeAsm::view(const float m[12]) {
    word(0x3C, 0);
    for (int i = 0; i < 12; ++i) f(0x3D, m[i]);
}

void GeAsm::projection(const float m[16]) {
    word(0x3E, 0);
    for (int i = 0; i < 16; ++i) f(0x3F, m[i]);
}

void GeAsm::boneMatrix(u32 index, const float m[12]) {
    bofs(index);
    for (int i = 0; i < 12; ++i) boneValue(m[i]);
}

u32 GeAsm::emit() const {
    for (size_t i = 0; i < words_.size(); ++i) wrU32(mem::ptr<u8>(addr_ + u32(i * 4)), words_[i]);
    return sizeBytes();
}

void writeBoneSlot(u32 slotAddr, const float m[12]) {
    for (int i = 0; i < 12; ++i) wrU32(mem::ptr<u8>(slotAddr + u32(i * 4)), (0x2Bu << 24) | f24(m[i]));
    wrU32(mem::ptr<u8>(slotAddr + 48), 0x0B000000u);
}

}  // namespace geasm
