// Host stand-ins for the overlay programs.
//
// A stand-in image is an ordinary overlay image whose first part (the text)
// names the stand-in and holds one 4-byte slot per function, so that every
// entry point and initialiser has a code address inside its area:
//
//   text +0x00  "QSTI"
//   text +0x04  u32 slot count N
//   text +0x08  char name[24], zero-padded
//   text +0x20  N slots (slot i holds i)
//   then        the initialiser table: one slot address per initialiser
//
// The second part is the stand-in's data, and its mutable state lives in the
// data and zero-initialised parts, never in host statics: clearing, reloading
// and parking the area act on it as on the console.
#pragma once

#include "console/codemap.h"
#include "console/types.h"

#include <iterator>
#include <typeinfo>

inline constexpr u32 kStiTextHeader = 0x20;
inline constexpr u32 kStiNameSize = 24;

struct StandInFn {
    const char* name;
    codemap::AnyFn fn;
    const std::type_info* sig;
};

#define STI_FN(f) StandInFn{#f, reinterpret_cast<codemap::AnyFn>(&f), &typeid(decltype(f))}

struct StandIn {
    const char* name;          // as written in the text part
    s32 overlay;               // overlay number
    s32 area;                  // its area
    const StandInFn* fns;      // every function; images of one family share the list
    u32 fnCount;
    const u8* initSlots;       // slots of the initialisers, in table order
    u32 initCount;
    u32 dataSize;              // second part
    u32 zeroSize;              // zero-initialised part
    void (*fillData)(u8* data, u32 dataAddr);  // initial contents of the data part; may be null
};

// Every stand-in, for the image writer and the binder.
const StandIn* const* stiAll(u32* count);
const StandIn* stiFind(const char* name);
const StandIn* stiForOverlay(s32 overlay);

// Binding, driven by the overlay manager.
void stiBindArea(s32 area);    // binds the stand-in the area's image names, if any
void stiUnbindArea(s32 area);  // forgets it and its code addresses
void stiUnbindAll();
const StandIn* stiBound(s32 area);

// Code address of function i of the stand-in bound to an area at base.
inline u32 stiSlotAddr(u32 areaBase, u32 i) { return areaBase + 0x40 + kStiTextHeader + 4 * i; }
u32 stiTextSize(const StandIn& s);

// The calling rule: the data part of the stand-in of family `fns` when it is
// bound to `area` and the area is ready; otherwise logs "entry: not resident"
// and gives null.
u8* stiLive(s32 area, const StandInFn* fns, const char* entry);

template <typename T>
T* stiState(s32 area, const StandInFn* fns, const char* entry) {
    return reinterpret_cast<T*>(stiLive(area, fns, entry));
}
