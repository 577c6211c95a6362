// A small assembler for GE command lists, for fixtures and model data:
// state words, matrices, addressing (BASE, ORIGIN, OFFSET), bone slot calls.
#pragma once

#include "console/types.h"

#include <vector>

namespace geasm {

class GeAsm {
public:
    // The list will be placed at `addr` (a console address): ORIGIN-relative
    // and absolute forms are computed against it.
    explicit GeAsm(u32 addr) : addr_(addr) {}

    u32 addr() const { return addr_; }
    u32 here() const { return addr_ + u32(words_.size() * 4); }
    u32 sizeBytes() const { return u32(words_.size() * 4); }
    const std::vector<u32>& words() const { return words_; }

    void word(u32 cmd, u32 arg) { words_.push_back((cmd << 24) | (arg & 0xFFFFFF)); }
    void raw(u32 w) { words_.push_back(w); }
    void f(u32 cmd, float v);          // 24-bit float argument

    void nop() { word(0x00, 0); }
    void base(u32 address) { word(0x10, (address >> 8) & 0x0F0000); }
    void offset(u32 blockAddr) { word(0x13, blockAddr >> 8); }
    void origin();                     // OFFSET = the address of this word
    void jump(u32 arg) { word(0x08, arg); }
    void call(u32 arg) { word(0x0A, arg); }
    void ret() { word(0x0B, 0); }
    void end() { word(0x0C, 0); }
    void finish(u32 id = 0) { word(0x0F, id); }
    void finishEnd() { finish(); end(); }

    // Absolute addresses (OFFSET 0): BASE then the command.
    void absAddress(u32 cmd, u32 address);
    void vaddr(u32 address) { absAddress(0x01, address); }
    void iaddr(u32 address) { absAddress(0x02, address); }
    void callAbs(u32 address) { absAddress(0x0A, address); }
    void jumpAbs(u32 address) { absAddress(0x08, address); }
    // Addresses relative to the last origin(): BASE carries the upper bits of the difference.
    void relAddress(u32 cmd, u32 address);
    void vaddrRel(u32 address) { relAddress(0x01, address); }
    void iaddrRel(u32 address) { relAddress(0x02, address); }

    void vtype(u32 v) { word(0x12, v); }
    void prim(u32 type, u32 count) { word(0x04, (type << 16) | (count & 0xFFFF)); }
    void enable(u32 cmd, bool on) { word(cmd, on ? 1 : 0); }

    // Matrices in row-vector form, 4 rows x 3 columns (12 values) or 16 for the projection.
    void world(const float m[12]);
    void view(const float m[12]);
    void projection(const float m[16]);
    void boneMatrix(u32 index, const float m[12]);
    void bofs(u32 index) { word(0x2A, index * 12); }
    void boneValue(float v) { f(0x2B, v); }
    // A mesh list's bone step: select bone `index`, then call slot `slot` of the
    // bone block (slots are 64 bytes apart, relative to OFFSET).
    void boneCall(u32 index, u32 slot) { bofs(index); call(slot * 64); }

    // Writes the words into console memory at addr(); returns the byte size.
    u32 emit() const;

private:
    u32 addr_;
    u32 origin_ = 0;
    std::vector<u32> words_;
};

// One 64-byte bone slot as the renderer writes it: 12 BONE data words and RET.
void writeBoneSlot(u32 slotAddr, const float m[12]);

}  // namespace geasm
