// USB: the bus and the PSP communication drivers over a local (Unix) socket
// to a host program. Device controls go through sceIoDevctl("usbpspcm:");
// the attached data file is read and written through the usbFile* calls.
#pragma once

#include "console/types.h"

#include <string>

enum : s32 {
    SCE_USB_ERROR_DISCONNECTED = s32(0x8024340A),  // the host went away: not fatal
    SCE_USB_ERROR_TIMEOUT = s32(0x8024340B),
    SCE_USB_ERROR_CANCELLED = s32(0x8024340C),
    SCE_USB_ERROR_INVALID = s32(0x80243002),
};

int sceUsbStart(const char* driver, int argSize, const void* args);
int sceUsbStop(const char* driver, int argSize, const void* args);
int sceUsbActivate(u32 productId);
int sceUsbDeactivate(u32 productId);

int usbFileOpen(const char* path);  // the path the attach control gave
int usbFileRead(int fd, void* buffer, int size);
int usbFileWrite(int fd, const void* data, int size);
int usbFileIoctl(int fd, u32 command, const void* in, int inLen);
int usbFileClose(int fd);

namespace usb {
// The socket of the host program; empty: no host (nothing connects).
void setSocket(const std::string& path);
// Seconds a read or write waits for the host before it gives up.
void setTimeout(double seconds);
}  // namespace usb
