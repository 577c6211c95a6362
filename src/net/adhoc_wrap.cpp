/*
 * Sends ad hoc network calls either to the system library or to a replacement, as two global
 * switches say. In internet mode the control calls map onto the access-point library, and datagram
 * sockets become UDP sockets held in gSlots under ids 8 to 15; with the matching switch set,
 * matching calls go to the snp engine. The switches are read again at each call, so an id made
 * under one setting must not be used under the other: set them before the Init calls and keep them
 * until after Term. Access-point events reach the stored handler only once pspcNetAdhocInit has
 * registered apHandler.
 */
#include "net/adhoc_wrap.h"

#include "console/log.h"
#include "console/netinet.h"
#include "net/adhoc_trace.h"

#include <arpa/inet.h>
#include "net/adhoc_snp_internal.h"

s32 pspcMatchingEmu = 0;
s32 pspcInetMode = 0;

namespace {
bool emu() { return pspcMatchingEmu != 0; }
}  // namespace

namespace {

// Internet mode: PDP over UDP sockets in slots 8..15, ad hoc control over the
// access-point control.
int gSlots[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
// Room for one handler only: a second pspcNetAdhocctlAddHandler replaces the first, and null means
// events are ignored.
SceNetAdhocctlHandler gInetHandler = nullptr;
void* gInetArg = nullptr;
int gApHandler = -1;

// Turns an access-point error into the ad hoc control code that the stored handler expects. A code
// not listed passes through unchanged.
s32 mapApError(s32 e) {
    switch (u32(e)) {
    case 0x80410A06: return s32(0x80410B03);
    case 0x80410A07: return s32(0x80410B0E);
    case 0x80410A09: return s32(0x80410B06);
    case 0x80410A0A: return s32(0x80410B0F);
    case 0x80410A0B: return s32(0x80410B05);
    case 0x80410A0D: return s32(0x80410B08);
    case 0x80410A0E: return s32(0x80410B13);
    case 0x80410A0F: return s32(0x80410B12);
    default: return e;
    }
}

// Translates access-point events into the handler's own numbers: 1 on reaching state 4, 0 with the
// mapped error, 2 on event 5. State 4 is tested first and is the same state that
// pspcNetAdhocctlGetState reports as 1, so the event and the polled state agree.
void apHandler(int, int newState, int event, int error, void*) {
    if (!gInetHandler) return;
    if (newState == 4) gInetHandler(1, 0, gInetArg);
    else if (newState == 0 && event == 6) gInetHandler(0, mapApError(error), gInetArg);
    else if (event == 5) gInetHandler(2, 0, gInetArg);
}

// Id 10 gives gSlots[2]. The answer is a pointer so that the delete can mark the slot free; an id
// out of range or a slot without a socket gives null.
int* inetSlot(int id) { return id >= 8 && id <= 15 && gSlots[id - 8] > 0 ? &gSlots[id - 8] : nullptr; }

// The port comes in host order and is swapped here, while the address bytes are copied as they
// stand, already in network order. A null ip leaves address 0, which binds to any local address.
SceNetInetSockaddrIn addrOf(const u8* ip, u16 port) {
    SceNetInetSockaddrIn a{16, 2, htons(port), 0, {}};
    if (ip) std::memcpy(&a.addr, ip, 4);
    return a;
}

// Opens a UDP socket in the first free slot and answers 8 plus the slot. The slot is written only
// after a successful bind, so a failed call closes its socket and leaves the slot free.
int inetPdpCreate(u16 port) {
    for (int i = 0; i < 8; ++i) {
        if (gSlots[i] > 0) continue;
        int s = sceNetInetSocket(2, 2, 0);
        if (s < 0) return SCE_NET_ADHOC_ERROR_INVALID_ADDR;
        if (port) {
            SceNetInetSockaddrIn a = addrOf(nullptr, port);
            if (sceNetInetBind(s, &a, 16) < 0) {
                adhocDbgTrace(1, "bind() port:[%d] failed[0x%08X].\n", port, sceNetInetGetErrno());
                sceNetInetClose(s);
                return SCE_NET_ADHOC_ERROR_PORT_IN_USE;
            }
            adhocDbgTrace(1, "bind() port:[%d] ok.\n", port);
        } else {
            int retry = 0;
            // Port 0 asks for any port: 1024 to 4999 are tried in turn and the first that binds is
            // taken. Storing it in port also marks success, since port is still 0 after the loop
            // if none was free.
            for (u16 p = 1024; p < 5000; ++p, ++retry) {
                SceNetInetSockaddrIn a = addrOf(nullptr, p);
                if (sceNetInetBind(s, &a, 16) == 0) {
                    adhocDbgTrace(1, "bind() used auto port:[%d]  retry: %d.\n", p, retry);
                    port = p;
                    break;
                }
            }
            if (!port) return sceNetInetClose(s), SCE_NET_ADHOC_ERROR_PORT_IN_USE;
        }
        gSlots[i] = s;
        return 8 + i;
    }
    return SCE_NET_ADHOC_ERROR_NOT_ENOUGH_SPACE;
}

}  // namespace

void pspcOwnMac(u8* mac) {
    if (pspcInetMode) {
        const u8 ip[6] = {127, 0, 0, u8(netadhoc::instance()), 0, 0};
        std::memcpy(mac, ip, 6);
    } else {
        sceNetGetLocalEtherAddr(mac);
    }
}

int pspcNetAdhocctlInit(int stack, int prio, const SceNetAdhocctlAdhocId* product) {
    return pspcInetMode ? 0 : sceNetAdhocctlInit(stack, prio, product);
}
int pspcNetAdhocctlTerm() { return pspcInetMode ? 0 : sceNetAdhocctlTerm(); }
int pspcNetAdhocctlConnect(const char* name) {
    if (!pspcInetMode) return sceNetAdhocctlConnect(name);
    return sceNetApctlConnect(1);  // the group name is kept; the access point is the network
}
int pspcNetAdhocctlDisconnect() { return pspcInetMode ? sceNetApctlDisconnect() : sceNetAdhocctlDisconnect(); }
int pspcNetAdhocctlGetState(int* state) {
    if (!pspcInetMode) return sceNetAdhocctlGetState(state);
    int ap = 0;
    int r = sceNetApctlGetState(&ap);
    // On a failed query the state still becomes 0, and the error itself is returned.
    if (state) *state = r >= 0 && ap == 4 ? 1 : 0;
    return r < 0 ? r : 0;
}
int pspcNetAdhocctlAddHandler(SceNetAdhocctlHandler h, void* arg) {
    if (!pspcInetMode) return sceNetAdhocctlAddHandler(h, arg);
    gInetHandler = h;
    gInetArg = arg;
    return 0;
}
int pspcNetAdhocctlDelHandler(int id) {
    if (!pspcInetMode) return sceNetAdhocctlDelHandler(id);
    // The argument may stay behind, as apHandler looks at the handler first and stops when it is
    // null.
    gInetHandler = nullptr;
    return 0;
}

int pspcNetAdhocInit() {
    netadhoc::setIpMacs(pspcInetMode != 0);
    if (!pspcInetMode) return sceNetAdhocInit();
    // A trial socket tells whether the internet library is already running; it is started only
    // when the socket can't be opened. The access-point library is likewise started only if it
    // reports that it is not initialised.
    int probe = sceNetInetSocket(2, 2, 0);
    if (probe < 0) sceNetInetInit();
    else sceNetInetClose(probe);
    int state;
    if (sceNetApctlGetState(&state) == SCE_NET_APCTL_ERROR_NOT_INITIALIZED) {
        int r = sceNetApctlInit(0x4000, 48);
        if (r < 0) return r;
    }
    gApHandler = sceNetApctlAddHandler(apHandler, nullptr);
    sceNetAdhocInit();  // PTP streams have no internet form here: they stay on the ad hoc library
    return 0;
}

// Takes the internet mode down from the top: sockets first, then the access-point handler, then
// the libraries under them. It only waits for the disconnection and does not ask for it, so
// without an earlier pspcNetAdhocctlDisconnect the wait may run its full length.
int pspcNetAdhocTerm() {
    if (!pspcInetMode) return sceNetAdhocTerm();
    for (int& s : gSlots)
        if (s > 0) sceNetInetClose(s), s = -1;
    // Waits for the disconnection, 3 s at most.
    int state = 0;
    // The wait ends early when the state reaches 0 or the query fails.
    for (int n = 0; n < 30 && sceNetApctlGetState(&state) >= 0 && state != 0; ++n) sceKernelDelayThread(100000);
    if (gApHandler >= 0) sceNetApctlDelHandler(gApHandler), gApHandler = -1;
    sceNetApctlTerm();
    sceNetInetTerm();
    sceNetAdhocTerm();
    return 0;
}

// The internet form uses the port alone; the MAC, buffer size and flags are dropped.
int pspcNetAdhocPdpCreate(const u8* mac, u16 port, u32 size, int flags) {
    return pspcInetMode ? inetPdpCreate(port) : sceNetAdhocPdpCreate(mac, port, size, flags);
}
int pspcNetAdhocPdpDelete(int id, int flags) {
    if (!pspcInetMode) return sceNetAdhocPdpDelete(id, flags);
    int* s = inetSlot(id);
    if (!s) return SCE_NET_ADHOC_ERROR_INVALID_SOCKET_ID;
    sceNetInetClose(*s);
    *s = -1;
    return 0;
}

// In internet mode the first four bytes of the MAC are the IPv4 address. A null MAC or six 0xFF
// bytes go to 255.255.255.255. The timeout and flags are not used there.
int sceSendTo(int id, const u8* mac, u16 port, const void* data, u32 size, u32 timeout, int flags) {
    if (!pspcInetMode) return sceNetAdhocPdpSend(id, mac, port, data, size, timeout, flags);
    int* s = inetSlot(id);
    if (!s) return SCE_NET_ADHOC_ERROR_INVALID_SOCKET_ID;
    if (!port) {
        adhocDbgPrint("sceSendTo() send to port 0!\n");
        return SCE_NET_ADHOC_ERROR_INVALID_PORT;
    }
    static const u8 kAll[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    static const u8 kBroadcast[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    bool all = !mac || std::memcmp(mac, kAll, 6) == 0;
    SceNetInetSockaddrIn to = addrOf(all ? kBroadcast : mac, port);
    int r = sceNetInetSendto(*s, data, size, 0, &to, 16);
    return r < 0 ? SCE_NET_ADHOC_ERROR_INVALID_ADDR : r;
}

// In internet mode *size holds the room in buf on entry and the received length on return; it is
// left alone on an error.
int pspcNetAdhocPdpRecv(int id, u8* mac, u16* port, void* buf, int* size, u32 timeout, int flags) {
    if (!pspcInetMode) return sceNetAdhocPdpRecv(id, mac, port, buf, size, timeout, flags);
    int* s = inetSlot(id);
    if (!s) return SCE_NET_ADHOC_ERROR_INVALID_SOCKET_ID;
    if (!size || *size < 0) return SCE_NET_ADHOC_ERROR_INVALID_ARG;
    SceNetInetSockaddrIn from{};
    u32 len = 16;
    int n = sceNetInetRecvfrom(*s, buf, u32(*size), 0, &from, &len);
    // An empty queue has its own code, so a caller that polls can tell it from a real failure.
    if (n < 0) return sceNetInetGetErrno() == SCE_NET_INET_EWOULDBLOCK ? SCE_NET_ADHOC_ERROR_WOULD_BLOCK : SCE_NET_ADHOC_ERROR_INVALID_ADDR;
    *size = n;
    // The address fills only four bytes, so all six are cleared first to keep the last two at
    // zero.
    if (mac) std::memset(mac, 0, 6), std::memcpy(mac, &from.addr, 4);
    if (port) *port = ntohs(from.port);
    return n;
}
int pspcNetAdhocGetPdpStat(int* size, SceNetAdhocPdpStat* stat) { return sceNetAdhocGetPdpStat(size, stat); }

int pspcNetAdhocMatchingInit(u32 pool) { return emu() ? snp::init() : sceNetAdhocMatchingInit(pool); }
int pspcNetAdhocMatchingTerm() { return emu() ? snp::term() : sceNetAdhocMatchingTerm(); }
int pspcNetAdhocMatchingCreate(int mode, int max, u16 port, int rx, u32 hello, u32 keep, int retries, u32 resend,
                               SceNetAdhocMatchingHandler h) {
    return emu() ? snp::create(mode, max, port, rx, hello, keep, retries, resend, h)
                 : sceNetAdhocMatchingCreate(mode, max, port, rx, hello, keep, retries, resend, h);
}
// The own engine takes no thread priorities or stack sizes, so those four arguments count only for
// the system library.
int pspcNetAdhocMatchingStart(int id, int evp, int evs, int inp, int ins, int optLen, const void* opt) {
    return emu() ? snp::start(id, evp, evs, optLen, opt) : sceNetAdhocMatchingStart(id, evp, evs, inp, ins, optLen, opt);
}
int pspcNetAdhocMatchingStop(int id) { return emu() ? snp::stop(id) : sceNetAdhocMatchingStop(id); }
int pspcNetAdhocMatchingDelete(int id) { return emu() ? snp::remove(id) : sceNetAdhocMatchingDelete(id); }
int pspcNetAdhocMatchingSelectTarget(int id, const u8* mac, int optLen, const void* opt) {
    return emu() ? snp::selectTarget(id, mac, optLen, opt) : sceNetAdhocMatchingSelectTarget(id, mac, optLen, opt);
}
int pspcNetAdhocMatchingCancelTarget(int id, const u8* mac) {
    return emu() ? snp::cancelTarget(id, mac, 0, nullptr) : sceNetAdhocMatchingCancelTarget(id, mac);
}
int pspcNetAdhocMatchingCancelTargetWithOpt(int id, const u8* mac, int optLen, const void* opt) {
    return emu() ? snp::cancelTarget(id, mac, optLen, opt) : sceNetAdhocMatchingCancelTargetWithOpt(id, mac, optLen, opt);
}
int pspcNetAdhocMatchingSendData(int id, const u8* mac, int len, const void* data) {
    return emu() ? snp::sendData(id, mac, len, data) : sceNetAdhocMatchingSendData(id, mac, len, data);
}
int pspcNetAdhocMatchingAbortSendData(int id, const u8* mac) {
    return emu() ? snp::abortSendData(id, mac) : sceNetAdhocMatchingAbortSendData(id, mac);
}
int pspcNetAdhocMatchingSetHelloOpt(int id, int optLen, const void* opt) {
    return emu() ? snp::setHelloOpt(id, optLen, opt) : sceNetAdhocMatchingSetHelloOpt(id, optLen, opt);
}
int pspcNetAdhocMatchingGetMembers(int id, int* length, void* buffer) {
    return emu() ? snp::getMembers(id, length, buffer) : sceNetAdhocMatchingGetMembers(id, length, buffer);
}

// For the own matching this is 1400 - 40 - 20 = 1340 bytes.
int pspcMatchingMaxData() { return emu() ? kSnpMaxPacket - kSnpHeader - kSnpCommand : netadhoc::kMaxPayload; }

// Converts milliseconds to the microseconds the kernel wants: -1 becomes 5000 ms, or 5,000,000 us.
// The thread must have ended before it can be deleted, hence the terminate when the wait fails.
int pspcDeleteThread(SceUID thread, int timeoutMs, const char*) {
    // A wait without limit would hang on a thread that never ends.
    SceUInt us = SceUInt((timeoutMs < 0 ? 5000 : timeoutMs) * 1000);
    int r = sceKernelWaitThreadEnd(thread, &us);
    if (r < 0) sceKernelTerminateThread(thread);
    return sceKernelDeleteThread(thread);
}
