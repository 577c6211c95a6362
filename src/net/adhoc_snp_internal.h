// The own matching's entry points, called by the wrappers in emulation mode.
#pragma once

#include "net/adhoc_wrap.h"

namespace snp {
// Declares the matching calls: library-wide init and term, create with its settings and handler,
// and calls that take an int id first. Members are named by a MAC pointer, and extra data travels
// as a length and pointer pair.
int init();
int term();
int create(int mode, int maxMembers, u16 port, int rxBuffer, u32 helloUs, u32 keepAliveUs, int retries,
           u32 resendUs, SceNetAdhocMatchingHandler handler);
int start(int id, int priority, int stack, int optLen, const void* opt);
int stop(int id);
int remove(int id);
int selectTarget(int id, const u8* mac, int optLen, const void* opt);
int cancelTarget(int id, const u8* mac, int optLen, const void* opt);
int sendData(int id, const u8* mac, int len, const void* data);
int abortSendData(int id, const u8* mac);
int setHelloOpt(int id, int optLen, const void* opt);
int getMembers(int id, int* length, void* buffer);
}  // namespace snp
