#include "net/adhoc_wrap.h"

#include "console/log.h"
#include "net/adhoc_snp_internal.h"

s32 pspcMatchingEmu = 0;
s32 pspcInetMode = 0;

namespace {
bool emu() { return pspcMatchingEmu != 0; }
}  // namespace

int pspcNetAdhocctlInit(int stack, int prio, const SceNetAdhocctlAdhocId* product) {
    return sceNetAdhocctlInit(stack, prio, product);
}
int pspcNetAdhocctlTerm() { return sceNetAdhocctlTerm(); }
int pspcNetAdhocctlConnect(const char* name) { return sceNetAdhocctlConnect(name); }
int pspcNetAdhocctlDisconnect() { return sceNetAdhocctlDisconnect(); }
int pspcNetAdhocctlGetState(int* state) { return sceNetAdhocctlGetState(state); }
int pspcNetAdhocctlAddHandler(SceNetAdhocctlHandler h, void* arg) { return sceNetAdhocctlAddHandler(h, arg); }
int pspcNetAdhocctlDelHandler(int id) { return sceNetAdhocctlDelHandler(id); }
int pspcNetAdhocInit() { return sceNetAdhocInit(); }
int pspcNetAdhocTerm() { return sceNetAdhocTerm(); }
int pspcNetAdhocPdpCreate(const u8* mac, u16 port, u32 size, int flags) { return sceNetAdhocPdpCreate(mac, port, size, flags); }
int pspcNetAdhocPdpDelete(int id, int flags) { return sceNetAdhocPdpDelete(id, flags); }
int sceSendTo(int id, const u8* mac, u16 port, const void* data, u32 size, u32 timeout, int flags) {
    return sceNetAdhocPdpSend(id, mac, port, data, size, timeout, flags);
}
int pspcNetAdhocPdpRecv(int id, u8* mac, u16* port, void* buf, int* size, u32 timeout, int flags) {
    return sceNetAdhocPdpRecv(id, mac, port, buf, size, timeout, flags);
}
int pspcNetAdhocGetPdpStat(int* size, SceNetAdhocPdpStat* stat) { return sceNetAdhocGetPdpStat(size, stat); }

int pspcNetAdhocMatchingInit(u32 pool) { return emu() ? snp::init() : sceNetAdhocMatchingInit(pool); }
int pspcNetAdhocMatchingTerm() { return emu() ? snp::term() : sceNetAdhocMatchingTerm(); }
int pspcNetAdhocMatchingCreate(int mode, int max, u16 port, int rx, u32 hello, u32 keep, int retries, u32 resend,
                               SceNetAdhocMatchingHandler h) {
    return emu() ? snp::create(mode, max, port, rx, hello, keep, retries, resend, h)
                 : sceNetAdhocMatchingCreate(mode, max, port, rx, hello, keep, retries, resend, h);
}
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

int pspcMatchingMaxData() { return emu() ? kSnpMaxPacket - kSnpHeader - kSnpCommand : netadhoc::kMaxPayload; }

int pspcDeleteThread(SceUID thread, int timeoutMs, const char*) {
    // A wait without limit would hang on a thread that never ends.
    SceUInt us = SceUInt((timeoutMs < 0 ? 5000 : timeoutMs) * 1000);
    int r = sceKernelWaitThreadEnd(thread, &us);
    if (r < 0) sceKernelTerminateThread(thread);
    return sceKernelDeleteThread(thread);
}
