// PTP bulk channel: one stream per member, one non-blocking call per frame.
#pragma once

#include "console/types.h"

struct AptConfig {
    u32 port;
    const u8* hostMac;
    const u8* memberMac[8];
    s32 memberCount;  // at most 8
    s32 ownNumber;    // 1-based
    s32 bufferSize;
    s32 backlog;
    s32 rexmtInterval;
    s32 rexmtCount;
};

void apt_init(const AptConfig* config);
int apt_listen_accept(int* count);
int apt_connect();
void apt_set_send(const void* data, int size);
void apt_set_recv(void* shared, void* const* perPeer, int size);
int apt_send();
int apt_recv(u32* bits);
void apt_close_peers(u32 mask);
void apt_close_all();
