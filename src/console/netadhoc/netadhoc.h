// Ad hoc networking between instances of the program on one machine.
//
// Instance N (1..8) has the MAC 02:00:00:00:00:0N and sends only from and to
// 127.0.0.1-8; a broadcast reaches each of the eight in turn. Without an
// instance no socket is opened. Control, matching and PDP events are queued
// and delivered on the thread that calls netadhoc::pump(), once a frame, so the
// handlers never race the code that polls their words.
#pragma once

#include "console/types.h"

#include <string>

enum : s32 {
    SCE_NET_ADHOC_ERROR_INVALID_SOCKET_ID = s32(0x80410701),
    SCE_NET_ADHOC_ERROR_INVALID_ADDR = s32(0x80410702),
    SCE_NET_ADHOC_ERROR_INVALID_PORT = s32(0x80410703),
    SCE_NET_ADHOC_ERROR_INVALID_DATALEN = s32(0x80410705),
    SCE_NET_ADHOC_ERROR_NOT_ENOUGH_SPACE = s32(0x80410706),
    SCE_NET_ADHOC_ERROR_SOCKET_ALERTED = s32(0x80410708),
    SCE_NET_ADHOC_ERROR_WOULD_BLOCK = s32(0x80410709),
    SCE_NET_ADHOC_ERROR_PORT_IN_USE = s32(0x8041070A),
    SCE_NET_ADHOC_ERROR_NOT_CONNECTED = s32(0x8041070B),
    SCE_NET_ADHOC_ERROR_DISCONNECTED = s32(0x8041070C),
    SCE_NET_ADHOC_ERROR_INVALID_ARG = s32(0x80410711),
    SCE_NET_ADHOC_ERROR_NOT_INITIALIZED = s32(0x80410712),
    SCE_NET_ADHOC_ERROR_ALREADY_INITIALIZED = s32(0x80410713),
    SCE_NET_ADHOCCTL_ERROR_WLAN_SWITCH_OFF = s32(0x80410B03),
    SCE_NET_ADHOCCTL_ERROR_NOT_INITIALIZED = s32(0x80410B08),
    SCE_NET_ADHOCCTL_ERROR_ALREADY_INITIALIZED = s32(0x80410B07),
    SCE_NET_ADHOCCTL_ERROR_HANDLER_MAX = s32(0x80410B12),
    SCE_NET_ADHOCMATCHING_ERROR_INVALID_ID = s32(0x80410807),
    SCE_NET_ADHOCMATCHING_ERROR_INVALID_ARG = s32(0x80410804),
    SCE_NET_ADHOCMATCHING_ERROR_ALREADY_RUNNING = s32(0x8041080A),
    SCE_NET_ADHOCMATCHING_ERROR_NOT_RUNNING = s32(0x8041080B),
    SCE_NET_ADHOCMATCHING_ERROR_UNKNOWN_TARGET = s32(0x8041080C),
    SCE_NET_ADHOCMATCHING_ERROR_TARGET_NOT_READY = s32(0x8041080D),
    SCE_NET_ADHOCMATCHING_ERROR_NOT_INITIALIZED = s32(0x80410813),
    SCE_NET_ADHOCMATCHING_ERROR_ALREADY_INITIALIZED = s32(0x80410812),
    SCE_NET_ADHOCMATCHING_ERROR_DATA_BUSY = s32(0x80410816),
    SCE_NET_ADHOCMATCHING_ERROR_NOT_ESTABLISHED = s32(0x80410817),
};

// sceNet
int sceNetInit(int poolSize, int calloutPriority, int calloutStack, int netintrPriority, int netintrStack);
int sceNetTerm();
int sceNetGetLocalEtherAddr(u8* mac);
int sceNetAdhocInit();
int sceNetAdhocTerm();

// Ad hoc control. Events: 0 error, 1 connected, 2 disconnected.
struct SceNetAdhocctlAdhocId {
    s32 type;
    char data[9];
    u8 padding[3];
};
using SceNetAdhocctlHandler = void (*)(int event, int error, void* arg);
int sceNetAdhocctlInit(int stackSize, int priority, const SceNetAdhocctlAdhocId* product);
int sceNetAdhocctlTerm();
int sceNetAdhocctlConnect(const char* groupName);  // asynchronous: the result comes as an event
int sceNetAdhocctlDisconnect();
int sceNetAdhocctlGetState(int* state);  // 0 disconnected, 1 connected
int sceNetAdhocctlAddHandler(SceNetAdhocctlHandler handler, void* arg);
int sceNetAdhocctlDelHandler(int id);

// PDP datagrams (UDP on the loopback range).
struct SceNetAdhocPdpStat {
    u32 next;  // 0 (a console address on the console)
    s32 id;
    u8 mac[6];
    u16 port;
    u32 rcvdData;
};
static_assert(sizeof(SceNetAdhocPdpStat) == 20);
int sceNetAdhocPdpCreate(const u8* mac, u16 port, u32 bufferSize, int flags);
int sceNetAdhocPdpDelete(int id, int flags);
int sceNetAdhocPdpSend(int id, const u8* mac, u16 port, const void* data, u32 size, u32 timeout, int flags);
int sceNetAdhocPdpRecv(int id, u8* mac, u16* port, void* buffer, int* size, u32 timeout, int flags);
int sceNetAdhocGetPdpStat(int* size, SceNetAdhocPdpStat* stat);

// PTP streams (TCP on the loopback range); every call here is non-blocking.
int sceNetAdhocPtpListen(const u8* mac, u16 port, u32 bufferSize, u32 rexmtInterval, int rexmtCount, int backlog,
                         int flags);
int sceNetAdhocPtpAccept(int id, u8* mac, u16* port, u32 timeout, int flags);
int sceNetAdhocPtpOpen(const u8* srcMac, u16 srcPort, const u8* dstMac, u16 dstPort, u32 bufferSize,
                       u32 rexmtInterval, int rexmtCount, int flags);
int sceNetAdhocPtpConnect(int id, u32 timeout, int flags);
int sceNetAdhocPtpSend(int id, const void* data, int* size, u32 timeout, int flags);
int sceNetAdhocPtpRecv(int id, void* buffer, int* size, u32 timeout, int flags);
int sceNetAdhocPtpClose(int id, int flags);

// Matching. Events: 1 hello, 2 request, 3 leave, 4 deny, 5 cancel, 6 accept,
// 7 established, 8 time-out, 9 error, 10 bye, 11 data, 12 data acknowledged,
// 13 data time-out. Every SendData ends in exactly one event 12 or 13.
using SceNetAdhocMatchingHandler = void (*)(int id, int event, u8* mac, int optLen, void* opt);
int sceNetAdhocMatchingInit(u32 poolSize);
int sceNetAdhocMatchingTerm();
int sceNetAdhocMatchingCreate(int mode, int maxMembers, u16 port, int rxBuffer, u32 helloUs, u32 keepAliveUs,
                              int retries, u32 resendUs, SceNetAdhocMatchingHandler handler);
int sceNetAdhocMatchingStart(int id, int evPriority, int evStack, int inPriority, int inStack, int optLen,
                             const void* opt);
int sceNetAdhocMatchingStop(int id);
int sceNetAdhocMatchingDelete(int id);
int sceNetAdhocMatchingSelectTarget(int id, const u8* mac, int optLen, const void* opt);
int sceNetAdhocMatchingCancelTarget(int id, const u8* mac);
int sceNetAdhocMatchingCancelTargetWithOpt(int id, const u8* mac, int optLen, const void* opt);
int sceNetAdhocMatchingSendData(int id, const u8* mac, int len, const void* data);
int sceNetAdhocMatchingAbortSendData(int id, const u8* mac);
int sceNetAdhocMatchingSetHelloOpt(int id, int optLen, const void* opt);
int sceNetAdhocMatchingGetMembers(int id, int* length, void* buffer);  // 12-byte entries, own MAC first

namespace netadhoc {

inline constexpr int kMaxPayload = 1512;  // what matching delivers whatever the receive buffer

// 1..8 makes this instance N; 0 none (no socket is opened). False for others.
bool configure(int instance);
int instance();
// Shifts every port this instance binds or sends to, so that runs side by
// side (parallel tests) never meet. Every instance of a run takes the same shift.
void setPortShift(u16 shift);
// The internet mode names consoles by IPv4 address: MACs then take the form
// 127.0.0.k and two zero bytes, and every MAC this stand-in reports does.
void setIpMacs(bool on);
// MAC of instance k (1..8) and the instance a MAC names (0 none).
void macOf(int k, u8* mac);
int instanceOf(const u8* mac);
// Refuses and logs an address outside 127.0.0.1-8 (host byte order).
bool allowed(u32 ip, const char* what);
// Polls every socket and delivers the queued events to their handlers.
void pump();
// Closes every socket and forgets every session (a new run, or the end).
void reset();

// Datagrams dropped by kind, for the logs.
struct Drops {
    u32 shortFrame = 0, badMagic = 0, otherGroup = 0, badLength = 0, badPeer = 0, refused = 0;
};
Drops drops();
std::string dropsText();

}  // namespace netadhoc
