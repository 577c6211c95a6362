// Functions registered at code addresses. A function address stored in console
// memory (an overlay's initialiser table, a handler field an overlay reads) is
// one of these; a call through it dispatches to the registered host function.
#pragma once

#include "console/types.h"

#include <typeinfo>

namespace codemap {

using AnyFn = void (*)();

// Registers fn at addr with its signature; replaces what was there. Returns false
// for address 0 or an address outside console memory.
bool registerRaw(u32 addr, AnyFn fn, const std::type_info& sig);
// Forgets every registration in [lo, hi), as when an overlay area is cleared.
void unregisterRange(u32 lo, u32 hi);
// The function at addr when its signature is sig, else null.
AnyFn lookupRaw(u32 addr, const std::type_info& sig);
bool isRegistered(u32 addr);
// True when addr holds a function of signature sig; logs nothing, so a caller
// may sort mixed nodes by kind before calling any of them.
bool isRegisteredAs(u32 addr, const std::type_info& sig);

template <typename Sig>
bool add(u32 addr, Sig* fn) { return registerRaw(addr, reinterpret_cast<AnyFn>(fn), typeid(Sig)); }

template <typename Sig>
bool is(u32 addr) { return isRegisteredAs(addr, typeid(Sig)); }

template <typename Sig>
Sig* lookup(u32 addr) { return reinterpret_cast<Sig*>(lookupRaw(addr, typeid(Sig))); }

// A code address in the resident program's text range for a resident function
// (the same function always gets the same address).
u32 residentRaw(AnyFn fn, const std::type_info& sig);
template <typename Sig>
u32 resident(Sig* fn) { return residentRaw(reinterpret_cast<AnyFn>(fn), typeid(Sig)); }

// Calls the function at addr. An unregistered address or a wrong signature is
// logged and gives R{} (the neutral value), never a jump into nowhere.
template <typename R, typename... Args>
R call(u32 addr, Args... args) {
    using Sig = R(Args...);
    if (Sig* f = lookup<Sig>(addr)) return f(args...);
    if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace codemap
