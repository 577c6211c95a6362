// Wrappers over the ad hoc libraries. With both switches 0 every call goes to
// the system library; with pspcMatchingEmu set the matching calls run the own
// "snp" matching over a PDP socket (adhoc_snp.cpp).
#pragma once

#include "console/netadhoc/netadhoc.h"
#include "console/kernel.h"

#include <functional>

extern s32 pspcMatchingEmu;  // 0 system; 1 own, hellos to known peers; 2 own, hellos broadcast
extern s32 pspcInetMode;     // 0 ad hoc sockets; non-zero internet sockets

int pspcNetAdhocctlInit(int stackSize, int priority, const SceNetAdhocctlAdhocId* product);
int pspcNetAdhocctlTerm();
int pspcNetAdhocctlConnect(const char* groupName);
int pspcNetAdhocctlDisconnect();
int pspcNetAdhocctlGetState(int* state);
int pspcNetAdhocctlAddHandler(SceNetAdhocctlHandler handler, void* arg);
int pspcNetAdhocctlDelHandler(int id);
int pspcNetAdhocInit();
int pspcNetAdhocTerm();
int pspcNetAdhocPdpCreate(const u8* mac, u16 port, u32 bufferSize, int flags);
int pspcNetAdhocPdpDelete(int id, int flags);
int sceSendTo(int id, const u8* mac, u16 port, const void* data, u32 size, u32 timeout, int flags);
int pspcNetAdhocPdpRecv(int id, u8* mac, u16* port, void* buffer, int* size, u32 timeout, int flags);
int pspcNetAdhocGetPdpStat(int* size, SceNetAdhocPdpStat* stat);
int pspcNetAdhocMatchingInit(u32 poolSize);
int pspcNetAdhocMatchingTerm();
int pspcNetAdhocMatchingCreate(int mode, int maxMembers, u16 port, int rxBuffer, u32 helloUs, u32 keepAliveUs,
                               int retries, u32 resendUs, SceNetAdhocMatchingHandler handler);
int pspcNetAdhocMatchingStart(int id, int evPriority, int evStack, int inPriority, int inStack, int optLen,
                              const void* opt);
int pspcNetAdhocMatchingStop(int id);
int pspcNetAdhocMatchingDelete(int id);
int pspcNetAdhocMatchingSelectTarget(int id, const u8* mac, int optLen, const void* opt);
int pspcNetAdhocMatchingCancelTarget(int id, const u8* mac);
int pspcNetAdhocMatchingCancelTargetWithOpt(int id, const u8* mac, int optLen, const void* opt);
int pspcNetAdhocMatchingSendData(int id, const u8* mac, int len, const void* data);
int pspcNetAdhocMatchingAbortSendData(int id, const u8* mac);
int pspcNetAdhocMatchingSetHelloOpt(int id, int optLen, const void* opt);
int pspcNetAdhocMatchingGetMembers(int id, int* length, void* buffer);
// Waits for a thread's end (ms; -1 waits up to 5 s), terminates it when that
// fails, deletes it.
int pspcDeleteThread(SceUID thread, int timeoutMs, const char* name);

// This console's MAC as the peers see it: in the internet mode its IPv4
// address and two zero bytes.
void pspcOwnMac(u8* mac);
// The largest data a SendData carries on the current path.
int pspcMatchingMaxData();

// Own matching ("snp"): the packet and the engine, open for tests.
inline constexpr u32 kSnpMagic = 0x00504E53;
inline constexpr int kSnpHeader = 40, kSnpCommand = 20, kSnpMaxPacket = 1400;
inline constexpr s32 kSnpId = 273;
enum SnpCmd : u32 {
    SNP_HELLO = 0x54535301, SNP_SELECT, SNP_SELECT_ACK, SNP_CANCEL, SNP_CANCEL_ACK, SNP_DATA, SNP_DATA_ACK, SNP_BYE,
    SNP_BYE_ACK, SNP_KEEPALIVE, SNP_KEEPALIVE_ACK,
};
enum AmcState : u16 {
    AMC_IDLE = 1, AMC_REQUEST_SENT = 2, AMC_REQUEST_COMMIT_END = 3, AMC_REQUEST_OBTAIN = 4, AMC_CANCEL_SENT_3 = 5,
    AMC_ACCEPT_SENT = 7, AMC_CANCEL_SENT_4 = 8, AMC_ESTABLISHED = 11, AMC_CANCEL_SENT_11 = 12,
};
int snpMakePacket(u8* packet, const u8* srcMac, const u8* dstMac, const u8* command, int commandLen, const u8* data,
                  int dataLen);
namespace snp {
// Tests drive the engine by hand: no thread, their own clock and wire.
using Wire = std::function<void(const u8* mac, u16 port, const u8* data, int size)>;
void setManual(bool manual, Wire wire);
void setClock(std::function<u64()> clock);
void receive(const u8* fromMac, const u8* packet, int size);  // one received packet
void tick();                                                  // the 500 ms step and the hello
int peerState(const u8* mac);                                 // 0 when not in the table
u32 dropped();                                                // bad packets dropped
}  // namespace snp
