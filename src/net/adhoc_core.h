// Network start and stop, the network modules, ad hoc control and the
// ad hoc error messages.
#pragma once

#include "console/types.h"

struct NetModuleState {
    s32 load[7];    // COMMON, ADHOC, INET, PARSE_URI, PARSE_HTTP, HTTP, SSL
    s32 unload[7];  // SSL, HTTP, PARSE_HTTP, PARSE_URI, INET, ADHOC, COMMON
};
static_assert(sizeof(NetModuleState) == 56);

enum : u32 { kCoreEvError = 1, kCoreEvConnected = 2, kCoreEvDisconnected = 4, kCoreEv3 = 8, kCoreEv4 = 16 };

int adhocCoreInit();
void adhocCoreTerm();
void adhocCoreDisconnect();
int adhocCorePollingConnect();
int adhocCorePollingError();
int adhocCoreGetLastError();
void adhocCoreClearLastError();
int adhocCoreIsNetInited();
int adhocConnectGameGroup();
void adhocGameGroupName(char out[8], s32 number);
int adhocCoreGameConnectStep();
int adhocCoreRestartLobby();
int adhocLoadNetModules(NetModuleState* state, u32 flags);
void adhocUnloadNetModules(NetModuleState* state);
u32 mod_adhoc_get_error_message(s32 code);
void adhocCoreHandler(int event, int error, void* arg);
NetModuleState* adhocCoreModules();
u32 adhocCoreEventBits();

// The spine's link-lost flag (the interruption notices), raised and cleared here.
void adhocSetLinkHooks(void (*raise)(), void (*clear)());
