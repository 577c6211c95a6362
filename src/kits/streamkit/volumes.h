// The stream kit's file device and its named volumes (a volume is an archive
// binder that streams open their files from).
#pragma once

#include "console/types.h"

// Registers the file system as the kit's default file device.
void streamSetFileDevice(const char* name, const char* banner);
const char* streamFileDevice();
// Adds (or replaces) a named volume; 1 on success.
int streamAddVolume(const char* name, s32 binder);
void streamRemoveVolume(const char* name);
// The binder of a named volume, 0 when there is none.
s32 streamVolumeBinder(const char* name);
int streamVolumeCount();
// Forgets every volume.
void streamCloseVolumes();
