/*
 * Maps console code addresses to host functions together with their signatures, so a stored
 * address can be called with its type checked. Registration fills an ordered table that lookups
 * search; resident functions get addresses handed out from a reserved range. One lock guards both
 * tables and is released before a found function is returned, so that function may register
 * others.
 */
#include "console/codemap.h"

#include "console/log.h"
#include "console/memory.h"

#include <map>
#include <mutex>
#include <typeindex>

namespace codemap {
namespace {

struct Entry {
    AnyFn fn;
    std::type_index sig;
};

std::mutex gLock;
// Built on first use, so registering during static initialisation works.
std::map<u32, Entry>& table() {
    static std::map<u32, Entry> t;
    return t;
}
std::map<AnyFn, u32>& residentTable() {
    static std::map<AnyFn, u32> t;
    return t;
}
u32 gResidentNext = mem::kResidentTextBase;

}  // namespace

bool registerRaw(u32 addr, AnyFn fn, const std::type_info& sig) {
    if (addr == 0 || fn == nullptr || !mem::contains(addr, 4)) return false;
    std::lock_guard lock(gLock);
    table().insert_or_assign(addr, Entry{fn, std::type_index(sig)});
    return true;
}

void unregisterRange(u32 lo, u32 hi) {
    std::lock_guard lock(gLock);
    auto& t = table();
    // Half-open: clearing 0x1000 to 0x1008 drops 0x1004 but keeps 0x1008.
    t.erase(t.lower_bound(lo), t.lower_bound(hi));
}

AnyFn lookupRaw(u32 addr, const std::type_info& sig) {
    std::lock_guard lock(gLock);
    auto& t = table();
    auto it = t.find(addr);
    if (it == t.end()) {
        // Address 0 gives null without a log line.
        if (addr != 0) logf("codemap: call to unregistered address 0x%08x", addr);
        return nullptr;
    }
    if (it->second.sig != std::type_index(sig)) {
        logf("codemap: call to 0x%08x with the wrong signature", addr);
        return nullptr;
    }
    return it->second.fn;
}

bool isRegistered(u32 addr) {
    std::lock_guard lock(gLock);
    return table().count(addr) != 0;
}

bool isRegisteredAs(u32 addr, const std::type_info& sig) {
    std::lock_guard lock(gLock);
    auto it = table().find(addr);
    return it != table().end() && it->second.sig == std::type_index(sig);
}

u32 residentRaw(AnyFn fn, const std::type_info& sig) {
    u32 addr;
    {
        std::lock_guard lock(gLock);
        auto& r = residentTable();
        auto it = r.find(fn);
        if (it != r.end()) return it->second;
        // The range is used up: 0 is returned, an address registerRaw refuses.
        if (gResidentNext + 4 > mem::kResidentTextEnd) return 0;
        addr = gResidentNext;
        gResidentNext += 4;
        r.emplace(fn, addr);
    }
    // Called after the lock is released, because registerRaw takes it again.
    registerRaw(addr, fn, sig);
    return addr;
}

}  // namespace codemap
