/*
 * Sends and receives single datagrams over one ad hoc socket, which nloExchangeOpen has to create
 * first. A send hook replaces the socket for sending only.
 */
#include "overlays/netlib/netlib_exchange.h"

#include "console/netadhoc/netadhoc.h"
#include "net/adhoc_wrap.h"

#include <cstring>

namespace {
int gSocket = -1;
u16 gPort = 0;
std::function<int(const u8*, const u8*, int)> gHook;
constexpr u32 kBufferBytes = 8192;   // room for a few rounds of records from every member
}  // namespace

void nloExchangeSetSendHook(std::function<int(const u8*, const u8*, int)> hook) { gHook = std::move(hook); }

int nloExchangeOpen(u16 port) {
    // The wrappers carry the records over internet sockets in that mode, as the set-up's.
    if (gSocket > 0) pspcNetAdhocPdpDelete(gSocket, 0), gSocket = -1;
    if (!port) return 0;
    if (gHook) return 1;
    u8 mac[6];
    pspcOwnMac(mac);
    gSocket = pspcNetAdhocPdpCreate(mac, port, kBufferBytes, 0);
    gPort = port;
    // A failed create leaves a negative value in gSocket, which send and receive treat as closed.
    return gSocket;
}

int nloExchangeSend(const u8* mac, const void* data, int size) {
    if (!mac || !data || size <= 0) return -1;
    if (gHook) return gHook(mac, static_cast<const u8*>(data), size);
    if (gSocket <= 0 || !netadhoc::instanceOf(mac)) return -1;
    // gPort is the port this console opened, so the peer must have opened the same one.
    return sceSendTo(gSocket, mac, gPort, data, u32(size), 0, 1);
}

int nloExchangeRecv(u8* mac, void* buffer, int capacity) {
    if (gSocket <= 0 || !mac || !buffer || capacity <= 0) return -1;
    u16 port = 0;
    // Goes in as the buffer's capacity and comes back as the datagram's length.
    int size = capacity;
    if (pspcNetAdhocPdpRecv(gSocket, mac, &port, buffer, &size, 0, 1) < 0) return -1;
    return size;
}
