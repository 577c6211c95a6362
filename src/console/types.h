// Fixed-width types and the 32-bit console pointer used by every fixed-layout record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using s64 = std::int64_t;
using f32 = float;
using f64 = double;

static_assert(sizeof(f32) == 4 && sizeof(f64) == 8);

// A console address held in 4 bytes. It may only point into console memory
// (see console/memory.h); host pointers never go in here.
template <typename T>
struct Ptr32 {
    u32 addr;

    T* get() const { return reinterpret_cast<T*>(static_cast<std::uintptr_t>(addr)); }
    void set(const T* p) { addr = static_cast<u32>(reinterpret_cast<std::uintptr_t>(p)); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return addr != 0; }
    bool isNull() const { return addr == 0; }
};
static_assert(sizeof(Ptr32<int>) == 4);
static_assert(std::is_trivially_copyable_v<Ptr32<int>>);

// 32-bit wrapping arithmetic where the program relies on overflow.
constexpr s32 wrapAdd(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) + static_cast<u32>(b)); }
constexpr s32 wrapSub(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) - static_cast<u32>(b)); }
constexpr s32 wrapMul(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) * static_cast<u32>(b)); }

// Little-endian loads and stores on unaligned bytes (file data).
inline u16 rdU16(const void* p) { u16 v; std::memcpy(&v, p, 2); return v; }
inline u32 rdU32(const void* p) { u32 v; std::memcpy(&v, p, 4); return v; }
inline f32 rdF32(const void* p) { f32 v; std::memcpy(&v, p, 4); return v; }
inline void wrU16(void* p, u16 v) { std::memcpy(p, &v, 2); }
inline void wrU32(void* p, u32 v) { std::memcpy(p, &v, 4); }
// Big-endian forms, for the archive tables.
inline u16 rdBe16(const void* p) { auto b = static_cast<const u8*>(p); return u16(b[0] << 8 | b[1]); }
inline u32 rdBe32(const void* p) { auto b = static_cast<const u8*>(p); return u32(b[0]) << 24 | u32(b[1]) << 16 | u32(b[2]) << 8 | b[3]; }
inline u64 rdBe64(const void* p) { auto b = static_cast<const u8*>(p); return u64(rdBe32(b)) << 32 | rdBe32(b + 4); }
