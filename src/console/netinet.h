// Internet sockets (UDP only) and the access-point control, on the loopback
// range: a socket bound to 0.0.0.0 takes 127.0.0.N, a broadcast goes to each
// of 127.0.0.1-8, and every other address is refused and logged.
#pragma once

#include "console/types.h"

enum : s32 {
    SCE_NET_APCTL_ERROR_NOT_INITIALIZED = s32(0x80410A0D),
    SCE_NET_APCTL_ERROR_ALREADY_INITIALIZED = s32(0x80410A01),
    SCE_NET_INET_EWOULDBLOCK = 11,
    SCE_NET_INET_EHOSTUNREACH = 113,
};

struct SceNetInetSockaddrIn {
    u8 len, family;
    u16 port;  // network order
    u32 addr;  // network order
    u8 zero[8];
};
static_assert(sizeof(SceNetInetSockaddrIn) == 16);

int sceNetInetInit();
int sceNetInetTerm();
int sceNetInetSocket(int domain, int type, int protocol);
int sceNetInetBind(int s, const SceNetInetSockaddrIn* addr, u32 len);
int sceNetInetSendto(int s, const void* data, u32 size, int flags, const SceNetInetSockaddrIn* to, u32 len);
int sceNetInetRecvfrom(int s, void* buffer, u32 size, int flags, SceNetInetSockaddrIn* from, u32* len);  // never waits
int sceNetInetClose(int s);
int sceNetInetGetErrno();

// Access-point control. States: 0 disconnected, 4 connected. Events to the
// handler: 1 connected, 5 disconnected, 6 error (with a 0x80410A0x code).
using SceNetApctlHandler = void (*)(int oldState, int newState, int event, int error, void* arg);
int sceNetApctlInit(int stackSize, int priority);
int sceNetApctlTerm();
int sceNetApctlConnect(int config);
int sceNetApctlDisconnect();
int sceNetApctlGetState(int* state);  // SCE_NET_APCTL_ERROR_NOT_INITIALIZED before init
int sceNetApctlAddHandler(SceNetApctlHandler handler, void* arg);
int sceNetApctlDelHandler(int id);

namespace netinet {
// Tests: an access-point error (state 0, event 6 with the code).
void injectError(s32 code);
void reset();
}  // namespace netinet
